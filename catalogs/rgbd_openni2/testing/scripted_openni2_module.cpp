// A catalog module for the OpenNI 2 extractor's tests in the kernel library,
// catalog "openni2_fixture": "ScriptedOpenNI20Extractor", the extractor over
// a scripted OpenNI 2 layer that the test drives through the exports below:
// the device list it gives, its initialisations, and connection notices sent
// from the test's own threads standing for OpenNI's;
// "ScriptedTrackedOpenNI20Extractor", the same over a scripted user tracker
// whose frames the test delivers on its own thread, standing for the
// tracker's, on the device "scripted://tracked" (the only one that opens);
// "StampedDummyOpenNI20Extractor", the extractor over the system's OpenNI 2
// whose frames carry their frame index in their first pixel (a depth of
// that many millimetres, an RGB pixel of its low and high byte), so that a
// test sees which frame of each stream an output shows;
// "ScriptedOniPlayer2", the player over a scripted recording file: a
// 4 x 2 depth stream of 300 frames (and a colour one when asked), whose
// playback calls are logged and whose frames the test hands over one at a
// time, or that plays by itself as a file device does (at 30 frames a second
// times its playback speed, paused at -1, from a seek's frame on, over again
// at its end with repeat, else silent after its last frame); and
// "ScriptedTrackedOniPlayer2", the player over the same file and the
// scripted tracker.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/rgbd_openni2/kinect_extractor_openni2.h"
#include "catalogs/rgbd_openni2/oni_player2.h"
#include "catalogs/rgbd_openni2/openni2_api.h"
#include "catalogs/rgbd_openni2/openni2_texts.h"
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

    ~CScriptedFileApi() override { StopPlayer(); }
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
        m_firstFrameDue = m_firstFrame && m_plays == 0;
        m_next = 0;
        m_speed = 1.0F;
        if (m_plays > 0 && !m_player.joinable()) {
            m_closing = false;
            m_player = std::thread([this] { Play(); });
        }
        return kStatusOK;
    }
    void DeviceClose(DeviceHandle) override
    {
        Log("close");
        StopPlayer();
    }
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
                Of(stream).frame = 0;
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
    // Depth frame n: every value n; colour: every byte n; taken at n frames
    // of 30 a second.
    int StreamReadFrame(StreamHandle stream, StreamFrame& frame) override
    {
        std::lock_guard lock(m_lock);
        Stream& s = Of(stream);
        const bool depth = s.sensor == kSensorDepth;
        const int bytes = depth ? 2 : 3;
        s.pixels.assign(static_cast<std::size_t>(kWidth * kHeight * bytes), 0);
        for (int i = 0; i < kWidth * kHeight; ++i) {
            if (depth)
                reinterpret_cast<std::uint16_t*>(s.pixels.data())[i] = static_cast<std::uint16_t>(s.frame);
            else
                std::memset(s.pixels.data() + i * 3, s.frame, 3);
        }
        frame = {s.pixels.data(),
                 static_cast<int>(s.pixels.size()),
                 kWidth,
                 kHeight,
                 kWidth * bytes,
                 depth ? 100 : 200,
                 nullptr,
                 static_cast<std::uint64_t>(s.frame) * kFrameMicroseconds,
                 s.frame + 1};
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
        {
            std::lock_guard lock(m_lock);
            m_speed = speed;
        }
        m_playerWake.notify_all();
        char text[32];
        std::snprintf(text, sizeof text, "speed %g", static_cast<double>(speed));
        Log(text);
        return kStatusOK;
    }
    int DeviceSetPlaybackRepeat(DeviceHandle, bool repeat) override
    {
        {
            std::lock_guard lock(m_lock);
            m_repeat = repeat;
        }
        Log(repeat ? "repeat 1" : "repeat 0");
        return kStatusOK;
    }
    // With `plays` the file plays that many frames by itself once opened.
    void Script(bool depth, bool colour, bool frames = true, int plays = 0)
    {
        StopPlayer();
        std::lock_guard lock(m_lock);
        m_depth = depth;
        m_colour = colour;
        m_firstFrame = frames;
        m_plays = plays;
        m_log.clear();
    }
    // Frame n waiting on every stream started; the streams reached.
    int Deliver(int n)
    {
        int reached = 0;
        {
            std::lock_guard lock(m_lock);
            reached = Pend(n);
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
    static constexpr std::uint64_t kFrameMicroseconds = 33'333;

    struct Stream {
        int sensor = 0;
        bool started = false;
        bool pending = false;
        int frame = 0;
        std::vector<std::uint8_t> pixels;
    };
    // Frame n waiting on every stream started; their number. Under the lock.
    int Pend(int n)
    {
        int reached = 0;
        for (auto& [sensor, stream] : m_streams)
            if (stream.started) {
                stream.frame = n;
                stream.pending = true;
                ++reached;
            }
        return reached;
    }
    // The file device's own playing: the next frame at its time, over again
    // with repeat, none after the last without; at speed 0 (immediate) a
    // frame every millisecond, none while paused (below 0).
    void Play()
    {
        std::unique_lock lock(m_lock);
        while (!m_closing) {
            const float speed = m_speed;
            const auto period = std::chrono::microseconds(
                speed > 0 ? static_cast<std::int64_t>(static_cast<double>(kFrameMicroseconds) / speed)
                          : (speed == 0 ? 1'000 : 10'000));
            if (m_playerWake.wait_for(lock, period, [this] { return m_closing; }))
                break;
            if (m_speed < 0)
                continue;
            if (m_next >= m_plays) {
                if (!m_repeat)
                    continue;
                m_next = 0;
            }
            if (Pend(m_next) > 0)
                ++m_next;
            m_frameCame.notify_all();
        }
    }
    void StopPlayer()
    {
        {
            std::lock_guard lock(m_lock);
            m_closing = true;
        }
        m_playerWake.notify_all();
        if (m_player.joinable())
            m_player.join();
    }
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
    std::map<int, Stream> m_streams;
    int m_plays = 0;  // frames the file plays by itself, 0 when the test delivers them
    int m_next = 0;
    float m_speed = 1.0F;
    bool m_repeat = true;
    bool m_closing = false;
    std::condition_variable m_playerWake;
    std::thread m_player;
    std::string m_log;
};

CScriptedFileApi g_file;

// The system's OpenNI 2 with each frame read copied and stamped with its
// frame index.
class CStampedSystemApi final : public OpenNI2Api {
public:
    bool Loaded() const override { return System().Loaded(); }
    int Initialize(int version) override { return System().Initialize(version); }
    void Shutdown() override { System().Shutdown(); }
    int RegisterDeviceCallbacks(IDeviceListener& listener, CallbackHandle* handle) override
    {
        return System().RegisterDeviceCallbacks(listener, handle);
    }
    void UnregisterDeviceCallbacks(CallbackHandle handle) override { System().UnregisterDeviceCallbacks(handle); }
    int GetDeviceList(std::vector<DeviceEntry>& devices) override { return System().GetDeviceList(devices); }
    std::string GetExtendedError() override { return System().GetExtendedError(); }
    std::string LibraryVersion() override { return System().LibraryVersion(); }
    int DeviceOpen(const std::string& uri, DeviceHandle* device) override { return System().DeviceOpen(uri, device); }
    void DeviceClose(DeviceHandle device) override { System().DeviceClose(device); }
    bool DeviceHasSensor(DeviceHandle device, int type) override { return System().DeviceHasSensor(device, type); }
    bool DeviceIsImageRegistrationSupported(DeviceHandle device) override
    {
        return System().DeviceIsImageRegistrationSupported(device);
    }
    int DeviceSetImageRegistration(DeviceHandle device) override { return System().DeviceSetImageRegistration(device); }
    int DeviceEnableDepthColorSync(DeviceHandle device) override { return System().DeviceEnableDepthColorSync(device); }
    int DeviceCreateStream(DeviceHandle device, int type, StreamHandle* stream) override
    {
        return System().DeviceCreateStream(device, type, stream);
    }
    void StreamDestroy(StreamHandle stream) override { System().StreamDestroy(stream); }
    std::vector<VideoMode> StreamVideoModes(StreamHandle stream) override { return System().StreamVideoModes(stream); }
    int StreamGetVideoMode(StreamHandle stream, VideoMode& mode) override
    {
        return System().StreamGetVideoMode(stream, mode);
    }
    int StreamSetVideoMode(StreamHandle stream, const VideoMode& mode) override
    {
        return System().StreamSetVideoMode(stream, mode);
    }
    int StreamSetMirroring(StreamHandle stream, bool mirrored) override
    {
        return System().StreamSetMirroring(stream, mirrored);
    }
    int StreamStart(StreamHandle stream) override { return System().StreamStart(stream); }
    void StreamStop(StreamHandle stream) override { System().StreamStop(stream); }
    int StreamRegisterNewFrameCallback(StreamHandle stream, IFrameListener& listener, CallbackHandle* handle) override
    {
        return System().StreamRegisterNewFrameCallback(stream, listener, handle);
    }
    void StreamUnregisterNewFrameCallback(StreamHandle stream, CallbackHandle handle) override
    {
        System().StreamUnregisterNewFrameCallback(stream, handle);
    }
    int StreamReadFrame(StreamHandle stream, StreamFrame& frame) override
    {
        const int status = System().StreamReadFrame(stream, frame);
        if (!frame.data || frame.dataSize < 3)
            return status;
        auto* copy = new Copy{std::vector<std::uint8_t>(static_cast<const std::uint8_t*>(frame.data),
                                                        static_cast<const std::uint8_t*>(frame.data) + frame.dataSize),
                              frame};
        if (frame.pixelFormat == kPixelFormatRgb888) {
            copy->bytes[0] = static_cast<std::uint8_t>(frame.frameIndex & 0xFF);
            copy->bytes[1] = static_cast<std::uint8_t>((frame.frameIndex >> 8) & 0xFF);
        } else {
            const auto index = static_cast<std::uint16_t>(frame.frameIndex);
            std::memcpy(copy->bytes.data(), &index, sizeof index);
        }
        frame.data = copy->bytes.data();
        frame.handle = copy;
        return status;
    }
    void FrameRelease(StreamFrame& frame) override
    {
        if (auto* copy = static_cast<Copy*>(frame.handle); copy && frame.data == copy->bytes.data()) {
            System().FrameRelease(copy->system);
            delete copy;
            frame = {};
            return;
        }
        System().FrameRelease(frame);
    }
    int StreamFrameCount(StreamHandle stream, int* frames) override { return System().StreamFrameCount(stream, frames); }
    int WaitForAnyStream(const std::vector<StreamHandle>& streams, int* ready, int milliseconds) override
    {
        return System().WaitForAnyStream(streams, ready, milliseconds);
    }
    bool DeviceIsFile(DeviceHandle device) override { return System().DeviceIsFile(device); }
    int DeviceSetPlaybackSpeed(DeviceHandle device, float speed) override
    {
        return System().DeviceSetPlaybackSpeed(device, speed);
    }
    int DeviceSetPlaybackRepeat(DeviceHandle device, bool repeat) override
    {
        return System().DeviceSetPlaybackRepeat(device, repeat);
    }
    int RecorderCreate(const std::string& path, RecorderHandle* recorder) override
    {
        return System().RecorderCreate(path, recorder);
    }
    int RecorderAttachStream(RecorderHandle recorder, StreamHandle stream) override
    {
        return System().RecorderAttachStream(recorder, stream);
    }
    int RecorderStart(RecorderHandle recorder) override { return System().RecorderStart(recorder); }
    void RecorderStop(RecorderHandle recorder) override { System().RecorderStop(recorder); }
    void RecorderDestroy(RecorderHandle* recorder) override { System().RecorderDestroy(recorder); }

private:
    struct Copy {
        std::vector<std::uint8_t> bytes;
        StreamFrame system;
    };
    static OpenNI2Api& System() { return SystemOpenNI2Api(); }
};

CStampedSystemApi g_stamped;

IObject* CreateStamped(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([&] { return new CKinectExtractorOpenNI2(context, g_stamped); });
}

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

block_class_registrant g_stampedExtractor = block_class_registrant("StampedDummyOpenNI20Extractor")
    .add_language(1033).name("StampedDummyOpenNI20Extractor")
    .description("OpenNI20Extractor over the system's OpenNI 2, its frames stamped with their index")
    .library("Fixture")
    .registrant()
    .factory(&CreateStamped);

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
// The file playing `frames` frames by itself once opened.
extern "C" QEV_EXPORT void OpenNI2Fixture_ScriptPlayingFile(bool colour, std::int32_t frames)
{
    g_file.Script(true, colour, true, frames);
}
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
