#include "catalogs/freeframe/freeframe_catalog.h"

#include "catalogs/freeframe/cpu_hosts.h"
#include "catalogs/freeframe/gpu_hosts.h"
#include "catalogs/freeframe/plugin_discovery.h"
#include "common/system/module_path.h"
#include "kernel/objects/exception_impl.h"

namespace Qev::freeframe {

namespace {

// A note of the scan in the kernel's log, as a warning.
ScanNote KernelLogNote(IKernelServices* services)
{
    return [services](const std::string& text) { LogKernelWarning(services, text); };
}

std::string FolderOf(const std::string& modulePath)
{
    const std::string::size_type slash = modulePath.rfind('/');
    return slash == std::string::npos ? std::string() : modulePath.substr(0, slash);
}

SignatureCatalogTexts FreeFrameTexts()
{
    SignatureCatalogTexts texts;
    texts.nullSignature = "Null pointer to signature of Free Frame catalog.\n";
    return texts;
}

}  // namespace

CFreeFramesCatalogImpl::CFreeFramesCatalogImpl(IKernelServices* services, const std::string& id,
                                               const std::string& name, const std::string& description,
                                               const std::string& modulePath)
    : CSignatureCatalogImpl(services, id, name, description, FreeFrameTexts())
{
    SetBitmap(kCatalogBitmap);
    const ScanNote note = KernelLogNote(services);
    for (const RefusedPlugin& refused : ScanPluginFolders(*this, GetPluginFolders(FolderOf(modulePath)), note,
                                                          ModulePluginProber(id, modulePath, kProbeName, note)))
        AddRefusedPlugin(refused.path, refused.reason);
}

IBlock* CFreeFramesCatalogImpl::InstantiateBlock(IKernelServices* services, IBlockClass* blockClass)
{
    // The host of the class's kind; every other class is the signature's.
    if (dynamic_cast<CFreeFrameCPUSourceBlockClass*>(blockClass))
        return MakeCatalogObject<CFreeFrameCPUSourceHost>(services, blockClass);
    if (dynamic_cast<CFreeFrameCPUEffectBlockClass*>(blockClass))
        return MakeCatalogObject<CFreeFrameCPUEffectHost>(services, blockClass);
    if (dynamic_cast<CFreeFrameGPUSourceBlockClass*>(blockClass))
        return MakeCatalogObject<CFreeFrameGPUSourceHost>(services, blockClass);
    if (dynamic_cast<CFreeFrameGPUEffectBlockClass*>(blockClass))
        return MakeCatalogObject<CFreeFrameGPUEffectHost>(services, blockClass);
    return CSignatureCatalogImpl::InstantiateBlock(services, blockClass);
}

ICatalog* CreateFreeFramesCatalog(IKernelServices* services, const std::string& catalogID)
{
    std::string modulePath;
    try {
        modulePath = tqc::GetModulePath(GetThisModuleHandle()).string();
    } catch (const std::exception&) {
        // A module whose file cannot be told has no folder beside it.
    }
    return RethrowStdExceptions([&] {
        return new CFreeFramesCatalogImpl(services, catalogID, kCatalogName, kCatalogDescription, modulePath);
    });
}

}  // namespace Qev::freeframe
