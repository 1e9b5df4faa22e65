#include "catalogs/rgbd_depthsense/simulated_camera.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "catalogs/rgbd_common/synthetic_scene.h"
#include "catalogs/rgbd_common/sensor/frame_code.h"
#include "catalogs/rgbd_depthsense/frame_sizes.h"

namespace Qev::depthsense {

namespace {

// What the simulated camera supports: every combination of these.
constexpr std::int32_t kDepthFormats[] = {1, 4};        // QQVGA, QVGA
constexpr std::int32_t kColorFormats[] = {1, 4, 7, 8};  // QQVGA, QVGA, VGA, WXGA_H
constexpr std::int32_t kRates[] = {25, 30, 60};

// The depths of the frame code's bright and dark pixels, in millimetres.
constexpr std::uint16_t kFarCode = 4000;
constexpr std::uint16_t kNearCode = 500;

// The capture time of frame n of the context's count at that rate, in
// microseconds.
std::uint64_t FrameTime(std::uint64_t frame, std::int32_t rate)
{
    return frame * 1'000'000u / static_cast<std::uint64_t>(std::max(rate, 1));
}

// What both nodes share: the configuration among the supported ones, the
// control that a change needs, and the sample handler.
template <class Interface, class Configuration, class Sample>
class CSimulatedNode : public Interface {
public:
    Configuration GetConfiguration() const override
    {
        std::lock_guard lock(m_lock);
        return m_configuration;
    }
    void SetConfiguration(const Configuration& configuration) override
    {
        const auto all = this->GetConfigurations();
        if (std::find(all.begin(), all.end(), configuration) == all.end())
            throw CameraError(ErrorKind::Configuration, "unsupported configuration");
        std::lock_guard lock(m_lock);
        CheckControl();
        m_configuration = configuration;
    }
    void SetSampleHandler(std::function<void(const Sample&)> handler) override
    {
        std::lock_guard lock(m_lock);
        m_handler = std::move(handler);
    }

    // The context's.
    void SetControlled(bool controlled)
    {
        std::lock_guard lock(m_lock);
        m_controlled = controlled;
    }
    std::int32_t Rate() const { return GetConfiguration().frameRate; }

protected:
    explicit CSimulatedNode(const Configuration& configuration) : m_configuration(configuration) {}

    void CheckControl() const
    {
        if (!m_controlled)
            throw CameraError(ErrorKind::UnauthorizedAccess, "the node is not under control");
    }
    // A setting within [low, high] made under control.
    void Setting(std::int32_t value, std::int32_t low, std::int32_t high)
    {
        if (value < low || value > high)
            throw CameraError(ErrorKind::Argument, "setting out of range");
        std::lock_guard lock(m_lock);
        CheckControl();
    }

    mutable std::mutex m_lock;
    Configuration m_configuration;
    bool m_controlled = false;
    std::function<void(const Sample&)> m_handler;
};

class CSimulatedDepthNode final : public CSimulatedNode<IDepthNode, DepthConfiguration, DepthSample> {
public:
    CSimulatedDepthNode() : CSimulatedNode(DepthConfiguration{1, 30, 1, true}) {}

    std::vector<DepthConfiguration> GetConfigurations() const override
    {
        std::vector<DepthConfiguration> all;
        for (std::int32_t format : kDepthFormats)
            for (std::int32_t rate : kRates)
                for (std::int32_t mode : {0, 1})
                    for (bool saturation : {false, true})
                        all.push_back({format, rate, mode, saturation});
        return all;
    }
    void SetEnableDepthMap(bool enabled) override
    {
        std::lock_guard lock(m_lock);
        m_depthMap = enabled;
    }
    void SetEnableUvMap(bool enabled) override
    {
        std::lock_guard lock(m_lock);
        m_uvMap = enabled;
    }
    void SetIlluminationLevel(std::int32_t level) override { Setting(level, 0, 100); }
    bool EnableDepthMapIsReadOnly() const override { return false; }
    bool EnableUvMapIsReadOnly() const override { return false; }

