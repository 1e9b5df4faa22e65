// The test plug-ins, one library per variant of this source (see the
// catalog's CMakeLists.txt): a gain effect with 3 parameters and 2
// programs; built with QEV_TP_SYNTH a synth counting MIDI events, with
// QEV_TP_EDITOR one whose editor draws a coloured child window. Other
// switches pick the entry's name (QEV_TP_ENTRY: 0 "main", 1
// "VSTPluginMain", 2 both, 3 neither), the answer to effGetVstVersion
// (QEV_TP_VERSION), an entry that asks the host's version before it
// returns (QEV_TP_EARLY_VERSION), one that returns null (QEV_TP_NULL) and
// one with only the accumulating process (QEV_TP_ACCUMULATING) and one
// whose record has the wrong magic (QEV_TP_BAD_MAGIC); QEV_TP_OUT_OF_BOUNDS
// starts with the parameter values 1.5 and -3.0 outside 0..1;
// QEV_TP_CAN_MONO sets effFlagsCanMono, QEV_TP_EXTENSION gives the record
// the host's private extension (extra parameters 3 and 4, copies of 0, 3
// and 4 and of a parameter that does not exist). QEV_TP_PARAMS and
// QEV_TP_CHANNELS set the counts it reports (parameters past the third are
// named "Param <index>"; channels on either side), QEV_TP_HARM the harm it
// does a host: 1 processReplacing writes to a null address, 2 it aborts,
// 3 effGetParamName writes 64 KB, 4 its entry writes to a null address in any
// process but the plug-in scanner's (it reads its process's name);
// QEV_TP_READBACK the value its gain is read back with once it has
// processed samples: 1 NaN, 2 1e30.
// Every dispatcher call goes into the log the tests read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "catalogs/steinberg/testing/test_plugin_log.h"
#include "catalogs/steinberg/vst/vst_abi.h"
#include "sdk/testing/plugin_harm.h"

#ifdef QEV_TP_EDITOR
#include <X11/Xlib.h>
#endif

#ifndef QEV_TP_ENTRY
#define QEV_TP_ENTRY 0
#endif
#ifndef QEV_TP_VERSION
#define QEV_TP_VERSION 2400
#endif
#ifndef QEV_TP_PARAMS
#define QEV_TP_PARAMS 3
#endif
#ifndef QEV_TP_CHANNELS
#define QEV_TP_CHANNELS 2
#endif
#ifndef QEV_TP_HARM
#define QEV_TP_HARM 0
#endif
#ifndef QEV_TP_READBACK
#define QEV_TP_READBACK 0
#endif

using namespace Qev::steinberg::vst;
using Qev::steinberg::testing::TestPluginLog;

