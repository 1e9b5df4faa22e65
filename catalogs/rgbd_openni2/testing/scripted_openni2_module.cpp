// A catalog module for the OpenNI 2 extractor's tests in the kernel library,
// catalog "openni2_fixture": "ScriptedOpenNI20Extractor", the extractor over
// a scripted OpenNI 2 layer that the test drives through the exports below:
// the device list it gives, its initialisations, and connection notices sent
// from the test's own threads standing for OpenNI's;
// "ScriptedTrackedOpenNI20Extractor", the same over a scripted user tracker
// whose frames the test delivers on its own thread, standing for the
// tracker's, on the device "scripted://tracked" (the only one that opens);
// "ScriptedOniPlayer2", the player over a scripted recording file: a
// 4 x 2 depth stream of 300 frames (and a colour one when asked), whose
// playback calls are logged and whose frames the test hands over one at a
// time; and "ScriptedTrackedOniPlayer2", the player over the same file and
// the scripted tracker.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/rgbd_openni2/kinect_extractor_openni2.h"
#include "catalogs/rgbd_openni2/oni_player2.h"
#include "catalogs/rgbd_openni2/openni2_api.h"
#include "catalogs/rgbd_openni2/user_tracker_api.h"
#include "common/base/export.h"
#include "kernel/objects/registrants.h"
#include "kernel/objects/sdk_utilities.h"

namespace {

using namespace Qev;
using namespace Qev::openni2;

constexpr const char* kTrackedUri = "scripted://tracked";

class CScriptedOpenNI2Api final : public CDevicelessOpenNI2Api {
public:
    bool Loaded() const override { return true; }
    int Initialize(int) override
    {
        std::lock_guard lock(m_lock);
        ++m_initializations;
        return m_initializeStatus;
    }
    void Shutdown() override
    {
        std::lock_guard lock(m_lock);
        ++m_shutdowns;
    }
    int RegisterDeviceCallbacks(IDeviceListener& listener, CallbackHandle* handle) override
    {
        std::lock_guard lock(m_lock);
        m_listeners.push_back(&listener);
        *handle = &listener;
        return kStatusOK;
    }
    void UnregisterDeviceCallbacks(CallbackHandle handle) override
    {
        // Waits for a notice in hand, so that none reaches a block gone.
        std::lock_guard notices(m_noticeLock);
        std::lock_guard lock(m_lock);
        std::erase(m_listeners, static_cast<IDeviceListener*>(handle));
    }
    int GetDeviceList(std::vector<DeviceEntry>& devices) override
    {
        std::lock_guard lock(m_lock);
        devices = m_devices;
        return kStatusOK;
    }
    std::string GetExtendedError() override { return "scripted"; }
    int DeviceOpen(const std::string& uri, DeviceHandle* device) override
    {
        if (uri != kTrackedUri)
            return CDevicelessOpenNI2Api::DeviceOpen(uri, device);
        *device = this;
        return kStatusOK;
    }
    int DeviceEnableDepthColorSync(DeviceHandle) override { return kStatusOK; }

