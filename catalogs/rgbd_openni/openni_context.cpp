#include "catalogs/rgbd_openni/openni_context.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <set>
#include <mutex>
#include <thread>
#include <utility>

#include "common/files/files.h"
#include "common/files/recording_file.h"
#include "common/media/oni_recording.h"
#include "sdk/plugin_probe.h"

namespace Qev::openni {

namespace {

constexpr const char* kLibraryName = "libOpenNI.so.0";
constexpr const char* kLibraryMissingText = "The OpenNI 1 run time (libOpenNI.so.0) is not installed";
// The run time's answer when no node of a type can be made.
constexpr Status kStatusNoNode = 0x1001D;
constexpr const char* kNoNodeText = "Can't create any node of the requested type!";
// Ours: the recording named as the sensor was refused before the run time
// saw it (g_refusal says why).
constexpr Status kStatusRecordingRefused = 0x7FFF0001;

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
    Status (*tellTimestamp)(void* player, std::uint64_t* timestamp) = nullptr;
};

// The capture calls of the run time (nodes of a device, their modes, the
// recorder), bound when a context first needs them.
struct CaptureRunTime {
    void* (*current)(NodeInfoListIterator at) = nullptr;
    Status (*setInstanceName)(void* info, const char* name) = nullptr;
    Status (*createTree)(void* context, void* info, void** node) = nullptr;
    Status (*allocateQuery)(void** query) = nullptr;
    void (*freeQuery)(void* query) = nullptr;
    Status (*addNeededNode)(void* query, const char* name) = nullptr;
    Status (*createAnyTree)(void* context, std::int32_t type, void* query, void** node, void* errors) = nullptr;
    std::uint32_t (*modeCount)(void* node) = nullptr;
    Status (*supportedModes)(void* node, OutputMode* modes, std::uint32_t* count) = nullptr;
    Status (*setMapMode)(void* node, const OutputMode* mode) = nullptr;
    Status (*startGenerating)(void* node) = nullptr;
    Status (*stopGenerating)(void* node) = nullptr;
    std::uint32_t (*dataSize)(void* node) = nullptr;
    Status (*createRecorder)(void* context, const char* format, void** recorder) = nullptr;
    Status (*setDestination)(void* recorder, std::int32_t medium, const char* destination) = nullptr;
    Status (*addToRecording)(void* recorder, void* node, std::uint32_t codec) = nullptr;
    Status (*removeFromRecording)(void* recorder, void* node) = nullptr;
    Status (*record)(void* recorder) = nullptr;
    // Bound where the run time has them: the alternative viewpoint.
    std::uint8_t (*isCapabilitySupported)(void* node, const char* capability) = nullptr;
    std::uint8_t (*isViewPointSupported)(void* node, void* other) = nullptr;
    Status (*setViewPoint)(void* node, void* other) = nullptr;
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

// A table of further calls, bound by `bindAll` once the run time is loaded
// (`loaded`); null when one of them is missing. The reference of
// LoadRunTime keeps the library mapped.
template <class Table, class BindAll>
const Table* BoundAfter(bool loaded, Table& table, BindAll bindAll)
{
    if (!loaded)
        return nullptr;
    void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    const bool bound = bindAll(library, table);
    dlclose(library);
    return bound ? &table : nullptr;
}

const PlayerRunTime* LoadPlayerRunTime()
{
    static PlayerRunTime s_table;
    static const PlayerRunTime* s_player =
        BoundAfter(LoadRunTime() != nullptr, s_table, [](void* library, PlayerRunTime& player) {
            return Bind(library, "xnFindExistingRefNodeByType", player.findNode) &&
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
                   Bind(library, "xnGetTimestamp", player.timestamp) &&
                   Bind(library, "xnTellPlayerTimestamp", player.tellTimestamp);
        });
    return s_player;
}

const CaptureRunTime* LoadCaptureRunTime()
{
    static CaptureRunTime s_table;
    static const CaptureRunTime* s_capture =
        BoundAfter(LoadPlayerRunTime() != nullptr, s_table, [](void* library, CaptureRunTime& capture) {
            return Bind(library, "xnNodeInfoListGetCurrent", capture.current) &&
                   Bind(library, "xnNodeInfoSetInstanceName", capture.setInstanceName) &&
                   Bind(library, "xnCreateProductionTree", capture.createTree) &&
                   Bind(library, "xnNodeQueryAllocate", capture.allocateQuery) &&
                   Bind(library, "xnNodeQueryFree", capture.freeQuery) &&
                   Bind(library, "xnNodeQueryAddNeededNode", capture.addNeededNode) &&
                   Bind(library, "xnCreateAnyProductionTree", capture.createAnyTree) &&
                   Bind(library, "xnGetSupportedMapOutputModesCount", capture.modeCount) &&
                   Bind(library, "xnGetSupportedMapOutputModes", capture.supportedModes) &&
                   Bind(library, "xnSetMapOutputMode", capture.setMapMode) &&
                   Bind(library, "xnStartGenerating", capture.startGenerating) &&
                   Bind(library, "xnStopGenerating", capture.stopGenerating) &&
                   Bind(library, "xnGetDataSize", capture.dataSize) &&
                   Bind(library, "xnCreateRecorder", capture.createRecorder) &&
                   Bind(library, "xnSetRecorderDestination", capture.setDestination) &&
                   Bind(library, "xnAddNodeToRecording", capture.addToRecording) &&
                   Bind(library, "xnRemoveNodeFromRecording", capture.removeFromRecording) &&
                   Bind(library, "xnRecord", capture.record) &&
                   // Optional: a run time without them aligns nothing.
                   (static_cast<void>(Bind(library, "xnIsCapabilitySupported", capture.isCapabilitySupported) &&
                                      Bind(library, "xnIsViewPointSupported", capture.isViewPointSupported) &&
                                      Bind(library, "xnSetViewPoint", capture.setViewPoint)),
                    true);
        });
    return s_capture;
}

// A notice of the run time handed to a listener on the run time's thread.
void HandNotice(void*, void* cookie) { (*static_cast<std::function<void()>*>(cookie))(); }

// A generator node and its new-data notice's listener.
struct NoticedNode {
    void* node = nullptr;
    void* handle = nullptr;
    std::function<void()> listener;

