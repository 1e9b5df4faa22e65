#include "catalogs/freeframe/plugin_discovery.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <filesystem>
#include <system_error>
#include <vector>

#include "catalogs/freeframe/freeframe_plugin.h"
#include "kernel/core/counted_ref.h"
#include "sdk/class_bitmaps.h"
#include "sdk/class_pictures.h"
#include "sdk/module_resources.h"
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
const Kind* KindOf(std::uint32_t type, bool openGL)
{
    static constexpr Kind kCPUSource{"FreeFrame10Source_", ".Generator", &NewClass<CFreeFrameCPUSourceBlockClass>};
    static constexpr Kind kCPUEffect{"FreeFrame10Effect_", ".Effects", &NewClass<CFreeFrameCPUEffectBlockClass>};
    static constexpr Kind kGPUSource{"FreeFrameGPUSource_", ".Generator.GPU",
                                     &NewClass<CFreeFrameGPUSourceBlockClass>};
    static constexpr Kind kGPUEffect{"FreeFrameGPUEffect_", ".Effects.GPU", &NewClass<CFreeFrameGPUEffectBlockClass>};
    switch (type) {
    case FF_SOURCE:
        return openGL ? &kGPUSource : &kCPUSource;
    case FF_EFFECT:
        return openGL ? &kGPUEffect : &kCPUEffect;
    default:
        return nullptr;
    }
}

// The probe's answers.
constexpr const char* kLoaded = "loaded";
constexpr const char* kType = "type";
constexpr const char* kOpenGL = "opengl";
constexpr const char* kName = "name";
constexpr const char* kDescription = "description";
constexpr const char* kInfo = "info";
constexpr const char* kParameterCount = "parameters";
constexpr const char* kInstance = "instance";

std::string ParameterKey(std::size_t index, const char* what)
{
    return "parameter." + std::to_string(index) + "." + what;
}

std::string AnswerOf(const PluginProbeResult& result, const char* key)
{
    const auto found = result.answers.find(key);
    return found == result.answers.end() ? std::string() : found->second;
}

// A library found by the walk.
struct FoundLibrary {
    std::string path;
    std::string fileName;
    std::string library;
};

// One library of a folder: its class, when it is a plug-in of a known kind.
void AddPluginClass(CCatalogImpl& catalog, const FoundLibrary& found, const PluginProbeResult& plugin,
                    const ScanNote& note)
{
    if (AnswerOf(plugin, kLoaded) != "1")
        return;
    const Kind* kind =
        KindOf(static_cast<std::uint32_t>(std::strtoul(AnswerOf(plugin, kType).c_str(), nullptr, 10)),
               AnswerOf(plugin, kOpenGL) == "1");
    if (!kind)
        return;
    const std::string& path = found.path;
    const std::string baseName = BaseName(found.fileName);
    const std::string id = kind->classPrefix + baseName;
    if (catalog.GetBlockClasses()->Contains(id.c_str())) {
        const auto* first = dynamic_cast<const CFreeFrameBlockClass*>(catalog.GetBlockClasses()->GetByID(id.c_str()));
        note("The FreeFrame plugin \"" + path + "\" is not made a block class: the class \"" + id +
             "\" stands for \"" + (first ? first->GetPluginPath() : std::string()) + "\" already.\n");
        return;
    }
    const std::string pluginName = AnswerOf(plugin, kName);
    const std::string pluginDescription = AnswerOf(plugin, kDescription);
    const std::string infoText = AnswerOf(plugin, kInfo);
    const std::string name = pluginName.empty() ? baseName : pluginName;
    const std::string description = pluginDescription.empty() ? std::string(kFixedPluginDescription) : pluginDescription;
    const counted_ref<CFreeFrameBlockClass> blockClass(kind->make(&catalog, id, name, description, path));
    blockClass->SetParameters(ParametersOfAnswers(plugin.answers));
    if (!infoText.empty())
        blockClass->SetDetails(infoText.c_str());
    // Its own picture, its short name picked after those of the plug-ins
    // listed before it (of every folder scanned into the catalog).
    ClassShortNames shortNames;
    IObjectClassCollection<IBlockClass>* listed = catalog.GetBlockClasses();
    for (std::int32_t i = 0; i < listed->GetSize(); ++i)
        if (dynamic_cast<const CFreeFrameBlockClass*>(listed->GetAt(i)))
            shortNames.Pick(listed->GetAt(i)->GetName(), kPluginClassColour);
    SetClassPicture(*blockClass.get(), name, kPluginClassColour, shortNames);
    catalog.AddBlockClass(blockClass.get(), (found.library + kind->librarySuffix).c_str());
}