    void SetDevices(std::vector<DeviceEntry> devices)
    {
        std::lock_guard lock(m_lock);
        m_devices = std::move(devices);
    }
    void SetInitializeStatus(int status)
    {
        std::lock_guard lock(m_lock);
        m_initializeStatus = status;
    }
    std::int32_t Notify(bool connected)
    {
        std::lock_guard notices(m_noticeLock);
        std::vector<IDeviceListener*> listeners;
        {
            std::lock_guard lock(m_lock);
            listeners = m_listeners;
        }
        const DeviceEntry device{"scripted://notice", "notice"};
        for (IDeviceListener* listener : listeners) {
            if (connected)
                listener->OnDeviceConnected(device);
            else
                listener->OnDeviceDisconnected(device);
        }
        return static_cast<std::int32_t>(listeners.size());
    }
    void Counts(std::int32_t* initializations, std::int32_t* shutdowns)
    {
        std::lock_guard lock(m_lock);
        *initializations = m_initializations;
        *shutdowns = m_shutdowns;
    }

private:
    std::mutex m_noticeLock;
    std::mutex m_lock;
    std::vector<DeviceEntry> m_devices;
    std::vector<IDeviceListener*> m_listeners;
    int m_initializeStatus = kStatusOK;
    std::int32_t m_initializations = 0;
    std::int32_t m_shutdowns = 0;
};

CScriptedOpenNI2Api g_api;

// The frames of the scripted tracker, as the test gives them.
class CScriptedUserTracker final : public UserTrackerApi {
public:
    bool Simulated() const override { return true; }
    int Initialize() override { return kStatusOK; }
    void Shutdown() override {}
    int CreateTracker(OpenNI2Api::DeviceHandle, std::int32_t, std::int32_t, TrackerHandle* tracker) override
    {
        *tracker = this;
        return kStatusOK;
    }
    void DestroyTracker(TrackerHandle) override {}
    int SetSmoothing(TrackerHandle, float factor) override
    {
        std::lock_guard lock(m_lock);
        m_smoothing = factor;
        return kStatusOK;
    }
    int RegisterListener(TrackerHandle, IUserFrameListener& listener, ListenerHandle* handle) override
    {
        std::lock_guard lock(m_lock);
        m_listener = &listener;
        *handle = &listener;
        return kStatusOK;
    }
    void UnregisterListener(TrackerHandle, ListenerHandle) override
    {
        std::lock_guard deliveries(m_deliveryLock);
        std::lock_guard lock(m_lock);
        m_listener = nullptr;
    }
    int ReadFrame(TrackerHandle, UserTrackerFrame& frame) override
    {
        std::lock_guard lock(m_lock);
        if (m_readFails)
            return kStatusError;
        frame = {};
        frame.users = m_users;
        frame.userMap = m_map.data();
        frame.width = m_width;
        frame.height = m_height;
        frame.stride = m_width * 2;
        return kStatusOK;
    }
    void ReleaseFrame(TrackerHandle, UserTrackerFrame& frame) override
    {
        std::lock_guard lock(m_lock);
        ++m_released;
        frame = {};
    }
    int StartSkeletonTracking(TrackerHandle, std::uint16_t id) override
    {
        std::lock_guard lock(m_lock);
        m_started.push_back(id);
        return kStatusOK;
    }
    // Depth pixels are the real-world x and y; a joint behind the sensor
    // (z not above 0) has no place in the image.
    int ConvertJointCoordinatesToDepth(TrackerHandle, float x, float y, float z, float* depthX,
                                       float* depthY) override
    {
        if (!(z > 0.0F))
            return kStatusError;
        *depthX = x;
        *depthY = y;
        return kStatusOK;
    }

    // The next frame, and the listener told of it on the calling thread;
    // whether one was registered.
    bool Deliver(const TrackerUser* users, std::int32_t count, const std::uint16_t* map, std::int32_t width,
                 std::int32_t height, bool readFails)
    {
        std::lock_guard deliveries(m_deliveryLock);
        IUserFrameListener* listener = nullptr;
        {
            std::lock_guard lock(m_lock);
            m_users.assign(users, users + count);
            m_map.assign(map, map + static_cast<std::size_t>(width) * height);
            m_width = width;
            m_height = height;
            m_readFails = readFails;
            listener = m_listener;
        }
        if (listener)
            listener->OnNewUserFrame();
        return listener != nullptr;
    }
    void Counts(std::int32_t* released, std::int32_t* started, float* smoothing)
    {
        std::lock_guard lock(m_lock);
        *released = m_released;
        *started = static_cast<std::int32_t>(m_started.size());
        *smoothing = m_smoothing;
    }

private:
    std::mutex m_deliveryLock;
    std::mutex m_lock;
    IUserFrameListener* m_listener = nullptr;
    std::vector<TrackerUser> m_users;
    std::vector<std::uint16_t> m_map;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    bool m_readFails = false;
    std::int32_t m_released = 0;
    std::vector<std::uint16_t> m_started;
    float m_smoothing = -1.0F;
};

CScriptedUserTracker g_tracker;

UserTrackerApi* ScriptedTracker() { return &g_tracker; }

IObject* CreateTracked(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([&] { return new CKinectExtractorOpenNI2(context, g_api, &ScriptedTracker); });
}

class CScriptedFileApi final : public CDevicelessOpenNI2Api {
public:
    static constexpr int kWidth = 4;
    static constexpr int kHeight = 2;
    static constexpr int kFrames = 300;

