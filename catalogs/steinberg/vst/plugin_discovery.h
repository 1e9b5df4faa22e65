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
// that), then loads and opens it there as a host block does (vst_plugin.h),
// and asks what the block's signature asks next: the counts of parameters,
// inputs, outputs and programs, each parameter's name and label, each
// program's name and the label of each channel's pin, every text into a
// buffer of the host's size that ends where writing faults; then closes it.
// A library that crashes, aborts or hangs there, writes past a buffer or
// answers a count past its bound (kMaxVstParameters, kMaxVstChannels,
// kMaxVstPrograms) is refused, never listed; the class keeps what the scan
// found, and its blocks take it rather than ask the plug-in again.
//
// The places, in order: the settings store's "SOFTWARE\VST" "VSTPluginsPath"
// (without a value there, the first folder of the colon list $VST_PATH, the
// folder the Linux hosts share), the default value of "SOFTWARE\Sorvel
// Labs\Qevra\VSTPlugins", and the folder "VSTPlugins" beside the module.
// An empty or missing value is no place; the same folder named twice is
// searched twice.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sdk/block_limits.h"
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

// The most parameters, channels of either side and programs of a plug-in
// (the bounds of what a plug-in answers, sdk/block_limits.h): each parameter
// and program is an item of its block (registered in time linear in their
// number), each channel a pin. The values it gives its parameters lie in
// [limits::kPluginValueLowest, limits::kPluginValueHighest].
inline constexpr std::int32_t kMaxVstParameters = limits::kMaxPluginItems;
inline constexpr std::int32_t kMaxVstChannels = limits::kMaxPluginPins;
inline constexpr std::int32_t kMaxVstPrograms = limits::kMaxPluginItems;

// What the scan found of a plug-in, as a host block declares it.
struct VstPluginDescription {
    bool described = false;  // the scan's answers held it
    std::int32_t parameters = 0;
    std::int32_t inputs = 0;
    std::int32_t outputs = 0;
    std::int32_t programs = 0;
    std::vector<std::string> parameterNames;   // white space trimmed
    std::vector<std::string> parameterLabels;  // white space trimmed
    std::vector<std::string> programNames;
    // The name of the pin of each channel of a mono side.
    std::vector<std::string> inputLabels;
    std::vector<std::string> outputLabels;
    bool operator==(const VstPluginDescription&) const = default;
};

struct VstPluginEntry {
    VstPluginEntry() = default;
    VstPluginEntry(std::string id_, std::string library_, std::string path_, VstPluginDescription description_ = {})
        : id(std::move(id_)), library(std::move(library_)), path(std::move(path_)), description(std::move(description_))
    {
    }

    std::string id;  // the class id, also its name
    std::string library;
    std::string path;
    VstPluginDescription description;
    // The same file under the same class (the description aside).
    bool operator==(const VstPluginEntry& other) const
    {
        return id == other.id && library == other.library && path == other.path;
    }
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

// What the probe asks a file (its ELF entry; a plug-in then loaded and
// opened, its counts and texts asked and the effect closed), as answers;
// the module exports it to the scanner (vst_probe.cpp).
void AnswerVstProbe(const PluginProbeRequest& request, const PluginAnswerPut& put);

// The description of the probe's answers (`described` false when they hold none).
VstPluginDescription DescriptionOfAnswers(const std::map<std::string, std::string>& answers);

// The keys of the probe's answers.
namespace vst_answers {
inline constexpr const char* kPlugin = "plugin";
inline constexpr const char* kEffect = "effect";
inline constexpr const char* kParameters = "parameters";
inline constexpr const char* kInputs = "inputs";
inline constexpr const char* kOutputs = "outputs";
inline constexpr const char* kPrograms = "programs";
// "<what>.<index>.<field>": "parameter.3.name", "program.0.name", "input.1.label".
std::string Indexed(const char* what, std::int32_t index, const char* field);
}  // namespace vst_answers

}  // namespace Qev::steinberg
