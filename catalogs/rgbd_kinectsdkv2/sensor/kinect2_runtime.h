#pragma once
// The sensor layer of the Kinect SDK 2 extractor: sensor enumeration and
// opening, the frame description of each stream, frame readers that set an
// event when a frame arrives, the latest frame of a stream, the bodies, and
// the mapping of camera-space points into the depth image. A result of 0 is
// success.
//
// The run time is the vendor's, looked up by dlopen when the block first
// asks (OpenKinect2Runtime); where it is absent the simulated sensor stands
// in when QEV_RGBD_SIMULATED=1, and otherwise a run time with no sensor.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogs/rgbd_common/wait_event.h"

namespace Qev::kinect2 {

using rgbd::CWaitEvent;

inline constexpr std::int32_t kK2Ok = 0;
inline constexpr std::int32_t kK2Fail = -1;

enum class K2Stream : std::int32_t { kDepth, kColor, kInfrared, kBody, kBodyIndex, kAudio, kCount };
inline constexpr std::int32_t kK2StreamCount = static_cast<std::int32_t>(K2Stream::kCount);

inline constexpr std::int32_t kRawFormatYuy2 = 5;
inline constexpr std::int32_t kAudioRate = 16000;  // the beam's samples a second
inline constexpr std::int32_t kBodyCount = 6;
inline constexpr std::int32_t kJointCount = 25;
inline constexpr std::uint8_t kNoBody = 255;
enum : std::int32_t { kJointNotTracked = 0, kJointInferred = 1, kJointTracked = 2 };

struct K2FrameDescription {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bytesPerPixel = 0;
};

// A frame the reader acquired: rows of width x bytes per pixel, tightly
// packed; valid until the stream's next acquisition.
struct K2Frame {
    const std::uint8_t* data = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bytesPerPixel = 0;
    std::int32_t rawFormat = 0;  // colour frames
    // When the sensor took it, in 100 ns ticks of the clock every stream
    // shares.
    std::int64_t relativeTime = 0;
};

struct K2Joint {
    float x = 0, y = 0, z = 0;  // camera space, metres
    std::int32_t state = kJointNotTracked;
    float qx = 0, qy = 0, qz = 0, qw = 1;  // orientation
};
struct K2Body {
    bool tracked = false;
    std::array<K2Joint, kJointCount> joints{};
};

// One sub-frame of the audio beam: 32-bit float samples at 16 kHz, the
// beam's angle (radians) and its confidence, its duration in 100 ns ticks.
struct K2BeamSubFrame {
    std::vector<float> samples;
    float beamAngle = 0;
    float beamAngleConfidence = 0;
    std::int64_t duration = 0;
};

class IKinect2Sensor {
public:
    virtual ~IKinect2Sensor() = default;
    virtual std::int32_t Open() = 0;
    virtual void Close() = 0;
    virtual std::int32_t GetFrameDescription(K2Stream stream, K2FrameDescription* description) = 0;
    virtual std::int32_t GetBodyCount(std::int32_t* count) = 0;
    // Opens the stream's reader; the sensor sets `frameArrived` (manual
    // reset) whenever a frame is ready, and AcquireFrame resets it.
    virtual std::int32_t OpenReader(K2Stream stream, CWaitEvent* frameArrived) = 0;
    virtual void CloseReader(K2Stream stream) = 0;
    virtual std::int32_t AcquireFrame(K2Stream stream, K2Frame* frame) = 0;
    // The audio beam's sub-frames that arrived since the last call.
    virtual std::int32_t AcquireBeamSubFrames(std::vector<K2BeamSubFrame>* subFrames) = 0;
    virtual std::int32_t AcquireBodies(std::array<K2Body, kBodyCount>* bodies) = 0;
    virtual std::int32_t MapCameraPointToDepthSpace(float x, float y, float z, float* depthX, float* depthY) = 0;
};

class IKinect2Runtime {
public:
    virtual ~IKinect2Runtime() = default;
    virtual std::int32_t GetSensorCount(std::int32_t* count) = 0;
    virtual std::int32_t GetSensor(std::int32_t index, std::shared_ptr<IKinect2Sensor>* sensor) = 0;
};

std::shared_ptr<IKinect2Runtime> OpenKinect2Runtime();

}  // namespace Qev::kinect2
