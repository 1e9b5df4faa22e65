#include "catalogs/rgbd_kinectsdkv2/sensor/kinect2_runtime.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "catalogs/rgbd_kinectsdkv2/sensor/simulated_kinect2.h"
#include "sdk/simulated_device.h"

namespace Qev::kinect2 {

namespace {

constexpr const char* kSimulatedSwitch = "QEV_RGBD_SIMULATED";
constexpr const char* kVendorLibrary = "libKinect20.so";

// No sensor: neither the vendor's run time nor the simulated sensor.
class CAbsentRuntime final : public IKinect2Runtime {
public:
    std::int32_t GetSensorCount(std::int32_t* count) override
    {
        *count = 0;
        return kK2Ok;
    }
    std::int32_t GetSensor(std::int32_t, std::shared_ptr<IKinect2Sensor>*) override { return kK2Fail; }
};

std::mutex g_lock;
std::shared_ptr<IKinect2Runtime> g_simulated;
bool g_vendorTried = false;
bool g_vendorPresent = false;

}  // namespace

std::shared_ptr<IKinect2Runtime> OpenKinect2Runtime()
{
    std::lock_guard lock(g_lock);
    if (!g_vendorTried) {
        g_vendorTried = true;
        // The vendor's sensors are objects of its component model, which this
        // layer does not drive: found, it still offers no sensor.
        if (void* library = ::dlopen(kVendorLibrary, RTLD_NOW | RTLD_LOCAL)) {
            g_vendorPresent = ::dlsym(library, "GetKinectSensorCollection") != nullptr;
            ::dlclose(library);
        }
    }
    if (SimulatedDeviceAsked(kSimulatedSwitch)) {
        if (!g_simulated)
            g_simulated = MakeSimulatedKinect2Runtime();
        return g_simulated;
    }
    static const std::shared_ptr<IKinect2Runtime> absent = std::make_shared<CAbsentRuntime>();
    return absent;
}

}  // namespace Qev::kinect2
