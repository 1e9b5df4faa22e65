#pragma once
// The OpenNI 2 calls the catalog makes, behind one interface of its own, so
// that the tests can script device lists, connection notices and failures.
// SystemOpenNI2Api is the OpenNI 2 library of the system; its device list
// also holds the URIs that QEV_OPENNI2_EXTRA_URIS names (separated by ';'),
// for devices that open by URI but that OpenNI does not list, such as the
// synthetic "Dummy" device of the library's drivers.
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/plugin_scan.h"

namespace Qev::openni2 {

// OpenNI 2 status codes.
inline constexpr int kStatusOK = 0;
inline constexpr int kStatusError = 1;

// The interface version the blocks ask for.
inline constexpr int kApiVersion = 2002;

inline constexpr const char* kExtraUrisVariable = "QEV_OPENNI2_EXTRA_URIS";

// Sensor types.
inline constexpr int kSensorInfrared = 1;
inline constexpr int kSensorColour = 2;
inline constexpr int kSensorDepth = 3;

struct VideoMode {
    int pixelFormat = 0;
    int width = 0;
    int height = 0;
    int fps = 0;
    bool operator==(const VideoMode&) const = default;
};

// A frame read from a stream, held until it is released.
struct StreamFrame {
    const void* data = nullptr;
    int dataSize = 0;
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row as the frame holds them
    int pixelFormat = 0;
    void* handle = nullptr;  // the layer's own
    // When the device took it, in microseconds of its own clock (a
    // recording keeps the times it was made with).
    std::uint64_t timestamp = 0;
    int frameIndex = 0;  // the stream's own count of its frames
};

// The new-frame notice of a stream, on OpenNI's thread.
class IFrameListener {
public:
    virtual void OnNewFrame() = 0;

protected:
    ~IFrameListener() = default;
};

struct DeviceEntry {
    std::string uri;
    std::string name;
};

// The two connection notices, on OpenNI's own thread.
class IDeviceListener {
public:
    virtual void OnDeviceConnected(const DeviceEntry& device) = 0;
    virtual void OnDeviceDisconnected(const DeviceEntry& device) = 0;

protected:
    ~IDeviceListener() = default;
};

class OpenNI2Api {
public:
    using CallbackHandle = void*;

    virtual ~OpenNI2Api() = default;

    // Whether the library is there: the system's is whenever this part of
    // the module is loaded.
    virtual bool Loaded() const = 0;
    virtual int Initialize(int apiVersion) = 0;
    virtual void Shutdown() = 0;
    // The listener hears both notices until it is unregistered; the handle
    // is set on success.
    virtual int RegisterDeviceCallbacks(IDeviceListener& listener, CallbackHandle* handle) = 0;
    virtual void UnregisterDeviceCallbacks(CallbackHandle handle) = 0;
    // The connected devices in OpenNI's order.
    virtual int GetDeviceList(std::vector<DeviceEntry>& devices) = 0;
    virtual std::string GetExtendedError() = 0;
    // The library's version, "major.minor.maintenance.build"; empty when
    // the layer has no library.
    virtual std::string LibraryVersion() { return ""; }

    using DeviceHandle = void*;
    using StreamHandle = void*;
    virtual int DeviceOpen(const std::string& uri, DeviceHandle* device) = 0;
    virtual void DeviceClose(DeviceHandle device) = 0;
    virtual bool DeviceHasSensor(DeviceHandle device, int sensorType) = 0;
    virtual bool DeviceIsImageRegistrationSupported(DeviceHandle device) = 0;
    // Depth mapped onto the colour image.
    virtual int DeviceSetImageRegistration(DeviceHandle device) = 0;
    virtual int DeviceEnableDepthColorSync(DeviceHandle device) = 0;
    virtual int DeviceCreateStream(DeviceHandle device, int sensorType, StreamHandle* stream) = 0;
    virtual void StreamDestroy(StreamHandle stream) = 0;
    virtual std::vector<VideoMode> StreamVideoModes(StreamHandle stream) = 0;
    virtual int StreamGetVideoMode(StreamHandle stream, VideoMode& mode) = 0;
    virtual int StreamSetVideoMode(StreamHandle stream, const VideoMode& mode) = 0;
    virtual int StreamSetMirroring(StreamHandle stream, bool mirrored) = 0;
    virtual int StreamStart(StreamHandle stream) = 0;
    virtual void StreamStop(StreamHandle stream) = 0;
    // The handle must be null before (OpenNI refuses the registration
    // otherwise); it is set on success.
    virtual int StreamRegisterNewFrameCallback(StreamHandle stream, IFrameListener& listener,
                                               CallbackHandle* handle) = 0;
    virtual void StreamUnregisterNewFrameCallback(StreamHandle stream, CallbackHandle handle) = 0;
    virtual int StreamReadFrame(StreamHandle stream, StreamFrame& frame) = 0;
    virtual void FrameRelease(StreamFrame& frame) = 0;
    // The frames of a stream of a recording file's device.
    virtual int StreamFrameCount(StreamHandle stream, int* frames) = 0;
    // Waits at most that long for a frame of one of the streams; its index.
    virtual int WaitForAnyStream(const std::vector<StreamHandle>& streams, int* ready, int milliseconds) = 0;
    // A recording file's device: it has a playback speed (-1 pauses it) and
    // a repetition. Its seek command is never called: Debian's file device
    // crashes on its player thread when a seek comes while its streams run,
    // and waits for good when they are stopped (a bare program does the
    // same); a player reaches a frame by reading the frames before it.
    virtual bool DeviceIsFile(DeviceHandle device) = 0;
    virtual int DeviceSetPlaybackSpeed(DeviceHandle device, float speed) = 0;
    virtual int DeviceSetPlaybackRepeat(DeviceHandle device, bool repeat) = 0;

