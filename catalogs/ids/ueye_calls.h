#pragma once
// The camera library layer of the IDS catalog: one entry per library call the
// device makes, with the arguments it passes and the statuses it relies on.
// The table in use is, in this order of choice: one a test installed, the
// simulated camera (QEV_IDS_SIMULATED=1), the vendor library bound by name
// when it is installed, else a table that answers every call with a failure
// (the camera count call fails, so no camera is ever listed or opened).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "qev/IKernelServices.h"

namespace Qev::ids {

using CameraHandle = std::uint32_t;

inline constexpr std::int32_t kStatusSuccess = 0;
inline constexpr std::int32_t kStatusNoSuccess = -1;
// The camera asks for a second initialisation with the start-up flag.
inline constexpr std::int32_t kStatusStartupRetry = 184;
inline constexpr CameraHandle kStartupRetryFlag = 0x10000;

// Camera list: a 32-bit count, then entries of 112 bytes (id at byte 0, a
// 16-character model name at byte 32).
inline constexpr std::size_t kCameraListHeader = 4;
inline constexpr std::size_t kCameraEntrySize = 112;
inline constexpr std::size_t kCameraEntryIdOffset = 0;
inline constexpr std::size_t kCameraEntryModelOffset = 32;
inline constexpr std::size_t kCameraModelLength = 16;

// Sensor information: the colour-mode byte and the maximum size.
inline constexpr std::size_t kSensorInfoSize = 64;
inline constexpr std::size_t kSensorColorModeOffset = 34;
inline constexpr std::size_t kSensorMaxWidthOffset = 36;
inline constexpr std::size_t kSensorMaxHeightOffset = 40;

// Image format list: a 24-byte header (entry size, entry count) and entries
// of 192 bytes.
inline constexpr std::size_t kFormatListHeader = 24;
inline constexpr std::uint32_t kFormatEntrySize = 192;

// Selectors and values of the calls.
inline constexpr std::int32_t kFormatCount = 1, kFormatList = 2, kFormatSet = 3, kFormatArbitrary = 4;
inline constexpr std::int32_t kAoiSet = 1, kAoiMaxSize = 6;
inline constexpr std::int32_t kPixelClockRange = 3, kPixelClockGet = 5, kPixelClockSet = 6;
inline constexpr std::int32_t kConfigurationFirst = 14, kConfigurationSecond = 13;
inline constexpr std::int32_t kFrameEventKind = 2;
inline constexpr std::int32_t kExposureSet = 12;
inline constexpr std::int32_t kStartupFeature = 4;
inline constexpr std::int32_t kStartupTimeout = 25000;

// The auto-reset frame event the camera signals for each new frame.
class FrameEvent;

struct UEyeCalls {
    std::function<std::int32_t(std::int32_t* count)> cameraCount;                              // 247
    std::function<std::int32_t(void* list)> cameraList;                                        // 335
    std::function<std::int32_t(CameraHandle* handle, void* window)> initCamera;                // 237
    std::function<std::int32_t(CameraHandle, std::int32_t, void*, std::uint32_t)> startupFeature;  // 441
    std::function<std::int32_t(CameraHandle, void* info)> sensorInfo;                          // 213
    std::function<std::int32_t(CameraHandle, std::int32_t)> afterOpen;                         // 12
    std::function<std::int32_t(CameraHandle, std::int32_t* bits, std::int32_t* mode)> colourDepth;  // 73
    std::function<std::int32_t(CameraHandle, std::int32_t mode)> setColourMode;                // 17
    std::function<std::int32_t(CameraHandle, std::int32_t, void*, std::uint32_t)> imageFormat;  // 466
    std::function<std::int32_t(CameraHandle, std::int32_t, void*, std::uint32_t)> areaOfInterest;  // 486
    std::function<std::int32_t(CameraHandle, std::int32_t w, std::int32_t h, std::int32_t bits, char** memory,
                               std::int32_t* id)>
        allocImageMemory;                                                                      // 36
    std::function<std::int32_t(CameraHandle, char* memory, std::int32_t id)> setImageMemory;   // 37
    std::function<std::int32_t(CameraHandle, char* memory, std::int32_t id)> freeImageMemory;  // 38
    std::function<std::int32_t(std::int32_t, void*, std::uint32_t)> configuration;             // 494
    std::function<std::int32_t(CameraHandle, FrameEvent*, std::int32_t)> initEvent;            // 55
    std::function<std::int32_t(CameraHandle, std::int32_t)> enableEvent;                       // 57
    std::function<std::int32_t(CameraHandle, std::int32_t)> disableEvent;                      // 58
    std::function<std::int32_t(CameraHandle, std::int32_t)> captureVideo;                      // 5
    std::function<std::int32_t(CameraHandle, std::int32_t)> stopLiveVideo;                     // 3
    std::function<std::int32_t(CameraHandle)> exitCamera;                                      // 239
    std::function<std::int32_t(CameraHandle, double*)> getFrameRate;                           // 221
    std::function<std::int32_t(CameraHandle, double, double*)> setFrameRate;                   // 231
    std::function<std::int32_t(CameraHandle, std::int32_t, void*, std::uint32_t)> pixelClock;  // 514
    std::function<std::int32_t(CameraHandle, std::int32_t, void*, std::uint32_t)> exposure;    // 496
    // Waits for the next frame of the bound event kind; true: one arrived.
    // The installed library signals through its own wait call; the other
    // tables through the frame event bound with initEvent.
    std::function<bool(CameraHandle, FrameEvent*, std::int32_t milliseconds)> waitFrame;
};

// A table whose every call fails with kStatusNoSuccess and touches nothing.
std::shared_ptr<const UEyeCalls> UnavailableCalls();

// The table in use (chosen on first use; services, when given, receive the
// Debug message of a missing library).
std::shared_ptr<const UEyeCalls> CurrentCalls(IKernelServices* services);
// Installs the table that CurrentCalls returns from now on (null: choose again).
void InstallCalls(std::shared_ptr<const UEyeCalls> calls);

class FrameEvent {
public:
    void Signal();
    // true: signalled within the time (the signal is taken).
    bool Wait(std::int32_t milliseconds);

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_signalled = false;
};

}  // namespace Qev::ids
