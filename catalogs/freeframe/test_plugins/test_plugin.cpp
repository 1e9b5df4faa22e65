// A FreeFrame plug-in of the tests, built once for each plug-in they need
// (test_plugins/CMakeLists.txt): what it answers is set by the definitions
// below, and every call it receives is written, one line each, to the file
// that the environment variable QEV_FREEFRAME_TEST_LOG names (when set):
//   "<plug-in> <code>" and, for some codes, what came with the call:
//   FF_GETPLUGINCAPS the capability; FF_GETPARAMETER* the index;
//   FF_SETPARAMETER the index and the value ("%g", or the text in quotes);
//   FF_INSTANTIATE width, height, bit depth and orientation;
//   FF_PROCESSFRAMECOPY the number of input frames.
// An instance of width 0 is refused.
//
// Definitions (each with a default):
//   PLUGIN_LOG_NAME     the name written in the log
//   PLUGIN_NAME         the info record's 16-byte name (copied without its end)
//   PLUGIN_TYPE         0 effect, 1 source, anything else
//   PLUGIN_API_MAJOR, PLUGIN_API_MINOR, PLUGIN_VERSION_MAJOR, PLUGIN_VERSION_MINOR
//   PLUGIN_DESCRIPTION, PLUGIN_ABOUT
//   PLUGIN_INFO         0 the record, 1 FF_FAIL, 2 a null address
//   PLUGIN_CAPS         bits: 1 16-bit, 2 24-bit, 4 32-bit, 8 frame copy, 16 OpenGL
//   PLUGIN_SET_TIME     the answer to the set-time capability
//   PLUGIN_MIN_INPUTS, PLUGIN_MAX_INPUTS, PLUGIN_PREFERENCE
//   PLUGIN_PROCESS      0 nothing, 1 invert every byte, 2 average the inputs,
//                       3 fill the frame with the number of frames made
//                       before it, 4 refuse every frame
//   PLUGIN_PARAMETERS   0 none, 1 one of each type, 2 two standard ones,
//                       3 a count of FF_FAIL
//   PLUGIN_HARM         the harm it does a host: 0 none; in FF_PROCESSFRAME
//                       and FF_PROCESSFRAMECOPY 1 a write to a null address,
//                       2 an abort, 3 64 MB written past the frame; 4 a write
//                       to a null address in FF_INSTANTIATE; 5 one parameter,
//                       whose name FF_GETPARAMETERNAME answers at the address
//                       0x10; 6 FF_GETNUMPARAMETERS answers 0x7FFFFFFE; 7 the
//                       first FF_GETINFO sleeps 30 s (the first: the file that
//                       QEV_FREEFRAME_TEST_ONCE names is not there; it makes it);
//                       harms that no scan meets (it processes no frame): at
//                       the 20th frame 8 the call never returns, 9 it
//                       recurses until its stack overflows, 10 it starts a
//                       thread of its own that writes to a null address; 11
//                       once it has processed a frame, its library writes to
//                       a null address as it is unloaded; 12 its description
//                       is 64 MB long
#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "catalogs/freeframe/plugin_interface.h"
#include "common/base/export.h"
#include "sdk/testing/plugin_harm.h"

#ifndef PLUGIN_LOG_NAME
#define PLUGIN_LOG_NAME "plugin"
#endif
#ifndef PLUGIN_NAME
#define PLUGIN_NAME "Test plugin"
#endif
#ifndef PLUGIN_TYPE
#define PLUGIN_TYPE 0
#endif
#ifndef PLUGIN_API_MAJOR
#define PLUGIN_API_MAJOR 1
#endif
#ifndef PLUGIN_API_MINOR
#define PLUGIN_API_MINOR 0
#endif
#ifndef PLUGIN_VERSION_MAJOR
#define PLUGIN_VERSION_MAJOR 1
#endif
#ifndef PLUGIN_VERSION_MINOR
#define PLUGIN_VERSION_MINOR 0
#endif
#ifndef PLUGIN_DESCRIPTION
#define PLUGIN_DESCRIPTION ""
#endif
#ifndef PLUGIN_ABOUT
#define PLUGIN_ABOUT ""
#endif
#ifndef PLUGIN_INFO
#define PLUGIN_INFO 0
#endif
#ifndef PLUGIN_CAPS
#define PLUGIN_CAPS 6
#endif
#ifndef PLUGIN_SET_TIME
#define PLUGIN_SET_TIME 0
#endif
#ifndef PLUGIN_MIN_INPUTS
#define PLUGIN_MIN_INPUTS 1
#endif
#ifndef PLUGIN_MAX_INPUTS
#define PLUGIN_MAX_INPUTS 1
#endif
#ifndef PLUGIN_PREFERENCE
#define PLUGIN_PREFERENCE 0
#endif
#ifndef PLUGIN_PROCESS
#define PLUGIN_PROCESS 1
#endif
#ifndef PLUGIN_PARAMETERS
#define PLUGIN_PARAMETERS 0
#endif
#ifndef PLUGIN_HARM
#define PLUGIN_HARM 0
#endif

