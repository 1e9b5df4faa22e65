#include "catalogs/steinberg/catalog/steinberg_catalog.h"

#include "catalogs/steinberg/catalog/steinberg_texts.h"
#include "catalogs/steinberg/vst/plugin_discovery.h"
#include "catalogs/steinberg/vst/vst_host.h"
#include "common/system/module_path.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/module.h"
#include "sdk/class_bitmaps.h"
#include "sdk/class_pictures.h"

namespace Qev::steinberg {

namespace {

SignatureCatalogTexts SteinbergTexts()
{
    SignatureCatalogTexts texts;
    texts.nullSignature = kNullSignature;
    texts.nullCompany = kNullCompany;
    texts.nullAuthor = kNullAuthor;
    texts.nullLicence = kNullLicence;
    texts.nullCategory = kNullCategory;
    texts.nullDatatype = kNullDatatype;
    texts.nullDomain = kNullDomain;
    texts.nullLayout = kNullLayout;
    texts.nullBlock = kNullBlock;
    texts.nullDevice = kNullDeviceInfo;
    texts.unknownAuthor = kUnknownAuthor;
    return texts;
}

}  // namespace

CSteinbergCatalogImpl::CSteinbergCatalogImpl(IKernelServices* services, const std::string& id,
                                             const std::string& name, const std::string& description,
                                             const std::string& modulePath)
    : CSignatureCatalogImpl(services, id, name, description, SteinbergTexts())
{
    SetBitmap(kCatalogBitmap);
    const auto warn = [services](const std::string& text) { LogKernelWarning(services, text); };
    const std::string::size_type slash = modulePath.rfind('/');
    const std::string moduleFolder = slash == std::string::npos ? std::string() : modulePath.substr(0, slash);
    std::vector<RefusedVstPlugin> refused;
    const std::vector<VstPluginEntry> plugins = FindVstPlugins(
        GetVstPluginPlaces(moduleFolder), ModulePluginProber(id, modulePath, kVstProbeName, warn), &refused);
    for (const RefusedVstPlugin& plugin : refused) {
        warn("The VST plug-in \"" + plugin.path + "\" is refused: " + plugin.reason + ".\n");
        AddRefusedPlugin(plugin.path, plugin.reason);
    }
    // Every plug-in class its own picture, drawn from its name.
    ClassShortNames shortNames;
    for (const VstPluginEntry& plugin : plugins) {
        counted_ref<CVSTBlockClass> pluginClass(
            new CVSTBlockClass(this, plugin.id.c_str(), plugin.id.c_str(), kVstBlockDescription, plugin.path,
                               plugin.description));
        SetClassPicture(*pluginClass.get(), plugin.id, kVstClassColour, shortNames);
        AddBlockClass(pluginClass.get(), plugin.library.c_str());
    }
}

IBlock* CSteinbergCatalogImpl::InstantiateBlock(IKernelServices* services, IBlockClass* blockClass)
{
    // By the kind of the class, not its id: a static class and a plug-in of
    // the same id stay apart.
    if (dynamic_cast<CVSTBlockClass*>(blockClass)) {
        OBJECT_CREATIONCTX context;
        MakeCreationContext(&context, services, blockClass);
        return RethrowStdExceptions([&] { return new CVSTHost(&context); });
    }
    return CSignatureCatalogImpl::InstantiateBlock(services, blockClass);
}

ICatalog* CreateSteinbergCatalog(IKernelServices* services, const std::string& catalogID)
{
    std::string modulePath;
    try {
        modulePath = tqc::GetModulePath(GetThisModuleHandle()).string();
    } catch (const std::exception&) {
        // A module whose file cannot be told has no folder beside it.
    }
    return RethrowStdExceptions([&] {
        return new CSteinbergCatalogImpl(services, catalogID, kCompanyName,
                                         std::string("Steinberg Catalog\n--------------\n") + kCatalogCredits,
                                         modulePath);
    });
}

}  // namespace Qev::steinberg
