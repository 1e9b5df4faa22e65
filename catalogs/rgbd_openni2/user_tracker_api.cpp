#include "catalogs/rgbd_openni2/user_tracker_api.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "catalogs/rgbd_common/sensor/synthetic_person.h"
#include "catalogs/rgbd_openni2/user_status.h"
#include "sdk/simulated_device.h"

namespace Qev::openni2 {

namespace {

constexpr std::uint16_t kSimulatedUserID = 1;
constexpr auto kSimulatedFramePeriod = std::chrono::milliseconds(33);
constexpr double kSimulatedFocalAt640 = 525.0;

// A tracker handle of the simulated tracker: the synthetic person of the
// shared scene, seen by a depth stream of the tracker's size. Its first
// frame shows a new user; once its skeleton tracking is started the next
// frame calibrates and the following ones track. A registered listener is
// told of a frame every 33 ms from the tracker's own thread.
struct SimulatedTracker {
    // The synthetic scene seen through the tracker's projection.
    SimulatedTracker(std::int32_t width, std::int32_t height)
        : view{width, height, static_cast<float>(SimulatedFocalLength(width)), static_cast<float>(width) / 2.0f,
               static_cast<float>(height) / 2.0f}
    {
    }

    rgbd::SceneView view;
    std::mutex lock;
    std::condition_variable wake;
    std::int64_t nextFrame = 0;
    std::int64_t trackingFrames = -1;  // frames read since tracking started; -1 before
    IUserFrameListener* listener = nullptr;
    bool stop = false;
    std::thread thread;
};

// A frame's own user map.
struct SimulatedFrame {
    std::vector<std::uint16_t> map;
};

class CSimulatedUserTracker final : public UserTrackerApi {
public:
    bool Simulated() const override { return true; }
    int Initialize() override { return kStatusOK; }
    void Shutdown() override {}
    int CreateTracker(OpenNI2Api::DeviceHandle, std::int32_t width, std::int32_t height,
                      TrackerHandle* tracker) override
    {
        if (width <= 0 || height <= 0) {
            *tracker = nullptr;
            return kStatusError;
        }
        *tracker = new SimulatedTracker(width, height);
        return kStatusOK;
    }
    void DestroyTracker(TrackerHandle tracker) override
    {
        UnregisterListener(tracker, tracker);
        delete static_cast<SimulatedTracker*>(tracker);
    }
    int SetSmoothing(TrackerHandle, float factor) override
    {
        return factor >= 0.0F && factor <= 1.0F ? kStatusOK : kStatusError;
    }
    int RegisterListener(TrackerHandle handle, IUserFrameListener& listener, ListenerHandle* registered) override
    {
        auto& tracker = *static_cast<SimulatedTracker*>(handle);
        std::lock_guard guard(tracker.lock);
        if (tracker.listener)
            return kStatusError;
        tracker.listener = &listener;
        tracker.stop = false;
        tracker.thread = std::thread([&tracker] {
            std::unique_lock wait(tracker.lock);
            while (!tracker.wake.wait_for(wait, kSimulatedFramePeriod, [&] { return tracker.stop; })) {
                IUserFrameListener* told = tracker.listener;
                wait.unlock();
                told->OnNewUserFrame();
                wait.lock();
            }
        });
        *registered = handle;
        return kStatusOK;
    }
    void UnregisterListener(TrackerHandle handle, ListenerHandle) override
    {
        auto& tracker = *static_cast<SimulatedTracker*>(handle);
        std::thread thread;
        {
            std::lock_guard guard(tracker.lock);
            tracker.stop = true;
            thread = std::move(tracker.thread);
        }
        tracker.wake.notify_all();
        if (thread.joinable())
            thread.join();
        std::lock_guard guard(tracker.lock);
        tracker.listener = nullptr;
    }
    int ReadFrame(TrackerHandle handle, UserTrackerFrame& frame) override
    {
        auto& tracker = *static_cast<SimulatedTracker*>(handle);
        std::int64_t n = 0, tracking = -1;
        {
            std::lock_guard guard(tracker.lock);
            n = tracker.nextFrame++;
            if (tracker.trackingFrames >= 0)
                tracking = tracker.trackingFrames++;
        }
        const std::int32_t width = tracker.view.width, height = tracker.view.height;
        auto* own = new SimulatedFrame{std::vector<std::uint16_t>(static_cast<std::size_t>(width) * height)};
        rgbd::DrawSceneMap(tracker.view, kSimulatedUserID, std::uint16_t{0}, own->map.data(),
                           static_cast<std::size_t>(width) * 2);
        frame = {};
        frame.native = own;
        frame.userMap = own->map.data();
        frame.width = width;
        frame.height = height;
        frame.stride = width * 2;

        TrackerUser user;
        user.id = kSimulatedUserID;
        user.state = kUserVisible | (n == 0 ? kUserNew : 0);
        user.skeletonState = tracking < 0 ? kSkeletonNone : tracking == 0 ? kSkeletonCalibrating : kSkeletonTracked;
        // The bounds of the person's pixels, the maxima one past the last.
        std::int32_t minX = width, minY = height, maxX = 0, maxY = 0;
        double sumX = 0, sumY = 0, count = 0;
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x)
                if (own->map[static_cast<std::size_t>(y) * width + x] == kSimulatedUserID) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x + 1);
                    minY = std::min(minY, y), maxY = std::max(maxY, y + 1);
                    sumX += x, sumY += y, count += 1;
                }
        const double focal = SimulatedFocalLength(width);
        const double z = rgbd::kScenePersonDepthMm;
        const auto worldX = [&](double px) { return static_cast<float>((px - width / 2.0) * z / focal); };
        const auto worldY = [&](double py) { return static_cast<float>((height / 2.0 - py) * z / focal); };
        if (count > 0) {
            user.minX = static_cast<float>(minX), user.maxX = static_cast<float>(maxX);
            user.minY = static_cast<float>(minY), user.maxY = static_cast<float>(maxY);
            user.minZ = user.maxZ = static_cast<float>(z);
            user.centreX = worldX(sumX / count), user.centreY = worldY(sumY / count);
            user.centreZ = static_cast<float>(z);
        }
        // The skeleton is the synthetic scene's person's, in millimetres.
        for (std::size_t j = 0; j < kTrackerSceneJoints.size() && j < user.joints.size(); ++j) {
            TrackerJoint& joint = user.joints[j];
            const rgbd::ScenePoint at = rgbd::ScenePersonPoint(kTrackerSceneJoints[j]);
            joint.x = at.x * 1000.0F;
            joint.y = at.y * 1000.0F;
            joint.z = at.z * 1000.0F;
            const float confidence = user.skeletonState == kSkeletonTracked ? 1.0F : 0.0F;
            joint.positionConfidence = joint.orientationConfidence = confidence;
        }
        frame.users.push_back(user);
        return kStatusOK;
    }
    void ReleaseFrame(TrackerHandle, UserTrackerFrame& frame) override
    {
        delete static_cast<SimulatedFrame*>(frame.native);
        frame = {};
    }
    int StartSkeletonTracking(TrackerHandle handle, std::uint16_t id) override
    {
        auto& tracker = *static_cast<SimulatedTracker*>(handle);
        if (id != kSimulatedUserID)
            return kStatusError;
        std::lock_guard guard(tracker.lock);
        if (tracker.trackingFrames < 0)
            tracker.trackingFrames = 0;
        return kStatusOK;
    }
    int ConvertJointCoordinatesToDepth(TrackerHandle handle, float x, float y, float z, float* depthX,
                                       float* depthY) override
    {
        auto& tracker = *static_cast<SimulatedTracker*>(handle);
        if (!(z > 0.0F))
            return kStatusError;
        const std::int32_t width = tracker.view.width, height = tracker.view.height;
        const double focal = SimulatedFocalLength(width);
        *depthX = static_cast<float>(x * focal / z + width / 2.0);
        *depthY = static_cast<float>(height / 2.0 - y * focal / z);
        return kStatusOK;
    }
};