namespace {

using namespace Qev::freeframe;

struct Parameter {
    const char* name;  // 16 bytes are read from it
    std::uint32_t type;
    float defaultValue;
};

#if PLUGIN_PARAMETERS == 1
const Parameter kParameters[] = {
    {"Speed", FF_TYPE_STANDARD, 0.25f}, {"Flag", FF_TYPE_BOOLEAN, 0.5f},  {"Bang", FF_TYPE_EVENT, 0.0f},
    {"Red", FF_TYPE_RED, 0.1f},         {" Green level ", FF_TYPE_GREEN, 0.2f}, {"Blue", FF_TYPE_BLUE, 0.3f},
    {"X", FF_TYPE_XPOS, 0.4f},          {"Y", FF_TYPE_YPOS, 0.6f},       {"Alpha", FF_TYPE_ALPHA, 0.7f},
    {"Odd", 7, 0.8f},                   {"Caption", FF_TYPE_TEXT, 0.0f},
};
#elif PLUGIN_PARAMETERS == 2
const Parameter kParameters[] = {{"Zoom", FF_TYPE_STANDARD, 0.5f}, {"Turn", FF_TYPE_STANDARD, 0.75f}};
#else
const Parameter kParameters[] = {{"", 0, 0.0f}};
#endif
constexpr std::uint32_t kParameterCount =
    PLUGIN_PARAMETERS == 1 || PLUGIN_PARAMETERS == 2 || PLUGIN_HARM == 5 ? sizeof kParameters / sizeof kParameters[0]
                                                                          : 0;

// The text default of the text parameter, in a 16-byte name field.
const char kCaptionDefault[] = "hello";
char g_names[sizeof kParameters / sizeof kParameters[0]][kPluginNameLength + 1];

struct Instance {
    VideoInfoStruct video;
    std::uint32_t frames = 0;
};

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

void Log(const char* format, ...)
{
    const char* file = std::getenv("QEV_FREEFRAME_TEST_LOG");
    if (!file || !*file)
        return;
    if (std::FILE* log = std::fopen(file, "a")) {
        std::fprintf(log, "%s ", PLUGIN_LOG_NAME);
        va_list args;
        va_start(args, format);
        std::vfprintf(log, format, args);
        va_end(args);
        std::fputc('\n', log);
        std::fclose(log);
    }
}

std::uintptr_t Result(std::uint32_t value) { return value; }

// Far below any mapping.
constexpr std::uintptr_t kBogusAddress = 0x10;

// The harm of the processing calls, given the frame and its size.
[[maybe_unused]] void HarmProcessing(std::uint8_t* frame, std::size_t bytes)
{
#if PLUGIN_HARM == 1
    static_cast<void>(frame);
    static_cast<void>(bytes);
    Qev::testing::WriteNull();
#elif PLUGIN_HARM == 2
    static_cast<void>(frame);
    static_cast<void>(bytes);
    std::abort();
#elif PLUGIN_HARM == 3
    constexpr std::size_t kOverrun = std::size_t{64} << 20;
    volatile std::uint8_t* past = frame + bytes;
    for (std::size_t i = 0; i < kOverrun; i += 64)
        past[i] = 0xA5;
#else
    static_cast<void>(frame);
    static_cast<void>(bytes);
#endif
}

// The frames processed by the process.
std::atomic<unsigned> g_frames{0};

[[maybe_unused]] void HangForEver()
{
    for (;;)
        ::pause();
}

// Deeper without end, each level a frame of its own the compiler cannot drop.
[[maybe_unused]] [[gnu::noinline]] unsigned Recurse(unsigned depth)
{
    volatile unsigned char frame[1024];
    frame[0] = static_cast<unsigned char>(depth);
    static volatile unsigned never = ~0u;
    if (depth == never)
        return frame[0];
    return Recurse(depth + 1) + frame[0];
}

[[maybe_unused]] void* CrashOnItsOwnThread(void*)
{
    Qev::testing::WriteNull();
    return nullptr;
}

// The harm of the 20th frame, of the harms no scan meets.
void HarmLater()
{
    if (g_frames.fetch_add(1) + 1 != 20)
        return;
#if PLUGIN_HARM == 8
    HangForEver();
#elif PLUGIN_HARM == 9
    Recurse(0);
#elif PLUGIN_HARM == 10
    pthread_t thread;
    if (::pthread_create(&thread, nullptr, &CrashOnItsOwnThread, nullptr) == 0)
        ::pthread_detach(thread);
#endif
}

#if PLUGIN_HARM == 11
// At the library's unload, once it has processed a frame.
[[gnu::destructor]] void CrashAtTheEnd()
{
    if (g_frames.load() > 0)
        Qev::testing::WriteNull();
}
#endif

#if PLUGIN_HARM == 12
const char* LongDescription()
{
    static const std::string text(std::size_t{64} << 20, 'd');
    return text.c_str();
}
#endif

// The first call of a process tree's life sleeps: the marker file is made.
[[maybe_unused]] void SleepTheFirstTime()
{
    const char* marker = std::getenv("QEV_FREEFRAME_TEST_ONCE");
    if (!marker || ::access(marker, F_OK) == 0)
        return;
    const int fd = ::open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
    ::sleep(30);
}

template <class T>
std::uintptr_t Address(T* pointer)
{
    return reinterpret_cast<std::uintptr_t>(pointer);
}

std::uint32_t Capability(std::uint32_t capability)
{
    switch (capability) {
    case FF_CAP_16BITVIDEO:
        return (PLUGIN_CAPS & 1) ? FF_TRUE : FF_FALSE;
    case FF_CAP_24BITVIDEO:
        return (PLUGIN_CAPS & 2) ? FF_TRUE : FF_FALSE;
    case FF_CAP_32BITVIDEO:
        return (PLUGIN_CAPS & 4) ? FF_TRUE : FF_FALSE;
    case FF_CAP_PROCESSFRAMECOPY:
        return (PLUGIN_CAPS & 8) ? FF_TRUE : FF_FALSE;
    case FF_CAP_PROCESSOPENGL:
        return (PLUGIN_CAPS & 16) ? FF_TRUE : FF_FALSE;
    case FF_CAP_SETTIME:
        return static_cast<std::uint32_t>(PLUGIN_SET_TIME);
    case FF_CAP_MINIMUMINPUTFRAMES:
        return static_cast<std::uint32_t>(PLUGIN_MIN_INPUTS);
    case FF_CAP_MAXIMUMINPUTFRAMES:
        return static_cast<std::uint32_t>(PLUGIN_MAX_INPUTS);
    case FF_CAP_COPYORINPLACE:
        return static_cast<std::uint32_t>(PLUGIN_PREFERENCE);
    default:
        return FF_FAIL;
    }
}

std::size_t FrameBytes(const VideoInfoStruct& video)
{
    const std::size_t pixel = video.BitDepth == FF_DEPTH_16 ? 2 : video.BitDepth == FF_DEPTH_24 ? 3 : 4;
    return static_cast<std::size_t>(video.FrameWidth) * video.FrameHeight * pixel;
}

// One frame in place, or the inputs into the output.
std::uint32_t Process(Instance& instance, std::uint8_t* output, std::uint8_t* const* inputs, std::uint32_t count)
{
    const std::size_t bytes = FrameBytes(instance.video);
    switch (PLUGIN_PROCESS) {
    case 1: {
        const std::uint8_t* from = count > 0 ? inputs[0] : output;
        for (std::size_t i = 0; i < bytes; ++i)
            output[i] = static_cast<std::uint8_t>(255 - from[i]);
        break;
    }
    case 2:
        for (std::size_t i = 0; i < bytes; ++i) {
            unsigned sum = 0;
            for (std::uint32_t k = 0; k < count; ++k)
                sum += inputs[k][i];
            output[i] = static_cast<std::uint8_t>(count ? sum / count : 0);
        }
        break;
    case 3:
        std::memset(output, static_cast<int>(instance.frames & 0xFF), bytes);
        break;
    case 4:
        return FF_FAIL;
    default:
        break;
    }
    ++instance.frames;
    return FF_SUCCESS;
}

PlugInfoStruct MakeInfo()
{
    PlugInfoStruct info{};
    info.APIMajorVersion = PLUGIN_API_MAJOR;
    info.APIMinorVersion = PLUGIN_API_MINOR;
    std::memcpy(info.PluginUniqueID, "QTST", 4);
    const char name[] = PLUGIN_NAME;
    std::memcpy(info.PluginName, name, std::min(sizeof name - 1, kPluginNameLength));
    info.PluginType = PLUGIN_TYPE;
    return info;
}

PlugInfoStruct g_info = MakeInfo();
#if PLUGIN_HARM == 12
PlugExtendedInfoStruct g_extendedInfo{PLUGIN_VERSION_MAJOR, PLUGIN_VERSION_MINOR, LongDescription(), PLUGIN_ABOUT, 0,
                                      nullptr};
#else
PlugExtendedInfoStruct g_extendedInfo{PLUGIN_VERSION_MAJOR, PLUGIN_VERSION_MINOR, PLUGIN_DESCRIPTION, PLUGIN_ABOUT,
                                      0, nullptr};
#endif

std::uintptr_t SetParameter(const SetParameterStruct* set, Instance* instance)
{
    if (!set || !instance || set->ParameterNumber >= kParameterCount) {
        Log("%u fail", FF_SETPARAMETER);
        return FF_FAIL;
    }
    const Parameter& parameter = kParameters[set->ParameterNumber];
    if (parameter.type == FF_TYPE_TEXT)
        Log("%u %u \"%s\"", FF_SETPARAMETER, set->ParameterNumber,
            reinterpret_cast<const char*>(set->NewParameterValue));
    else
        Log("%u %u %g", FF_SETPARAMETER, set->ParameterNumber, BitsFloat(LowWord(set->NewParameterValue)));
    return FF_SUCCESS;
}

}  // namespace

