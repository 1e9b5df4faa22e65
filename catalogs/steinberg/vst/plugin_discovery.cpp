#include "catalogs/steinberg/vst/plugin_discovery.h"

#include <cstdlib>

#include "catalogs/steinberg/vst/elf_entry_scan.h"
#include "sdk/plugin_folders.h"

namespace Qev::steinberg {

namespace {

// The first folder of $VST_PATH, or "".
std::string VstPathFolder()
{
    const char* value = std::getenv(kVstPathVariable);
    if (!value)
        return "";
    const std::string list = value;
    return list.substr(0, list.find(':'));
}

}  // namespace

std::vector<std::string> GetVstPluginPlaces(const std::string& moduleFolder)
{
    std::vector<std::string> texts =
        ReadMachineSettingsTexts({{kVstSettingsKey, kVstSettingsValue}, {kQevraVstSettingsKey, ""}});
    if (texts[0].empty())
        texts[0] = VstPathFolder();
    if (!moduleFolder.empty())
        texts.push_back(moduleFolder + "/" + kModuleVstFolder);
    std::vector<std::string> places;
    for (std::string& text : texts)
        if (!text.empty())
            places.push_back(std::move(text));
    return places;
}

std::vector<VstPluginEntry> ScanVstPluginFolder(const std::string& folder, const std::string& library)
{
    std::vector<VstPluginEntry> plugins;
    WalkPluginFolder(folder, library, kVstLibrarySuffix,
                     [&](const std::string& path, const std::string& fileName, const std::string& fileLibrary) {
                         if (DefinesDynamicFunction(path, kPluginEntryName))
                             plugins.push_back({fileName.substr(0, fileName.rfind('.')), fileLibrary, path});
                     });
    return plugins;
}

std::vector<VstPluginEntry> FindVstPlugins(const std::vector<std::string>& places)
{
    std::vector<VstPluginEntry> plugins;
    for (const std::string& place : places) {
        std::vector<VstPluginEntry> found = ScanVstPluginFolder(place, kVstPluginsLibrary);
        plugins.insert(plugins.end(), found.begin(), found.end());
    }
    return plugins;
}

}  // namespace Qev::steinberg