// NiTE 2's C types as its frame read gives them.
struct NitePoint3f {
    float x, y, z;
};
struct NiteQuaternion {
    float x, y, z, w;
};
struct NiteSkeletonJoint {
    std::int32_t jointType;
    NitePoint3f position;
    float positionConfidence;
    NiteQuaternion orientation;
    float orientationConfidence;
};
struct NiteSkeleton {
    NiteSkeletonJoint joints[kTrackerJointCount];
    std::int32_t state;
};
struct NitePoseData {
    std::int32_t type;
    std::int32_t state;
};
struct NiteUserData {
    std::int16_t id;
    NitePoint3f boxMin, boxMax;
    NitePoint3f centerOfMass;
    std::int32_t state;
    NiteSkeleton skeleton;
    NitePoseData poses[2];
};
struct NiteUserMap {
    std::int16_t* pixels;
    std::int32_t width, height, stride;
};
struct NitePlane {
    NitePoint3f point, normal;
};
struct NiteUserTrackerFrame {
    std::int32_t userCount;
    NiteUserData* users;
    NiteUserMap userMap;
    void* depthFrame;
    unsigned long long timestamp;
    std::int32_t frameIndex;
    float floorConfidence;
    NitePlane floor;
};
struct NiteUserTrackerCallbacks {
    void (*readyForNextFrame)(void* cookie);
};