    // A recorder writing the streams attached to it into a file, in OpenNI
    // 2's recording format, while it is started; destroying it sets the
    // handle to null.
    using RecorderHandle = void*;
    virtual int RecorderCreate(const std::string& path, RecorderHandle* recorder) = 0;
    // Without lossy compression.
    virtual int RecorderAttachStream(RecorderHandle recorder, StreamHandle stream) = 0;
    virtual int RecorderStart(RecorderHandle recorder) = 0;
    virtual void RecorderStop(RecorderHandle recorder) = 0;
    virtual void RecorderDestroy(RecorderHandle* recorder) = 0;
};

// A layer whose devices never open: every device and stream call fails.
// The base of the tests' layers, which script what they need.
class CDevicelessOpenNI2Api : public OpenNI2Api {
public:
    int DeviceOpen(const std::string&, DeviceHandle* device) override
    {
        *device = nullptr;
        return kStatusError;
    }
    void DeviceClose(DeviceHandle) override {}
    bool DeviceHasSensor(DeviceHandle, int) override { return false; }
    bool DeviceIsImageRegistrationSupported(DeviceHandle) override { return false; }
    int DeviceSetImageRegistration(DeviceHandle) override { return kStatusError; }
    int DeviceEnableDepthColorSync(DeviceHandle) override { return kStatusError; }
    int DeviceCreateStream(DeviceHandle, int, StreamHandle* stream) override
    {
        *stream = nullptr;
        return kStatusError;
    }
    void StreamDestroy(StreamHandle) override {}
    std::vector<VideoMode> StreamVideoModes(StreamHandle) override { return {}; }
    int StreamGetVideoMode(StreamHandle, VideoMode&) override { return kStatusError; }
    int StreamSetVideoMode(StreamHandle, const VideoMode&) override { return kStatusError; }
    int StreamSetMirroring(StreamHandle, bool) override { return kStatusError; }
    int StreamStart(StreamHandle) override { return kStatusError; }
    void StreamStop(StreamHandle) override {}
    int StreamRegisterNewFrameCallback(StreamHandle, IFrameListener&, CallbackHandle*) override { return kStatusError; }
    void StreamUnregisterNewFrameCallback(StreamHandle, CallbackHandle) override {}
    int StreamReadFrame(StreamHandle, StreamFrame& frame) override
    {
        frame = {};
        return kStatusError;
    }
    void FrameRelease(StreamFrame& frame) override { frame = {}; }
    int StreamFrameCount(StreamHandle, int* frames) override
    {
        *frames = 0;
        return kStatusError;
    }
    int WaitForAnyStream(const std::vector<StreamHandle>&, int* ready, int) override
    {
        *ready = -1;
        return kStatusError;
    }
    bool DeviceIsFile(DeviceHandle) override { return false; }
    int DeviceSetPlaybackSpeed(DeviceHandle, float) override { return kStatusError; }
    int DeviceSetPlaybackRepeat(DeviceHandle, bool) override { return kStatusError; }
    int RecorderCreate(const std::string&, RecorderHandle* recorder) override
    {
        *recorder = nullptr;
        return kStatusError;
    }
    int RecorderAttachStream(RecorderHandle, StreamHandle) override { return kStatusError; }
    int RecorderStart(RecorderHandle) override { return kStatusError; }
    void RecorderStop(RecorderHandle) override {}
    void RecorderDestroy(RecorderHandle* recorder) override { *recorder = nullptr; }
};

// The system's OpenNI 2 library, one for the process.
OpenNI2Api& SystemOpenNI2Api();

// The URIs of QEV_OPENNI2_EXTRA_URIS, in order, empty ones left out.
std::vector<std::string> ExtraDeviceUris();

// Why a URI that names a file (it holds a "/" or is there) is not given to
// OpenNI 2: not a regular file (a FIFO OpenNI would wait on, a folder), a
// recording whose structure is damaged (common/media/oni_recording.h), or
// one whose reading by OpenNI crashed, aborted or did not end in the plug-in
// scanner's process (AnswerRecordingProbe, sdk/plugin_scan.h
// ScanFileRefusal); "" for a sound recording and for a URI of another kind
// ("Dummy").
std::string RecordingUriRefusal(const std::string& uri);

// The probe of recordings the module exports to the plug-in scanner: OpenNI
// opens the recording as a device and plays it once as fast as it reads,
// each of its streams' frames read (at most kMaxProbedFrames a stream) until
// none comes within kProbeFrameWaitMilliseconds; with the catalog id its
// cache is kept under.
inline constexpr const char* kRecordingCatalogID = "RGB-D_OpenNI2.0";
inline constexpr const char* kRecordingProbeName = "QevOpenNI2_ProbeRecording";
inline constexpr int kMaxProbedFrames = 1 << 20;
inline constexpr int kProbeFrameWaitMilliseconds = 200;
void AnswerRecordingProbe(const PluginProbeRequest& request, const PluginAnswerPut& put);

}  // namespace Qev::openni2