    bool Loaded() const override { return true; }
    int Initialize(int) override { return kStatusOK; }
    void Shutdown() override {}
    int RegisterDeviceCallbacks(IDeviceListener&, CallbackHandle* handle) override
    {
        *handle = this;
        return kStatusOK;
    }
    void UnregisterDeviceCallbacks(CallbackHandle) override {}
    int GetDeviceList(std::vector<DeviceEntry>& devices) override
    {
        devices.clear();
        return kStatusOK;
    }
    std::string GetExtendedError() override { return "scripted file"; }

    int DeviceOpen(const std::string& uri, DeviceHandle* device) override
    {
        *device = nullptr;
        if (uri.empty())
            return kStatusError;
        Log("open " + uri);
        *device = this;
        std::lock_guard lock(m_lock);
        m_firstFrameDue = m_firstFrame;
        return kStatusOK;
    }
    void DeviceClose(DeviceHandle) override { Log("close"); }
    bool DeviceIsFile(DeviceHandle) override { return true; }
    bool DeviceHasSensor(DeviceHandle, int sensor) override
    {
        return (sensor == kSensorDepth && m_depth) || (sensor == kSensorColour && m_colour);
    }
    int DeviceEnableDepthColorSync(DeviceHandle) override { return kStatusOK; }
    int DeviceCreateStream(DeviceHandle, int sensor, StreamHandle* stream) override
    {
        *stream = &m_streams[sensor];
        m_streams[sensor].sensor = sensor;
        return kStatusOK;
    }
    void StreamDestroy(StreamHandle) override {}
    int StreamGetVideoMode(StreamHandle stream, VideoMode& mode) override
    {
        mode = {Of(stream).sensor == kSensorDepth ? 100 : 200, kWidth, kHeight, 30};
        return kStatusOK;
    }
    // The file's first frame comes when its depth stream first starts after
    // the opening (unless scripted without frames); the others the test
    // delivers.
    int StreamStart(StreamHandle stream) override
    {
        {
            std::lock_guard lock(m_lock);
            Of(stream).started = true;
            if (m_firstFrameDue && Of(stream).sensor == kSensorDepth) {
                m_firstFrameDue = false;
                m_frame = 0;
                Of(stream).pending = true;
            }
        }
        m_frameCame.notify_all();
        return kStatusOK;
    }
    void StreamStop(StreamHandle stream) override
    {
        std::lock_guard lock(m_lock);
        Of(stream).started = false;
    }
    // Depth frame n: every value n; colour: every byte n.
    int StreamReadFrame(StreamHandle stream, StreamFrame& frame) override
    {
        std::lock_guard lock(m_lock);
        Stream& s = Of(stream);
        const bool depth = s.sensor == kSensorDepth;
        const int bytes = depth ? 2 : 3;
        s.pixels.assign(static_cast<std::size_t>(kWidth * kHeight * bytes), 0);
        for (int i = 0; i < kWidth * kHeight; ++i) {
            if (depth)
                reinterpret_cast<std::uint16_t*>(s.pixels.data())[i] = static_cast<std::uint16_t>(m_frame);
            else
                std::memset(s.pixels.data() + i * 3, m_frame, 3);
        }
        frame = {s.pixels.data(), static_cast<int>(s.pixels.size()), kWidth, kHeight, kWidth * bytes,
                 depth ? 100 : 200, nullptr};
        return kStatusOK;
    }
    int StreamFrameCount(StreamHandle, int* frames) override
    {
        *frames = kFrames;
        return kStatusOK;
    }
    int WaitForAnyStream(const std::vector<StreamHandle>& streams, int* ready, int milliseconds) override
    {
        std::unique_lock lock(m_lock);
        *ready = -1;
        const auto pending = [&] {
            for (std::size_t i = 0; i < streams.size(); ++i)
                if (Of(streams[i]).pending)
                    return static_cast<int>(i);
            return -1;
        };
        m_frameCame.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return pending() >= 0; });
        *ready = pending();
        if (*ready < 0)
            return kStatusError;
        Of(streams[static_cast<std::size_t>(*ready)]).pending = false;
        return kStatusOK;
    }
    int DeviceSetPlaybackSpeed(DeviceHandle, float speed) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "speed %g", static_cast<double>(speed));
        Log(text);
        return kStatusOK;
    }
    int DeviceSetPlaybackRepeat(DeviceHandle, bool repeat) override
    {
        Log(repeat ? "repeat 1" : "repeat 0");
        return kStatusOK;
    }
    int DeviceSeek(DeviceHandle, StreamHandle stream, int frame) override
    {
        Log(std::string("seek ") + (Of(stream).sensor == kSensorDepth ? "depth " : "colour ") + std::to_string(frame));
        return kStatusOK;
    }

    void Script(bool depth, bool colour, bool frames = true)
    {
        std::lock_guard lock(m_lock);
        m_depth = depth;
        m_colour = colour;
        m_firstFrame = frames;
        m_log.clear();
        m_frame = 0;
    }
    // Frame n waiting on every stream started; the streams reached.
    int Deliver(int n)
    {
        int reached = 0;
        {
            std::lock_guard lock(m_lock);
            m_frame = n;
            for (auto& [sensor, stream] : m_streams)
                if (stream.started) {
                    stream.pending = true;
                    ++reached;
                }
        }
        m_frameCame.notify_all();
        return reached;
    }
    std::string TakeLog()
    {
        std::lock_guard lock(m_lock);
        return std::exchange(m_log, {});
    }