    void Deliver(std::uint64_t frame)
    {
        std::function<void(const DepthSample&)> handler;
        DepthSample sample;
        {
            std::lock_guard lock(m_lock);
            if (!m_handler)
                return;
            handler = m_handler;
            sample.depthMapEnabled = m_depthMap;
            sample.uvMapEnabled = m_uvMap;
        }
        const FrameSize size = DepthFrameSize(GetConfiguration().frameFormat);
        const auto pixels = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
        m_depth.resize(pixels);
        m_uv.resize(2 * pixels);
        rgbd::SyntheticDepth(size.width, size.height, frame, m_depth.data(), sizeof(std::uint16_t) * size.width);
        rgbd::SyntheticUv(size.width, size.height, m_uv.data(), 2 * sizeof(float) * size.width);
        // The frame's number in the last row (rgbd/sensor/frame_code.h): far
        // or near depths, u at 1 or 0.
        const std::size_t last = static_cast<std::size_t>(size.height - 1) * static_cast<std::size_t>(size.width);
        rgbd::ForEachFrameCodePixel(size.width, frame, [&](std::int32_t x, bool bright) {
            m_depth[last + static_cast<std::size_t>(x)] = bright ? kFarCode : kNearCode;
            m_uv[2 * (last + static_cast<std::size_t>(x))] = bright ? 1.0f : 0.0f;
        });
        sample.timeOfCapture = FrameTime(frame, GetConfiguration().frameRate);
        sample.depthMap = m_depth.data();
        sample.depthPixels = pixels;
        sample.uvMap = m_uv.data();
        sample.uvPixels = pixels;
        handler(sample);
    }

private:
    bool m_depthMap = false;
    bool m_uvMap = false;
    std::vector<std::uint16_t> m_depth;
    std::vector<float> m_uv;
};

class CSimulatedColorNode final : public CSimulatedNode<IColorNode, ColorConfiguration, ColorSample> {
public:
    CSimulatedColorNode() : CSimulatedNode(ColorConfiguration{7, 30, 1, 0}) {}

    std::vector<ColorConfiguration> GetConfigurations() const override
    {
        std::vector<ColorConfiguration> all;
        for (std::int32_t format : kColorFormats)
            for (std::int32_t rate : kRates)
                for (std::int32_t frequency : {0, 1, 2})
                    for (std::int32_t compression : {0, 1})
                        all.push_back({format, rate, frequency, compression});
        return all;
    }
    void SetEnableColorMap(bool enabled) override
    {
        std::lock_guard lock(m_lock);
        m_colorMap = enabled;
    }
    void SetEnableCompressedData(bool) override {}
    void SetBrightness(std::int32_t value) override { Setting(value, -10, 10); }
    void SetContrast(std::int32_t value) override { Setting(value, 1, 32); }
    void SetSaturation(std::int32_t value) override { Setting(value, 0, 20); }
    void SetHue(std::int32_t value) override { Setting(value, -5, 5); }

