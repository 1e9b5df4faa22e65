#include "catalogs/rgbd_depthsense/depthsense_camera.h"

#include <dlfcn.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "catalogs/rgbd_depthsense/frame_sizes.h"
#include "catalogs/rgbd_depthsense/simulated_camera.h"
#include "sdk/simulated_device.h"

namespace Qev::depthsense {

namespace {

// The camera service's library, as its installer names it.
constexpr const char* kCameraLibrary = "libDepthSense.so";
// The entry point of an adapter built beside that library, which gives our
// context over it (none is built here: the library ships no Linux package).
constexpr const char* kAdapterEntry = "QevDepthSenseOpenContext";

// No camera service: no cameras, and a loop that only waits for Quit.
class CNoCameraContext final : public IContext {
public:
    std::vector<std::shared_ptr<IDevice>> Devices() override { return {}; }
    void SetDeviceHandlers(std::function<void()>, std::function<void()>) override {}
    void RequestControl(INode&, std::int32_t) override {}
    void ReleaseControl(INode&) override {}
    void RegisterNode(INode&) override {}
    void UnregisterNode(INode&) override {}
    void StartNodes() override
    {
        std::lock_guard lock(m_lock);
        m_quit = false;
    }
    void StopNodes() override {}
    void Run() override
    {
        std::unique_lock lock(m_lock);
        m_wake.wait(lock, [this] { return m_quit; });
        m_quit = false;
    }
    void Quit() override
    {
        std::lock_guard lock(m_lock);
        m_quit = true;
        m_wake.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_quit = false;
};

using AdapterEntry = IContext* (*)();

std::shared_ptr<IContext> OpenLibraryContext()
{
    void* library = ::dlopen(kCameraLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    auto entry = reinterpret_cast<AdapterEntry>(::dlsym(library, kAdapterEntry));
    IContext* context = entry ? entry() : nullptr;
    if (!context) {
        ::dlclose(library);
        return nullptr;
    }
    // The library stays mapped for the process: its threads may outlive us.
    return std::shared_ptr<IContext>(context);
}

}  // namespace

std::string FrameFormatName(std::int32_t format)
{
    if (format >= 0 && format < static_cast<std::int32_t>(kResolutionItems.size())) {
        std::string name = kResolutionItems[static_cast<std::size_t>(format)];
        return name.substr(0, name.find(' '));
    }
    return "UNKNOWN";
}

std::string CameraModeName(std::int32_t mode)
{
    switch (mode) {
    case 0: return "CAMERA_MODE_CLOSE_MODE";
    case 1: return "CAMERA_MODE_LONG_RANGE";
    default: return "CAMERA_MODE_UNKNOWN";
    }
}

std::string CompressionName(std::int32_t compression)
{
    switch (compression) {
    case 0: return "COMPRESSION_TYPE_YUY2";
    case 1: return "COMPRESSION_TYPE_MJPEG";
    default: return "COMPRESSION_TYPE_UNKNOWN";
    }
}

std::string PowerLineFrequencyName(std::int32_t frequency)
{
    switch (frequency) {
    case 0: return "POWER_LINE_FREQUENCY_DISABLED";
    case 1: return "POWER_LINE_FREQUENCY_50HZ";
    case 2: return "POWER_LINE_FREQUENCY_60HZ";
    default: return "POWER_LINE_FREQUENCY_UNKNOWN";
    }
}

std::shared_ptr<IContext> OpenCameraContext()
{
    if (SimulatedDeviceAsked("QEV_RGBD_SIMULATED"))
        return MakeSimulatedContext();
    if (auto context = OpenLibraryContext())
        return context;
    return std::make_shared<CNoCameraContext>();
}

}  // namespace Qev::depthsense
