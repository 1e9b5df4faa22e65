#pragma once
// The FreeFrame plug-in interface as the hosts of this catalog call it: the
// one entry point "plugMain" that a plug-in library exports, the function
// codes, the capability and parameter-type codes, and the records passed in
// and out, in the field order of the published 1.0 interface.
//
// On this 64-bit system the entry point passes pointer-sized values: the input
// (a number, or the address of a record or a frame), the result (a number, a
// float's bits in the low 32 bits, or an address) and the instance identifier.
// A result fails when its low 32 bits are FF_FAIL; an instance identifier is
// live when it is neither 0 nor FF_FAIL. Record fields that hold numbers are
// 32 bits wide; fields that hold addresses are pointers.
#include <cstdint>
#include <cstring>

namespace Qev::freeframe {

using PlugMainFunction = std::uintptr_t (*)(std::uint32_t code, std::uintptr_t input, std::uintptr_t instance);

inline constexpr const char* kPlugMainExport = "plugMain";

inline constexpr std::uint32_t FF_FAIL = 0xFFFFFFFFu;
inline constexpr std::uint32_t FF_SUCCESS = 0u;
inline constexpr std::uint32_t FF_TRUE = 1u;
inline constexpr std::uint32_t FF_FALSE = 0u;

// The low 32 bits of a result (numbers and float bits travel there).
inline constexpr std::uint32_t LowWord(std::uintptr_t value) { return static_cast<std::uint32_t>(value); }
inline constexpr bool Failed(std::uintptr_t result) { return LowWord(result) == FF_FAIL; }

// Function codes.
enum : std::uint32_t {
    FF_GETINFO = 0,
    FF_INITIALISE = 1,
    FF_DEINITIALISE = 2,
    FF_PROCESSFRAME = 3,
    FF_GETNUMPARAMETERS = 4,
    FF_GETPARAMETERNAME = 5,
    FF_GETPARAMETERDEFAULT = 6,
    FF_GETPARAMETERDISPLAY = 7,
    FF_SETPARAMETER = 8,
    FF_GETPARAMETER = 9,
    FF_GETPLUGINCAPS = 10,
    FF_INSTANTIATE = 11,
    FF_DEINSTANTIATE = 12,
    FF_GETEXTENDEDINFO = 13,
    FF_PROCESSFRAMECOPY = 14,
    FF_GETPARAMETERTYPE = 15,
};

// Capabilities asked with FF_GETPLUGINCAPS.
enum : std::uint32_t {
    FF_CAP_16BITVIDEO = 0,
    FF_CAP_24BITVIDEO = 1,
    FF_CAP_32BITVIDEO = 2,
    FF_CAP_PROCESSFRAMECOPY = 3,
    FF_CAP_PROCESSOPENGL = 4,
    FF_CAP_SETTIME = 5,
    FF_CAP_MINIMUMINPUTFRAMES = 10,
    FF_CAP_MAXIMUMINPUTFRAMES = 11,
    FF_CAP_COPYORINPLACE = 15,
};

// Answers to FF_CAP_COPYORINPLACE.
enum : std::int32_t {
    FF_CAP_PREFER_NONE = 0,
    FF_CAP_PREFER_INPLACE = 1,
    FF_CAP_PREFER_COPY = 2,
    FF_CAP_PREFER_BOTH = 3,
};

// Plug-in types of the info record.
enum : std::uint32_t {
    FF_EFFECT = 0,
    FF_SOURCE = 1,
};

// Parameter types (FF_GETPARAMETERTYPE).
enum : std::uint32_t {
    FF_TYPE_BOOLEAN = 0,
    FF_TYPE_EVENT = 1,
    FF_TYPE_RED = 2,
    FF_TYPE_GREEN = 3,
    FF_TYPE_BLUE = 4,
    FF_TYPE_XPOS = 5,
    FF_TYPE_YPOS = 6,
    FF_TYPE_STANDARD = 10,
    FF_TYPE_ALPHA = 11,
    FF_TYPE_TEXT = 100,
};

// Bit depths of the video info record.
enum : std::uint32_t {
    FF_DEPTH_16 = 0,
    FF_DEPTH_24 = 1,
    FF_DEPTH_32 = 2,
};

// Orientations of the video info record.
enum : std::uint32_t {
    FF_ORIENTATION_TL = 0,
    FF_ORIENTATION_BL = 1,
};

inline constexpr std::size_t kPluginNameLength = 16;

// FF_GETINFO's answer.
struct PlugInfoStruct {
    std::uint32_t APIMajorVersion;
    std::uint32_t APIMinorVersion;
    std::uint8_t PluginUniqueID[4];
    // Not necessarily terminated.
    char PluginName[kPluginNameLength];
    std::uint32_t PluginType;
};

// FF_GETEXTENDEDINFO's answer.
struct PlugExtendedInfoStruct {
    std::uint32_t PluginMajorVersion;
    std::uint32_t PluginMinorVersion;
    const char* Description;
    const char* About;
    std::uint32_t FreeFrameExtendedDataSize;
    void* FreeFrameExtendedDataBlock;
};

// FF_INSTANTIATE's input.
struct VideoInfoStruct {
    std::uint32_t FrameWidth;
    std::uint32_t FrameHeight;
    std::uint32_t BitDepth;
    std::uint32_t Orientation;
};

// FF_SETPARAMETER's input: the value is a float's bits (in the low 32 bits)
// or, for a text parameter, the text's address.
struct SetParameterStruct {
    std::uint32_t ParameterNumber;
    std::uintptr_t NewParameterValue;
};

// FF_PROCESSFRAMECOPY's input.
struct ProcessFrameCopyStruct {
    std::uint32_t numInputFrames;
    void** InputFrames;
    void* OutputFrame;
};

// A 32-bit float as the bits the interface passes, and back.
inline std::uint32_t FloatBits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float BitsFloat(std::uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace Qev::freeframe