    // Replaces the listener (null: none), registered while there is one.
    void Listen(const PlayerRunTime& calls, std::function<void()> wanted)
    {
        Unlisten(calls);
        listener = std::move(wanted);
        if (listener)
            calls.onNewData(node, &HandNotice, &listener, &handle);
    }
    void Unlisten(const PlayerRunTime& calls)
    {
        if (handle)
            calls.offNewData(node, handle);
        handle = nullptr;
    }
};

std::string RunTimeStatusText(const RunTime& runTime, Status status)
{
    const char* text = runTime.statusText(status);
    return text ? text : "";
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

// The user part of a recording's context (the run time's user generators
// over the recorded depth).
std::unique_ptr<ISensorContext> LibraryUserPart(const RunTime& runTime, void* context);

// The simulated sensor: each device offers depth and infrared at 640 x 480
// @ 30 and the image at 640 x 480 @ 30 and 1280 x 1024 @ 15. With a person
// drawn with the synthetic scene's outline, the depth and image maps are the
// synthetic scene's; otherwise frame n of the depth map holds
// 500 + (x + y + n) mod 4000 millimetres and the image the bytes
// (x, y, n) mod 256 per pixel. The 10-bit infrared map holds (x + n) mod
// 1024; a thread of the context announces a frame every 33 ms while it
// generates.
class CSimulatedContext final : public ISensorContext {
public:
    CSimulatedContext(std::int32_t devices, std::int32_t userGenerators, std::vector<SimulatedPerson> scene)
        : m_devices(devices), m_userGenerators(userGenerators), m_scene(std::move(scene))
    {
        m_sceneMaps = std::any_of(m_scene.begin(), m_scene.end(),
                                  [](const SimulatedPerson& person) { return person.outline; });
    }
    ~CSimulatedContext() override { StopGeneratingAll(); }
    Status SetGlobalMirror(bool) override { return kStatusOK; }
    std::int32_t CountDevices() override { return m_devices; }
    Status CreateDevice(std::int32_t index, const std::string&) override
    {
        m_device = index >= 0 && index < m_devices;
        return m_device ? kStatusOK : kStatusNoNode;
    }
    // The modes go to `supported` when one is given.
    Status CreateMapGenerator(NodeType type, std::vector<MapMode>* supported) override
    {
        if (supported)
            supported->clear();
        if (!m_device)
            return kStatusNoNode;
        if (!supported)
            return kStatusOK;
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
    Status RecordTo(const std::string&, NodeType, RecorderFailure* failure) override
    {
        *failure = {RecorderStep::kCreate, kNoNodeText};
        return kStatusNoNode;
    }
    void EndRecording() override {}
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
        const rgbd::SceneView view = SimulatedSceneView(width, height);
        for (const SimulatedPerson& person : m_scene)
            for (std::int32_t y = std::max(person.y, 0); y < std::min(person.y + person.height, height); ++y)
                for (std::int32_t x = std::max(person.x, 0); x < std::min(person.x + person.width, width); ++x)
                    if (person.outline && !rgbd::ScenePersonAt(view, x, y))
                        m_labels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(x)] = 0;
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
        const rgbd::SceneView view = SimulatedSceneView(mode.width, mode.height);
        if (type == NodeType::kImage && m_sceneMaps) {
            pixels.resize(width * height * 3);
            rgbd::DrawSceneColour(view, pixels.data(), width * 3);
            return;
        }
        if (type == NodeType::kDepth && m_sceneMaps) {
            pixels.resize(width * height * 2);
            rgbd::DrawSceneMap(view, rgbd::kScenePersonDepthMm, rgbd::kSceneWallDepthMm,
                               reinterpret_cast<std::uint16_t*>(pixels.data()), width * 2);
            return;
        }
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
    bool m_sceneMaps = false;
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
constexpr std::int32_t kFileMedium = 0;
constexpr const char* kRecordingFormat = "oni";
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
            stream.Unlisten(m_calls);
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

    void* Context() const { return m_context; }
    // The lock of every call of the run time on the recording's nodes.
    std::mutex& Lock() { return m_lock; }
    // The node of a stream found (null before).
    void* Node(NodeType type)
    {
        std::lock_guard lock(m_lock);
        const auto found = m_streams.find(type);
        return found != m_streams.end() ? found->second.node : nullptr;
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
        if (found != m_streams.end())
            found->second.Listen(m_calls, std::move(listener));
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
            m_calls.onEndOfFile(m_player, &HandNotice, &m_endListener, &m_endHandle);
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
    // The recorded time of the data read last, in microseconds.
    Status Tell(std::uint64_t* timestamp)
    {
        std::lock_guard lock(m_lock);
        return m_calls.tellTimestamp(m_player, timestamp);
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
                m_users = LibraryUserPart(m_runTime, m_context);
            }
        }
        return m_users.get();
    }
    std::string StatusText(Status status) override { return RunTimeStatusText(m_runTime, status); }

private:
    const RunTime& m_runTime;
    const PlayerRunTime& m_calls;
    void* m_context;
    void* m_player = nullptr;
    std::mutex m_lock;
    std::map<NodeType, NoticedNode> m_streams;
    std::function<void()> m_endListener;
    void* m_endHandle = nullptr;
    std::unique_ptr<ISensorContext> m_users;
};

// The image codec of the recorder: none, so that a recording plays back the
// pixels as captured (the run time's own choice for images loses some);
// the depth takes the run time's default, which is lossless.
constexpr std::uint32_t kDefaultCodec = 0;
constexpr std::uint32_t kUncompressed = 'N' | 'O' << 8 | 'N' << 16 | static_cast<std::uint32_t>('E') << 24;
// A recording played as the sensor keeps the pace it was recorded at; its
// player reads without delay.
constexpr double kRecordedPace = 1.0;
constexpr double kReadWithoutDelay = 0.0;
// The most map modes a generator is asked for.
constexpr std::uint32_t kMostModes = 32;

std::int32_t BytesPerPixel(NodeType type) { return type == NodeType::kImage ? 3 : 2; }

// A context of the run time: the nodes of one of the sensors it lists, or
// of a recording played as the sensor (the player's generators, in the
// recording's own context), and the recorder. Every call that touches the
// nodes is made under one lock, the recording's when there is one: its
// reading thread and the engine's updates never overlap.
class CLibraryContext final : public ISensorContext {
public:
    CLibraryContext(const RunTime& runTime, const PlayerRunTime* calls, const CaptureRunTime* capture,
                    void* context, std::unique_ptr<CLibraryRecording> played = nullptr)
        : m_runTime(runTime),
          m_calls(calls),
          m_capture(capture),
          m_context(played ? played->Context() : context),
          m_played(std::move(played))
    {
    }
    ~CLibraryContext() override
    {
        StopReading();
        EndRecording();
        std::lock_guard lock(Lock());
        for (auto& [type, stream] : m_streams) {
            stream.Unlisten(*m_calls);
            if (!m_played)
                m_runTime.releaseNode(stream.node);
        }
        if (m_device)
            m_runTime.releaseNode(m_device);
    }

