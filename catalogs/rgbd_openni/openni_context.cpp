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
    bool UserLabels(MapView* labels) override
    {
        labels->xRes = kLabelWidth;
        labels->yRes = kLabelHeight;
        labels->xOffset = labels->yOffset = 0;
        labels->bitDepth = 16;
        m_labels.assign(static_cast<std::size_t>(kLabelWidth * kLabelHeight), 0);
        for (const SimulatedPerson& person : m_scene)
            for (std::int32_t y = std::max(person.y, 0); y < std::min(person.y + person.height, kLabelHeight); ++y)
                for (std::int32_t x = std::max(person.x, 0); x < std::min(person.x + person.width, kLabelWidth); ++x)
                    m_labels[static_cast<std::size_t>(y * kLabelWidth + x)] = person.id;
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
        *position = person->centre;
        position->y += static_cast<float>(kJointStep * joint);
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
    static constexpr std::int32_t kJointStep = 10;  // millimetres per joint number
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

// The run time's player node over a recording file.
class CLibraryRecording final : public IRecording {
public:
    CLibraryRecording(const RunTime& runTime, void* player) : m_runTime(runTime), m_player(player) {}
    ~CLibraryRecording() override { m_runTime.releaseNode(m_player); }

private:
    const RunTime& m_runTime;
    void* m_player;
};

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

std::unique_ptr<IRecording> OpenRecording(const std::string& path, Status* status, RecordingStep* failed)
{
    *failed = RecordingStep::kContext;
    const RunTime* runTime = LoadRunTime();
    if (!runTime) {
        *status = kStatusLibraryMissing;
        return nullptr;
    }
    void* context = ProcessContext(*runTime, status);
    if (!context)
        return nullptr;
    void* player = nullptr;
    *failed = RecordingStep::kPlayer;
    if ((*status = runTime->createPlayer(context, kRecordingFormat, &player)) != kStatusOK)
        return nullptr;
    auto recording = std::make_unique<CLibraryRecording>(*runTime, player);
    *failed = RecordingStep::kSource;
    if ((*status = runTime->setPlayerSource(player, kFileMedium, path.c_str())) != kStatusOK)
        return nullptr;
    *failed = RecordingStep::kNone;
    return recording;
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
    person.centre = {0.0f, 0.0f, 2000.0f};
    return {person};
}


}  // namespace Qev::openni
