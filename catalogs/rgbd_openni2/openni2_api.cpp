#include "catalogs/rgbd_openni2/openni2_api.h"

#include <dlfcn.h>
#include <openni2/OniCAPI.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "catalogs/rgbd_openni2/thread_checks.h"
#include "common/files/files.h"
#include "common/media/oni_recording.h"
#include "sdk/plugin_probe.h"

namespace Qev::openni2 {

namespace {

// A mode's pixel format as the number it holds: a recording or a driver may
// hold a number that is no format (a damaged file), which the enumeration
// cannot be read as.
int PixelFormatOf(const OniVideoMode& mode)
{
    static_assert(sizeof mode.pixelFormat == sizeof(int));
    int format = 0;
    std::memcpy(&format, &mode.pixelFormat, sizeof format);
    return format;
}

DeviceEntry EntryOf(const OniDeviceInfo& info) { return {info.uri, info.name}; }

// The object file holding the address, kept mapped to the end of the
// process.
void KeepMapped(const void* address)
{
    Dl_info info{};
    if (::dladdr(address, &info) && info.dli_fname)
        ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// The drivers run threads of their own for every device opened, and the
// devices stay open to the end of the process: OpenNI (which holds the
// drivers) and this module (whose listeners its threads call) stay mapped
// until then, whatever the kernel unloads before. A driver thread of a
// module unmapped at the console's exit crashed it.
void KeepOpenNIMapped()
{
    KeepMapped(reinterpret_cast<const void*>(&KeepOpenNIMapped));
    KeepMapped(reinterpret_cast<const void*>(&oniInitialize));
}

// A device opened once stays open to the end of the process (see Shutdown
// below); later opens of the URI share the handle.
// Why the last open on this thread was refused before OpenNI saw it ("" when it was not).
thread_local std::string t_refusal;

class COpenDevices {
public:
    OniStatus Open(const std::string& uri, OniDeviceHandle* device)
    {
        std::lock_guard lock(m_lock);
        t_refusal.clear();
        if (auto found = m_devices.find(uri); found != m_devices.end()) {
            *device = found->second;
            return ONI_STATUS_OK;
        }
        // A file reaches OpenNI only as a regular file whose structure holds.
        if (std::string refusal = RecordingUriRefusal(uri); !refusal.empty()) {
            t_refusal = std::move(refusal);
            *device = nullptr;
            return ONI_STATUS_ERROR;
        }
        const OniStatus status = oniDeviceOpen(uri.c_str(), device);
        if (status == ONI_STATUS_OK)
            m_devices.emplace(uri, *device);
        return status;
    }
private:
    std::mutex m_lock;
    std::map<std::string, OniDeviceHandle> m_devices;
};

// The device of an extra URI, with the name the device gives (its URI when
// it cannot be opened, so that Init reports why).
DeviceEntry ExtraEntry(COpenDevices& devices, const std::string& uri)
{
    DeviceEntry entry{uri, uri};
    OniDeviceHandle device = nullptr;
    if (devices.Open(uri, &device) == ONI_STATUS_OK) {
        OniDeviceInfo info{};
        if (oniDeviceGetInfo(device, &info) == ONI_STATUS_OK)
            entry.name = info.name;
    }
    return entry;
}

class CSystemOpenNI2Api final : public OpenNI2Api {
public:
    bool Loaded() const override { return true; }
    int Initialize(int apiVersion) override
    {
        KeepOpenNIMapped();
        const OniStatus status = oniInitialize(apiVersion);
        // The drivers are loaded now: their checks and the library's ask no
        // ended thread's memory from here on, and the threads they start are
        // noted (see thread_checks.h).
        if (status == ONI_STATUS_OK) {
            GuardThreadChecks();
            GuardDriverThreads();
        }
        return status;
    }
    // OpenNI stays initialised, and its devices open, until the process
    // ends: Debian's Dummy driver crashes in oniShutdown once streams of its
    // device have run, and on its own thread when a device closed is opened
    // again. The blocks still count their initialisations.
    void Shutdown() override {}
    // One registration with OpenNI for the process, which tells the
    // listeners of the moment; a block leaving only leaves the list, so that
    // a block destroyed as the process ends calls nothing of OpenNI.
    int RegisterDeviceCallbacks(IDeviceListener& listener, CallbackHandle* handle) override
    {
        {
            // Not under the listeners' lock: OpenNI holds its own lock both
            // here and while it raises a notice, which takes the listeners'.
            std::lock_guard registration(m_registrationLock);
            if (!m_registered) {
                OniDeviceCallbacks callbacks{};
                callbacks.deviceConnected = Connected;
                callbacks.deviceDisconnected = Disconnected;
                OniCallbackHandle registered = nullptr;
                const OniStatus status = oniRegisterDeviceCallbacks(&callbacks, this, &registered);
                if (status != ONI_STATUS_OK)
                    return status;
                m_registered = true;
            }
        }
        std::lock_guard lock(m_listenersLock);
        m_listeners.push_back(&listener);
        *handle = &listener;
        return ONI_STATUS_OK;
    }
    void UnregisterDeviceCallbacks(CallbackHandle handle) override
    {
        // Waits for a notice in hand: none reaches the listener after this.
        std::lock_guard lock(m_listenersLock);
        std::erase(m_listeners, static_cast<IDeviceListener*>(handle));
    }
    int GetDeviceList(std::vector<DeviceEntry>& devices) override
    {
        devices.clear();
        OniDeviceInfo* list = nullptr;
        int count = 0;
        const OniStatus status = oniGetDeviceList(&list, &count);
        if (status != ONI_STATUS_OK)
            return status;
        for (int i = 0; i < count; ++i)
            devices.push_back(EntryOf(list[i]));
        oniReleaseDeviceList(list);
        // A device opened once stays in OpenNI's list from then on.
        for (const std::string& uri : ExtraDeviceUris())
            if (std::none_of(devices.begin(), devices.end(), [&](const DeviceEntry& d) { return d.uri == uri; }))
                devices.push_back(ExtraEntry(m_open, uri));
        return ONI_STATUS_OK;
    }
    std::string GetExtendedError() override
    {
        if (!t_refusal.empty())
            return t_refusal;
        const char* text = oniGetExtendedError();
        return text ? text : "";
    }

    std::string LibraryVersion() override
    {
        const OniVersion version = oniGetVersion();
        return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
               std::to_string(version.maintenance) + "." + std::to_string(version.build);
    }

    int DeviceOpen(const std::string& uri, DeviceHandle* device) override
    {
        OniDeviceHandle opened = nullptr;
        const OniStatus status = m_open.Open(uri, &opened);
        *device = status == ONI_STATUS_OK ? opened : nullptr;
        return status;
    }
    // Closed when OpenNI shuts down (see COpenDevices).
    void DeviceClose(DeviceHandle) override {}
    bool DeviceHasSensor(DeviceHandle device, int sensorType) override
    {
        return oniDeviceGetSensorInfo(Device(device), static_cast<OniSensorType>(sensorType)) != nullptr;
    }
    bool DeviceIsImageRegistrationSupported(DeviceHandle device) override
    {
        return oniDeviceIsImageRegistrationModeSupported(Device(device), ONI_IMAGE_REGISTRATION_DEPTH_TO_COLOR) == 1;
    }
    int DeviceSetImageRegistration(DeviceHandle device) override
    {
        const int mode = ONI_IMAGE_REGISTRATION_DEPTH_TO_COLOR;
        return oniDeviceSetProperty(Device(device), ONI_DEVICE_PROPERTY_IMAGE_REGISTRATION, &mode, sizeof mode);
    }
    int DeviceEnableDepthColorSync(DeviceHandle device) override
    {
        return oniDeviceEnableDepthColorSync(Device(device));
    }
    int DeviceCreateStream(DeviceHandle device, int sensorType, StreamHandle* stream) override
    {
        {
            std::lock_guard lock(m_keptLock);
            std::vector<OniStreamHandle>& kept = m_kept[{device, sensorType}];
            if (!kept.empty()) {
                *stream = kept.back();
                kept.pop_back();
                return ONI_STATUS_OK;
            }
        }
        OniStreamHandle created = nullptr;
        const OniStatus status =
            oniDeviceCreateStream(Device(device), static_cast<OniSensorType>(sensorType), &created);
        *stream = status == ONI_STATUS_OK ? created : nullptr;
        if (*stream) {
            std::lock_guard lock(m_keptLock);
            m_sources.emplace(*stream, std::pair{device, sensorType});
        }
        return status;
    }
    // A stream is stopped and kept for the next one of its device and
    // sensor, never destroyed: Debian's Dummy driver goes on running a
    // destroyed stream's thread over freed memory (a plain OpenNI program
    // crashes the same way), as it does with devices closed.
    void StreamDestroy(StreamHandle stream) override
    {
        StreamStop(stream);
        std::lock_guard lock(m_keptLock);
        if (auto source = m_sources.find(stream); source != m_sources.end())
            m_kept[source->second].push_back(Stream(stream));
    }
    std::vector<VideoMode> StreamVideoModes(StreamHandle stream) override
    {
        std::vector<VideoMode> modes;
        const OniSensorInfo* info = oniStreamGetSensorInfo(Stream(stream));
        if (!info)
            return modes;
        for (int i = 0; i < info->numSupportedVideoModes; ++i) {
            const OniVideoMode& mode = info->pSupportedVideoModes[i];
            modes.push_back({PixelFormatOf(mode), mode.resolutionX, mode.resolutionY, mode.fps});
        }
        return modes;
    }
    int StreamGetVideoMode(StreamHandle stream, VideoMode& mode) override
    {
        OniVideoMode current{};
        int size = sizeof current;
        const OniStatus status = oniStreamGetProperty(Stream(stream), ONI_STREAM_PROPERTY_VIDEO_MODE, &current, &size);
        if (status == ONI_STATUS_OK)
            mode = {PixelFormatOf(current), current.resolutionX, current.resolutionY, current.fps};
        return status;
    }
    int StreamSetVideoMode(StreamHandle stream, const VideoMode& mode) override
    {
        OniVideoMode set{static_cast<OniPixelFormat>(mode.pixelFormat), mode.width, mode.height, mode.fps};
        return oniStreamSetProperty(Stream(stream), ONI_STREAM_PROPERTY_VIDEO_MODE, &set, sizeof set);
    }
    int StreamSetMirroring(StreamHandle stream, bool mirrored) override
    {
        const OniBool value = mirrored ? 1 : 0;
        return oniStreamSetProperty(Stream(stream), ONI_STREAM_PROPERTY_MIRRORING, &value, sizeof value);
    }
    int StreamStart(StreamHandle stream) override
    {
        OniStatus status = ONI_STATUS_ERROR;
        const DriverThreads started = DriverThreadsStartedBy([&] { status = oniStreamStart(Stream(stream)); });
        std::lock_guard lock(m_recordedLock);
        DriverThreads& threads = m_frameThreads[stream];
        std::erase_if(threads, [](const std::shared_ptr<DriverThread>& thread) { return DriverThreadEnded(*thread); });
        threads.insert(threads.end(), started.begin(), started.end());
        if (status == ONI_STATUS_OK)
            m_running.insert(stream);
        return status;
    }
    // Returns once the frame threads its driver started with the stream have
    // ended (see thread_checks.h). A driver may miss a stop that comes right
    // after the start (Debian's Dummy driver: its thread, not yet running,
    // takes up its flag after the stop has put it down, and runs for good,
    // handing the stopped stream frames): the stream then runs again until a
    // frame has come, which its threads take up, and stops again.
    void StreamStop(StreamHandle stream) override
    {
        oniStreamStop(Stream(stream));
        {
            std::lock_guard lock(m_recordedLock);
            m_running.erase(stream);
        }
        for (int attempt = 0; attempt <= kMostStopAttempts; ++attempt) {
            DriverThreads threads;
            {
                std::lock_guard lock(m_recordedLock);
                threads = m_frameThreads[stream];
            }
            if (AwaitDriverThreadsEnd(threads, kMostFrameThreadEnd) || attempt == kMostStopAttempts)
                return;
            RunUntilAFrame(stream);
        }
    }
    int StreamRegisterNewFrameCallback(StreamHandle stream, IFrameListener& listener, CallbackHandle* handle) override
    {
        OniCallbackHandle registered = nullptr;
        const OniStatus status = oniStreamRegisterNewFrameCallback(Stream(stream), &NewFrame, &listener, &registered);
        if (status == ONI_STATUS_OK)
            *handle = registered;
        return status;
    }
    void StreamUnregisterNewFrameCallback(StreamHandle stream, CallbackHandle handle) override
    {
        oniStreamUnregisterNewFrameCallback(Stream(stream), static_cast<OniCallbackHandle>(handle));
    }
    int StreamReadFrame(StreamHandle stream, StreamFrame& frame) override
    {
        frame = {};
        OniFrame* read = nullptr;
        const OniStatus status = oniStreamReadFrame(Stream(stream), &read);
        if (read) {
            frame = {read->data,   read->dataSize, read->width, read->height, read->stride,
                     PixelFormatOf(read->videoMode), read, read->timestamp, read->frameIndex};
        }
        return status;
    }
    void FrameRelease(StreamFrame& frame) override
    {
        if (frame.handle)
            oniFrameRelease(static_cast<OniFrame*>(frame.handle));
        frame = {};
    }
    int StreamFrameCount(StreamHandle stream, int* frames) override
    {
        *frames = 0;
        int size = sizeof *frames;
        return oniStreamGetProperty(Stream(stream), ONI_STREAM_PROPERTY_NUMBER_OF_FRAMES, frames, &size);
    }
    int WaitForAnyStream(const std::vector<StreamHandle>& streams, int* ready, int milliseconds) override
    {
        std::vector<OniStreamHandle> handles;
        for (StreamHandle stream : streams)
            handles.push_back(Stream(stream));
        *ready = -1;
        return oniWaitForAnyStream(handles.data(), static_cast<int>(handles.size()), ready, milliseconds);
    }
    bool DeviceIsFile(DeviceHandle device) override
    {
        return oniDeviceIsPropertySupported(Device(device), ONI_DEVICE_PROPERTY_PLAYBACK_SPEED) &&
               oniDeviceIsPropertySupported(Device(device), ONI_DEVICE_PROPERTY_PLAYBACK_REPEAT_ENABLED) &&
               oniDeviceIsCommandSupported(Device(device), ONI_DEVICE_COMMAND_SEEK);
    }
    int DeviceSetPlaybackSpeed(DeviceHandle device, float speed) override
    {
        return oniDeviceSetProperty(Device(device), ONI_DEVICE_PROPERTY_PLAYBACK_SPEED, &speed, sizeof speed);
    }
    int DeviceSetPlaybackRepeat(DeviceHandle device, bool repeat) override
    {
        const OniBool value = repeat ? 1 : 0;
        return oniDeviceSetProperty(Device(device), ONI_DEVICE_PROPERTY_PLAYBACK_REPEAT_ENABLED, &value, sizeof value);
    }
    int RecorderCreate(const std::string& path, RecorderHandle* recorder) override
    {
        OniRecorderHandle created = nullptr;
        const OniStatus status = oniCreateRecorder(path.c_str(), &created);
        *recorder = status == ONI_STATUS_OK ? created : nullptr;
        return status;
    }
    int RecorderAttachStream(RecorderHandle recorder, StreamHandle stream) override
    {
        const OniStatus status = oniRecorderAttachStream(static_cast<OniRecorderHandle>(recorder), Stream(stream), 0);
        if (status == ONI_STATUS_OK) {
            std::lock_guard lock(m_recordedLock);
            m_recorded[recorder].push_back(stream);
        }
        return status;
    }
    int RecorderStart(RecorderHandle recorder) override
    {
        return oniRecorderStart(static_cast<OniRecorderHandle>(recorder));
    }
    void RecorderStop(RecorderHandle recorder) override { oniRecorderStop(static_cast<OniRecorderHandle>(recorder)); }
    // With none of its streams running: the library destroys a recorder in
    // the other order of locks than it hands it a frame (see
    // thread_checks.h), so a stream that runs stops for the destruction
    // (its frame threads ended) and starts again after it.
    void RecorderDestroy(RecorderHandle* recorder) override
    {
        auto handle = static_cast<OniRecorderHandle>(*recorder);
        *recorder = nullptr;
        if (!handle)
            return;
        std::vector<StreamHandle> paused;
        {
            std::lock_guard lock(m_recordedLock);
            for (StreamHandle stream : m_recorded[handle])
                if (m_running.count(stream))
                    paused.push_back(stream);
            m_recorded.erase(handle);
        }
        for (StreamHandle stream : paused)
            StreamStop(stream);
        oniRecorderDestroy(&handle);
        for (StreamHandle stream : paused)
            StreamStart(stream);
    }

private:
    template <void (IDeviceListener::*Notice)(const DeviceEntry&)>
    static void ONI_CALLBACK_TYPE Tell(const OniDeviceInfo* info, void* cookie)
    {
        if (!info || !cookie)
            return;
        auto& api = *static_cast<CSystemOpenNI2Api*>(cookie);
        const DeviceEntry device = EntryOf(*info);
        std::lock_guard lock(api.m_listenersLock);
        for (IDeviceListener* listener : api.m_listeners)
            (listener->*Notice)(device);
    }
    static constexpr auto Connected = &Tell<&IDeviceListener::OnDeviceConnected>;
    static constexpr auto Disconnected = &Tell<&IDeviceListener::OnDeviceDisconnected>;

    // The longest a stop waits for the end of a driver's frame thread (the
    // Dummy driver's ends a frame after the stop), and for a frame of a
    // stream run again; the most times a stream runs again.
    static constexpr auto kMostFrameThreadEnd = std::chrono::milliseconds(1000);
    static constexpr auto kMostFrameWait = std::chrono::milliseconds(1000);
    static constexpr int kMostStopAttempts = 3;

    COpenDevices m_open;
    // The streams each recorder records, the streams started and the
    // threads their drivers started with them.
    std::mutex m_recordedLock;
    std::map<RecorderHandle, std::vector<StreamHandle>> m_recorded;
    std::set<StreamHandle> m_running;
    std::map<StreamHandle, DriverThreads> m_frameThreads;
    std::mutex m_keptLock;
    std::map<StreamHandle, std::pair<DeviceHandle, int>> m_sources;
    std::map<std::pair<DeviceHandle, int>, std::vector<OniStreamHandle>> m_kept;
    std::mutex m_listenersLock;
    std::vector<IDeviceListener*> m_listeners;
    std::mutex m_registrationLock;
    bool m_registered = false;  // under m_registrationLock

    static OniDeviceHandle Device(DeviceHandle device) { return static_cast<OniDeviceHandle>(device); }
    static OniStreamHandle Stream(StreamHandle stream) { return static_cast<OniStreamHandle>(stream); }
    static void ONI_CALLBACK_TYPE NewFrame(OniStreamHandle, void* cookie)
    {
        if (cookie)
            static_cast<IFrameListener*>(cookie)->OnNewFrame();
    }

    // A frame of a stream run again (StreamStop).
    struct FrameCame {
        std::mutex lock;
        std::condition_variable changed;
        bool came = false;
    };
    static void ONI_CALLBACK_TYPE OnFrameCame(OniStreamHandle, void* cookie)
    {
        auto& frame = *static_cast<FrameCame*>(cookie);
        {
            std::lock_guard guard(frame.lock);
            frame.came = true;
        }
        frame.changed.notify_all();
    }

    // Starts the stream, waits for a frame (kMostFrameWait at most) and
    // stops it: its driver's threads, the new and those that missed a stop,
    // are past their start then and take the stop up.
    void RunUntilAFrame(StreamHandle stream)
    {
        FrameCame frame;
        OniCallbackHandle registered = nullptr;
        if (oniStreamRegisterNewFrameCallback(Stream(stream), &OnFrameCame, &frame, &registered) != ONI_STATUS_OK)
            return;
        OniStatus status = ONI_STATUS_ERROR;
        const DriverThreads started = DriverThreadsStartedBy([&] { status = oniStreamStart(Stream(stream)); });
        {
            std::lock_guard lock(m_recordedLock);
            DriverThreads& threads = m_frameThreads[stream];
            threads.insert(threads.end(), started.begin(), started.end());
        }
        if (status == ONI_STATUS_OK) {
            std::unique_lock guard(frame.lock);
            frame.changed.wait_for(guard, kMostFrameWait, [&] { return frame.came; });
        }
        oniStreamUnregisterNewFrameCallback(Stream(stream), registered);
        oniStreamStop(Stream(stream));
    }
};

}  // namespace

OpenNI2Api& SystemOpenNI2Api()
{
    static CSystemOpenNI2Api api;
    return api;
}

std::string RecordingUriRefusal(const std::string& uri)
{
    struct stat status {};
    if (uri.find('/') == std::string::npos && ::stat(uri.c_str(), &status) != 0)
        return "";
    if (!tqc::CheckRegularFile(uri.c_str()))
        return tqc::RegularFileFailureText(uri);
    if (std::string damage = tqc::OniRecordingDamageText(uri, tqc::CheckOniRecording(uri)); !damage.empty())
        return damage;
    // What the walk of its structure cannot see (a record's fields) OpenNI
    // reads first in the plug-in scanner's process.
    return ScanFileRefusalHere(kRecordingCatalogID, kRecordingProbeName, uri);
}

void AnswerRecordingProbe(const PluginProbeRequest& request, const PluginAnswerPut& put)
{
    if (oniInitialize(kApiVersion) != ONI_STATUS_OK) {
        put("initialized", "0");
        return;
    }
    // Opened as OpenNI opens it for a block, not through the blocks' list of
    // devices (whose opening comes here first).
    OniDeviceHandle device = nullptr;
    if (oniDeviceOpen(request.path.c_str(), &device) != ONI_STATUS_OK || !device) {
        put("opened", "0");
        return;
    }
    put("opened", "1");
    // As fast as it reads, once over the file: every frame is read as it
    // comes, until a stream has given all it holds or none comes any more.
    const float fastest = 0.0f;
    oniDeviceSetProperty(device, ONI_DEVICE_PROPERTY_PLAYBACK_SPEED, &fastest, sizeof fastest);
    const OniBool once = FALSE;
    oniDeviceSetProperty(device, ONI_DEVICE_PROPERTY_PLAYBACK_REPEAT_ENABLED, &once, sizeof once);
    std::vector<OniStreamHandle> streams;
    std::vector<int> left;
    for (const OniSensorType sensor : {ONI_SENSOR_DEPTH, ONI_SENSOR_COLOR, ONI_SENSOR_IR}) {
        OniStreamHandle stream = nullptr;
        if (!oniDeviceGetSensorInfo(device, sensor) || oniDeviceCreateStream(device, sensor, &stream) != ONI_STATUS_OK)
            continue;
        int frames = 0;
        int size = sizeof frames;
        oniStreamGetProperty(stream, ONI_STREAM_PROPERTY_NUMBER_OF_FRAMES, &frames, &size);
        if (oniStreamStart(stream) != ONI_STATUS_OK) {
            oniStreamDestroy(stream);
            continue;
        }
        streams.push_back(stream);
        left.push_back(std::clamp(frames, 0, kMaxProbedFrames));
    }
    for (;;) {
        std::vector<OniStreamHandle> waiting;
        for (std::size_t i = 0; i < streams.size(); ++i)
            if (left[i] > 0)
                waiting.push_back(streams[i]);
        int ready = -1;
        if (waiting.empty() || oniWaitForAnyStream(waiting.data(), static_cast<int>(waiting.size()), &ready,
                                                   kProbeFrameWaitMilliseconds) != ONI_STATUS_OK ||
            ready < 0 || ready >= static_cast<int>(waiting.size()))
            break;
        OniFrame* frame = nullptr;
        if (oniStreamReadFrame(waiting[static_cast<std::size_t>(ready)], &frame) != ONI_STATUS_OK || !frame)
            break;
        oniFrameRelease(frame);
        for (std::size_t i = 0; i < streams.size(); ++i)
            if (streams[i] == waiting[static_cast<std::size_t>(ready)])
                --left[i];
    }
    // Nothing stopped, destroyed or closed: the scanner's worker ends at
    // once after its answers, without its library's shutdown (see Shutdown
    // above). Debian's file device goes on running a stream's player thread
    // after the stream is destroyed, over its freed memory: 1 probe in 36 of
    // a recording of 60 frames crashed so, after its last answer.
    put("read", "1");
}
std::vector<std::string> ExtraDeviceUris()
{
    std::vector<std::string> uris;
    const char* value = std::getenv(kExtraUrisVariable);
    if (!value)
        return uris;
    std::istringstream in(value);
    for (std::string uri; std::getline(in, uri, ';');)
        if (!uri.empty())
            uris.push_back(uri);
    return uris;
}

}  // namespace Qev::openni2

QEV_PLUGIN_PROBE(QevOpenNI2_ProbeRecording, Qev::openni2::AnswerRecordingProbe)
