#include "catalogs/rgbd_openni2/user_tracker_api.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Qev::openni2 {

namespace {

// A tracker handle of the simulated tracker: the device it follows.
struct SimulatedTracker {
    OpenNI2Api::DeviceHandle device;
};

class CSimulatedUserTracker final : public UserTrackerApi {
public:
    bool Simulated() const override { return true; }
    int Initialize() override { return kStatusOK; }
    void Shutdown() override {}
    int CreateTracker(OpenNI2Api::DeviceHandle device, TrackerHandle* tracker) override
    {
        *tracker = new SimulatedTracker{device};
        return kStatusOK;
    }
    void DestroyTracker(TrackerHandle tracker) override { delete static_cast<SimulatedTracker*>(tracker); }
    int SetSmoothing(TrackerHandle, float factor) override
    {
        return factor >= 0.0F && factor <= 1.0F ? kStatusOK : kStatusError;
    }
};

// NiTE 2's C entry points, as far as the blocks call them.
class CNiTE2UserTracker final : public UserTrackerApi {
public:
    explicit CNiTE2UserTracker(void* library) : m_library(library)
    {
        m_initialize = reinterpret_cast<int (*)()>(::dlsym(library, "niteInitialize"));
        m_shutdown = reinterpret_cast<void (*)()>(::dlsym(library, "niteShutdown"));
        m_create = reinterpret_cast<int (*)(void*, void**)>(::dlsym(library, "niteInitializeUserTrackerByDevice"));
        m_destroy = reinterpret_cast<int (*)(void*)>(::dlsym(library, "niteShutdownUserTracker"));
        m_smoothing = reinterpret_cast<int (*)(void*, float)>(::dlsym(library, "niteSetSkeletonSmoothing"));
    }
    bool Complete() const { return m_initialize && m_shutdown && m_create && m_destroy && m_smoothing; }
    bool Simulated() const override { return false; }
    int Initialize() override { return m_initialize(); }
    void Shutdown() override { m_shutdown(); }
    int CreateTracker(OpenNI2Api::DeviceHandle device, TrackerHandle* tracker) override
    {
        return m_create(device, tracker);
    }
    void DestroyTracker(TrackerHandle tracker) override { m_destroy(tracker); }
    int SetSmoothing(TrackerHandle tracker, float factor) override { return m_smoothing(tracker, factor); }

private:
    void* m_library;
    int (*m_initialize)() = nullptr;
    void (*m_shutdown)() = nullptr;
    int (*m_create)(void*, void**) = nullptr;
    int (*m_destroy)(void*) = nullptr;
    int (*m_smoothing)(void*, float) = nullptr;
};

}  // namespace

bool RgbdSimulated()
{
    const char* value = std::getenv(kSimulatedVariable);
    return value && std::strcmp(value, "1") == 0;
}

UserTrackerApi* SystemUserTrackerApi()
{
    static std::mutex lock;
    static std::unique_ptr<UserTrackerApi> nite;
    static bool probed = false;
    static CSimulatedUserTracker simulated;
    std::lock_guard guard(lock);
    if (!probed) {
        probed = true;
        if (void* library = ::dlopen("libNiTE2.so", RTLD_NOW | RTLD_LOCAL)) {
            auto bound = std::make_unique<CNiTE2UserTracker>(library);
            if (bound->Complete())
                nite = std::move(bound);
        }
    }
    if (nite)
        return nite.get();
    return RgbdSimulated() ? &simulated : nullptr;
}

}  // namespace Qev::openni2
