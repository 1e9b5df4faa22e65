#include "catalogs/rgbd_openni/openni_context.h"

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <algorithm>
#include <map>
#include <set>
#include <mutex>
#include <thread>
#include <utility>

#include "common/media/oni_recording.h"

namespace Qev::openni {

namespace {

constexpr const char* kLibraryName = "libOpenNI.so.0";
constexpr const char* kLibraryMissingText = "The OpenNI 1 run time (libOpenNI.so.0) is not installed";
// The run time's answer when no node of a type can be made.
constexpr Status kStatusNoNode = 0x1001D;
constexpr const char* kNoNodeText = "Can't create any node of the requested type!";

std::mutex g_factoryLock;
SensorContextFactory g_factory;

// The run time's list iterator, passed by value.
struct NodeInfoListIterator {
    void* current;
};

struct RunTime {
    Status (*init)(void** context) = nullptr;
    Status (*setGlobalMirror)(void* context, int mirrored) = nullptr;
    Status (*enumerate)(void* context, std::int32_t type, const void* query, void** list, void* errors) = nullptr;
    NodeInfoListIterator (*first)(void* list) = nullptr;
    NodeInfoListIterator (*next)(NodeInfoListIterator at) = nullptr;
    int (*valid)(NodeInfoListIterator at) = nullptr;
    void (*freeList)(void* list) = nullptr;
    const char* (*statusText)(Status status) = nullptr;
    Status (*createPlayer)(void* context, const char* format, void** player) = nullptr;
    Status (*setPlayerSource)(void* player, std::int32_t medium, const char* source) = nullptr;
    void (*releaseNode)(void* node) = nullptr;
};

// The player's calls of the run time, bound when a recording is first opened.
using NodeNotice = void (*)(void* node, void* cookie);
struct OutputMode {
    std::uint32_t xRes;
    std::uint32_t yRes;
    std::uint32_t fps;
};
struct PlayerRunTime {
    Status (*findNode)(void* context, std::int32_t type, void** node) = nullptr;
    Status (*mapMode)(void* node, OutputMode* mode) = nullptr;
    Status (*onNewData)(void* node, NodeNotice notice, void* cookie, void** handle) = nullptr;
    void (*offNewData)(void* node, void* handle) = nullptr;
    Status (*onEndOfFile)(void* player, NodeNotice notice, void* cookie, void** handle) = nullptr;
    void (*offEndOfFile)(void* player, void* handle) = nullptr;
    Status (*setRepeat)(void* player, unsigned int repeat) = nullptr;
    Status (*setSpeed)(void* player, double speed) = nullptr;
    Status (*startAll)(void* context) = nullptr;
    Status (*stopAll)(void* context) = nullptr;
    Status (*readNext)(void* player) = nullptr;
    Status (*seekToFrame)(void* player, const char* node, std::int32_t offset, std::int32_t origin) = nullptr;
    Status (*frameCount)(void* player, const char* node, std::uint32_t* frames) = nullptr;
    const char* (*nodeName)(void* node) = nullptr;
    unsigned int (*hasNewData)(void* node, std::uint64_t* timestamp) = nullptr;
    Status (*waitAndUpdate)(void* node) = nullptr;
    const void* (*depthMap)(void* node) = nullptr;
    const void* (*imageMap)(void* node) = nullptr;
    const void* (*infraredMap)(void* node) = nullptr;
    std::uint32_t (*frameID)(void* node) = nullptr;
    std::uint64_t (*timestamp)(void* node) = nullptr;
};

template <class F>
bool Bind(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

const RunTime* LoadRunTime()
{
    static const RunTime* s_runTime = [] () -> const RunTime* {
        void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static RunTime runTime;
        const bool bound = Bind(library, "xnInit", runTime.init) &&
                           Bind(library, "xnSetGlobalMirror", runTime.setGlobalMirror) &&
                           Bind(library, "xnEnumerateProductionTrees", runTime.enumerate) &&
                           Bind(library, "xnNodeInfoListGetFirst", runTime.first) &&
                           Bind(library, "xnNodeInfoListGetNext", runTime.next) &&
                           Bind(library, "xnNodeInfoListIteratorIsValid", runTime.valid) &&
                           Bind(library, "xnNodeInfoListFree", runTime.freeList) &&
                           Bind(library, "xnGetStatusString", runTime.statusText) &&
                           Bind(library, "xnCreatePlayer", runTime.createPlayer) &&
                           Bind(library, "xnSetPlayerSource", runTime.setPlayerSource) &&
                           Bind(library, "xnProductionNodeRelease", runTime.releaseNode);
        if (!bound) {
            dlclose(library);
            return nullptr;
        }
        return &runTime;  // the library stays mapped for the process
    }();
    return s_runTime;
}

const PlayerRunTime* LoadPlayerRunTime()
{
    static const PlayerRunTime* s_player = [] () -> const PlayerRunTime* {
        if (!LoadRunTime())
            return nullptr;
        void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        if (!library)
            return nullptr;
        static PlayerRunTime player;
        const bool bound = Bind(library, "xnFindExistingRefNodeByType", player.findNode) &&
                           Bind(library, "xnGetMapOutputMode", player.mapMode) &&
                           Bind(library, "xnRegisterToNewDataAvailable", player.onNewData) &&
                           Bind(library, "xnUnregisterFromNewDataAvailable", player.offNewData) &&
                           Bind(library, "xnRegisterToEndOfFileReached", player.onEndOfFile) &&
                           Bind(library, "xnUnregisterFromEndOfFileReached", player.offEndOfFile) &&
                           Bind(library, "xnSetPlayerRepeat", player.setRepeat) &&
                           Bind(library, "xnSetPlaybackSpeed", player.setSpeed) &&
                           Bind(library, "xnStartGeneratingAll", player.startAll) &&
                           Bind(library, "xnStopGeneratingAll", player.stopAll) &&
                           Bind(library, "xnPlayerReadNext", player.readNext) &&
                           Bind(library, "xnSeekPlayerToFrame", player.seekToFrame) &&
                           Bind(library, "xnGetPlayerNumFrames", player.frameCount) &&
                           Bind(library, "xnGetNodeName", player.nodeName) &&
                           Bind(library, "xnIsNewDataAvailable", player.hasNewData) &&
                           Bind(library, "xnWaitAndUpdateData", player.waitAndUpdate) &&
                           Bind(library, "xnGetDepthMap", player.depthMap) &&
                           Bind(library, "xnGetImageMap", player.imageMap) &&
                           Bind(library, "xnGetIRMap", player.infraredMap) &&
                           Bind(library, "xnGetFrameID", player.frameID) &&
                           Bind(library, "xnGetTimestamp", player.timestamp);
        dlclose(library);  // the reference of LoadRunTime keeps it mapped
        return bound ? &player : nullptr;
    }();
    return s_player;
}

// The run time's context of the process, made on first use and kept to the
// end: releasing a context frees an event of the run time's with a size that
// does not match its allocation (the sanitizer build stops on it), and the
// nodes of every sensor may live in one context.
void* ProcessContext(const RunTime& runTime, Status* status)
{
    static std::mutex s_lock;
    static void* s_context = nullptr;
    std::lock_guard lock(s_lock);
    *status = kStatusOK;
    if (!s_context)
        *status = runTime.init(&s_context);
    if (*status != kStatusOK)
        s_context = nullptr;
    return s_context;
}

// A context of the run time. It creates the nodes of the sensors it lists;
// since the run time here lists none, only the context, its mirror and the
// enumeration are reached.
class CLibraryContext final : public ISensorContext {
public:
    CLibraryContext(const RunTime& runTime, void* context) : m_runTime(runTime), m_context(context) {}

    Status SetGlobalMirror(bool mirrored) override { return m_runTime.setGlobalMirror(m_context, mirrored ? 1 : 0); }
    std::int32_t CountDevices() override { return Count(NodeType::kDevice); }
    Status CreateDevice(std::int32_t, const std::string&) override { return kStatusNoNode; }
    Status CreateMapGenerator(NodeType, std::vector<MapMode>* supported) override
    {
        supported->clear();
        return kStatusNoNode;
    }
    Status SetMapMode(NodeType, const MapMode&) override { return kStatusNoNode; }
    std::int32_t CountUserGenerators() override { return Count(NodeType::kUser); }
    Status CreateUserGenerator(std::int32_t) override { return kStatusNoNode; }
    void SetNewDataListener(NodeType, std::function<void()>) override {}
    Status StartGenerating(NodeType) override { return kStatusNoNode; }
    Status StopGeneratingAll() override { return kStatusOK; }
    Status Update() override { return kStatusNoNode; }
    bool ReadMap(NodeType, MapView*) override { return false; }
    Status RecordTo(const std::string&, NodeType) override { return kStatusNoNode; }
    void SetUserNotices(IUserNotices*) override {}
    Status SetSkeletonSmoothing(float) override { return kStatusNoNode; }
    Status SetSkeletonProfile(std::int32_t) override { return kStatusNoNode; }
    bool NeedsPoseForCalibration() override { return false; }
    std::string CalibrationPose() override { return {}; }
    std::vector<std::uint16_t> Users(std::uint16_t) override { return {}; }
    bool CentreOfMass(std::uint16_t, SensorPoint*) override { return false; }
    bool UserLabels(MapView*) override { return false; }
    bool IsCalibrating(std::uint16_t) override { return false; }
    bool IsTracking(std::uint16_t) override { return false; }
    bool IsJointActive(std::int32_t) override { return false; }
    bool JointPosition(std::uint16_t, std::int32_t, SensorPoint*, float*) override { return false; }
    bool JointOrientation(std::uint16_t, std::int32_t, std::array<float, 9>*, float*) override { return false; }
    SensorPoint ToProjective(const SensorPoint& realWorld) override { return realWorld; }
    Status LoadCalibration(std::uint16_t, const std::string&) override { return kStatusNoNode; }
    Status RequestCalibration(std::uint16_t, bool) override { return kStatusNoNode; }
    Status StartTracking(std::uint16_t) override { return kStatusNoNode; }
    Status StartPoseDetection(const std::string&, std::uint16_t) override { return kStatusNoNode; }
    Status StopPoseDetection(std::uint16_t) override { return kStatusNoNode; }
    std::string StatusText(Status status) override
    {
        const char* text = m_runTime.statusText(status);
        return text ? text : "";
    }

private:
    std::int32_t Count(NodeType type)
    {
        void* list = nullptr;
        if (m_runTime.enumerate(m_context, static_cast<std::int32_t>(type), nullptr, &list, nullptr) != kStatusOK ||
            !list)
            return 0;
        std::int32_t count = 0;
        for (NodeInfoListIterator at = m_runTime.first(list); m_runTime.valid(at); at = m_runTime.next(at))
            ++count;
        m_runTime.freeList(list);
        return count;
    }

    const RunTime& m_runTime;
    void* m_context;
};

// The simulated sensor: each device offers depth and infrared at 640 x 480
// @ 30 and the image at 640 x 480 @ 30 and 1280 x 1024 @ 15. Frame n of the
// depth map holds 500 + (x + y + n) mod 4000 millimetres, the image the bytes
// (x, y, n) mod 256 per pixel, the 10-bit infrared map (x + n) mod 1024; a
// thread of the context announces a frame every 33 ms while it generates.
class CSimulatedContext final : public ISensorContext {
public:
    CSimulatedContext(std::int32_t devices, std::int32_t userGenerators, std::vector<SimulatedPerson> scene)
        : m_devices(devices), m_userGenerators(userGenerators), m_scene(std::move(scene))
    {
    }
    ~CSimulatedContext() override { StopGeneratingAll(); }
    Status SetGlobalMirror(bool) override { return kStatusOK; }
    std::int32_t CountDevices() override { return m_devices; }
    Status CreateDevice(std::int32_t index, const std::string&) override
    {
        m_device = index >= 0 && index < m_devices;
        return m_device ? kStatusOK : kStatusNoNode;
    }
    Status CreateMapGenerator(NodeType type, std::vector<MapMode>* supported) override
    {
        supported->clear();
        if (!m_device)
            return kStatusNoNode;
        supported->push_back({640, 480, 30});
        if (type == NodeType::kImage)
            supported->push_back({1280, 1024, 15});
        return kStatusOK;
    }
    Status SetMapMode(NodeType type, const MapMode& mode) override
    {
        m_modes[type] = mode;
        return kStatusOK;
    }
    std::int32_t CountUserGenerators() override { return m_device ? m_userGenerators : 0; }
    Status CreateUserGenerator(std::int32_t index) override
    {
        return index >= 0 && index < CountUserGenerators() ? kStatusOK : kStatusNoNode;
    }
    void SetNewDataListener(NodeType type, std::function<void()> listener) override
    {
        std::lock_guard lock(m_lock);
        m_listeners[type] = std::move(listener);
    }
    Status StartGenerating(NodeType type) override
    {
        if (type != NodeType::kUser && m_modes.find(type) == m_modes.end())
            return kStatusNoNode;
        std::lock_guard lock(m_lock);
        m_generating[type] = true;
        if (!m_thread.joinable()) {
            m_stopping = false;
            m_thread = std::thread([this] { Announce(); });
        }
        return kStatusOK;
    }
    Status StopGeneratingAll() override
    {
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
            m_generating.clear();
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return kStatusOK;
    }
    Status Update() override
    {
        std::int64_t frame = 0;
        bool users = false;
        {
            std::lock_guard lock(m_lock);
            frame = m_announced;
            users = m_generating[NodeType::kUser];
        }
        for (const auto& [type, mode] : m_modes)
            Fill(type, mode, frame);
        if (users)
            UpdateUsers();
        return kStatusOK;
    }
    bool ReadMap(NodeType type, MapView* map) override
    {
        const auto mode = m_modes.find(type);
        if (mode == m_modes.end())
            return false;
        map->xRes = mode->second.width;
        map->yRes = mode->second.height;
        map->xOffset = map->yOffset = 0;
        map->bitDepth = type == NodeType::kInfrared ? kInfraredBits : 16;
        const std::vector<std::uint8_t>& pixels = m_maps[type];
        const std::size_t bytes = static_cast<std::size_t>(map->xRes) * static_cast<std::size_t>(map->yRes) *
                                  (type == NodeType::kImage ? 3u : 2u);
        if (pixels.size() != bytes)
            Fill(type, mode->second, 0);
        map->pixels = m_maps[type].data();
        return true;
    }
    std::string StatusText(Status status) override { return status == kStatusOK ? "OK" : kNoNodeText; }

    // The simulated sensor has no recorder.
    Status RecordTo(const std::string&, NodeType) override { return kStatusNoNode; }
    void SetUserNotices(IUserNotices* notices) override { m_notices = notices; }
    Status SetSkeletonSmoothing(float) override { return kStatusOK; }
    Status SetSkeletonProfile(std::int32_t profile) override
    {
        m_profile = profile;
        return kStatusOK;
    }
    bool NeedsPoseForCalibration() override { return false; }
    std::string CalibrationPose() override { return {}; }
    std::vector<std::uint16_t> Users(std::uint16_t most) override
    {
        std::vector<std::uint16_t> ids;
        for (const SimulatedPerson& person : m_scene)
            if (m_seen.count(person.id) && ids.size() < most)
                ids.push_back(person.id);
        return ids;
    }
    bool CentreOfMass(std::uint16_t user, SensorPoint* centre) override
    {
        const SimulatedPerson* person = Find(user);
        if (!person)
            return false;
        *centre = person->centre;
        return true;
    }
    // The label map has the depth map's size (640 x 480 before one is set).
    bool UserLabels(MapView* labels) override
    {
        const auto depth = m_modes.find(NodeType::kDepth);
        const std::int32_t width = depth != m_modes.end() ? depth->second.width : kLabelWidth;
        const std::int32_t height = depth != m_modes.end() ? depth->second.height : kLabelHeight;
        labels->xRes = width;
        labels->yRes = height;
        labels->xOffset = labels->yOffset = 0;
        labels->bitDepth = 16;
        m_labels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        for (const SimulatedPerson& person : m_scene)
            for (std::int32_t y = std::max(person.y, 0); y < std::min(person.y + person.height, height); ++y)
                for (std::int32_t x = std::max(person.x, 0); x < std::min(person.x + person.width, width); ++x)
                    m_labels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(x)] = person.id;
        labels->pixels = m_labels.data();
        return true;
    }
    bool IsCalibrating(std::uint16_t user) override { return m_calibrating.count(user) != 0; }
    bool IsTracking(std::uint16_t user) override { return m_tracking.count(user) != 0; }
    bool IsJointActive(std::int32_t joint) override
    {
        static constexpr std::array<std::int32_t, 15> kFull = {1, 2, 3, 6, 7, 9, 12, 13, 15, 17, 18, 20, 21, 22, 24};
        static constexpr std::array<std::int32_t, 9> kUpper = {1, 2, 3, 6, 7, 9, 12, 13, 15};
        static constexpr std::array<std::int32_t, 7> kLower = {3, 17, 18, 20, 21, 22, 24};
        static constexpr std::array<std::int32_t, 3> kHeadHands = {1, 9, 15};
        auto in = [joint](const auto& joints) {
            return std::find(joints.begin(), joints.end(), joint) != joints.end();
        };
        switch (m_profile) {
        case 3: return in(kUpper);
        case 4: return in(kLower);
        case 5: return in(kHeadHands);
        default: return in(kFull);
        }
    }
    bool JointPosition(std::uint16_t user, std::int32_t joint, SensorPoint* position, float* confidence) override
    {
        const SimulatedPerson* person = Find(user);
        if (!person || !IsTracking(user))
            return false;
        *position = SimulatedJointPosition(person->centre, joint);
        *confidence = 1.0f;
        return true;
    }
    bool JointOrientation(std::uint16_t user, std::int32_t, std::array<float, 9>* matrix, float* confidence) override
    {
        if (!Find(user) || !IsTracking(user))
            return false;
        *matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        *confidence = 1.0f;
        return true;
    }
    SensorPoint ToProjective(const SensorPoint& p) override
    {
        if (p.z <= 0.0f)
            return {kCentreX, kCentreY, p.z};
        return {kCentreX + kFocal * p.x / p.z, kCentreY - kFocal * p.y / p.z, p.z};
    }
    Status LoadCalibration(std::uint16_t, const std::string&) override { return kStatusNoNode; }
    Status RequestCalibration(std::uint16_t user, bool) override
    {
        if (!Find(user))
            return kStatusNoNode;
        m_calibrationAsked.insert(user);
        return kStatusOK;
    }
    Status StartTracking(std::uint16_t user) override
    {
        if (!Find(user))
            return kStatusNoNode;
        m_tracking.insert(user);
        return kStatusOK;
    }
    Status StartPoseDetection(const std::string&, std::uint16_t) override { return kStatusNoNode; }
    Status StopPoseDetection(std::uint16_t) override { return kStatusOK; }

private:
    static constexpr std::int32_t kInfraredBits = 10;
    static constexpr std::int32_t kLabelWidth = 640;
    static constexpr std::int32_t kLabelHeight = 480;
    static constexpr float kFocal = 525.0f;
    static constexpr float kCentreX = 320.0f;
    static constexpr float kCentreY = 240.0f;

    const SimulatedPerson* Find(std::uint16_t user) const
    {
        for (const SimulatedPerson& person : m_scene)
            if (person.id == user)
                return &person;
        return nullptr;
    }

    // The notices of this update: new people, then the calibrations asked
    // before it (started and completed at once).
    void UpdateUsers()
    {
        m_calibrating.clear();
        const std::set<std::uint16_t> asked = std::exchange(m_calibrationAsked, {});
        for (const SimulatedPerson& person : m_scene)
            if (m_seen.insert(person.id).second && m_notices)
                m_notices->OnNewUser(person.id);
        for (std::uint16_t user : asked) {
            if (!m_notices)
                continue;
            m_notices->OnCalibrationStart(user);
            m_notices->OnCalibrationComplete(user, true);
        }
        // Asked again during the notices: calibrating until the next update.
        m_calibrating = m_calibrationAsked;
    }
    static constexpr auto kFramePeriod = std::chrono::milliseconds(33);

    void Announce()
    {
        std::unique_lock lock(m_lock);
        while (!m_wake.wait_for(lock, kFramePeriod, [this] { return m_stopping; })) {
            ++m_announced;
            for (const auto& [type, listener] : m_listeners)
                if (listener && m_generating[type])
                    listener();
        }
    }

    void Fill(NodeType type, const MapMode& mode, std::int64_t frame)
    {
        const auto width = static_cast<std::size_t>(mode.width);
        const auto height = static_cast<std::size_t>(mode.height);
        const auto n = static_cast<std::size_t>(frame);
        std::vector<std::uint8_t>& pixels = m_maps[type];
        if (type == NodeType::kImage) {
            pixels.resize(width * height * 3);
            for (std::size_t y = 0; y < height; ++y)
                for (std::size_t x = 0; x < width; ++x) {
                    std::uint8_t* pixel = &pixels[(y * width + x) * 3];
                    pixel[0] = static_cast<std::uint8_t>(x);
                    pixel[1] = static_cast<std::uint8_t>(y);
                    pixel[2] = static_cast<std::uint8_t>(n);
                }
            return;
        }
        pixels.resize(width * height * 2);
        auto* values = reinterpret_cast<std::uint16_t*>(pixels.data());
        for (std::size_t y = 0; y < height; ++y)
            for (std::size_t x = 0; x < width; ++x)
                values[y * width + x] = static_cast<std::uint16_t>(
                    type == NodeType::kInfrared ? (x + n) % 1024 : 500 + (x + y + n) % 4000);
    }

    std::int32_t m_devices;
    std::int32_t m_userGenerators;
    std::vector<SimulatedPerson> m_scene;
    IUserNotices* m_notices = nullptr;
    std::int32_t m_profile = 2;
    std::set<std::uint16_t> m_seen;
    std::set<std::uint16_t> m_calibrationAsked;
    std::set<std::uint16_t> m_calibrating;
    std::set<std::uint16_t> m_tracking;
    std::vector<std::uint16_t> m_labels;
    bool m_device = false;
    std::map<NodeType, MapMode> m_modes;
    std::map<NodeType, std::vector<std::uint8_t>> m_maps;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<NodeType, std::function<void()>> m_listeners;
    std::map<NodeType, bool> m_generating;
    std::thread m_thread;
    bool m_stopping = false;
    std::int64_t m_announced = 0;
};

// The contexts of the recordings: each player has a context of its own (the
// nodes it makes carry the recorded names), and a context whose player was
// released serves the next recording; contexts are never released (see
// ProcessContext).
std::mutex g_recordingContextsLock;
std::vector<void*> g_freeRecordingContexts;

void* TakeRecordingContext(const RunTime& runTime, Status* status)
{
    {
        std::lock_guard lock(g_recordingContextsLock);
        if (!g_freeRecordingContexts.empty()) {
            void* context = g_freeRecordingContexts.back();
            g_freeRecordingContexts.pop_back();
            *status = kStatusOK;
            return context;
        }
    }
    void* context = nullptr;
    *status = runTime.init(&context);
    return *status == kStatusOK ? context : nullptr;
}

void GiveBackRecordingContext(void* context)
{
    std::lock_guard lock(g_recordingContextsLock);
    g_freeRecordingContexts.push_back(context);
}

// The recorded bits of an infrared value (the sensors' 10-bit maps).
constexpr std::int32_t kRecordedInfraredBits = 10;
constexpr std::int32_t kSeekFromStart = 0;

// The run time's player node over a recording file, in a context of its own.
// Every call of the run time is made under one lock: the pacing thread's
// reads and the engine's updates never overlap.
class CLibraryRecording final : public IRecording {
public:
    CLibraryRecording(const RunTime& runTime, const PlayerRunTime& calls, void* context)
        : m_runTime(runTime), m_calls(calls), m_context(context)
    {
    }
    ~CLibraryRecording() override
    {
        std::lock_guard lock(m_lock);
        for (auto& [type, stream] : m_streams) {
            if (stream.handle)
                m_calls.offNewData(stream.node, stream.handle);
            m_runTime.releaseNode(stream.node);
        }
        if (m_endHandle)
            m_calls.offEndOfFile(m_player, m_endHandle);
        if (m_player) {
            m_calls.stopAll(m_context);
            m_runTime.releaseNode(m_player);
        }
        m_users.reset();
        GiveBackRecordingContext(m_context);
    }