    // A recording plays its maps as they were recorded: the mirror is left
    // to the sensor that made them (its context would also keep the mirror
    // for the next recording it is given, whose player cannot create its
    // nodes mirrored).
    Status SetGlobalMirror(bool mirrored) override
    {
        if (m_played)
            return kStatusOK;
        std::lock_guard lock(Lock());
        return m_runTime.setGlobalMirror(m_context, mirrored ? 1 : 0);
    }
    // A recording played as the sensor is the one device.
    std::int32_t CountDevices() override { return m_played ? 1 : Count(NodeType::kDevice); }
    Status CreateDevice(std::int32_t index, const std::string& name) override
    {
        if (m_played)
            return index == 0 ? kStatusOK : kStatusNoNode;
        if (!m_capture)
            return kStatusNoNode;
        std::lock_guard lock(Lock());
        void* list = nullptr;
        Status status = m_runTime.enumerate(m_context, static_cast<std::int32_t>(NodeType::kDevice), nullptr, &list,
                                            nullptr);
        if (status != kStatusOK || !list)
            return status != kStatusOK ? status : kStatusNoNode;
        status = kStatusNoNode;
        std::int32_t at = 0;
        for (NodeInfoListIterator entry = m_runTime.first(list); m_runTime.valid(entry);
             entry = m_runTime.next(entry), ++at) {
            if (at != index)
                continue;
            void* info = m_capture->current(entry);
            status = m_capture->setInstanceName(info, name.c_str());
            if (status == kStatusOK)
                status = m_capture->createTree(m_context, info, &m_device);
            if (status == kStatusOK)
                m_deviceName = name;
            break;
        }
        m_runTime.freeList(list);
        return status;
    }
    Status CreateMapGenerator(NodeType type, std::vector<MapMode>* supported) override
    {
        if (supported)
            supported->clear();
        if (!m_capture)
            return kStatusNoNode;
        void* node = nullptr;
        if (m_played) {
            const Status found = m_played->FindStream(type);
            if (found != kStatusOK)
                return found;
            node = m_played->Node(type);
        }
        std::lock_guard lock(Lock());
        if (!m_played) {
            void* query = nullptr;
            Status status = m_capture->allocateQuery(&query);
            if (status == kStatusOK && !m_deviceName.empty())
                status = m_capture->addNeededNode(query, m_deviceName.c_str());
            if (status == kStatusOK)
                status = m_capture->createAnyTree(m_context, static_cast<std::int32_t>(type), query, &node, nullptr);
            if (query)
                m_capture->freeQuery(query);
            if (status != kStatusOK)
                return status;
        }
        m_streams[type].node = node;
        if (!supported)
            return kStatusOK;
        std::array<OutputMode, kMostModes> modes{};
        std::uint32_t count = std::min(m_capture->modeCount(node), kMostModes);
        if (count > 0 && m_capture->supportedModes(node, modes.data(), &count) != kStatusOK)
            count = 0;
        // A generator that lists no mode (a recorded one may not) offers the
        // one it runs in.
        if (count == 0 && m_calls->mapMode(node, &modes[0]) == kStatusOK)
            count = 1;
        for (std::uint32_t i = 0; i < std::min(count, kMostModes); ++i)
            supported->push_back({static_cast<std::int32_t>(modes[i].xRes), static_cast<std::int32_t>(modes[i].yRes),
                                  static_cast<std::int32_t>(modes[i].fps)});
        return kStatusOK;
    }
    Status SetMapMode(NodeType type, const MapMode& mode) override
    {
        std::lock_guard lock(Lock());
        void* node = NodeOf(type);
        if (!node || !m_capture)
            return kStatusNoNode;
        // A recorded generator cannot change its mode: the one it has is kept.
        OutputMode current{};
        if (m_calls->mapMode(node, &current) == kStatusOK &&
            MapMode{static_cast<std::int32_t>(current.xRes), static_cast<std::int32_t>(current.yRes),
                    static_cast<std::int32_t>(current.fps)} == mode)
            return kStatusOK;
        const OutputMode wanted{static_cast<std::uint32_t>(mode.width), static_cast<std::uint32_t>(mode.height),
                                static_cast<std::uint32_t>(mode.fps)};
        return m_capture->setMapMode(node, &wanted);
    }
    std::int32_t CountUserGenerators() override { return Count(NodeType::kUser); }
    Status CreateUserGenerator(std::int32_t) override { return kStatusNoNode; }
    void SetNewDataListener(NodeType type, std::function<void()> listener) override
    {
        if (m_played) {
            m_played->SetNewDataListener(type, std::move(listener));
            return;
        }
        std::lock_guard lock(Lock());
        const auto found = m_streams.find(type);
        if (found != m_streams.end() && m_calls)
            found->second.Listen(*m_calls, std::move(listener));
    }
    Status StartGenerating(NodeType type) override
    {
        if (m_played)
            return StartReading(type);
        std::lock_guard lock(Lock());
        void* node = NodeOf(type);
        return node && m_capture ? m_capture->startGenerating(node) : kStatusNoNode;
    }
    Status StopGeneratingAll() override
    {
        if (m_played) {
            StopReading();
            return m_played->StopGeneratingAll();
        }
        std::lock_guard lock(Lock());
        Status status = kStatusOK;
        // Only this sensor's nodes: the process's context holds every sensor's.
        for (auto& [type, stream] : m_streams)
            if (const Status stopped = m_capture->stopGenerating(stream.node); stopped != kStatusOK)
                status = stopped;
        return status;
    }
    // Takes the data each generator received since the last update (never
    // waiting, never reading on through a recording), then records it. A
    // recording played as the sensor gives a frame once every generator has
    // its part of it (the depth beside its own image), and reads on once it
    // is taken.
    Status Update() override
    {
        if (!m_calls || !m_capture)
            return kStatusNoNode;
        std::lock_guard lock(Lock());
        if (m_played && !WholeFrameRead())
            return kStatusOK;
        Status status = kStatusOK;
        bool fresh = false;
        for (auto& [type, stream] : m_streams) {
            std::uint64_t timestamp = 0;
            if (m_calls->hasNewData(stream.node, &timestamp)) {
                fresh = true;
                if (const Status updated = m_calls->waitAndUpdate(stream.node); updated != kStatusOK)
                    status = updated;
            }
            Read(type, stream);
        }
        if (fresh && m_recorder && !m_recorded.empty() && !m_recorderGivenUp)
            Record();
        if (m_played && fresh)
            m_frameTaken.notify_all();
        return status;
    }
    bool ReadMap(NodeType type, MapView* map) override
    {
        std::lock_guard lock(Lock());
        const auto found = m_streams.find(type);
        if (found == m_streams.end() || !found->second.map.pixels)
            return false;
        *map = found->second.map;
        return true;
    }
    Status RecordTo(const std::string& path, NodeType image, RecorderFailure* failure) override
    {
        if (!m_capture) {
            *failure = {RecorderStep::kCreate, StatusText(kStatusNoNode)};
            return kStatusNoNode;
        }
        std::lock_guard lock(Lock());
        Status status = m_capture->createRecorder(m_context, nullptr, &m_recorder);
        if (status != kStatusOK) {
            m_recorder = nullptr;
            *failure = {RecorderStep::kCreate, StatusText(status)};
            return status;
        }
        // The run time opens the file by name: only a regular file, made
        // here when missing, reaches it, never a folder or a FIFO. A new
        // name is recorded under itself, an existing file beside it, as
        // "<name>.partial", which replaces it once the take ends whole.
        m_recordingFile.SetOwner(m_recordingOwner.id, m_recordingOwner.name);
        if (!m_recordingFile.Prepare(path)) {
            const int error = errno;
            // A FIFO or a device is refused with no error of the system's:
            // the path itself says why, and a missing folder is named; a
            // full disk keeps the system's reason.
            std::string reason = m_recordingFile.Reason();
            if (reason == "another recording writes it") {
                reason = m_recordingFile.Failure();
            } else if (error != ENOSPC) {
                if (std::string refusal = tqc::FileWriteRefusal(path); !refusal.empty())
                    reason = std::move(refusal);
            }
            *failure = {RecorderStep::kDestination,
                        "Cannot write the recording " + tqc::FileNamedForUser(path) + ": " + reason};
            return kStatusNoNode;
        }
        if (std::string notice = m_recordingFile.TakeNotice(); !notice.empty())
            m_recordingNotices.push_back(std::move(notice));
        m_recorderGivenUp = false;
        m_framesInFile = 0;
        m_everyNodeCounted = false;
        m_counts.Restart(m_recordingFile.WrittenName());
        status = m_capture->setDestination(m_recorder, kFileMedium, m_recordingFile.WrittenName().c_str());
        if (status != kStatusOK) {
            *failure = {RecorderStep::kDestination, StatusText(status)};
            return status;
        }
        for (const auto& [type, codec] : {std::pair{NodeType::kDepth, kDefaultCodec}, std::pair{image, kUncompressed}}) {
            void* node = NodeOf(type);
            status = node ? m_capture->addToRecording(m_recorder, node, codec) : kStatusNoNode;
            if (status != kStatusOK) {
                *failure = {RecorderStep::kAddNode, StatusText(status)};
                return status;
            }
            m_recorded.push_back(node);
        }
        return kStatusOK;
    }
    bool AlignDepthToImage() override
    {
        if (m_played || !m_capture || !m_capture->isCapabilitySupported || !m_capture->isViewPointSupported ||
            !m_capture->setViewPoint)
            return false;
        std::lock_guard lock(Lock());
        void* depth = NodeOf(NodeType::kDepth);
        void* image = NodeOf(NodeType::kImage);
        if (!depth || !image || !m_capture->isCapabilitySupported(depth, "AlternativeViewPoint") ||
            !m_capture->isViewPointSupported(depth, image))
            return false;
        return m_capture->setViewPoint(depth, image) == kStatusOK;
    }
    void EndRecording() override
    {
        std::lock_guard lock(Lock());
        if (!m_recorder || !m_capture)
            return;
        if (!m_recorderGivenUp) {
            // The frames the run time wrote since the last checkpoint are
            // counted; its own end goes in as the recorder goes.
            if (m_recordingFile.IsOpen() && m_counts.Update() && m_counts.AllFrames() > m_framesInFile)
                m_recordingFile.MarkWhole();
            for (void* node : m_recorded)
                m_capture->removeFromRecording(m_recorder, node);
            m_runTime.releaseNode(m_recorder);
        }
        // A recorder whose writes were refused is not called again (its
        // release writes the recording's end over the refusal, and the run
        // time crashes there): it stays, holding its file, for the process.
        m_recorder = nullptr;
        m_recorded.clear();
        if (m_recordingFile.IsOpen()) {
            const bool failedBefore = m_recordingFile.Failed();
            if (!m_recordingFile.Finish() && !failedBefore)
                m_recordingNotices.push_back(m_recordingFile.Failure());
            if (std::string notice = m_recordingFile.TakeNotice(); !notice.empty())
                m_recordingNotices.push_back(std::move(notice));
        }
    }
    std::string TakeRecordingFailure() override
    {
        std::lock_guard lock(Lock());
        return m_recordingFile.TakeReport();
    }
    std::vector<std::string> TakeRecordingNotices() override
    {
        std::lock_guard lock(Lock());
        std::vector<std::string> notices;
        notices.swap(m_recordingNotices);
        return notices;
    }
    void SetRecordingOwner(const void* id, const std::string& name) override { m_recordingOwner = {id, name}; }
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
    std::string StatusText(Status status) override { return RunTimeStatusText(m_runTime, status); }

private:
    // A generator and its map after the last update.
    struct Stream : NoticedNode {
        MapView map;
    };