void CollectFolder(const std::string& folder, const std::string& library, std::vector<FoundLibrary>& found)
{
    WalkPluginFolder(folder, library, kPluginLibrarySuffix,
                     [&](const std::string& path, const std::string& fileName, const std::string& fileLibrary) {
                         found.push_back({path, fileName, fileLibrary});
                     });
}

// What the catalog takes of the answers past its bound (answers kept in a
// cache that another build wrote, a scanner of another build): the reason,
// as a refusal gives it; empty when all lie within.
std::string AnswersPastBound(const PluginProbeResult& plugin)
{
    for (const auto& [key, what] : {std::pair{kDescription, "its description"}, std::pair{kInfo, "its information"},
                                    std::pair{kName, "its name"}})
        if (AnswerOf(plugin, key).size() > limits::kMaxPluginTextBytes)
            return limits::LongerThanText(what, limits::kMaxPluginTextBytes);
    const std::string count = AnswerOf(plugin, kParameterCount);
    if (count != "fail" && !count.empty()) {
        const unsigned long long n = std::strtoull(count.c_str(), nullptr, 10);
        if (n > kMaxPluginParameters)
            return limits::PastLimitText("the number of its parameters", static_cast<std::int64_t>(n),
                                         kMaxPluginParameters);
    }
    return {};
}