    Status CreatePlayer(const char* format)
    {
        std::lock_guard lock(m_lock);
        return m_runTime.createPlayer(m_context, format, &m_player);
    }
    Status SetSource(std::int32_t medium, const std::string& path)
    {
        std::lock_guard lock(m_lock);
        return m_runTime.setPlayerSource(m_player, medium, path.c_str());
    }

    Status FindStream(NodeType type) override
    {
        std::lock_guard lock(m_lock);
        void* node = nullptr;
        const Status status = m_calls.findNode(m_context, static_cast<std::int32_t>(type), &node);
        if (status == kStatusOK && m_streams.find(type) == m_streams.end())
            m_streams[type].node = node;
        else if (status == kStatusOK)
            m_runTime.releaseNode(node);
        return status;
    }
    Status StreamMode(NodeType type, MapMode* mode) override
    {
        std::lock_guard lock(m_lock);
        const auto found = m_streams.find(type);
        if (found == m_streams.end())
            return kStatusNoNode;
        OutputMode output{};
        const Status status = m_calls.mapMode(found->second.node, &output);
        if (status == kStatusOK)
            *mode = {static_cast<std::int32_t>(output.xRes), static_cast<std::int32_t>(output.yRes),
                     static_cast<std::int32_t>(output.fps)};
        return status;
    }
    void SetNewDataListener(NodeType type, std::function<void()> listener) override
    {
        std::lock_guard lock(m_lock);
        const auto found = m_streams.find(type);
        if (found == m_streams.end())
            return;
        Stream& stream = found->second;
        if (stream.handle) {
            m_calls.offNewData(stream.node, stream.handle);
            stream.handle = nullptr;
        }
        stream.listener = std::move(listener);
        if (stream.listener)
            m_calls.onNewData(stream.node, &CLibraryRecording::Notice, &stream.listener, &stream.handle);
    }
    void SetEndOfFileListener(std::function<void()> listener) override
    {
        std::lock_guard lock(m_lock);
        if (m_endHandle) {
            m_calls.offEndOfFile(m_player, m_endHandle);
            m_endHandle = nullptr;
        }
        m_endListener = std::move(listener);
        if (m_endListener)
            m_calls.onEndOfFile(m_player, &CLibraryRecording::Notice, &m_endListener, &m_endHandle);
    }
    Status SetRepeat(bool repeat) override
    {
        std::lock_guard lock(m_lock);
        return m_calls.setRepeat(m_player, repeat ? 1u : 0u);
    }
    Status SetPlaybackSpeed(double speed) override
    {
        std::lock_guard lock(m_lock);
        return m_calls.setSpeed(m_player, speed);
    }
    Status StartGeneratingAll() override
    {
        std::lock_guard lock(m_lock);
        return m_calls.startAll(m_context);
    }
    Status StopGeneratingAll() override
    {
        std::lock_guard lock(m_lock);
        return m_calls.stopAll(m_context);
    }
    Status ReadNext() override
    {
        std::lock_guard lock(m_lock);
        return m_calls.readNext(m_player);
    }
    Status SeekToFirstFrame(NodeType type) override
    {
        std::lock_guard lock(m_lock);
        const auto found = m_streams.find(type);
        if (found == m_streams.end())
            return kStatusNoNode;
        return m_calls.seekToFrame(m_player, m_calls.nodeName(found->second.node), 0, kSeekFromStart);
    }
    std::int32_t FrameCount(NodeType type) override
    {
        std::lock_guard lock(m_lock);
        const auto found = m_streams.find(type);
        std::uint32_t frames = 0;
        if (found == m_streams.end() ||
            m_calls.frameCount(m_player, m_calls.nodeName(found->second.node), &frames) != kStatusOK)
            return 0;
        return static_cast<std::int32_t>(frames);
    }
    Status UpdateAndRead(NodeType type, MapView* map) override
    {
        std::lock_guard lock(m_lock);
        const auto found = m_streams.find(type);
        if (found == m_streams.end())
            return kStatusNoNode;
        void* node = found->second.node;
        // Only data already read is taken: the player's update of a node
        // without new data would read on through the file itself.
        std::uint64_t timestamp = 0;
        if (m_calls.hasNewData(node, &timestamp)) {
            const Status updated = m_calls.waitAndUpdate(node);
            if (updated != kStatusOK)
                return updated;
        }
        OutputMode output{};
        const Status status = m_calls.mapMode(node, &output);
        if (status != kStatusOK)
            return status;
        map->xRes = static_cast<std::int32_t>(output.xRes);
        map->yRes = static_cast<std::int32_t>(output.yRes);
        map->xOffset = map->yOffset = 0;
        map->bitDepth = type == NodeType::kInfrared ? kRecordedInfraredBits : 16;
        map->pixels = type == NodeType::kDepth   ? m_calls.depthMap(node)
                      : type == NodeType::kImage ? m_calls.imageMap(node)
                                                 : m_calls.infraredMap(node);
        map->frameID = m_calls.frameID(node);
        map->timestamp = m_calls.timestamp(node);
        return map->pixels ? kStatusOK : kStatusNoNode;
    }
    ISensorContext* UserGenerators() override
    {
        std::lock_guard lock(m_lock);
        if (!m_users) {
            if (SimulatedSensorsAsked()) {
                // The simulated generator's label map takes the recorded
                // depth's size.
                m_users = SimulatedSensorContext(1, 1, DefaultSimulatedScene());
                m_users->CreateDevice(0, "");
                const auto depth = m_streams.find(NodeType::kDepth);
                OutputMode output{};
                if (depth != m_streams.end() && m_calls.mapMode(depth->second.node, &output) == kStatusOK)
                    m_users->SetMapMode(NodeType::kDepth, {static_cast<std::int32_t>(output.xRes),
                                                           static_cast<std::int32_t>(output.yRes),
                                                           static_cast<std::int32_t>(output.fps)});
            } else {
                m_users = std::make_unique<CLibraryContext>(m_runTime, m_context);
            }
        }
        return m_users.get();
    }
    std::string StatusText(Status status) override
    {
        const char* text = m_runTime.statusText(status);
        return text ? text : "";
    }

private:
    struct Stream {
        void* node = nullptr;
        void* handle = nullptr;
        std::function<void()> listener;
    };
    static void Notice(void*, void* cookie) { (*static_cast<std::function<void()>*>(cookie))(); }

