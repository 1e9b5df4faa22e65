// The exported entry points of a catalog module's implementation part
// (sdk/implementation_part.h). qev_add_catalog_module compiles this file into
// <name>_impl.so; the registration part <name>.so, loaded by the kernel, finds
// the part through these functions alone.
//
// QEV_CATALOG_MODULE_IDENTIFIER is the identifier of the module the part
// belongs to.
#include <cstdint>

#include "common/base/export.h"
#include "kernel/objects/module.h"
#include "kernel/objects/module_shutdown.h"
#include "sdk/implementation_part.h"

#ifndef QEV_CATALOG_MODULE_IDENTIFIER
#error "An implementation part is built through qev_add_catalog_module, which names its module's identifier."
#endif

namespace {

// As in a module: before the part's static registrants are made, and at its
// end before they are destroyed.
__attribute__((constructor(101))) void AttachImplementationPart()
{
    static_cast<void>(Qev::InitModule(Qev::GetThisModuleHandle(), QEV_CATALOG_MODULE_IDENTIFIER));
}

__attribute__((destructor)) void DetachImplementationPart() { Qev::TerminateModule(); }

}  // namespace

// An object of the class of that kind and id (Qev::ImplementationClassKind),
// as a pointer to the interface its kind returns: IDatatypeInitInfo for an init
// info, ICatalog for a catalog of the older kind (made with the context's
// kernel services), IObject for every other kind.
QEV_EXTERN_C void* QevImplementation_CreateObject(std::int32_t kind, const char* classID,
                                                  const Qev::OBJECT_CREATIONCTX* context)
{
    const auto classKind = static_cast<Qev::ImplementationClassKind>(kind);
    if (classKind == Qev::ImplementationClassKind::kDatatypeInitInfo)
        return Qev::sdk_detail::CreateImplementationInitInfo(classID, context);
    if (classKind == Qev::ImplementationClassKind::kOlderCatalog)
        return Qev::sdk_detail::CreateImplementationCatalog(classID, context ? context->kernelServices : nullptr);
    return Qev::sdk_detail::CreateImplementationObject(classKind, classID, context);
}

// The part's objects that are alive; the registration part adds them to its own.
QEV_EXTERN_C std::int32_t QevImplementation_GetObjectCount() { return Qev::GetModuleObjectCount(); }