namespace {

constexpr int kParams = 3;  // of the programs, with names
constexpr std::int32_t kReportedParams = QEV_TP_PARAMS;
// Room for the extension's extra parameters, at indexes 3 and 4.
constexpr int kStoredParams = 8;
constexpr int kPrograms = 2;
constexpr float kProgramValues[kPrograms][kParams] = {{1.0f, 0.25f, 0.5f}, {0.5f, 0.25f, 0.75f}};
// The second name is longer than the 24 characters the interface names, as
// plug-ins' names often are; the parameter names come with white space.
constexpr const char* kProgramNames[kPrograms] = {"Unity", "Half gain for the quieter second program"};
constexpr const char* kParamNames[kParams] = {"Gain", "  Tone\t", " Mix "};
constexpr const char* kParamLabels[kParams] = {"dB", "", "%"};

TestPluginLog s_log;

struct Plugin {
    AEffect effect{};
    HostCallback host = nullptr;
#ifdef QEV_TP_OUT_OF_BOUNDS
    float params[kStoredParams] = {1.5f, -3.0f, 0.5f};
#else
    float params[kStoredParams] = {1.0f, 0.25f, 0.5f, 0.3f};
#endif
    int program = 0;
    ERect rect{};
#ifdef QEV_TP_EDITOR
    Display* display = nullptr;
#endif
};

Plugin& Of(AEffect* effect) { return *static_cast<Plugin*>(effect->object); }

// The plug-in the host made last, for the calls the tests make as its user.
Plugin* s_current = nullptr;

void CopyText(void* ptr, const char* text, std::size_t capacity)
{
    std::strncpy(static_cast<char*>(ptr), text, capacity - 1);
    static_cast<char*>(ptr)[capacity - 1] = '\0';
}

#ifdef QEV_TP_EDITOR
std::intptr_t OpenEditor(Plugin& plugin, void* parent)
{
    plugin.display = XOpenDisplay(nullptr);
    if (!plugin.display)
        return 0;
    const Window parentWindow = reinterpret_cast<Window>(parent);
    const Window child = XCreateSimpleWindow(plugin.display, parentWindow, 0, 0,
                                             Qev::steinberg::testing::kEditorWidth,
                                             Qev::steinberg::testing::kEditorHeight, 0, 0, 0x20a050);
    XMapWindow(plugin.display, child);
    XSync(plugin.display, False);
    s_log.parentWindow = parentWindow;
    s_log.editorWindow = child;
    s_log.editorOpen = true;
    return 1;
}

void CloseEditor(Plugin& plugin)
{
    if (!plugin.display)
        return;
    XDestroyWindow(plugin.display, s_log.editorWindow);
    XCloseDisplay(plugin.display);
    plugin.display = nullptr;
    s_log.editorOpen = false;
}
#endif

[[maybe_unused]] std::intptr_t Dispatcher(AEffect* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                         float opt)
{
    const int slot = s_log.count.fetch_add(1);
    if (slot < TestPluginLog::kMaxCalls)
        s_log.calls[slot] = {opcode, index, value, opt};
    Plugin& plugin = Of(effect);
    switch (opcode) {
    case effOpen:
        plugin.host(effect, audioMasterGetVendorString, 0, 0, s_log.vendor, 0.0f);
        plugin.host(effect, audioMasterGetProductString, 0, 0, s_log.product, 0.0f);
        return 0;
    case effClose:
        if (s_current == &plugin)
            s_current = nullptr;
        delete &plugin;
        return 0;
    case effGetVstVersion:
        return QEV_TP_VERSION;
    case effSetProgram:
        if (value >= 0 && value < kPrograms) {
            plugin.program = static_cast<int>(value);
            for (int i = 0; i < kParams; ++i)
                plugin.params[i] = kProgramValues[value][i];
        }
        return 0;
    case effGetProgram:
        return plugin.program;
    case effGetProgramName:
        CopyText(ptr, kProgramNames[plugin.program], 64);
        return 0;
    case effGetProgramNameIndexed:
        if (index < 0 || index >= kPrograms)
            return 0;
        CopyText(ptr, kProgramNames[index], 64);
        return 1;
    case effGetParamName:
        if (QEV_TP_HARM == 3) {
            Qev::testing::WriteBytes(ptr, 'n', 64 * 1024);
            return 0;
        }
        if (index >= 0 && index < kParams)
            CopyText(ptr, kParamNames[index], 64);
        else if (index >= kParams && index < kReportedParams)
            std::snprintf(static_cast<char*>(ptr), 64, "Param %d", index);
        return 0;
    case effGetParamDisplay:
        // A plug-in that fills the host's whole buffer and no terminator.
        std::memset(ptr, 'x', 256);
        return 0;
    case effGetParamLabel:
        if (index >= 0 && index < kParams)
            CopyText(ptr, kParamLabels[index], 64);
        return 0;
    case effProcessEvents:
        if (ptr) {
            const VstEvents& events = *static_cast<VstEvents*>(ptr);
            for (std::int32_t i = 0; i < events.numEvents; ++i) {
                const auto& event = *reinterpret_cast<const VstMidiEvent*>(events.events[i]);
                const int n = s_log.midiEvents++;
                if (n < 16) {
                    s_log.deltaFrames[n] = event.deltaFrames;
                    std::memcpy(s_log.midiBytes[n], event.midiData, 3);
                }
            }
        }
        return 1;
#ifdef QEV_TP_EDITOR
    case effEditGetRect:
        plugin.rect = {static_cast<std::int16_t>(Qev::steinberg::testing::kEditorTop),
                       static_cast<std::int16_t>(Qev::steinberg::testing::kEditorLeft),
                       static_cast<std::int16_t>(Qev::steinberg::testing::kEditorTop +
                                                 Qev::steinberg::testing::kEditorHeight),
                       static_cast<std::int16_t>(Qev::steinberg::testing::kEditorLeft +
                                                 Qev::steinberg::testing::kEditorWidth)};
        *static_cast<ERect**>(ptr) = &plugin.rect;
        return 1;
    case effEditOpen:
        return OpenEditor(plugin, ptr);
    case effEditClose:
        CloseEditor(plugin);
        return 0;
    case effEditIdle:
        ++(s_log.editorOpen ? s_log.idles : s_log.idlesAfterClose);
        return 0;
#endif
    default:
        return 0;
    }
}

[[maybe_unused]] void SetParameter(AEffect* effect, std::int32_t index, float value)
{
    if (index >= 0 && index < kStoredParams)
        Of(effect).params[index] = value;
}

// Whether the plug-in has processed a block of samples (what no scan does).
bool s_processed = false;

[[maybe_unused]] float GetParameter(AEffect* effect, std::int32_t index)
{
    // Its gain read back once it has processed: a value past every bound.
    if (QEV_TP_READBACK != 0 && index == 0 && s_processed)
        return QEV_TP_READBACK == 1 ? std::numeric_limits<float>::quiet_NaN() : 1e30f;
    return index >= 0 && index < kStoredParams ? Of(effect).params[index] : 0.0f;
}

#ifdef QEV_TP_EXTENSION
// The extension's tables, as a plug-in lays them out: a count, then the
// entries (8-byte aligned), or the indexes.
struct ExtraParameters {
    QevExtraParameterTable table;
    QevExtraParameter entries[5];
};
const ExtraParameters kExtraParameters = {
    {5},
    {{3, kQevNumberParameter, "Drive"},
     {4, kQevTextParameter, "Preset name"},
     {1, kQevNumberParameter, "Shadows param1"},
     {6, 7, "Of no kind"},
     {3, kQevNumberParameter, "Drive again"}}};
static_assert(offsetof(ExtraParameters, entries) == kQevExtraParametersOffset);
struct OutputCopies {
    QevOutputCopyList list;
    std::uint32_t indexes[4];
};
const OutputCopies kOutputCopies = {{4}, {0, 3, 4, 9}};
static_assert(offsetof(OutputCopies, indexes) == kQevOutputCopiesOffset);
#endif

[[maybe_unused]] void ProcessReplacing(AEffect* effect, float** inputs, float** outputs, std::int32_t frames)
{
    if (QEV_TP_HARM == 1)
        Qev::testing::WriteNull();
    if (QEV_TP_HARM == 2)
        std::abort();
    s_processed = true;
    const Plugin& plugin = Of(effect);
    for (int channel = 0; channel < effect->numOutputs; ++channel)
        for (std::int32_t i = 0; i < frames; ++i)
            outputs[channel][i] = effect->numInputs > channel ? inputs[channel][i] * plugin.params[0] : 0.0f;
}

// The same on 64-bit samples.
[[maybe_unused]] void ProcessDoubleReplacing(AEffect* effect, double** inputs, double** outputs, std::int32_t frames)
{
    const Plugin& plugin = Of(effect);
    for (int channel = 0; channel < effect->numOutputs; ++channel)
        for (std::int32_t i = 0; i < frames; ++i)
            outputs[channel][i] = effect->numInputs > channel ? inputs[channel][i] * plugin.params[0] : 0.0;
}

// The older accumulating form: adds to what the outputs hold.
[[maybe_unused]] void ProcessAccumulating(AEffect* effect, float** inputs, float** outputs, std::int32_t frames)
{
    const Plugin& plugin = Of(effect);
    for (int channel = 0; channel < effect->numOutputs; ++channel)
        for (std::int32_t i = 0; i < frames; ++i)
            outputs[channel][i] += effect->numInputs > channel ? inputs[channel][i] * plugin.params[0] : 0.0f;
}

// Whether this process is the plug-in scanner (its name as the system gives it).
[[maybe_unused]] bool InTheScanner()
{
    char comm[64] = {};
    std::FILE* file = std::fopen("/proc/self/comm", "r");
    if (!file)
        return false;
    const bool read = std::fgets(comm, sizeof comm, file) != nullptr;
    std::fclose(file);
    return read && std::strncmp(comm, "QevPluginScan", 13) == 0;
}

[[maybe_unused]] AEffect* Entry(HostCallback host, const char* name)
{
    if (QEV_TP_HARM == 4 && !InTheScanner())
        Qev::testing::WriteNull();
    s_log.entry = name;
#ifdef QEV_TP_EARLY_VERSION
    s_log.entryVersionAnswer = host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f);
#endif
#ifdef QEV_TP_NULL
    return nullptr;
#else
#ifdef QEV_TP_BAD_MAGIC
    // A record the host refuses is never closed: nothing of it is allocated.
    static Plugin refused;
    Plugin* plugin = &refused;
#else
    Plugin* plugin = new Plugin;
#endif
    plugin->host = host;
    AEffect& effect = plugin->effect;
#ifdef QEV_TP_BAD_MAGIC
    effect.magic = 0x50747356;  // the four characters the wrong way round
#else
    effect.magic = kEffectMagic;
#endif
    effect.dispatcher = &Dispatcher;
    effect.setParameter = &SetParameter;
    effect.getParameter = &GetParameter;
    effect.processReplacing = &ProcessReplacing;
    effect.process = &ProcessAccumulating;
    effect.numPrograms = kPrograms;
    effect.numParams = kReportedParams;
#ifdef QEV_TP_SYNTH
    effect.numInputs = 0;
    effect.flags = effFlagsCanReplacing | effFlagsIsSynth;
#elif defined(QEV_TP_ACCUMULATING)
    effect.numInputs = QEV_TP_CHANNELS;
    effect.flags = 0;
#else
    effect.numInputs = QEV_TP_CHANNELS;
    effect.flags = effFlagsCanReplacing;
#endif
    effect.numOutputs = QEV_TP_CHANNELS;
#ifdef QEV_TP_CAN_MONO
    effect.flags |= effFlagsCanMono;
#endif
#ifdef QEV_TP_DOUBLE
    effect.processDoubleReplacing = &ProcessDoubleReplacing;
    effect.flags |= effFlagsCanDoubleReplacing;
#endif
#ifdef QEV_TP_EXTENSION
    QevExtension extension{};
    std::memcpy(extension.magic, kQevExtensionMagic, sizeof extension.magic);
    extension.parameters = &kExtraParameters.table;
    extension.outputCopies = &kOutputCopies.list;
    std::memcpy(effect.future, &extension, sizeof extension);
#endif
#ifdef QEV_TP_EDITOR
    effect.flags |= effFlagsHasEditor;
#endif
    effect.object = plugin;
    s_current = plugin;
    effect.uniqueID = 0x51657641;
    effect.version = 1;
    return &effect;
#endif
}

}  // namespace