    const RunTime& m_runTime;
    const PlayerRunTime& m_calls;
    void* m_context;
    void* m_player = nullptr;
    std::mutex m_lock;
    std::map<NodeType, Stream> m_streams;
    std::function<void()> m_endListener;
    void* m_endHandle = nullptr;
    std::unique_ptr<ISensorContext> m_users;
};

std::mutex g_recordingFactoryLock;
RecordingFactory g_recordingFactory;

constexpr std::int32_t kFileMedium = 0;
constexpr const char* kRecordingFormat = "oni";

std::unique_ptr<ISensorContext> OpenChosen(Status* status)
{
    if (SimulatedSensorsAsked()) {
        *status = kStatusOK;
        return SimulatedSensorContext(1, 1, DefaultSimulatedScene());
    }
    const RunTime* runTime = LoadRunTime();
    if (!runTime) {
        *status = kStatusLibraryMissing;
        return nullptr;
    }
    void* context = ProcessContext(*runTime, status);
    if (!context)
        return nullptr;
    return std::make_unique<CLibraryContext>(*runTime, context);
}

}  // namespace

std::unique_ptr<ISensorContext> OpenSensorContext(Status* status)
{
    SensorContextFactory factory;
    {
        std::lock_guard lock(g_factoryLock);
        factory = g_factory;
    }
    return factory ? factory(status) : OpenChosen(status);
}

std::string RecordingDamage(const std::string& path)
{
    {
        std::lock_guard lock(g_recordingFactoryLock);
        if (g_recordingFactory)
            return "";
    }
    return tqc::OniRecordingDamageText(path, tqc::CheckOniRecording(path));
}

std::unique_ptr<IRecording> OpenRecording(const std::string& path, Status* status, RecordingStep* failed)
{
    RecordingFactory factory;
    {
        std::lock_guard lock(g_recordingFactoryLock);
        factory = g_recordingFactory;
    }
    if (factory) {
        *failed = RecordingStep::kSource;
        std::unique_ptr<IRecording> recording = factory(path, status);
        if (recording)
            *failed = RecordingStep::kNone;
        return recording;
    }
    *failed = RecordingStep::kContext;
    const RunTime* runTime = LoadRunTime();
    const PlayerRunTime* calls = LoadPlayerRunTime();
    if (!runTime || !calls) {
        *status = kStatusLibraryMissing;
        return nullptr;
    }
    void* context = TakeRecordingContext(*runTime, status);
    if (!context)
        return nullptr;
    auto recording = std::make_unique<CLibraryRecording>(*runTime, *calls, context);
    *failed = RecordingStep::kPlayer;
    if ((*status = recording->CreatePlayer(kRecordingFormat)) != kStatusOK)
        return nullptr;
    *failed = RecordingStep::kSource;
    if ((*status = recording->SetSource(kFileMedium, path)) != kStatusOK)
        return nullptr;
    *failed = RecordingStep::kNone;
    return recording;
}

void InstallRecordingFactory(RecordingFactory factory)
{
    std::lock_guard lock(g_recordingFactoryLock);
    g_recordingFactory = std::move(factory);
}

std::string SensorStatusText(Status status)
{
    if (status == kStatusLibraryMissing)
        return kLibraryMissingText;
    const RunTime* runTime = LoadRunTime();
    const char* text = runTime ? runTime->statusText(status) : nullptr;
    return text ? text : "";
}

void InstallSensorContextFactory(SensorContextFactory factory)
{
    std::lock_guard lock(g_factoryLock);
    g_factory = std::move(factory);
}

std::unique_ptr<ISensorContext> SimulatedSensorContext(std::int32_t devices, std::int32_t userGenerators,
                                                       std::vector<SimulatedPerson> scene)
{
    return std::make_unique<CSimulatedContext>(devices, userGenerators, std::move(scene));
}


std::vector<SimulatedPerson> DefaultSimulatedScene()
{
    SimulatedPerson person;
    person.id = 1;
    person.x = 240;
    person.y = 60;
    person.width = 160;
    person.height = 400;
    const rgbd::ScenePoint torso = rgbd::ScenePersonPoint(rgbd::kSceneSpineMid);
    person.centre = {torso.x * kSceneMillimetres, torso.y * kSceneMillimetres, torso.z * kSceneMillimetres};
    return {person};
}



}  // namespace Qev::openni