    // The data of this update into the recording. The run time writes each
    // frame as it comes, and its counts only at its end: they are put in
    // from the first frame, then at every checkpoint, so that a recording
    // the process did not live to end plays. A write the system refuses
    // gives the recorder up: the file is cut after its last whole frame, its
    // counts made those of what stayed, and the refusal is told.
    void Record()
    {
        const Status recorded = m_capture->record(m_recorder);
        if (recorded != kStatusOK) {
            m_counts.Update();
            std::string refusal = m_counts.Refusal();
            // The nodes leave the recording first: the recorder writes their
            // changes of state by itself (a stop), at the end of what it
            // wrote, past the cut.
            for (void* node : m_recorded)
                m_capture->removeFromRecording(m_recorder, node);
            m_recorded.clear();
            m_counts.EndAfterLastWhole();
            m_counts.Update();
            if (refusal.rfind("the recording stopped growing", 0) == 0)
                refusal = StatusText(recorded);
            m_recordingFile.Fail(refusal);
            m_recorderGivenUp = true;
            return;
        }
        if (!m_recordingFile.IsOpen() || (m_everyNodeCounted && !m_recordingFile.CheckpointDue()))
            return;
        m_counts.Update();
        if (m_counts.AllFrames() > m_framesInFile) {
            m_framesInFile = m_counts.AllFrames();
            m_recordingFile.MarkWhole();
        }
        m_everyNodeCounted = m_counts.EveryNodeHasFrames();
    }

