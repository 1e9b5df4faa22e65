#include "catalogs/rgbd_depthsense/simulated_iisu.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "catalogs/rgbd_common/sensor/frame_code.h"
#include "catalogs/rgbd_common/synthetic_scene.h"
#include "catalogs/rgbd_depthsense/iisu_frames.h"

namespace Qev::iisu {

namespace {

// The depths of the frame code's bright and dark pixels, in millimetres.
constexpr std::uint16_t kFarCode = 4000;
constexpr std::uint16_t kNearCode = 500;

// A point of the scene in the middleware's world (metres): x across, y away
// from the camera, z up from the floor the camera stands above.
Vector3 IisuPoint(rgbd::SceneJoint joint)
{
    const rgbd::ScenePoint p = rgbd::ScenePersonPoint(joint);
    return {p.x, p.z, kSimulatedHeightAboveFloor + p.y};
}

constexpr auto kFramePeriod = std::chrono::microseconds(1000000 / 30);
constexpr std::int32_t kUsers = 10;

class CSimulatedDevice final : public IIisuDevice {
public:
    CSimulatedDevice()
    {
        for (const char* path : {"SOURCE.CAMERA.DEPTH.Image", "SOURCE.CAMERA.COLOR.Image", "SCENE.LabelImage"})
            m_known.insert(path);
        for (const std::string& path : UserPaths(kTrackAll, kUsers))
            m_known.insert(path);
    }
    ~CSimulatedDevice() override { Stop(); }

