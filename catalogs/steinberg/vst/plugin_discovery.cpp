#include "catalogs/steinberg/vst/plugin_discovery.h"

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
        const auto answer = results[i].answers.find(vst_answers::kPlugin);
        if (answer != results[i].answers.end() && answer->second == "1") {
            plugins.push_back(candidates[i]);
            plugins.back().description = DescriptionOfAnswers(results[i].answers);
        }
    }
    return plugins;
}

}  // namespace

std::string vst_answers::Indexed(const char* what, std::int32_t index, const char* field)
{
    return std::string(what) + "." + std::to_string(index) + "." + field;
}

VstPluginDescription DescriptionOfAnswers(const std::map<std::string, std::string>& answers)
{
    VstPluginDescription description;
    const auto answer = [&](const std::string& key, std::string* text) {
        const auto found = answers.find(key);
        if (found == answers.end())
            return false;
        if (text)
            *text = found->second;
        return true;
    };
    const auto count = [&](const char* key, std::int32_t limit, std::int32_t& value) {
        std::string text;
        if (!answer(key, &text))
            return false;
        const long long n = std::strtoll(text.c_str(), nullptr, 10);
        value = static_cast<std::int32_t>(n < 0 ? 0 : n > limit ? limit : n);
        return true;
    };
    if (!count(vst_answers::kParameters, kMaxVstParameters, description.parameters) ||
        !count(vst_answers::kInputs, kMaxVstChannels, description.inputs) ||
        !count(vst_answers::kOutputs, kMaxVstChannels, description.outputs) ||
        !count(vst_answers::kPrograms, kMaxVstPrograms, description.programs))
        return {};
    const auto texts = [&](const char* what, std::int32_t n, const char* field, std::vector<std::string>& into) {
        for (std::int32_t i = 0; i < n; ++i) {
            into.emplace_back();
            if (!answer(vst_answers::Indexed(what, i, field), &into.back()))
                return false;
        }
        return true;
    };
    if (!texts("parameter", description.parameters, "name", description.parameterNames) ||
        !texts("parameter", description.parameters, "label", description.parameterLabels) ||
        !texts("program", description.programs, "name", description.programNames) ||
        !texts("input", description.inputs, "label", description.inputLabels) ||
        !texts("output", description.outputs, "label", description.outputLabels))
        return {};
    description.described = true;
    return description;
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
