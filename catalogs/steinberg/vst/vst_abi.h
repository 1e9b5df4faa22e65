#pragma once
// The VST 2 plug-in interface as the host sees it: the effect record a
// plug-in's entry returns, the opcodes of its dispatcher and of the host
// callback, and the records they pass. Written for the x86_64 layout that
// Linux plug-ins are built with: pointers and `intptr_t` values are 8
// bytes, so fields after them sit where the compiler's natural alignment
// puts them (the record is not the 32-bit one).
#include <cstddef>
#include <cstdint>

namespace Qev::steinberg::vst {

struct AEffect;

using HostCallback = std::intptr_t (*)(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                       std::intptr_t value, void* ptr, float opt);
using DispatcherProc = std::intptr_t (*)(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                         std::intptr_t value, void* ptr, float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, std::int32_t frames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, std::int32_t frames);
using SetParameterProc = void (*)(AEffect* effect, std::int32_t index, float value);
using GetParameterProc = float (*)(AEffect* effect, std::int32_t index);
using PluginEntry = AEffect* (*)(HostCallback host);

// "VstP", read as a big-endian 32-bit number.
inline constexpr std::int32_t kEffectMagic = ('V' << 24) | ('s' << 16) | ('t' << 8) | 'P';

struct AEffect {
    std::int32_t magic;
    DispatcherProc dispatcher;
    ProcessProc process;  // accumulating; older plug-ins only
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    std::int32_t numPrograms;
    std::int32_t numParams;
    std::int32_t numInputs;
    std::int32_t numOutputs;
    std::int32_t flags;
    std::intptr_t resvd1;
    std::intptr_t resvd2;
    std::int32_t initialDelay;
    std::int32_t realQualities;
    std::int32_t offQualities;
    float ioRatio;
    void* object;
    void* user;
    std::int32_t uniqueID;
    std::int32_t version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    char future[56];
};
static_assert(sizeof(void*) == 8, "the record is laid out for 64-bit plug-ins");
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, future) == 136);
static_assert(sizeof(AEffect) == 192);

// The private extension a plug-in made for this host places at the start of
// its record's future area: the magic 'q', 'e', 'v', 0, then (8-byte
// aligned, 8-byte pointers) its extra-parameter table and its output-copy
// list, either of which may be null. Both belong to the plug-in. A 32-bit
// plug-in would lay it out with 4-byte pointers from byte 4 on; such
// plug-ins cannot load in this 64-bit host anyway.
inline constexpr char kQevExtensionMagic[4] = {'q', 'e', 'v', '\0'};
enum QevParameterKind : std::uint32_t { kQevNumberParameter = 0, kQevTextParameter = 1 };
struct QevExtraParameter {
    std::uint32_t index;  // the parameter is "param<index>"
    std::uint32_t kind;   // QevParameterKind; other kinds are ignored
    const char* name;     // terminated
};
// A count, then that many entries from byte 8 on.
struct QevExtraParameterTable {
    std::uint32_t count;
};
inline constexpr std::size_t kQevExtraParametersOffset = 8;
// A count, then that many 32-bit parameter indexes from byte 4 on.
struct QevOutputCopyList {
    std::uint32_t count;
};
inline constexpr std::size_t kQevOutputCopiesOffset = 4;
struct QevExtension {
    char magic[4];
    const QevExtraParameterTable* parameters;
    const QevOutputCopyList* outputCopies;
};
static_assert(sizeof(QevExtraParameter) == 16);
static_assert(offsetof(QevExtension, parameters) == 8);
static_assert(offsetof(QevExtension, outputCopies) == 16);
static_assert(sizeof(QevExtension) <= sizeof(AEffect::future));

// AEffect::flags.
inline constexpr std::int32_t effFlagsHasEditor = 1 << 0;
inline constexpr std::int32_t effFlagsCanMono = 1 << 3;
inline constexpr std::int32_t effFlagsCanReplacing = 1 << 4;
inline constexpr std::int32_t effFlagsProgramChunks = 1 << 5;
inline constexpr std::int32_t effFlagsIsSynth = 1 << 8;
inline constexpr std::int32_t effFlagsNoSoundInStop = 1 << 9;
inline constexpr std::int32_t effFlagsCanDoubleReplacing = 1 << 12;

// Dispatcher opcodes.
enum EffectOpcode : std::int32_t {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effCanDo = 51,
    effGetIcon = 54,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effStartProcess = 71,
    effStopProcess = 72,
};

// Host callback opcodes.
enum HostOpcode : std::int32_t {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterNeedIdle = 14,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
};

// Text sizes plug-ins and hosts agree on, terminator included.
inline constexpr std::size_t kVstMaxVendorStrLen = 64;
inline constexpr std::size_t kVstMaxProductStrLen = 64;
inline constexpr std::size_t kVstMaxParamStrLen = 8;
inline constexpr std::size_t kVstMaxProgNameLen = 24;
inline constexpr std::size_t kVstMaxLabelLen = 64;
inline constexpr std::size_t kVstMaxShortLabelLen = 8;

// The editor's rectangle (effEditGetRect hands out a pointer to one).
struct ERect {
    std::int16_t top;
    std::int16_t left;
    std::int16_t bottom;
    std::int16_t right;
};

// effGetInputProperties / effGetOutputProperties.
inline constexpr std::int32_t kVstPinIsActive = 1 << 0;
inline constexpr std::int32_t kVstPinIsStereo = 1 << 1;
struct VstPinProperties {
    char label[kVstMaxLabelLen];
    std::int32_t flags;
    std::int32_t arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

// Events for effProcessEvents: a count and pointers, 8 bytes each.
inline constexpr std::int32_t kVstMidiType = 1;
struct VstEvent {
    std::int32_t type;
    std::int32_t byteSize;
    std::int32_t deltaFrames;
    std::int32_t flags;
    char data[16];
};
struct VstMidiEvent {
    std::int32_t type;
    std::int32_t byteSize;
    std::int32_t deltaFrames;
    std::int32_t flags;
    std::int32_t noteLength;
    std::int32_t noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};
struct VstEvents {
    std::int32_t numEvents;
    std::intptr_t reserved;
    VstEvent* events[2];  // numEvents of them; the host allocates the record to fit
};
static_assert(offsetof(VstEvents, events) == 16);
static_assert(sizeof(VstMidiEvent) == 32);

// The file selector a plug-in asks for with audioMasterOpenFileSelector.
enum VstFileSelectCommand : std::int32_t {
    kVstFileLoad = 0,
    kVstFileSave = 1,
    kVstMultipleFilesLoad = 2,
    kVstDirectorySelect = 3,
};
struct VstFileType {
    char name[128];
    char macType[8];
    char dosType[8];
    char unixType[8];
    char mimeType1[128];
    char mimeType2[128];
};
struct VstFileSelect {
    std::int32_t command;
    std::int32_t type;
    std::int32_t macCreator;
    std::int32_t nbFileTypes;
    VstFileType* fileTypes;
    char title[1024];
    char* initialPath;
    char* returnPath;  // the plug-in's buffer, or null for one the host makes
    std::int32_t sizeReturnPath;
    char** returnMultiplePaths;
    std::int32_t nbReturnPath;
    std::intptr_t reserved;  // the host's own bookkeeping
    char future[116];
};

}  // namespace Qev::steinberg::vst