// One registration of a listener with a NiTE tracker.
struct NiteRegistration {
    NiteUserTrackerCallbacks callbacks;
    IUserFrameListener* listener;
};

// NiTE 2's C entry points, as far as the blocks call them.
class CNiTE2UserTracker final : public UserTrackerApi {
public:
    explicit CNiTE2UserTracker(void* library) : m_library(library)
    {
        Bind(m_initialize, "niteInitialize");
        Bind(m_shutdown, "niteShutdown");
        Bind(m_create, "niteInitializeUserTrackerByDevice");
        Bind(m_destroy, "niteShutdownUserTracker");
        Bind(m_smoothing, "niteSetSkeletonSmoothing");
        Bind(m_register, "niteRegisterUserTrackerCallbacks");
        Bind(m_unregister, "niteUnregisterUserTrackerCallbacks");
        Bind(m_read, "niteReadUserTrackerFrame");
        Bind(m_release, "niteUserTrackerFrameRelease");
        Bind(m_startTracking, "niteStartSkeletonTracking");
        Bind(m_toDepth, "niteConvertJointCoordinatesToDepth");
    }
    bool Complete() const
    {
        return m_initialize && m_shutdown && m_create && m_destroy && m_smoothing && m_register && m_unregister &&
               m_read && m_release && m_startTracking && m_toDepth;
    }
    bool Simulated() const override { return false; }
    int Initialize() override { return m_initialize(); }
    void Shutdown() override { m_shutdown(); }
    int CreateTracker(OpenNI2Api::DeviceHandle device, std::int32_t, std::int32_t, TrackerHandle* tracker) override
    {
        return m_create(device, tracker);
    }
    void DestroyTracker(TrackerHandle tracker) override { m_destroy(tracker); }
    int SetSmoothing(TrackerHandle tracker, float factor) override { return m_smoothing(tracker, factor); }
    int RegisterListener(TrackerHandle tracker, IUserFrameListener& listener, ListenerHandle* handle) override
    {
        auto* registration = new NiteRegistration{{&CNiTE2UserTracker::Ready}, &listener};
        const int status = m_register(tracker, &registration->callbacks, registration);
        if (status != kStatusOK) {
            delete registration;
            *handle = nullptr;
            return status;
        }
        *handle = registration;
        return kStatusOK;
    }
    void UnregisterListener(TrackerHandle tracker, ListenerHandle handle) override
    {
        auto* registration = static_cast<NiteRegistration*>(handle);
        if (!registration)
            return;
        m_unregister(tracker, &registration->callbacks);
        delete registration;
    }
    int ReadFrame(TrackerHandle tracker, UserTrackerFrame& frame) override
    {
        frame = {};
        NiteUserTrackerFrame* native = nullptr;
        const int status = m_read(tracker, &native);
        if (status != kStatusOK || !native)
            return status != kStatusOK ? status : kStatusError;
        frame.native = native;
        frame.userMap = reinterpret_cast<const std::uint16_t*>(native->userMap.pixels);
        frame.width = native->userMap.width;
        frame.height = native->userMap.height;
        frame.stride = native->userMap.stride;
        for (std::int32_t i = 0; i < native->userCount; ++i) {
            const NiteUserData& data = native->users[i];
            TrackerUser user;
            user.id = static_cast<std::uint16_t>(data.id);
            user.minX = data.boxMin.x, user.minY = data.boxMin.y, user.minZ = data.boxMin.z;
            user.maxX = data.boxMax.x, user.maxY = data.boxMax.y, user.maxZ = data.boxMax.z;
            user.centreX = data.centerOfMass.x, user.centreY = data.centerOfMass.y, user.centreZ = data.centerOfMass.z;
            user.state = data.state;
            user.skeletonState = data.skeleton.state;
            for (std::int32_t j = 0; j < kTrackerJointCount; ++j) {
                const NiteSkeletonJoint& in = data.skeleton.joints[j];
                user.joints[static_cast<std::size_t>(j)] = {in.position.x,      in.position.y,
                                                            in.position.z,      in.positionConfidence,
                                                            in.orientation.x,   in.orientation.y,
                                                            in.orientation.z,   in.orientation.w,
                                                            in.orientationConfidence};
            }
            frame.users.push_back(user);
        }
        return kStatusOK;
    }
    void ReleaseFrame(TrackerHandle tracker, UserTrackerFrame& frame) override
    {
        if (frame.native)
            m_release(tracker, static_cast<NiteUserTrackerFrame*>(frame.native));
        frame = {};
    }
    int StartSkeletonTracking(TrackerHandle tracker, std::uint16_t id) override
    {
        return m_startTracking(tracker, static_cast<std::int16_t>(id));
    }
    int ConvertJointCoordinatesToDepth(TrackerHandle tracker, float x, float y, float z, float* depthX,
                                       float* depthY) override
    {
        return m_toDepth(tracker, x, y, z, depthX, depthY);
    }

private:
    template <class Function>
    void Bind(Function*& function, const char* name)
    {
        function = reinterpret_cast<Function*>(::dlsym(m_library, name));
    }
    static void Ready(void* cookie) { static_cast<NiteRegistration*>(cookie)->listener->OnNewUserFrame(); }

    void* m_library;
    int (*m_initialize)() = nullptr;
    void (*m_shutdown)() = nullptr;
    int (*m_create)(void*, void**) = nullptr;
    int (*m_destroy)(void*) = nullptr;
    int (*m_smoothing)(void*, float) = nullptr;
    int (*m_register)(void*, NiteUserTrackerCallbacks*, void*) = nullptr;
    void (*m_unregister)(void*, NiteUserTrackerCallbacks*) = nullptr;
    int (*m_read)(void*, NiteUserTrackerFrame**) = nullptr;
    int (*m_release)(void*, NiteUserTrackerFrame*) = nullptr;
    int (*m_startTracking)(void*, std::int16_t) = nullptr;
    int (*m_toDepth)(void*, float, float, float, float*, float*) = nullptr;
};

}  // namespace

double SimulatedFocalLength(std::int32_t width)
{
    return kSimulatedFocalAt640 * width / 640.0;
}

bool RgbdSimulated()
{
    return SimulatedDeviceAsked(kSimulatedVariable);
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