#define QEV_TP_EXPORT extern "C" __attribute__((visibility("default")))

QEV_TP_EXPORT TestPluginLog* qev_test_plugin_log() { return &s_log; }

// As the plug-in's user turns a knob on its editor: the value changes and
// the host is told.
QEV_TP_EXPORT void qev_test_plugin_automate(std::int32_t index, float value)
{
    if (!s_current || index < 0 || index >= kStoredParams)
        return;
    s_current->params[index] = value;
    s_current->host(&s_current->effect, audioMasterAutomate, index, 0, nullptr, value);
}

QEV_TP_EXPORT float qev_test_plugin_parameter(std::int32_t index)
{
    return s_current && index >= 0 && index < kStoredParams ? s_current->params[index] : -1.0f;
}

#if QEV_TP_ENTRY == 1 || QEV_TP_ENTRY == 2
QEV_TP_EXPORT AEffect* VSTPluginMain(HostCallback host) { return Entry(host, "VSTPluginMain"); }
#endif
#if QEV_TP_ENTRY == 0 || QEV_TP_ENTRY == 2
// Named through the assembler, as plug-ins do, since it is no program's main.
QEV_TP_EXPORT AEffect* plugin_main(HostCallback host) __asm__("main");
QEV_TP_EXPORT AEffect* plugin_main(HostCallback host) { return Entry(host, "main"); }
#endif
