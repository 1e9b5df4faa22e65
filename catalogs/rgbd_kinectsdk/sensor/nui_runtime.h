#pragma once
// The sensor layer of the Kinect SDK 1 extractor: the calls the block makes
// of the sensor run time (sensor count, sensors by index, the device status
// callback, bone orientations) and of a sensor (status, initialisation,
// image streams, skeleton frames, smoothing, tilt). A result of 0 is success.
//
// The run time is the vendor's, bound by dlopen when the block first asks
// (OpenNuiRuntime); where it is absent the simulated sensor stands in when
// QEV_RGBD_SIMULATED=1, and otherwise a run time with no sensor answers.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogs/rgbd_common/wait_event.h"
#include "catalogs/rgbd_kinectsdk/sensor/static_media_buffer.h"

namespace Qev::kinect {

using rgbd::CWaitEvent;

inline constexpr std::int32_t kNuiOk = 0;
inline constexpr std::int32_t kNuiFail = -1;
inline constexpr std::int32_t kNuiNotConnected = 1;

// Initialisation flags.
inline constexpr std::uint32_t kNuiUsesDepthAndPlayerIndex = 0x1;
inline constexpr std::uint32_t kNuiUsesColor = 0x2;
inline constexpr std::uint32_t kNuiUsesSkeleton = 0x8;
inline constexpr std::uint32_t kNuiUsesDepth = 0x20;
inline constexpr std::uint32_t kNuiUsesAudio = 0x10000000;
// Image frame flags and skeleton tracking flags.
inline constexpr std::uint32_t kNuiNearMode = 0x20000;
inline constexpr std::uint32_t kNuiSeatedSupport = 4;

// Image types and resolutions of ImageStreamOpen.
enum : std::int32_t {
    kImageDepthAndPlayerIndex = 0,
    kImageColor = 1,
    kImageDepth = 4,
    kImageInfrared = 5,
};
enum : std::int32_t {
    kResolution80x60 = 0,
    kResolution320x240 = 1,
    kResolution640x480 = 2,
    kResolution1280x960 = 3,
};
// Width and height of a resolution code (0 x 0 for an unknown one).
struct ImageSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
ImageSize ResolutionSize(std::int32_t resolution);

inline constexpr std::int32_t kSkeletonCount = 6;
inline constexpr std::int32_t kJointCount = 20;
enum : std::int32_t { kSkeletonNotTracked = 0, kSkeletonPositionOnly = 1, kSkeletonTracked = 2 };
enum : std::int32_t { kJointNotTracked = 0, kJointInferred = 1, kJointTracked = 2 };

struct NuiVector {
    float x = 0, y = 0, z = 0, w = 1;
};
struct NuiSkeleton {
    std::int32_t trackingState = kSkeletonNotTracked;
    NuiVector position;
    std::array<NuiVector, kJointCount> joints{};
    std::array<std::int32_t, kJointCount> jointStates{};
};
struct NuiSkeletonFrame {
    std::int64_t frameNumber = 0;
    std::array<NuiSkeleton, kSkeletonCount> skeletons{};
};
// The absolute rotation of a bone, a quaternion (x, y, z, w).
struct NuiBoneOrientation {
    NuiVector absoluteRotation;
};
struct NuiSmoothParameters {
    float smoothing, correction, prediction, jitterRadius, maxDeviationRadius;
};

// A frame of an image stream, locked while the caller holds it: rows of
// width x bytes per pixel, `pitch` bytes (0 when it holds no data).
struct NuiImageFrame {
    std::int64_t frameNumber = 0;
    // When the sensor took it, in milliseconds since its initialisation (one
    // clock for every stream).
    std::int64_t timeStamp = 0;
    const std::uint8_t* pixels = nullptr;
    std::int32_t pitch = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

using NuiStream = std::int32_t;

// A read that found no data ready.
inline constexpr std::int32_t kNuiNoData = 1;

// The processed audio of the microphone array (echo cancellation, beam
// forming) comes as 16 kHz mono 16-bit samples; its system modes.
inline constexpr std::int32_t kNuiAudioRate = 16000;
// The raw capture's mix format as the device gives it.
struct NuiMixFormat {
    std::int32_t channels = 0;
    std::int32_t sampleRate = 0;
    std::int32_t bitsPerSample = 0;
    bool floatSamples = false;  // 32-bit float samples, else integer PCM
};

class INuiSensor {
public:
    virtual ~INuiSensor() = default;
    virtual std::int32_t Status() = 0;
    virtual std::int32_t Initialize(std::uint32_t flags) = 0;
    virtual std::uint32_t InitializationFlags() = 0;
    virtual void Shutdown() = 0;
    virtual std::int32_t CameraElevationSetAngle(std::int32_t degrees) = 0;
    // Opens a stream; the sensor sets `nextFrame` (manual reset) whenever a
    // frame is ready, and GetNextFrame resets it.
    virtual std::int32_t ImageStreamOpen(std::int32_t type, std::int32_t resolution, std::uint32_t frameFlags,
                                         std::int32_t frameLimit, CWaitEvent* nextFrame, NuiStream* stream) = 0;
    virtual std::int32_t ImageStreamSetImageFrameFlags(NuiStream stream, std::uint32_t frameFlags) = 0;
    virtual std::int32_t ImageStreamGetNextFrame(NuiStream stream, std::int32_t waitMilliseconds,
                                                 NuiImageFrame* frame) = 0;
    virtual std::int32_t ImageStreamReleaseFrame(NuiStream stream, NuiImageFrame* frame) = 0;
    virtual std::int32_t SkeletonTrackingEnable(CWaitEvent* nextFrame, std::uint32_t flags) = 0;
    virtual std::int32_t SkeletonGetNextFrame(std::int32_t waitMilliseconds, NuiSkeletonFrame* frame) = 0;
    virtual std::int32_t TransformSmooth(NuiSkeletonFrame* frame, const NuiSmoothParameters* parameters) = 0;

