#include "catalogs/steinberg/vst/plugin_discovery.h"

#include <dlfcn.h>

#include <cstdlib>

#include "catalogs/steinberg/vst/elf_entry_scan.h"
#include "catalogs/steinberg/vst/vst_abi.h"
#include "common/files/files.h"
#include "sdk/catalog_inputs.h"
#include "sdk/plugin_folders.h"

namespace Qev::steinberg {

namespace {

// The first folder of $VST_PATH, or "".
std::string VstPathFolder()
{
    RecordCatalogInput(CATALOG_INPUT_ENVIRONMENT, kVstPathVariable);
    const char* value = std::getenv(kVstPathVariable);
    if (!value)
        return "";
    const std::string list = value;
    return list.substr(0, list.find(':'));
}

// The probe's answers.
constexpr const char* kPluginAnswer = "plugin";
constexpr const char* kEffectAnswer = "effect";

// What the probe's host answers a plug-in: the host's VST version, else nothing.
std::intptr_t ProbeHostCallback(vst::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    constexpr std::intptr_t kVersion = 2400;
    return opcode == vst::audioMasterVersion ? kVersion : 0;
}

void CollectCandidates(const std::string& folder, const std::string& library, std::vector<VstPluginEntry>& found)
{
    WalkPluginFolder(folder, library, kVstLibrarySuffix,
                     [&](const std::string& path, const std::string& fileName, const std::string& fileLibrary) {
                         found.push_back({fileName.substr(0, fileName.rfind('.')), fileLibrary, path});
                     });
}

// The candidates the probe tells plug-ins, in order.
std::vector<VstPluginEntry> ProbedPlugins(const std::vector<VstPluginEntry>& candidates, const PluginProber& prober,
                                          std::vector<RefusedVstPlugin>* refused)
{
    std::vector<PluginProbeRequest> requests;
    for (const VstPluginEntry& candidate : candidates)
        requests.push_back({candidate.path, ""});
    const std::vector<PluginProbeResult> results = prober(requests);
    std::vector<VstPluginEntry> plugins;
    for (std::size_t i = 0; i < candidates.size() && i < results.size(); ++i) {
        if (results[i].refused) {
            if (refused)
                refused->push_back({candidates[i].path, results[i].reason});
            continue;
        }
        const auto answer = results[i].answers.find(kPluginAnswer);
        if (answer != results[i].answers.end() && answer->second == "1")
            plugins.push_back(candidates[i]);
    }
    return plugins;
}

}  // namespace

// The effect's fields are read where the plug-in says they are: its memory
// is the plug-in's, and a bogus address ends the scanner that asks, as it
// would a plain build's, rather than the sanitizer's check of the access.
__attribute__((no_sanitize("undefined"))) void AnswerVstProbe(const PluginProbeRequest& request,
                                                               const PluginAnswerPut& put)
{
    const bool plugin = DefinesDynamicFunction(request.path, kPluginEntryName);
    put(kPluginAnswer, plugin ? "1" : "0");
    if (!plugin || !tqc::CheckRegularFile(request.path.c_str()))
        return;
    // What a host does first with the library: load it, call its entry, open the effect.
    void* library = ::dlopen(request.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return;
    void* entry = ::dlsym(library, "VSTPluginMain");
    if (!entry)
        entry = ::dlsym(library, kPluginEntryName);
    vst::AEffect* effect = entry ? reinterpret_cast<vst::PluginEntry>(entry)(&ProbeHostCallback) : nullptr;
    const bool valid = effect && effect->magic == vst::kEffectMagic && effect->dispatcher;
    put(kEffectAnswer, valid ? "1" : "0");
    if (valid) {
        effect->dispatcher(effect, vst::effOpen, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, vst::effClose, 0, 0, nullptr, 0.0f);
    }
    ::dlclose(library);
}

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

std::vector<VstPluginEntry> ScanVstPluginFolder(const std::string& folder, const std::string& library,
                                                const PluginProber& prober, std::vector<RefusedVstPlugin>* refused)
{
    std::vector<VstPluginEntry> candidates;
    CollectCandidates(folder, library, candidates);
    return ProbedPlugins(candidates, prober, refused);
}

std::vector<VstPluginEntry> FindVstPlugins(const std::vector<std::string>& places, const PluginProber& prober,
                                           std::vector<RefusedVstPlugin>* refused)
{
    // One request for all the places, so that the scanner runs its files side by side.
    std::vector<VstPluginEntry> candidates;
    for (const std::string& place : places)
        CollectCandidates(place, kVstPluginsLibrary, candidates);
    return ProbedPlugins(candidates, prober, refused);
}

}  // namespace Qev::steinberg
