#include "catalogs/rgbd_kinectsdk/sensor/simulated_sensor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "catalogs/rgbd_common/sensor/synthetic_person.h"
#include "catalogs/rgbd_common/wait_event.h"

namespace Qev::kinect {

namespace {

constexpr auto kFramePeriod = std::chrono::milliseconds(33);
constexpr std::int32_t kStreamCount = 2;

// The scene as the depth image of 320 x 240 shows it, with the focal length
// of the runtime's skeleton-to-depth transform (nui_runtime.cpp).
constexpr float kDepthFocal320 = 285.63f;

rgbd::SceneView DepthView(std::int32_t width, std::int32_t height)
{
    return {width, height, kDepthFocal320 * static_cast<float>(width) / 320.0f, static_cast<float>(width) / 2.0f,
            static_cast<float>(height) / 2.0f};
}


struct Stream {
    bool open = false;
    std::int32_t type = 0;
    ImageSize size;
    std::int32_t bytesPerPixel = 0;
    std::vector<std::uint8_t> pixels;
    CWaitEvent* nextFrame = nullptr;
};

class CSimulatedSensor final : public INuiSensor {
public:
    ~CSimulatedSensor() override { Shutdown(); }

    std::int32_t Status() override { return kNuiOk; }
    std::int32_t Initialize(std::uint32_t flags) override
    {
        std::lock_guard lock(m_lock);
        m_flags = flags;
        if (!m_thread.joinable()) {
            m_stopping = false;
            m_thread = std::thread([this] { Run(); });
        }
        return kNuiOk;
    }
    std::uint32_t InitializationFlags() override
    {
        std::lock_guard lock(m_lock);
        return m_flags;
    }
    void Shutdown() override
    {
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        std::lock_guard lock(m_lock);
        for (Stream& stream : m_streams)
            stream = Stream();
        m_skeletonEvent = nullptr;
    }
    std::int32_t CameraElevationSetAngle(std::int32_t) override { return kNuiOk; }
    std::int32_t ImageStreamOpen(std::int32_t type, std::int32_t resolution, std::uint32_t, std::int32_t,
                                 CWaitEvent* nextFrame, NuiStream* handle) override
    {
        const ImageSize size = ResolutionSize(resolution);
        const bool depth = type == kImageDepth || type == kImageDepthAndPlayerIndex;
        const bool color = type == kImageColor || type == kImageInfrared;
        if (size.width == 0 || (!depth && !color))
            return kNuiFail;
        if ((depth && !(m_flags & (kNuiUsesDepth | kNuiUsesDepthAndPlayerIndex))) ||
            (color && !(m_flags & kNuiUsesColor)))
            return kNuiFail;
        std::lock_guard lock(m_lock);
        const NuiStream index = depth ? 1 : 0;
        Stream& stream = m_streams[index];
        stream.open = true;
        stream.type = type;
        stream.size = size;
        stream.bytesPerPixel = type == kImageColor ? 4 : 2;
        stream.pixels.assign(static_cast<std::size_t>(size.width) * size.height * stream.bytesPerPixel, 0);
        Draw(stream);
        stream.nextFrame = nextFrame;
        *handle = index;
        return kNuiOk;
    }
    std::int32_t ImageStreamSetImageFrameFlags(NuiStream, std::uint32_t) override { return kNuiOk; }
    std::int32_t ImageStreamGetNextFrame(NuiStream handle, std::int32_t, NuiImageFrame* frame) override
    {
        std::lock_guard lock(m_lock);
        if (handle < 0 || handle >= kStreamCount || !m_streams[handle].open)
            return kNuiFail;
        Stream& stream = m_streams[handle];
        stream.nextFrame->Reset();
        frame->frameNumber = m_frameNumber;
        frame->pixels = stream.pixels.data();
        frame->width = stream.size.width;
        frame->height = stream.size.height;
        frame->pitch = stream.size.width * stream.bytesPerPixel;
        return kNuiOk;
    }
    std::int32_t ImageStreamReleaseFrame(NuiStream, NuiImageFrame* frame) override
    {
        *frame = NuiImageFrame();
        return kNuiOk;
    }
    std::int32_t SkeletonTrackingEnable(CWaitEvent* nextFrame, std::uint32_t) override
    {
        std::lock_guard lock(m_lock);
        if (!(m_flags & kNuiUsesSkeleton))
            return kNuiFail;
        m_skeletonEvent = nextFrame;
        return kNuiOk;
    }
    std::int32_t SkeletonGetNextFrame(std::int32_t, NuiSkeletonFrame* frame) override
    {
        std::lock_guard lock(m_lock);
        if (!m_skeletonEvent)
            return kNuiFail;
        m_skeletonEvent->Reset();
        *frame = NuiSkeletonFrame();
        frame->frameNumber = m_frameNumber;
        NuiSkeleton& person = frame->skeletons[0];
        person.trackingState = kSkeletonTracked;
        person.joints = SimulatedJoints();
        person.position = person.joints[0];
        person.jointStates.fill(kJointTracked);
        return kNuiOk;
    }
    std::int32_t TransformSmooth(NuiSkeletonFrame*, const NuiSmoothParameters*) override
    {
        // A person who stands still stays where the filter would leave him.
        return kNuiOk;
    }