    std::mutex& Lock() { return m_played ? m_played->Lock() : m_lock; }
    void* NodeOf(NodeType type) const
    {
        const auto found = m_streams.find(type);
        return found != m_streams.end() ? found->second.node : nullptr;
    }

    // Whether every generator has new data (under the lock): a whole frame
    // of the recording is read.
    bool WholeFrameRead()
    {
        if (m_streams.empty())
            return false;
        for (auto& [type, stream] : m_streams) {
            std::uint64_t timestamp = 0;
            if (!m_calls->hasNewData(stream.node, &timestamp))
                return false;
        }
        return true;
    }

    // The generator's map after its last update; no pixels when the data
    // the run time holds is smaller than the map (a recorded image of
    // another pixel format).
    void Read(NodeType type, Stream& stream)
    {
        stream.map = {};
        OutputMode output{};
        if (m_calls->mapMode(stream.node, &output) != kStatusOK)
            return;
        const std::uint64_t bytes = std::uint64_t{output.xRes} * output.yRes *
                                    static_cast<std::uint64_t>(BytesPerPixel(type));
        if (bytes == 0 || m_capture->dataSize(stream.node) < bytes)
            return;
        stream.map.xRes = static_cast<std::int32_t>(output.xRes);
        stream.map.yRes = static_cast<std::int32_t>(output.yRes);
        stream.map.bitDepth = type == NodeType::kInfrared ? kRecordedInfraredBits : 16;
        stream.map.pixels = type == NodeType::kDepth   ? m_calls->depthMap(stream.node)
                            : type == NodeType::kImage ? m_calls->imageMap(stream.node)
                                                       : m_calls->infraredMap(stream.node);
        stream.map.frameID = m_calls->frameID(stream.node);
        stream.map.timestamp = m_calls->timestamp(stream.node);
    }

