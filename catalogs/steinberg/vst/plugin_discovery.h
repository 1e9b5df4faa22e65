#pragma once
// The VST 2 plug-ins of the plug-in places: every library "*.so" of a
// place's folder tree that is a plug-in of this machine (elf_entry_scan.h),
// as the entry of a block class: id and name the file name cut at its last
// "." ("Echo.Pro.so" -> "Echo.Pro"), the library path "Audio.VSTPlugins"
// with one level a sub-folder ("." made "_"), and the file's path. Files of
// a folder come before its sub-folders, depth first.
//
// The files are asked through a prober (sdk/plugin_scan.h): the catalog's
// runs the probe below in the plug-in scanner's process, nothing is loaded
// into the host. The probe tells a plug-in by its ELF entry (no code run for
// that), then loads it there, calls its entry and opens and closes the
// effect it gives, so that a library that crashes, aborts or hangs when a
// host loads it is refused, never listed.
//
// The places, in order: the settings store's "SOFTWARE\VST" "VSTPluginsPath"
// (without a value there, the first folder of the colon list $VST_PATH, the
// folder the Linux hosts share), the default value of "SOFTWARE\Sorvel
// Labs\Qevra\VSTPlugins", and the folder "VSTPlugins" beside the module.
// An empty or missing value is no place; the same folder named twice is
// searched twice.
#include <string>
#include <vector>

#include "sdk/plugin_scan.h"

namespace Qev::steinberg {

inline constexpr const char* kVstSettingsKey = "SOFTWARE\\VST";
inline constexpr const char* kVstSettingsValue = "VSTPluginsPath";
inline constexpr const char* kQevraVstSettingsKey = "SOFTWARE\\Sorvel Labs\\Qevra\\VSTPlugins";
inline constexpr const char* kVstPathVariable = "VST_PATH";
inline constexpr const char* kModuleVstFolder = "VSTPlugins";
inline constexpr const char* kVstPluginsLibrary = "Audio.VSTPlugins";
inline constexpr const char* kVstLibrarySuffix = ".so";
// The module's probe for the plug-in scanner.
inline constexpr const char* kVstProbeName = "QevSteinberg_ProbePlugin";

struct VstPluginEntry {
    std::string id;  // the class id, also its name
    std::string library;
    std::string path;
    bool operator==(const VstPluginEntry&) const = default;
};

// The folders to search, in order (`moduleFolder` empty: no third place).
std::vector<std::string> GetVstPluginPlaces(const std::string& moduleFolder);

// A file the scanner refused, with the reason.
struct RefusedVstPlugin {
    std::string path;
    std::string reason;
};

// The plug-ins of one folder tree, filed under `library` and below.
std::vector<VstPluginEntry> ScanVstPluginFolder(const std::string& folder, const std::string& library,
                                                const PluginProber& prober,
                                                std::vector<RefusedVstPlugin>* refused = nullptr);

// The plug-ins of every place in order, each under "Audio.VSTPlugins".
std::vector<VstPluginEntry> FindVstPlugins(const std::vector<std::string>& places, const PluginProber& prober,
                                           std::vector<RefusedVstPlugin>* refused = nullptr);

// What the probe asks a file (its ELF entry; a plug-in then loaded, its entry
// called and its effect opened and closed), as answers; the module exports
// it to the scanner.
void AnswerVstProbe(const PluginProbeRequest& request, const PluginAnswerPut& put);

}  // namespace Qev::steinberg