    std::int32_t AudioOpen(std::int32_t) override
    {
        std::lock_guard lock(m_lock);
        m_audio = Audio{true, false, std::chrono::steady_clock::now(), 0};
        return kNuiOk;
    }
    std::int32_t AudioRead(CStaticMediaBuffer& buffer) override
    {
        std::lock_guard lock(m_lock);
        if (!m_audio.open || m_audio.raw)
            return kNuiFail;
        std::uint32_t room = 0;
        buffer.GetMaxLength(&room);
        const std::int64_t count = Due(room / 2);
        if (count == 0)
            return kNuiNoData;
        std::uint8_t* bytes = nullptr;
        buffer.GetBufferAndLength(&bytes, nullptr);
        for (std::int64_t i = 0; i < count; ++i) {
            const auto sample = static_cast<std::int16_t>(std::lround(32767.0 * Tone(m_audio.produced + i)));
            std::memcpy(bytes + i * 2, &sample, 2);
        }
        buffer.SetLength(static_cast<std::uint32_t>(count * 2));
        m_audio.produced += count;
        return kNuiOk;
    }
    std::int32_t AudioBeam(double* angle, double* confidence) override
    {
        *angle = kSimulatedBeamAngle;
        *confidence = 1.0;
        return kNuiOk;
    }
    void AudioClose() override
    {
        std::lock_guard lock(m_lock);
        m_audio = Audio();
    }
    std::int32_t CaptureOpen(NuiMixFormat* format) override
    {
        std::lock_guard lock(m_lock);
        m_audio = Audio{true, true, std::chrono::steady_clock::now(), 0};
        *format = {kSimulatedRawChannels, kNuiAudioRate, 32, true};
        return kNuiOk;
    }
    std::int32_t CaptureStart() override
    {
        std::lock_guard lock(m_lock);
        if (!m_audio.open)
            return kNuiFail;
        m_audio.started = std::chrono::steady_clock::now();
        m_audio.produced = 0;
        return kNuiOk;
    }
    std::int32_t CaptureRead(std::vector<std::uint8_t>& bytes, std::int32_t* frames) override
    {
        std::lock_guard lock(m_lock);
        *frames = 0;
        if (!m_audio.open || !m_audio.raw)
            return kNuiFail;
        const std::int64_t count = Due(kNuiAudioRate);
        if (count == 0)
            return kNuiNoData;
        bytes.resize(static_cast<std::size_t>(count) * kSimulatedRawChannels * sizeof(float));
        for (std::int64_t i = 0; i < count; ++i) {
            const auto sample = static_cast<float>(Tone(m_audio.produced + i));
            for (std::int32_t c = 0; c < kSimulatedRawChannels; ++c)
                std::memcpy(bytes.data() + (i * kSimulatedRawChannels + c) * sizeof(float), &sample, sizeof sample);
        }
        m_audio.produced += count;
        *frames = static_cast<std::int32_t>(count);
        return kNuiOk;
    }
    void CaptureClose() override { AudioClose(); }

private:
    struct Audio {
        bool open = false;
        bool raw = false;
        std::chrono::steady_clock::time_point started{};
        std::int64_t produced = 0;
    };

    static double Tone(std::int64_t sample)
    {
        return kSimulatedToneAmplitude *
               std::sin(2.0 * std::numbers::pi * kSimulatedToneHz * static_cast<double>(sample) / kNuiAudioRate);
    }
    // The samples due since the audio started, at most `most`.
    std::int64_t Due(std::int64_t most) const
    {
        const auto elapsed = std::chrono::steady_clock::now() - m_audio.started;
        const std::int64_t due =
            std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * kNuiAudioRate / 1000000;
        return std::clamp<std::int64_t>(due - m_audio.produced, 0, most);
    }