    // The audio source in that system mode (the echo canceller's and beam
    // former's), for AudioRead and AudioBeam until AudioClose. A sensor
    // without one fails.
    virtual std::int32_t AudioOpen(std::int32_t systemMode) { return kNuiFail; }
    // The bytes ready since the last read processed into the media buffer
    // (its length set to their count); kNuiNoData when none is.
    virtual std::int32_t AudioRead(CStaticMediaBuffer& buffer) { return kNuiFail; }
    // The direction of the sound source in radians and its confidence.
    virtual std::int32_t AudioBeam(double* angle, double* confidence) { return kNuiFail; }
    virtual void AudioClose() {}
    // The array's raw capture endpoint in its mix format, for the capture
    // calls until CaptureClose.
    virtual std::int32_t CaptureOpen(NuiMixFormat* format) { return kNuiFail; }
    virtual std::int32_t CaptureStart() { return kNuiFail; }
    virtual void CaptureStop() {}
    // The frames waiting (in the mix format) into `bytes`, their number in
    // `frames`; kNuiNoData when none is.
    virtual std::int32_t CaptureRead(std::vector<std::uint8_t>& bytes, std::int32_t* frames) { return kNuiFail; }
    virtual void CaptureClose() {}
};

using NuiStatusCallback = void (*)(std::int32_t status, const char* instanceName, const char* uniqueDeviceName,
                                   void* userData);

class INuiRuntime {
public:
    virtual ~INuiRuntime() = default;
    virtual std::int32_t GetSensorCount(std::int32_t* count) = 0;
    virtual std::int32_t CreateSensorByIndex(std::int32_t index, std::shared_ptr<INuiSensor>* sensor) = 0;
    virtual void SetDeviceStatusCallback(NuiStatusCallback callback, void* userData) = 0;
    virtual std::int32_t CalculateBoneOrientations(const NuiSkeleton& skeleton,
                                                   std::array<NuiBoneOrientation, kJointCount>* bones) = 0;
};

// The run time as the environment has it now: the vendor's where it loads,
// else the simulated sensor when QEV_RGBD_SIMULATED=1, else none.
std::shared_ptr<INuiRuntime> OpenNuiRuntime();
// Tests put a run time of their own in place of the above (null: back to it).
void OverrideNuiRuntime(std::shared_ptr<INuiRuntime> runtime);

// The skeleton-space point projected onto the 320 x 240 depth image,
// truncated to integers; (0, 0) when z is not above the float epsilon.
void TransformSkeletonToDepthImage(const NuiVector& point, std::int32_t* x, std::int32_t* y);

}  // namespace Qev::kinect
