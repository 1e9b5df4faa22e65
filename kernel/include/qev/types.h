#pragma once
// Basic types shared by every Qev interface.
#include <cstdint>

namespace Qev {

// Instance identifier of an object; 0 is never valid.
using INST_ID = std::uint64_t;

// Kernel time: signed 64-bit count of 100-nanosecond ticks.
using TIME = std::int64_t;
inline constexpr TIME TIME_UNKNOWN = static_cast<TIME>(0x8000000000000000ull);
inline constexpr TIME TIME_INFINITE = 0x7FFFFFFFFFFFFFFFll;

// 16-bit Windows language id (1033 English, 1040 Italian, 0 neutral).
using LANGID = std::uint16_t;
inline constexpr LANGID LANGUAGE_NEUTRAL = 0;
inline constexpr LANGID LANGUAGE_ENGLISH = 1033;
inline constexpr LANGID LANGUAGE_ITALIAN = 1040;

// Token of a loaded module: the base address at which it is mapped.
using HINSTANCE = void*;

// Bitmap handle (an owned pixel buffer of the drawing layer).
struct HBITMAP__;
using HBITMAP = HBITMAP__*;

class IObjectClass;
class IKernelServices;

// What every object factory receives.
struct OBJECT_CREATIONCTX {
    INST_ID instanceID = 0;
    LANGID language = 0;
    IObjectClass* objectClass = nullptr;        // not owned; may be null
    IKernelServices* kernelServices = nullptr;  // not owned
};

}  // namespace Qev