    // A recording played as the sensor is read once through on a thread of
    // the context, from the start of the first generator. The player reads
    // without delay and the thread keeps the recorded pace between its
    // reads, so that the lock is never held while it waits; once a whole
    // frame is read it waits for the engine to take it, so that no frame is
    // lost however late the engine comes.
    Status StartReading(NodeType type)
    {
        if (!m_played->Node(type))
            return kStatusNoNode;
        std::lock_guard lock(m_readingLock);
        if (m_reader.joinable())
            return kStatusOK;
        m_played->SetEndOfFileListener([this] {
            std::lock_guard ended(m_readingLock);
            m_ended = true;
        });
        Status status = m_played->SetRepeat(false);
        if (status == kStatusOK)
            status = m_played->SetPlaybackSpeed(kReadWithoutDelay);
        if (status == kStatusOK)
            status = m_played->StartGeneratingAll();
        if (status != kStatusOK)
            return status;
        m_stopping = m_ended = false;
        m_stopRead = false;
        m_reader = std::thread([this] { ReadThrough(); });
        return kStatusOK;
    }
    void ReadThrough()
    {
        using Clock = std::chrono::steady_clock;
        Clock::time_point start;
        std::uint64_t first = 0;
        bool started = false;
        for (;;) {
            if (m_played->ReadNext() != kStatusOK) {
                std::lock_guard lock(m_readingLock);
                m_ended = true;
            }
            {
                // A whole frame read waits for its update.
                std::unique_lock lock(Lock());
                m_frameTaken.wait(lock, [this] { return m_stopRead.load() || !WholeFrameRead(); });
                if (m_stopRead.load())
                    return;
            }
            std::uint64_t recorded = 0;
            Clock::time_point due = Clock::now();
            if (m_played->Tell(&recorded) == kStatusOK) {
                if (!started || recorded < first) {
                    start = due;
                    first = recorded;
                    started = true;
                }
                due = start + std::chrono::microseconds(
                                  static_cast<std::int64_t>(static_cast<double>(recorded - first) / kRecordedPace));
            }
            std::unique_lock lock(m_readingLock);
            if (m_ended)
                m_wake.wait(lock, [this] { return m_stopping; });
            else
                m_wake.wait_until(lock, due, [this] { return m_stopping; });
            if (m_stopping)
                return;
        }
    }
    void StopReading()
    {
        {
            std::lock_guard lock(m_readingLock);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_played) {
            m_stopRead = true;
            std::lock_guard lock(Lock());
            m_frameTaken.notify_all();
        }
        if (m_reader.joinable())
            m_reader.join();
        if (m_played)
            m_played->SetEndOfFileListener(nullptr);
    }