QEV_EXTERN_C std::uintptr_t plugMain(std::uint32_t code, std::uintptr_t input, std::uintptr_t instanceID)
{
    auto* instance = reinterpret_cast<Instance*>(instanceID);
    switch (code) {
    case FF_GETINFO:
        Log("%u", code);
        if (PLUGIN_HARM == 7)
            SleepTheFirstTime();
        return PLUGIN_INFO == 1 ? Result(FF_FAIL) : PLUGIN_INFO == 2 ? 0 : Address(&g_info);
    case FF_GETEXTENDEDINFO:
        Log("%u", code);
        return Address(&g_extendedInfo);
    case FF_GETPLUGINCAPS:
        Log("%u %u", code, LowWord(input));
        return Capability(LowWord(input));
    case FF_INITIALISE:
    case FF_DEINITIALISE:
        Log("%u", code);
        return FF_SUCCESS;
    case FF_GETNUMPARAMETERS:
        Log("%u", code);
        if (PLUGIN_HARM == 6)
            return 0x7FFFFFFEu;
        return PLUGIN_PARAMETERS == 3 ? FF_FAIL : kParameterCount;
    case FF_GETPARAMETERNAME: {
        Log("%u %u", code, LowWord(input));
        const std::uint32_t index = LowWord(input);
        if (index >= kParameterCount)
            return FF_FAIL;
        if (PLUGIN_HARM == 5)
            return kBogusAddress;
        std::strncpy(g_names[index], kParameters[index].name, kPluginNameLength);
        return Address(g_names[index]);
    }
    case FF_GETPARAMETERDEFAULT: {
        Log("%u %u", code, LowWord(input));
        const std::uint32_t index = LowWord(input);
        if (index >= kParameterCount)
            return FF_FAIL;
        if (kParameters[index].type == FF_TYPE_TEXT)
            return Address(kCaptionDefault);
        return FloatBits(kParameters[index].defaultValue);
    }
    case FF_GETPARAMETERTYPE: {
        Log("%u %u", code, LowWord(input));
        const std::uint32_t index = LowWord(input);
        return index < kParameterCount ? kParameters[index].type : FF_FAIL;
    }
    case FF_SETPARAMETER:
        return SetParameter(reinterpret_cast<const SetParameterStruct*>(input), instance);
    case FF_INSTANTIATE: {
        const auto* video = reinterpret_cast<const VideoInfoStruct*>(input);
        if (!video || video->FrameWidth == 0) {
            Log("%u fail", code);
            return FF_FAIL;
        }
        Log("%u %u %u %u %u", code, video->FrameWidth, video->FrameHeight, video->BitDepth, video->Orientation);
        if (PLUGIN_HARM == 4)
            Qev::testing::WriteNull();
        auto* made = new (std::nothrow) Instance{*video};
        return made ? Address(made) : Result(FF_FAIL);
    }
    case FF_DEINSTANTIATE:
        Log("%u", code);
        delete instance;
        return FF_SUCCESS;
    case FF_PROCESSFRAME:
        Log("%u", code);
        if (!instance || !input)
            return FF_FAIL;
        HarmProcessing(reinterpret_cast<std::uint8_t*>(input), FrameBytes(instance->video));
        HarmLater();
        return Process(*instance, reinterpret_cast<std::uint8_t*>(input), nullptr, 0);
    case FF_PROCESSFRAMECOPY: {
        const auto* frames = reinterpret_cast<const ProcessFrameCopyStruct*>(input);
        Log("%u %u", code, frames ? frames->numInputFrames : 0u);
        if (!instance || !frames || !frames->OutputFrame)
            return FF_FAIL;
        HarmProcessing(static_cast<std::uint8_t*>(frames->OutputFrame), FrameBytes(instance->video));
        HarmLater();
        return Process(*instance, static_cast<std::uint8_t*>(frames->OutputFrame),
                       reinterpret_cast<std::uint8_t* const*>(frames->InputFrames),
                       frames->InputFrames ? frames->numInputFrames : 0);
    }
    default:
        Log("%u", code);
        return FF_FAIL;
    }
}
