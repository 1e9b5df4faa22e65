#include "catalogs/rgbd_kinectsdkv2/sensor/simulated_kinect2.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "catalogs/rgbd_common/sensor/synthetic_person.h"

namespace Qev::kinect2 {

namespace {

constexpr auto kFramePeriod = std::chrono::milliseconds(33);

// The scene as the depth image shows it (SimulatedDepthPoint's projection).
constexpr rgbd::SceneView kDepthView = {kDepthWidth, kDepthHeight, kSimulatedDepthFocal, kDepthWidth / 2.0f,
                                        kDepthHeight / 2.0f};

struct Stream {
    bool open = false;
    CWaitEvent* arrived = nullptr;
    std::vector<std::uint8_t> pixels;
    K2FrameDescription description;
};

class CSimulatedSensor final : public IKinect2Sensor {
public:
    CSimulatedSensor()
    {
        Describe(K2Stream::kDepth, kDepthWidth, kDepthHeight, 2);
        Describe(K2Stream::kInfrared, kDepthWidth, kDepthHeight, 2);
        Describe(K2Stream::kBodyIndex, kDepthWidth, kDepthHeight, 1);
        Describe(K2Stream::kColor, kColorWidth, kColorHeight, 2);
        Describe(K2Stream::kBody, 0, 0, 0);
        auto* depth = reinterpret_cast<std::uint16_t*>(At(K2Stream::kDepth).pixels.data());
        auto* infrared = reinterpret_cast<std::uint16_t*>(At(K2Stream::kInfrared).pixels.data());
        std::uint8_t* index = At(K2Stream::kBodyIndex).pixels.data();
        for (std::int32_t y = 0; y < kDepthHeight; ++y)
            for (std::int32_t x = 0; x < kDepthWidth; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * kDepthWidth + x;
                const bool person = rgbd::ScenePersonAt(kDepthView, x, y);
                depth[i] = person ? kSimulatedPersonDepth : kSimulatedWallDepth;
                infrared[i] = static_cast<std::uint16_t>(x * 128);
                index[i] = person ? 0 : kNoBody;
            }
        // YUY2 of the scene's person and wall: a luma a pixel, the chroma of
        // the pair's first.
        std::uint8_t* color = At(K2Stream::kColor).pixels.data();
        rgbd::ForEachSceneColour(kSimulatedColourView, [&](std::int32_t x, std::int32_t y,
                                                          const std::array<std::uint8_t, 3>& rgb) {
            const double r = rgb[0], g = rgb[1], b = rgb[2];
            std::uint8_t* pair = color + (static_cast<std::size_t>(y) * kColorWidth + (x & ~1)) * 2;
            pair[(x & 1) * 2] = static_cast<std::uint8_t>(std::lround(16.0 + 0.257 * r + 0.504 * g + 0.098 * b));
            if ((x & 1) == 0) {
                pair[1] = static_cast<std::uint8_t>(std::lround(128.0 - 0.148 * r - 0.291 * g + 0.439 * b));
                pair[3] = static_cast<std::uint8_t>(std::lround(128.0 + 0.439 * r - 0.368 * g - 0.071 * b));
            }
        });
    }
    ~CSimulatedSensor() override { Close(); }