    std::int32_t Count(NodeType type)
    {
        std::lock_guard lock(Lock());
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
    const PlayerRunTime* m_calls;
    const CaptureRunTime* m_capture;
    void* m_context;
    std::unique_ptr<CLibraryRecording> m_played;
    std::mutex m_lock;
    void* m_device = nullptr;
    std::string m_deviceName;
    std::map<NodeType, Stream> m_streams;
    void* m_recorder = nullptr;
    std::vector<void*> m_recorded;
    bool m_recorderGivenUp = false;
    tqc::RecordingFile m_recordingFile;
    tqc::OniRecordingCounts m_counts;
    std::uint64_t m_framesInFile = 0;
    bool m_everyNodeCounted = false;  // every stream's first frame counted
    std::vector<std::string> m_recordingNotices;
    struct {
        const void* id = nullptr;
        std::string name;
    } m_recordingOwner;
    std::mutex m_readingLock;
    std::condition_variable m_wake;
    std::thread m_reader;
    bool m_stopping = false;
    bool m_ended = false;
    std::condition_variable m_frameTaken;  // with Lock(): an update took a whole frame
    std::atomic<bool> m_stopRead{false};
};

std::unique_ptr<ISensorContext> LibraryUserPart(const RunTime& runTime, void* context)
{
    return std::make_unique<CLibraryContext>(runTime, LoadPlayerRunTime(), LoadCaptureRunTime(), context);
}

std::mutex g_recordingFactoryLock;
RecordingFactory g_recordingFactory;


// The run time's player over that file in a context of its own.
std::unique_ptr<CLibraryRecording> OpenLibraryRecording(const std::string& path, Status* status,
                                                        RecordingStep* failed)
{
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

// Why the recording named as the sensor was not opened, for
// SensorStatusText.
std::mutex g_refusalLock;
std::string g_refusal;

// The recording named as the sensor, played through the run time's player;
// a file that is not a regular one or whose structure is damaged never
// reaches the player.
std::unique_ptr<ISensorContext> OpenDeviceRecording(const std::string& path, Status* status)
{
    std::string refusal;
    if (!tqc::CheckRegularFile(path.c_str()))
        refusal = tqc::RegularFileFailureText(path);
    else
        refusal = RecordingDamage(path);
    if (!refusal.empty()) {
        std::lock_guard lock(g_refusalLock);
        g_refusal = refusal;
        *status = kStatusRecordingRefused;
        return nullptr;
    }
    RecordingStep failed = RecordingStep::kNone;
    std::unique_ptr<CLibraryRecording> played = OpenLibraryRecording(path, status, &failed);
    const CaptureRunTime* capture = LoadCaptureRunTime();
    if (!played || !capture) {
        if (played)
            *status = kStatusLibraryMissing;
        return nullptr;
    }
    return std::make_unique<CLibraryContext>(*LoadRunTime(), LoadPlayerRunTime(), capture, nullptr,
                                             std::move(played));
}

std::unique_ptr<ISensorContext> OpenChosen(Status* status)
{
    if (const std::string path = DeviceRecordingAsked(); !path.empty())
        return OpenDeviceRecording(path, status);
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
    return std::make_unique<CLibraryContext>(*runTime, LoadPlayerRunTime(), LoadCaptureRunTime(), context);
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
    if (std::string damage = tqc::OniRecordingDamageText(path, tqc::CheckOniRecording(path)); !damage.empty())
        return damage;
    // What the walk of its structure cannot see (a record's fields) the run
    // time reads first in the plug-in scanner's process.
    return ScanFileRefusalHere(kRecordingCatalogID, kRecordingProbeName, path);
}

void AnswerRecordingProbe(const PluginProbeRequest& request, const PluginAnswerPut& put)
{
    Status status = kStatusOK;
    RecordingStep failed = RecordingStep::kNone;
    const std::unique_ptr<IRecording> recording = OpenLibraryRecording(request.path, &status, &failed);
    put("opened", recording ? "1" : "0");
    if (!recording)
        return;
    std::vector<NodeType> streams;
    std::int64_t frames = 0;
    for (const NodeType type : {NodeType::kDepth, NodeType::kImage, NodeType::kInfrared})
        if (recording->FindStream(type) == kStatusOK) {
            streams.push_back(type);
            frames += std::clamp<std::int64_t>(recording->FrameCount(type), 0, kMaxProbedFrames);
        }
    bool end = false;
    recording->SetEndOfFileListener([&end] { end = true; });
    recording->SetRepeat(false);
    recording->SetPlaybackSpeed(0.0);
    if (recording->StartGeneratingAll() != kStatusOK)
        return;
    // Every record once, each frame taken as a block takes it.
    for (std::int64_t read = 0; read < std::min(frames, kMaxProbedFrames) + kSpareProbeReads && !end; ++read) {
        if (recording->ReadNext() != kStatusOK)
            break;
        for (const NodeType type : streams) {
            MapView map;
            recording->UpdateAndRead(type, &map);
        }
    }
    recording->StopGeneratingAll();
    put("read", end ? "to its end" : "cut");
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
    return OpenLibraryRecording(path, status, failed);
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
    if (status == kStatusRecordingRefused) {
        std::lock_guard lock(g_refusalLock);
        return g_refusal;
    }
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


rgbd::SceneView SimulatedSceneView(std::int32_t width, std::int32_t height)
{
    constexpr float kFocal640 = 525.0f;
    return {width, height, kFocal640 * static_cast<float>(width) / 640.0f, static_cast<float>(width) / 2.0f,
            static_cast<float>(height) / 2.0f};
}

std::vector<SimulatedPerson> DefaultSimulatedScene()
{
    // The rectangle about the outline at 640 x 480: the body's width, from
    // the top of the head to the feet.
    const rgbd::SceneView view = SimulatedSceneView(640, 480);
    const rgbd::ScenePoint head = rgbd::ScenePersonPoint(rgbd::kSceneHead);
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    rgbd::SceneProject(view, {-rgbd::kSceneBodyHalfWidth, head.y + rgbd::kSceneHeadRadius, rgbd::kScenePersonDistance},
                       &left, &top);
    rgbd::SceneProject(view, {rgbd::kSceneBodyHalfWidth, rgbd::kSceneBodyBottom, rgbd::kScenePersonDistance}, &right,
                       &bottom);
    SimulatedPerson person;
    person.id = 1;
    person.x = static_cast<std::int32_t>(left);
    person.y = static_cast<std::int32_t>(top);
    person.width = static_cast<std::int32_t>(right) - person.x + 2;
    person.height = static_cast<std::int32_t>(bottom) - person.y + 2;
    person.outline = true;
    const rgbd::ScenePoint torso = rgbd::ScenePersonPoint(rgbd::kSceneSpineMid);
    person.centre = {torso.x * kSceneMillimetres, torso.y * kSceneMillimetres, torso.z * kSceneMillimetres};
    return {person};
}



}  // namespace Qev::openni

QEV_PLUGIN_PROBE(QevOpenNI_ProbeRecording, Qev::openni::AnswerRecordingProbe)