// The classes of the libraries found, in the order of the walk.
std::vector<RefusedPlugin> AddPluginClasses(CCatalogImpl& catalog, const std::vector<FoundLibrary>& found,
                                            const ScanNote& note, const PluginProber& prober)
{
    std::vector<PluginProbeRequest> requests;
    for (const FoundLibrary& library : found)
        requests.push_back({library.path, ""});
    const std::vector<PluginProbeResult> results = prober(requests);
    std::vector<RefusedPlugin> refused;
    for (std::size_t i = 0; i < found.size() && i < results.size(); ++i) {
        std::string reason = results[i].refused ? results[i].reason : AnswersPastBound(results[i]);
        if (!reason.empty()) {
            note("The FreeFrame plugin \"" + found[i].path + "\" is refused: " + reason + ".\n");
            refused.push_back({found[i].path, std::move(reason)});
            continue;
        }
        AddPluginClass(catalog, found[i], results[i], note);
    }
    return refused;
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

std::vector<RefusedPlugin> ScanPluginFolder(CCatalogImpl& catalog, const std::string& folder,
                                            const std::string& library, const ScanNote& note,
                                            const PluginProber& prober)
{
    std::vector<FoundLibrary> found;
    CollectFolder(folder, library, found);
    return AddPluginClasses(catalog, found, note, prober);
}

std::vector<RefusedPlugin> ScanPluginFolders(CCatalogImpl& catalog, const PluginFolderSet& folders,
                                             const ScanNote& note, const PluginProber& prober)
{
    // One request for all the folders, so that the scanner runs its files side by side.
    std::vector<FoundLibrary> found;
    for (const std::string& folder : folders)
        CollectFolder(folder, kPluginsLibrary, found);
    return AddPluginClasses(catalog, found, note, prober);
}

namespace {

// What a host's Init asks after the description: the parameters, then (the
// CPU kinds) one instance of a small frame of the deepest pixels it takes.
void AnswerParametersAndInstance(CFreeFramePlugin& plugin, const PluginAnswerPut& put)
{
    const std::uint32_t count = plugin.GetNumParameters();
    if (count == FF_FAIL) {
        put(kParameterCount, "fail");
    } else if (count > kMaxPluginParameters) {
        put(kPluginRefusalAnswer, limits::PastLimitText("the number of its parameters", count, kMaxPluginParameters));
        return;
    } else {
        put(kParameterCount, std::to_string(count));
        for (std::uint32_t i = 0; i < count; ++i) {
            put(ParameterKey(i, "name"), plugin.GetParameterName(i));
            const std::uint32_t type = plugin.GetParameterType(i);
            put(ParameterKey(i, "type"), std::to_string(type));
            const std::uintptr_t initial = plugin.GetParameterDefault(i);
            if (type == FF_TYPE_TEXT) {
                // The default is the address of the text, unless the query failed.
                const char* text = Failed(initial) || initial == 0 ? "" : reinterpret_cast<const char*>(initial);
                put(ParameterKey(i, "default"), std::string(text, ::strnlen(text, kMaxDefaultTextBytes)));
            } else {
                put(ParameterKey(i, "default"), std::to_string(LowWord(initial)));
            }
        }
    }
    if (plugin.SupportsOpenGL())
        return;
    const std::uint32_t depth = plugin.Supports32BitVideo()   ? FF_DEPTH_32
                                : plugin.Supports24BitVideo() ? FF_DEPTH_24
                                                              : FF_DEPTH_16;
    plugin.Initialise();
    const bool instantiated = plugin.Instantiate(kProbeFrameWidth, kProbeFrameHeight, depth, FF_ORIENTATION_TL);
    put(kInstance, instantiated ? "1" : "0");
    if (instantiated)
        plugin.Deinstantiate();
}

}  // namespace

void AnswerPluginProbe(const PluginProbeRequest& request, const PluginAnswerPut& put)
{
    CFreeFramePlugin plugin(request.path);
    if (!plugin.Load()) {
        put(kLoaded, "0");
        return;
    }
    // A plug-in past a bound is refused before its texts are handed on.
    if (!plugin.GetBoundRefusal().empty()) {
        put(kPluginRefusalAnswer, plugin.GetBoundRefusal());
        return;
    }
    put(kLoaded, "1");
    put(kType, std::to_string(plugin.GetPluginType()));
    put(kOpenGL, plugin.SupportsOpenGL() ? "1" : "0");
    put(kName, plugin.GetName());
    put(kDescription, plugin.GetDescription());
    put(kInfo, plugin.GetInfoText());
    AnswerParametersAndInstance(plugin, put);
}

FreeFrameParameters ParametersOfAnswers(const std::map<std::string, std::string>& answers)
{
    FreeFrameParameters parameters;
    const auto answer = [&](const std::string& key) {
        const auto found = answers.find(key);
        return found == answers.end() ? std::string() : found->second;
    };
    const std::string count = answer(kParameterCount);
    if (count == "fail") {
        parameters.counted = false;
        return parameters;
    }
    const unsigned long n = std::strtoul(count.c_str(), nullptr, 10);
    for (std::size_t i = 0; i < n && i < kMaxPluginParameters; ++i) {
        FreeFrameParameter parameter;
        parameter.name = answer(ParameterKey(i, "name"));
        parameter.type = static_cast<std::uint32_t>(std::strtoul(answer(ParameterKey(i, "type")).c_str(), nullptr, 10));
        const std::string initial = answer(ParameterKey(i, "default"));
        if (parameter.type == FF_TYPE_TEXT)
            parameter.defaultText = initial;
        else
            parameter.defaultBits = static_cast<std::uint32_t>(std::strtoul(initial.c_str(), nullptr, 10));
        parameters.list.push_back(std::move(parameter));
    }
    return parameters;
}

}  // namespace Qev::freeframe