    std::int32_t Open() override
    {
        std::lock_guard lock(m_lock);
        if (!m_thread.joinable()) {
            m_stopping = false;
            m_thread = std::thread([this] { Run(); });
        }
        return kK2Ok;
    }
    void Close() override
    {
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        std::lock_guard lock(m_lock);
        for (Stream& stream : m_streams) {
            stream.open = false;
            stream.arrived = nullptr;
        }
    }
    std::int32_t GetFrameDescription(K2Stream stream, K2FrameDescription* description) override
    {
        *description = At(stream).description;
        return kK2Ok;
    }
    std::int32_t GetBodyCount(std::int32_t* count) override
    {
        *count = kBodyCount;
        return kK2Ok;
    }
    std::int32_t OpenReader(K2Stream stream, CWaitEvent* frameArrived) override
    {
        std::lock_guard lock(m_lock);
        if (stream == K2Stream::kAudio) {
            m_audioStart = std::chrono::steady_clock::now();
            m_audioSamples = 0;
        }
        At(stream).open = true;
        At(stream).arrived = frameArrived;
        return kK2Ok;
    }
    void CloseReader(K2Stream stream) override
    {
        std::lock_guard lock(m_lock);
        At(stream).open = false;
        At(stream).arrived = nullptr;
    }
    std::int32_t AcquireFrame(K2Stream stream, K2Frame* frame) override
    {
        std::lock_guard lock(m_lock);
        Stream& s = At(stream);
        if (!s.open || s.pixels.empty())
            return kK2Fail;
        s.arrived->Reset();
        *frame = {s.pixels.data(), s.description.width, s.description.height, s.description.bytesPerPixel,
                  stream == K2Stream::kColor ? kRawFormatYuy2 : 0};
        return kK2Ok;
    }
    std::int32_t AcquireBeamSubFrames(std::vector<K2BeamSubFrame>* subFrames) override
    {
        std::lock_guard lock(m_lock);
        Stream& s = At(K2Stream::kAudio);
        if (!s.open)
            return kK2Fail;
        s.arrived->Reset();
        // The tone's samples since the last call, in whole sub-frames.
        const auto now = std::chrono::steady_clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - m_audioStart).count();
        const std::int64_t due = elapsed * kAudioRate / 1000000;
        subFrames->clear();
        while (m_audioSamples + kSimulatedSubFrameSamples <= due) {
            K2BeamSubFrame sub;
            sub.samples.resize(kSimulatedSubFrameSamples);
            for (std::int32_t i = 0; i < kSimulatedSubFrameSamples; ++i, ++m_audioSamples)
                sub.samples[static_cast<std::size_t>(i)] = static_cast<float>(
                    kSimulatedToneAmplitude *
                    std::sin(2.0 * 3.14159265358979323846 * kSimulatedToneHz * static_cast<double>(m_audioSamples) /
                             kAudioRate));
            sub.beamAngle = kSimulatedBeamAngle;
            sub.beamAngleConfidence = 1.0f;
            sub.duration = static_cast<std::int64_t>(kSimulatedSubFrameSamples) * 10000000 / kAudioRate;
            subFrames->push_back(std::move(sub));
        }
        return kK2Ok;
    }
    std::int32_t AcquireBodies(std::array<K2Body, kBodyCount>* bodies) override
    {
        std::lock_guard lock(m_lock);
        Stream& s = At(K2Stream::kBody);
        if (!s.open)
            return kK2Fail;
        s.arrived->Reset();
        *bodies = {};
        (*bodies)[0].tracked = true;
        (*bodies)[0].joints = SimulatedBodyJoints();
        return kK2Ok;
    }
    std::int32_t MapCameraPointToDepthSpace(float x, float y, float z, float* depthX, float* depthY) override
    {
        SimulatedDepthPoint(x, y, z, depthX, depthY);
        return kK2Ok;
    }

private:
    Stream& At(K2Stream stream) { return m_streams[static_cast<std::size_t>(stream)]; }
    void Describe(K2Stream stream, std::int32_t w, std::int32_t h, std::int32_t bytes)
    {
        At(stream).description = {w, h, bytes};
        At(stream).pixels.assign(static_cast<std::size_t>(w) * h * bytes, 0);
    }
    void Run()
    {
        std::unique_lock lock(m_lock);
        while (!m_stopping) {
            if (m_wake.wait_for(lock, kFramePeriod, [this] { return m_stopping; }))
                break;
            for (Stream& stream : m_streams)
                if (stream.open && stream.arrived)
                    stream.arrived->Set();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::array<Stream, kK2StreamCount> m_streams;
    std::chrono::steady_clock::time_point m_audioStart;
    std::int64_t m_audioSamples = 0;
    std::thread m_thread;
};

class CSimulatedRuntime final : public IKinect2Runtime {
public:
    std::int32_t GetSensorCount(std::int32_t* count) override
    {
        *count = 1;
        return kK2Ok;
    }
    std::int32_t GetSensor(std::int32_t index, std::shared_ptr<IKinect2Sensor>* sensor) override
    {
        if (index != 0)
            return kK2Fail;
        *sensor = std::make_shared<CSimulatedSensor>();
        return kK2Ok;
    }
};

}  // namespace

// The scene's person, every joint tracked but the finger tips and thumbs
// (inferred).
const std::array<K2Joint, kJointCount>& SimulatedBodyJoints()
{
    static_assert(kJointCount == rgbd::kSceneJointCount, "the scene's joints are the sensor's");
    static const std::array<K2Joint, kJointCount> joints = [] {
        std::array<K2Joint, kJointCount> made{};
        for (std::size_t j = 0; j < made.size(); ++j) {
            const rgbd::ScenePoint p = rgbd::ScenePersonPoint(static_cast<rgbd::SceneJoint>(j));
            const bool inferred = j == rgbd::kSceneLeftHandTip || j == rgbd::kSceneLeftThumb ||
                                  j == rgbd::kSceneRightHandTip || j == rgbd::kSceneRightThumb;
            made[j] = {p.x, p.y, p.z, inferred ? kJointInferred : kJointTracked};
        }
        return made;
    }();
    return joints;
}

void SimulatedDepthPoint(float x, float y, float z, float* depthX, float* depthY)
{
    *depthX = kDepthWidth / 2.0f + x * kSimulatedDepthFocal / z;
    *depthY = kDepthHeight / 2.0f - y * kSimulatedDepthFocal / z;
}

std::shared_ptr<IKinect2Runtime> MakeSimulatedKinect2Runtime() { return std::make_shared<CSimulatedRuntime>(); }

}  // namespace Qev::kinect2