    void Deliver(std::uint64_t frame)
    {
        std::function<void(const ColorSample&)> handler;
        ColorConfiguration configuration;
        {
            std::lock_guard lock(m_lock);
            if (!m_handler || !m_colorMap)
                return;
            handler = m_handler;
            configuration = m_configuration;
        }
        const std::int32_t rate = configuration.frameRate;
        ColorSample sample;
        if (configuration.compression == 1) {
            // A picture's start and end markers around the frame number.
            m_pixels.assign({0xFF, 0xD8, static_cast<std::uint8_t>(frame), 0xFF, 0xD9});
            sample.compressed = true;
        } else {
            const FrameSize size = ImageFrameSize(configuration.frameFormat);
            m_pixels.resize(2 * static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
            rgbd::SyntheticYuyv(size.width, size.height, frame, m_pixels.data(), 2 * std::size_t(size.width));
            // The frame's number in the last row: white or black, no chroma.
            std::uint8_t* last = m_pixels.data() + 2 * static_cast<std::size_t>(size.height - 1) * size.width;
            rgbd::ForEachFrameCodePixel(size.width, frame, [&](std::int32_t x, bool bright) {
                last[2 * x] = bright ? 235 : 16;
                last[2 * x + 1] = 128;
            });
        }
        sample.timeOfCapture = FrameTime(frame, rate);
        sample.data = m_pixels.data();
        sample.bytes = m_pixels.size();
        handler(sample);
    }

private:
    bool m_colorMap = false;
    std::vector<std::uint8_t> m_pixels;
};

class CSimulatedDevice final : public IDevice {
public:
    std::string SerialNumber() const override { return kSimulatedSerial; }
    std::vector<std::shared_ptr<INode>> Nodes() const override { return {depth, color}; }

    std::shared_ptr<CSimulatedDepthNode> depth = std::make_shared<CSimulatedDepthNode>();
    std::shared_ptr<CSimulatedColorNode> color = std::make_shared<CSimulatedColorNode>();
};

class CSimulatedContext final : public IContext {
public:
    std::vector<std::shared_ptr<IDevice>> Devices() override { return {m_device}; }
    void SetDeviceHandlers(std::function<void()>, std::function<void()>) override
    {
        // The simulated camera is never plugged in or out.
    }
    void RequestControl(INode& node, std::int32_t) override { Control(node, true); }
    void ReleaseControl(INode& node) override { Control(node, false); }
    void RegisterNode(INode& node) override { Registered(node, true); }
    void UnregisterNode(INode& node) override { Registered(node, false); }
    void StartNodes() override
    {
        std::lock_guard lock(m_lock);
        m_streaming = true;
        m_quit = false;
    }
    void StopNodes() override
    {
        std::lock_guard lock(m_lock);
        m_streaming = false;
    }
    void Run() override
    {
        // A Quit that came before the loop began ends it at once.
        std::unique_lock lock(m_lock);
        auto next = std::chrono::steady_clock::now();
        while (!m_quit) {
            const bool depth = m_streaming && m_depthRegistered;
            const bool color = m_streaming && m_colorRegistered;
            const std::int32_t rate = depth ? m_device->depth->Rate() : color ? m_device->color->Rate() : 30;
            next += std::chrono::microseconds(1000000 / std::max(rate, 1));
            if (m_wake.wait_until(lock, next, [this] { return m_quit; }))
                break;
            const std::uint64_t frame = m_frame++;
            lock.unlock();
            // Colour first, as a camera's samples of one instant arrive.
            if (color)
                m_device->color->Deliver(frame);
            if (depth)
                m_device->depth->Deliver(frame);
            lock.lock();
        }
        m_quit = false;
    }
    void Quit() override
    {
        std::lock_guard lock(m_lock);
        m_quit = true;
        m_wake.notify_all();
    }

private:
    void Control(INode& node, bool controlled)
    {
        if (&node == m_device->depth.get())
            m_device->depth->SetControlled(controlled);
        else if (&node == m_device->color.get())
            m_device->color->SetControlled(controlled);
    }
    void Registered(INode& node, bool registered)
    {
        std::lock_guard lock(m_lock);
        if (&node == m_device->depth.get())
            m_depthRegistered = registered;
        else if (&node == m_device->color.get())
            m_colorRegistered = registered;
    }

    std::shared_ptr<CSimulatedDevice> m_device = std::make_shared<CSimulatedDevice>();
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_quit = false;
    bool m_streaming = false;
    bool m_depthRegistered = false;
    bool m_colorRegistered = false;
    std::uint64_t m_frame = 0;
};

}  // namespace

std::shared_ptr<IContext> MakeSimulatedContext() { return std::make_shared<CSimulatedContext>(); }

}  // namespace Qev::depthsense
