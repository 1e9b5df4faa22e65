#include "catalogs/freeframe/plugin_discovery.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "catalogs/freeframe/freeframe_plugin.h"
#include "kernel/core/counted_ref.h"
#include "sdk/plugin_folders.h"

namespace Qev::freeframe {

namespace fs = std::filesystem;

namespace {

// The two settings values that name folders (empty ones left out).
std::vector<std::string> SettingsFolders()
{
    std::vector<std::string> folders;
    for (std::string& text : ReadMachineSettingsTexts({{kFreeFrameSettingsKey, kFreeFrameSettingsValue},
                                                       {kQevraPluginsSettingsKey, ""}}))
        if (!text.empty())
            folders.push_back(std::move(text));
    return folders;
}

// The file name up to its last "." (the whole name when it has none).
std::string BaseName(const std::string& fileName)
{
    const std::string::size_type dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

template <class C>
CFreeFrameBlockClass* NewClass(ICatalog* catalog, const std::string& id, const std::string& name,
                               const std::string& description, const std::string& path)
{
    return new C(catalog, id.c_str(), name.c_str(), description.c_str(), path);
}

struct Kind {
    const char* classPrefix;
    const char* librarySuffix;
    CFreeFrameBlockClass* (*make)(ICatalog*, const std::string&, const std::string&, const std::string&,
                                  const std::string&);
};

// The kind of a plug-in by its type and its OpenGL capability; null for a
// type that is neither effect nor source.
const Kind* KindOf(const CFreeFramePlugin& plugin)
{
    static constexpr Kind kCPUSource{"FreeFrame10Source_", ".Generator", &NewClass<CFreeFrameCPUSourceBlockClass>};
    static constexpr Kind kCPUEffect{"FreeFrame10Effect_", ".Effects", &NewClass<CFreeFrameCPUEffectBlockClass>};
    static constexpr Kind kGPUSource{"FreeFrameGPUSource_", ".Generator.GPU",
                                     &NewClass<CFreeFrameGPUSourceBlockClass>};
    static constexpr Kind kGPUEffect{"FreeFrameGPUEffect_", ".Effects.GPU", &NewClass<CFreeFrameGPUEffectBlockClass>};
    const bool openGL = plugin.SupportsOpenGL();
    switch (plugin.GetPluginType()) {
    case FF_SOURCE:
        return openGL ? &kGPUSource : &kCPUSource;
    case FF_EFFECT:
        return openGL ? &kGPUEffect : &kCPUEffect;
    default:
        return nullptr;
    }
}

// One library of a folder: its class, when it is a plug-in of a known kind.
void AddPluginClass(CCatalogImpl& catalog, const std::string& path, const std::string& fileName,
                    const std::string& library, const ScanNote& note)
{
    CFreeFramePlugin plugin(path);
    if (!plugin.Load())
        return;
    const Kind* kind = KindOf(plugin);
    if (!kind)
        return;
    const std::string baseName = BaseName(fileName);
    const std::string id = kind->classPrefix + baseName;
    if (catalog.GetBlockClasses()->Contains(id.c_str())) {
        const auto* first = dynamic_cast<const CFreeFrameBlockClass*>(catalog.GetBlockClasses()->GetByID(id.c_str()));
        note("The FreeFrame plugin \"" + path + "\" is not made a block class: the class \"" + id +
             "\" stands for \"" + (first ? first->GetPluginPath() : std::string()) + "\" already.\n");
        return;
    }
    const std::string name = plugin.GetName().empty() ? baseName : plugin.GetName();
    const std::string description =
        plugin.GetDescription().empty() ? std::string(kFixedPluginDescription) : plugin.GetDescription();
    const counted_ref<CFreeFrameBlockClass> blockClass(kind->make(&catalog, id, name, description, path));
    if (!plugin.GetInfoText().empty())
        blockClass->SetDetails(plugin.GetInfoText().c_str());
    blockClass->SetBitmap(kPluginClassBitmap);
    catalog.AddBlockClass(blockClass.get(), (library + kind->librarySuffix).c_str());
}

}  // namespace

PluginFolderSet GetPluginFolders(const std::string& moduleFolder)
{
    PluginFolderSet folders;
    for (const std::string& folder : SettingsFolders())
        folders.insert(folder);
    if (!moduleFolder.empty())
        folders.insert(moduleFolder + "/" + kModulePluginsFolder);
    return folders;
}

void ScanPluginFolder(CCatalogImpl& catalog, const std::string& folder, const std::string& library,
                      const ScanNote& note)
{
    WalkPluginFolder(folder, library, kPluginLibrarySuffix,
                     [&](const std::string& path, const std::string& fileName, const std::string& fileLibrary) {
                         AddPluginClass(catalog, path, fileName, fileLibrary, note);
                     });
}

void ScanPluginFolders(CCatalogImpl& catalog, const PluginFolderSet& folders, const ScanNote& note)
{
    for (const std::string& folder : folders)
        ScanPluginFolder(catalog, folder, kPluginsLibrary, note);
}

}  // namespace Qev::freeframe
