#include "catalogs/rgbd_kinectsdk/sensor/nui_runtime.h"

#include <dlfcn.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "catalogs/rgbd_kinectsdk/sensor/simulated_sensor.h"
#include "sdk/simulated_device.h"

namespace Qev::kinect {

namespace {

constexpr const char* kSimulatedSwitch = "QEV_RGBD_SIMULATED";
constexpr const char* kVendorLibrary = "libKinect10.so";
constexpr float kDepthFocal320 = 285.63f;

// A run time without sensors: the machine has neither the vendor's run time
// nor the simulated sensor switched on.
class CAbsentRuntime final : public INuiRuntime {
public:
    std::int32_t GetSensorCount(std::int32_t* count) override
    {
        *count = 0;
        return kNuiOk;
    }
    std::int32_t CreateSensorByIndex(std::int32_t, std::shared_ptr<INuiSensor>*) override { return kNuiFail; }
    void SetDeviceStatusCallback(NuiStatusCallback, void*) override {}
    std::int32_t CalculateBoneOrientations(const NuiSkeleton&, std::array<NuiBoneOrientation, kJointCount>*) override
    {
        return kNuiFail;
    }
};

// The vendor's run time, found by name: its sensor count is read through its
// own entry point. Its sensors are objects of the vendor's component model,
// which this layer does not drive, so they cannot be opened.
class CVendorRuntime final : public INuiRuntime {
public:
    using CountFunction = std::int32_t (*)(std::int32_t*);
    CVendorRuntime(void* library, CountFunction count) : m_library(library), m_count(count) {}
    ~CVendorRuntime() override { ::dlclose(m_library); }
    std::int32_t GetSensorCount(std::int32_t* count) override { return m_count(count); }
    std::int32_t CreateSensorByIndex(std::int32_t, std::shared_ptr<INuiSensor>*) override { return kNuiFail; }
    void SetDeviceStatusCallback(NuiStatusCallback, void*) override {}
    std::int32_t CalculateBoneOrientations(const NuiSkeleton&, std::array<NuiBoneOrientation, kJointCount>*) override
    {
        return kNuiFail;
    }

private:
    void* m_library;
    CountFunction m_count;
};

std::mutex g_lock;
std::shared_ptr<INuiRuntime> g_override;
std::shared_ptr<INuiRuntime> g_simulated;
std::shared_ptr<INuiRuntime> g_vendor;
bool g_vendorTried = false;

bool SimulatedSwitchOn()
{
    return SimulatedDeviceAsked(kSimulatedSwitch);
}

}  // namespace

ImageSize ResolutionSize(std::int32_t resolution)
{
    switch (resolution) {
    case kResolution80x60: return {80, 60};
    case kResolution320x240: return {320, 240};
    case kResolution640x480: return {640, 480};
    case kResolution1280x960: return {1280, 960};
    default: return {};
    }
}

std::shared_ptr<INuiRuntime> OpenNuiRuntime()
{
    std::lock_guard lock(g_lock);
    if (g_override)
        return g_override;
    if (!g_vendorTried) {
        g_vendorTried = true;
        if (void* library = ::dlopen(kVendorLibrary, RTLD_NOW | RTLD_LOCAL)) {
            auto count = reinterpret_cast<CVendorRuntime::CountFunction>(::dlsym(library, "NuiGetSensorCount"));
            if (count)
                g_vendor = std::make_shared<CVendorRuntime>(library, count);
            else
                ::dlclose(library);
        }
    }
    if (g_vendor)
        return g_vendor;
    if (SimulatedSwitchOn()) {
        if (!g_simulated)
            g_simulated = MakeSimulatedRuntime();
        return g_simulated;
    }
    static const std::shared_ptr<INuiRuntime> absent = std::make_shared<CAbsentRuntime>();
    return absent;
}

void OverrideNuiRuntime(std::shared_ptr<INuiRuntime> runtime)
{
    std::lock_guard lock(g_lock);
    g_override = std::move(runtime);
}

void TransformSkeletonToDepthImage(const NuiVector& point, std::int32_t* x, std::int32_t* y)
{
    if (point.z <= FLT_EPSILON) {
        *x = *y = 0;
        return;
    }
    *x = static_cast<std::int32_t>(160.0f + point.x * kDepthFocal320 / point.z + 0.5f);
    *y = static_cast<std::int32_t>(120.0f - point.y * kDepthFocal320 / point.z + 0.5f);
}

}  // namespace Qev::kinect
