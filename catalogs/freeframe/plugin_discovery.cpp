#include "catalogs/freeframe/plugin_discovery.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "catalogs/freeframe/freeframe_plugin.h"
#include "common/files/settings_locations.h"
#include "common/files/xml_settings.h"
#include "kernel/core/counted_ref.h"

namespace Qev::freeframe {

namespace fs = std::filesystem;

namespace {

// The machine-wide store's text values of the two keys, read in one load of
// the store; a value that is missing, cannot be read or fills the whole
// buffer is empty.
std::vector<std::string> SettingsFolders()
{
    const std::string file = tqc::FindMachineSettingsPath();
    if (file.empty() || ::access(file.c_str(), R_OK) != 0)
        return {};
    std::vector<std::string> folders;
    try {
        // The XML library counts its users: this one ends its use here.
        const tqc::ScopedXmlUse use;
        CTQXmlSettings store;
        store.Load(file.c_str());
        for (const auto& [key, value] : {std::pair{kFreeFrameSettingsKey, kFreeFrameSettingsValue},
                                         std::pair{kQevraPluginsSettingsKey, ""}}) {
            try {
                const std::string text = static_cast<const char*>(store.ReadString(key, value, ""));
                if (!text.empty() && text.size() < kSettingsTextBuffer)
                    folders.push_back(text);
            } catch (const CTQException&) {
                // A value of another type adds no folder.
            }
        }
    } catch (const CTQException&) {
        // A store that cannot be read names no folder.
    }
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

// Names of the entries of a folder, in the order the file system gives them,
// with whether each is a folder (links followed); nothing when the folder
// cannot be listed.
struct Entry {
    std::string name;
    bool folder;
};

std::vector<Entry> Entries(const std::string& folder)
{
    std::vector<Entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        entries.push_back({it->path().filename().string(), it->is_directory(ignored)});
    }
    return entries;
}

void ScanTree(CCatalogImpl& catalog, const std::string& folder, const std::string& library, const ScanNote& note,
              std::set<fs::path>& entered)
{
    std::error_code error;
    const fs::path canonical = fs::canonical(folder, error);
    if (error || !entered.insert(canonical).second)
        return;
    const std::vector<Entry> entries = Entries(folder);
    for (const Entry& entry : entries)
        if (entry.name.ends_with(kPluginLibrarySuffix))
            AddPluginClass(catalog, folder + "/" + entry.name, entry.name, library, note);
    for (const Entry& entry : entries) {
        if (!entry.folder || entry.name == "." || entry.name == "..")
            continue;
        std::string libraryName = entry.name;
        std::replace(libraryName.begin(), libraryName.end(), '.', '_');
        ScanTree(catalog, folder + "/" + entry.name, library + "." + libraryName, note, entered);
    }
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
    std::set<fs::path> entered;
    ScanTree(catalog, folder, library, note, entered);
}

void ScanPluginFolders(CCatalogImpl& catalog, const PluginFolderSet& folders, const ScanNote& note)
{
    for (const std::string& folder : folders)
        ScanPluginFolder(catalog, folder, kPluginsLibrary, note);
}

}  // namespace Qev::freeframe