    static void Draw(Stream& stream)
    {
        const std::int32_t w = stream.size.width, h = stream.size.height;
        for (std::int32_t y = 0; y < h; ++y) {
            for (std::int32_t x = 0; x < w; ++x) {
                std::uint8_t* pixel = stream.pixels.data() + (static_cast<std::size_t>(y) * w + x) * stream.bytesPerPixel;
                if (stream.type == kImageInfrared) {
                    const auto value = static_cast<std::uint16_t>(65535u * static_cast<std::uint32_t>(x) / w);
                    std::memcpy(pixel, &value, sizeof value);
                }
            }
        }
        if (stream.type == kImageColor) {
            // The scene's person and wall, BGRA.
            rgbd::ForEachSceneColour(SimulatedColourView(w, h), [&](std::int32_t x, std::int32_t y,
                                                                    const std::array<std::uint8_t, 3>& rgb) {
                std::uint8_t* pixel =
                    stream.pixels.data() + (static_cast<std::size_t>(y) * w + x) * stream.bytesPerPixel;
                pixel[0] = rgb[2];
                pixel[1] = rgb[1];
                pixel[2] = rgb[0];
                pixel[3] = 255;
            });
        }
        if (stream.type == kImageDepth || stream.type == kImageDepthAndPlayerIndex) {
            auto* depth = reinterpret_cast<std::uint16_t*>(stream.pixels.data());
            DrawSimulatedDepth(w, h, depth);
            if (stream.type == kImageDepth)
                for (std::size_t i = 0; i < stream.pixels.size() / 2; ++i)
                    depth[i] = static_cast<std::uint16_t>(depth[i] >> 3);
        }
    }

    void Run()
    {
        std::unique_lock lock(m_lock);
        while (!m_stopping) {
            if (m_wake.wait_for(lock, kFramePeriod, [this] { return m_stopping; }))
                break;
            ++m_frameNumber;
            for (Stream& stream : m_streams)
                if (stream.open && stream.nextFrame)
                    stream.nextFrame->Set();
            if (m_skeletonEvent)
                m_skeletonEvent->Set();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::uint32_t m_flags = 0;
    std::int64_t m_frameNumber = 0;
    Stream m_streams[kStreamCount];
    CWaitEvent* m_skeletonEvent = nullptr;
    Audio m_audio;
    std::thread m_thread;
};

class CSimulatedRuntime final : public INuiRuntime {
public:
    std::int32_t GetSensorCount(std::int32_t* count) override
    {
        *count = 1;
        return kNuiOk;
    }
    std::int32_t CreateSensorByIndex(std::int32_t index, std::shared_ptr<INuiSensor>* sensor) override
    {
        if (index != 0)
            return kNuiFail;
        *sensor = std::make_shared<CSimulatedSensor>();
        return kNuiOk;
    }
    void SetDeviceStatusCallback(NuiStatusCallback, void*) override {}
    std::int32_t CalculateBoneOrientations(const NuiSkeleton&,
                                           std::array<NuiBoneOrientation, kJointCount>* bones) override
    {
        // The simulated person stands upright: every bone unrotated.
        bones->fill(NuiBoneOrientation{{0.0f, 0.0f, 0.0f, 1.0f}});
        return kNuiOk;
    }
};

}  // namespace

// The scene's person: the sensor's hip centre, spine and shoulder centre are
// the scene's spine base, middle and shoulder; the other joints have the
// same places in both orders.
const std::array<NuiVector, kJointCount>& SimulatedJoints()
{
    static const std::array<NuiVector, kJointCount> joints = [] {
        std::array<NuiVector, kJointCount> made{};
        for (std::size_t j = 0; j < made.size(); ++j) {
            const rgbd::SceneJoint scene = j == 1   ? rgbd::kSceneSpineMid
                                           : j == 2 ? rgbd::kSceneSpineShoulder
                                                    : static_cast<rgbd::SceneJoint>(j);
            const rgbd::ScenePoint p = rgbd::ScenePersonPoint(scene);
            made[j] = {p.x, p.y, p.z, 1};
        }
        return made;
    }();
    return joints;
}

void DrawSimulatedDepth(std::int32_t width, std::int32_t height, std::uint16_t* pixels)
{
    // The person is player 1.
    rgbd::DrawSceneMap(DepthView(width, height), static_cast<std::uint16_t>(kSimulatedPersonDepth << 3 | 1),
                       static_cast<std::uint16_t>(kSimulatedWallDepth << 3), pixels,
                       static_cast<std::size_t>(width) * sizeof(std::uint16_t));
}

std::shared_ptr<INuiRuntime> MakeSimulatedRuntime() { return std::make_shared<CSimulatedRuntime>(); }

}  // namespace Qev::kinect
