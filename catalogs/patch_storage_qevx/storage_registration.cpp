// The module's one class, the XML patch storage ("base", "qevx"), with its
// catalog, company and authors. The catalog SDK supplies the module's entry
// points; the storage itself is made in the module's implementation part.
#include <string>

#include "catalogs/patch_storage_qevx/patch_storage_qevx_impl.h"
#include "kernel/objects/registrants.h"
#include "qev/IKernel.h"
#include "sdk/implementation_part.h"

namespace {

// Relative patch paths start at the folder of the kernel that owns the patch.
std::string KernelFolder(Qev::IPatch* patch)
{
    const Qev::IKernel* kernel = patch ? patch->GetKernel() : nullptr;
    const char* folder = kernel ? kernel->GetKernelFolder() : nullptr;
    return folder ? folder : "";
}

Qev::IObject* CreateStorage(const Qev::OBJECT_CREATIONCTX* context)
{
    return Qev::RethrowStdExceptions([&] { return new Qev::qevx::CPatchStorageQevxImpl(context, &KernelFolder); });
}

Qev::catalog_class_registrant g_catalog = Qev::catalog_class_registrant("base")
    .add_language(1033).name("Base").description("Base catalog").registrant()
    .add_language(1040).name("Base").description("Catalogo base").registrant();

Qev::company_registrant g_company = Qev::company_registrant("sorvel")
    .add_language(1033).name("Sorvel").description("Sorvel").registrant();
Qev::author_registrant g_firstAuthor = Qev::author_registrant("sorvel_storage_author")
    .add_language(1033).name("Sorvel storage team").description("Author").registrant();
Qev::author_registrant g_secondAuthor = Qev::author_registrant("sorvel_format_author")
    .add_language(1033).name("Sorvel format team").description("Author").registrant();

// The kernel's description cache requires a licence on every patch storage
// class, so the module names one of its own.
Qev::licence_registrant g_licence = Qev::licence_registrant("sorvel_storage_licence")
    .add_language(1033).name("Software License").description("The licence of the XML patch format").registrant();

Qev::patch_storage_class_registrant g_qevx = Qev::patch_storage_class_registrant("qevx")
    .add_language(1033).name("Xml-based default patch format")
        .description("This is the most used Qevra4 patch format").registrant()
    .add_language(1040).name("Format patch in xml")
        .description("Questo e' il formato di patch Qevra4 maggiormente usato").registrant()
    .authors().add("sorvel_storage_author").add("sorvel_format_author").this_class_ref()
    .companies().add("sorvel").this_class_ref()
    .licences().add("sorvel_storage_licence").this_class_ref()
    .text_format(true)
    .file_extensions("qevx")
    .factory(&Qev::ImplementedBy<&CreateStorage>);

}  // namespace