private:
    struct Stream {
        int sensor = 0;
        bool started = false;
        bool pending = false;
        std::vector<std::uint8_t> pixels;
    };
    Stream& Of(StreamHandle stream) { return *static_cast<Stream*>(stream); }
    void Log(const std::string& line)
    {
        std::lock_guard lock(m_logLock);
        m_log += line + "\n";
    }

    std::mutex m_lock;
    std::condition_variable m_frameCame;
    std::mutex m_logLock;
    bool m_depth = true;
    bool m_colour = false;
    bool m_firstFrame = true;     // the file gives its first frame at its first start
    bool m_firstFrameDue = false;
    int m_frame = 0;
    std::map<int, Stream> m_streams;
    std::string m_log;
};

CScriptedFileApi g_file;

IObject* Create(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([&] { return new CKinectExtractorOpenNI2(context, g_api); });
}

IObject* CreatePlayer(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([&] { return new COniPlayer2(context, g_file); });
}

IObject* CreateTrackedPlayer(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([&] { return new COniPlayer2(context, g_file, &ScriptedTracker); });
}

catalog_class_registrant g_catalog = catalog_class_registrant("openni2_fixture")
    .add_language(1033).name("OpenNI 2 fixture").description("The OpenNI 2 extractor over a scripted layer")
    .registrant();

block_class_registrant g_extractor = block_class_registrant("ScriptedOpenNI20Extractor")
    .add_language(1033).name("ScriptedOpenNI20Extractor").description("OpenNI20Extractor over the scripted layer")
    .library("Fixture")
    .registrant()
    .factory(&Create);

block_class_registrant g_trackedExtractor = block_class_registrant("ScriptedTrackedOpenNI20Extractor")
    .add_language(1033).name("ScriptedTrackedOpenNI20Extractor").description("OpenNI20Extractor over the scripted tracker")
    .library("Fixture")
    .registrant()
    .factory(&CreateTracked);