    bool SetParameter(const std::string& path, double value) override
    {
        std::lock_guard lock(m_lock);
        m_parameters[path] = value;
        return true;
    }
    bool GetParameter(const std::string& path, std::int32_t& value) override
    {
        if (path == "SOURCE.CAMERA.DEPTH.Width" || path == "SOURCE.CAMERA.COLOR.Width")
            value = kSimulatedWidth;
        else if (path == "SOURCE.CAMERA.DEPTH.Height" || path == "SOURCE.CAMERA.COLOR.Height")
            value = kSimulatedHeight;
        else
            return false;
        return true;
    }
    bool GetParameter(const std::string& path, bool& value) override
    {
        if (path != "UM.Enabled")
            return false;
        value = true;
        return true;
    }
    bool GetParameter(const std::string& path, Matrix4& value) override
    {
        if (path != "SCENE.CameraToWorld")
            return false;
        value = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, kSimulatedHeightAboveFloor, 1};
        return true;
    }
    bool HasModule(const std::string& module, bool& present) override
    {
        present = module == "SOURCE.CAMERA.DEPTH" || module == "SOURCE.CAMERA.COLOR";
        return true;
    }
    bool BindData(const std::string& path) override
    {
        std::lock_guard lock(m_lock);
        if (!m_known.count(path))
            return false;
        m_bound.insert(path);
        return true;
    }
    bool SetFrameListener(std::function<void()> listener) override
    {
        std::lock_guard lock(m_listenerLock);
        m_listener = std::move(listener);
        return true;
    }
    void Start() override
    {
        std::lock_guard lock(m_lock);
        if (m_thread.joinable())
            return;
        m_quit = false;
        m_thread = std::thread([this] { Loop(); });
    }
    void Stop() override
    {
        {
            std::lock_guard lock(m_lock);
            m_quit = true;
            m_wake.notify_all();
        }
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
    }
    bool UpdateFrame(bool, std::int32_t) override
    {
        const std::uint64_t frame = m_frame++;
        const auto pixels = static_cast<std::size_t>(kSimulatedWidth) * kSimulatedHeight;
        m_depth.resize(pixels);
        m_labels.resize(pixels);
        m_colour.resize(4 * pixels);
        rgbd::SyntheticDepth(kSimulatedWidth, kSimulatedHeight, frame, m_depth.data(), 2 * kSimulatedWidth);
        rgbd::SyntheticLabels(kSimulatedWidth, kSimulatedHeight, frame, m_labels.data(), kSimulatedWidth);
        // The frame's number in the last row (rgbd/sensor/frame_code.h): far
        // or near depths, and so light or dark greys.
        const std::size_t last = static_cast<std::size_t>(kSimulatedHeight - 1) * kSimulatedWidth;
        rgbd::ForEachFrameCodePixel(kSimulatedWidth, frame, [&](std::int32_t x, bool bright) {
            m_depth[last + static_cast<std::size_t>(x)] = bright ? kFarCode : kNearCode;
        });
        for (std::size_t i = 0; i < pixels; ++i) {
            const auto grey = static_cast<std::uint8_t>(m_depth[i] / 16);
            m_colour[4 * i] = m_colour[4 * i + 1] = m_colour[4 * i + 2] = grey;
            m_colour[4 * i + 3] = 255;
        }
        return true;
    }
    void LockFrame() override {}
    void ReleaseFrame() override {}
    bool ReadImage(const std::string& path, ImageData& image) override
    {
        if (!Bound(path))
            return false;
        const auto pixels = static_cast<std::size_t>(kSimulatedWidth) * kSimulatedHeight;
        if (path == "SOURCE.CAMERA.DEPTH.Image")
            image = {m_depth.data(), pixels};
        else if (path == "SOURCE.CAMERA.COLOR.Image")
            image = {m_colour.data(), pixels};
        else
            image = {m_labels.data(), pixels};
        return true;
    }
    bool ReadInt(const std::string& path, std::int32_t& value) override
    {
        if (!Bound(path))
            return false;
        const bool first = path.rfind("USER1.", 0) == 0;
        if (path.find(".SceneObjectID") != std::string::npos)
            value = first ? rgbd::kPersonLabel : 0;
        else
            value = first ? 1 : 0;  // the skeleton status
        return true;
    }
    bool ReadBool(const std::string& path, bool& value) override
    {
        if (!Bound(path))
            return false;
        value = path.rfind("USER1.", 0) == 0;
        return true;
    }
    bool ReadVector3(const std::string& path, Vector3& value) override
    {
        if (!Bound(path))
            return false;
        value = IisuPoint(rgbd::kSceneSpineMid);
        return true;
    }
    bool ReadVector3Array(const std::string& path, std::vector<Vector3>& values) override
    {
        if (!Bound(path))
            return false;
        values.clear();
        if (path.find("CENTROIDS") != std::string::npos) {
            // Centroids on a column through the person, from the floor upwards.
            for (int c = 0; c < kSimulatedCentroids; ++c)
                values.push_back({0.1f * static_cast<float>(c % 3) - 0.1f, kSimulatedDistance, 0.08f * c});
            return true;
        }
        // The key points are the synthetic scene's person's.
        for (const rgbd::SceneJoint joint : kKeyPointSceneJoints)
            values.push_back(IisuPoint(joint));
        return true;
    }
    bool ReadFloatArray(const std::string& path, std::vector<float>& values) override
    {
        if (!Bound(path))
            return false;
        values.assign(kJointCount, kSimulatedConfidence);
        values[20] = kSimulatedLowConfidence;
        return true;
    }

private:
    bool Bound(const std::string& path)
    {
        std::lock_guard lock(m_lock);
        return m_bound.count(path) != 0;
    }
    void Loop()
    {
        std::unique_lock lock(m_lock);
        auto next = std::chrono::steady_clock::now();
        while (!m_quit) {
            next += kFramePeriod;
            if (m_wake.wait_until(lock, next, [this] { return m_quit; }))
                break;
            lock.unlock();
            {
                std::lock_guard listening(m_listenerLock);
                if (m_listener)
                    m_listener();
            }
            lock.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<std::string, double> m_parameters;
    std::set<std::string> m_known;
    std::set<std::string> m_bound;
    bool m_quit = false;
    std::thread m_thread;
    std::mutex m_listenerLock;
    std::function<void()> m_listener;
    std::uint64_t m_frame = 0;
    std::vector<std::uint16_t> m_depth;
    std::vector<std::uint8_t> m_labels;
    std::vector<std::uint8_t> m_colour;
};

class CSimulatedHandle final : public IIisuHandle {
public:
    std::unique_ptr<IIisuDevice> CreateDevice(const DeviceConfiguration&, std::string&) override
    {
        return std::make_unique<CSimulatedDevice>();
    }
};

}  // namespace

std::unique_ptr<IIisuHandle> MakeSimulatedHandle() { return std::make_unique<CSimulatedHandle>(); }

}  // namespace Qev::iisu