block_class_registrant g_player = block_class_registrant("ScriptedOniPlayer2")
    .add_language(1033).name("ScriptedOniPlayer2").description("OniPlayer2 over a scripted recording file")
    .library("Fixture")
    .registrant()
    .factory(&CreatePlayer);

block_class_registrant g_trackedPlayer = block_class_registrant("ScriptedTrackedOniPlayer2")
    .add_language(1033).name("ScriptedTrackedOniPlayer2")
    .description("OniPlayer2 over a scripted recording file and the scripted tracker")
    .library("Fixture")
    .registrant()
    .factory(&CreateTrackedPlayer);

}  // namespace

// The devices the layer lists from now on: count URIs and names.
extern "C" QEV_EXPORT void OpenNI2Fixture_SetDevices(const char* const* uris, const char* const* names,
                                                     std::int32_t count)
{
    std::vector<DeviceEntry> devices;
    for (std::int32_t i = 0; i < count; ++i)
        devices.push_back({uris[i], names[i]});
    g_api.SetDevices(std::move(devices));
}

// What the layer's next initialisation answers.
extern "C" QEV_EXPORT void OpenNI2Fixture_SetInitializeStatus(std::int32_t status) { g_api.SetInitializeStatus(status); }

// A connection (or disconnection) notice to every block registered, on the
// calling thread; their number.
extern "C" QEV_EXPORT std::int32_t OpenNI2Fixture_Notify(bool connected) { return g_api.Notify(connected); }

// The initialisations and shut-downs the layer has seen.
extern "C" QEV_EXPORT void OpenNI2Fixture_Counts(std::int32_t* initializations, std::int32_t* shutdowns)
{
    g_api.Counts(initializations, shutdowns);
}

// The scripted tracker's next frame (users, and a user map of width x
// height ids), told to the registered block on the calling thread; whether
// one was registered. With readFails the frame's read fails.
extern "C" QEV_EXPORT bool OpenNI2Fixture_DeliverUserFrame(const TrackerUser* users, std::int32_t count,
                                                          const std::uint16_t* map, std::int32_t width,
                                                          std::int32_t height, bool readFails)
{
    return g_tracker.Deliver(users, count, map, width, height, readFails);
}

// The frames released, the skeleton trackings started and the last smoothing
// the scripted tracker has seen.
extern "C" QEV_EXPORT void OpenNI2Fixture_TrackerCounts(std::int32_t* released, std::int32_t* started,
                                                       float* smoothing)
{
    g_tracker.Counts(released, started, smoothing);
}

// The scripted recording file from now on: with a depth and a colour stream
// or not; the log emptied.
extern "C" QEV_EXPORT void OpenNI2Fixture_ScriptFile(bool depth, bool colour) { g_file.Script(depth, colour); }
// The same file giving no frame at all (as Debian's file device plays every
// recording).
extern "C" QEV_EXPORT void OpenNI2Fixture_ScriptFileWithoutFrames(bool depth, bool colour)
{
    g_file.Script(depth, colour, false);
}

// Frame n to the player's streams listened to; their number.
extern "C" QEV_EXPORT std::int32_t OpenNI2Fixture_DeliverFrame(std::int32_t n) { return g_file.Deliver(n); }

// The file's log since the last call (at most room - 1 characters and a
// terminating zero); its length.
extern "C" QEV_EXPORT std::int32_t OpenNI2Fixture_FileLog(char* text, std::int32_t room)
{
    static std::string kept;
    kept += g_file.TakeLog();
    const std::int32_t length = static_cast<std::int32_t>(kept.size());
    if (room > 0) {
        const std::size_t copied = std::min<std::size_t>(kept.size(), static_cast<std::size_t>(room - 1));
        std::memcpy(text, kept.data(), copied);
        text[copied] = '\0';
        if (static_cast<std::int32_t>(copied) == length)
            kept.clear();
    }
    return length;
}
