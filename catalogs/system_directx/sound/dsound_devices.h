#pragma once
// The sound devices of catalog "system": the capture device
// ("dsoundinput_device") and the render device ("dsoundoutput_device"), each
// standing for one endpoint (dsound_endpoints.h) named by its GUID text, and
// their enumerators. Blocks set a device's values, then Init it: Init starts
// the device's manager thread, on which every call of the endpoint layer is
// made, and waits for its start-up (the abort time-out / 10000 ms) before it
// reports the device ready or raises the start-up's message. Done aborts the
// thread; a later Init builds everything again.
//
// The capture device's Init sizes its ring and pool first (capture_sizing.h):
// sizes it cannot have (samples or rate of 0 or less, no channels) fail it
// with the start-up's error text, and once started up the device reports the
// ring's actual duration. It opens its endpoint (16-bit samples, its
// channels, rate and samples per buffer) when started and closes it when
// stopped. The endpoint's callback writes the capture ring, whose
// notifications the manager thread's capture engine (capture_engine.h)
// waits on; the thread takes its open and close requests as calls queued to
// it (its wait is alertable), since the ring's notifications and the abort
// event may fill the wait. An endpoint that stops while capturing stops the
// engine until the next Init, and its reason is kept for the block.
//
// The render device's Init sizes its ring (render_sizing.h) and opens its
// endpoint (stereo, 16-bit) until Done: the endpoint's callback drains the
// ring (render_ring.h), and the manager thread runs a pass of the render
// engine (render_engine.h) at every notification of the ring and whenever a
// buffer is queued or the device started. Its play cursor is the frame
// sounding now on the stream's clock (the sound server's, interpolated between
// its cycles), never past the frames drained; its write cursor is the frames
// drained plus the most frames the endpoint has asked for at once. The volume
// is the ring's attenuation, applied at once. Without an owner clock the
// device plays silence and queues nothing.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "catalogs/system/devices/system_devices.h"
#include "catalogs/system_directx/sound/capture_engine.h"
#include "catalogs/system_directx/sound/dsound_endpoints.h"
#include "catalogs/system_directx/sound/dsound_results.h"
#include "catalogs/system_directx/sound/render_engine.h"
#include "common/threads/threads.h"
#include "qev/IAudioBuffer.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IClock.h"
#include "qev/IDevice.h"
#include "sdk/block_limits.h"
#include "sdk/catalog_device.h"

namespace Qev {

class QEV_EXPORT IDSoundInputDevice : public IDevice {
public:
    virtual void Init(IBlockActivationRequest* request) = 0;
    virtual void Done() = 0;
    virtual bool Start() = 0;
    virtual std::uint32_t Stop() = 0;
    virtual void SetPhysicalBufferDuration(TIME duration) = 0;
    virtual TIME GetPhysicalBufferDuration() const = 0;
    virtual TIME GetActualPhysicalBufferDuration() const = 0;
    virtual void SetMaxDelay(TIME delay) = 0;
    virtual TIME GetMaxDelay() const = 0;
    virtual void SetSamplesPerBuffer(std::int32_t samples) = 0;
    virtual std::int32_t GetSamplesPerBuffer() const = 0;
    virtual void SetSamplingRate(std::int32_t rate) = 0;
    virtual std::int32_t GetSamplingRate() const = 0;
    virtual void SetNumChannels(std::uint16_t channels) = 0;
    virtual std::uint16_t GetNumChannels() const = 0;
    virtual bool HasBuffers() = 0;
    virtual IAudioBuffer* GetBuffer() = 0;
    virtual void ReleaseBuffer(IAudioBuffer* buffer) = 0;

protected:
    ~IDSoundInputDevice() = default;
};

class QEV_EXPORT IDSoundOutputDevice : public IDevice {
public:
    virtual void Init() = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void Done() = 0;
    virtual void SetClock(IClock* clock) = 0;
    virtual IClock* GetClock() const = 0;
    virtual void SetSamplesPerBuffer(std::int32_t samples) = 0;
    virtual std::int32_t GetSamplesPerBuffer() const = 0;
    virtual void SetSamplingRate(std::int32_t rate) = 0;
    virtual std::int32_t GetSamplingRate() const = 0;
    virtual void SetVolume(double volume) = 0;
    virtual double GetVolume() const = 0;
    virtual void SetPhysicalBufferDuration(TIME duration) = 0;
    virtual TIME GetPhysicalBufferDuration() const = 0;
    virtual TIME GetActualPhysicalBufferDuration() const = 0;
    virtual void SetDelay(TIME delay) = 0;
    virtual TIME GetDelay() const = 0;
    virtual void PlayBuffer(IAudioBuffer* buffer) = 0;

protected:
    ~IDSoundOutputDevice() = default;
};

namespace directx {

// The devices' values before any is set.
inline constexpr std::int32_t kDefaultSamplesPerBuffer = 44100;
inline constexpr std::int32_t kDefaultSamplingRate = 44100;
inline constexpr std::uint16_t kDefaultChannels = 2;
inline constexpr TIME kDefaultPhysicalBufferDuration = 10000000;
inline constexpr TIME kDefaultMaxDelay = 10000000;
// The longest ring of a device and the longest delay that captured buffers
// wait for their block (the queue of the capture): the longest buffer made
// from a duration.
inline constexpr TIME kLongestPhysicalBuffer = limits::kMaxBufferDuration;
inline constexpr double kDefaultVolume = 1.0;
// The render endpoint's channels.
inline constexpr std::int32_t kRenderChannels = 2;

// The start-up messages.
inline constexpr const char* kCaptureTimeoutText = "Timeout initializing dsound device input";
inline constexpr const char* kCaptureErrorText = "Error initializing dsound device input";
inline constexpr const char* kRenderTimeoutText = "Timeout initializing dsound output device";
inline constexpr const char* kRenderErrorText = "Error initializing dsound output device";
inline constexpr const char* kEnumerationFailedText = "Failed to enumerate DirectSound devices\n";
inline constexpr const char* kEnumerationThreadName = "DirectSound::DeviceEnumeratorThread";
inline constexpr const char* kSetVolumeFailedText = "SetVolume failed.";
inline constexpr const char* kGetVolumeFailedText = "GetVolume failed.";
inline constexpr const char* kWakeEventFailedText = "Failed to create mutex";

// The milliseconds the start-up is waited for: the abort time-out (100 ns
// units) / 10000, 0 for a negative time-out, at most the longest finite wait.
std::uint32_t StartupWaitMs(TIME abortTimeout);

// The format an endpoint is opened with.
struct EndpointFormat {
    std::int32_t rate = kDefaultSamplingRate;
    std::int32_t channels = kDefaultChannels;
    std::int32_t frames = kDefaultSamplesPerBuffer;
};

// A device's manager thread: its start-up finds the endpoint of the device's
// id and checks the format; the stream is opened on it when asked (Open, Close),
// and closed when the thread ends.
class CSoundManagerThread final : public CTQAbortableThread {
public:
    // What a render device's thread plays: the ring its stream drains, the
    // pass it runs at each notification and wake, and the clock it starts
    // with its start-up and stops at its end (none: no clock).
    struct Playback {
        CRenderRing* ring = nullptr;
        std::function<void(const CSoundManagerThread& thread)> pass;
        HANDLE notification = nullptr;
        HANDLE wake = nullptr;
        IClock* clock = nullptr;
    };

    // What a capture device's thread captures into: the ring its stream
    // writes and the engine its run loop passes.
    struct Capturing {
        CCaptureRing* ring = nullptr;
        CCaptureEngine* engine = nullptr;
    };

    CSoundManagerThread(EndpointKind kind, std::string deviceID, EndpointFormat format,
                        std::optional<Playback> playback = std::nullopt,
                        std::optional<Capturing> capturing = std::nullopt);
    // Aborts a thread that was begun and waits for its end.
    ~CSoundManagerThread() override;

    // Lets the thread run its start-up.
    void Begin();

    // The reason of a failed start-up: the text of the endpoint layer's
    // result, empty when the id is no GUID or the result has no text.
    std::string ErrorText() const;
    // Opens (true) or closes the stream on the thread and waits for it; the
    // result of the opening: 0, or the code of its failure (kGeneric when the
    // layer's error has no code of its own).
    ResultCode Open();
    ResultCode Close();
    // Whether the stream is open (and its callbacks running), and the frames
    // it has moved since it opened.
    bool IsStreaming() const { return m_streaming.load(); }
    std::uint64_t StreamedFrames() const { return m_frames.load(); }
    // The most frames the render stream has asked for at once.
    std::int64_t LatencyFrames() const { return m_latency.load(); }
    // On the thread, during a pass: the ring frame (with its fraction)
    // sounding now on the stream's clock; nothing before the stream's first
    // timed buffer, or on a host without a clock.
    std::optional<double> PlayPosition() const;
    // Why the stream stopped while open (its server gone); empty otherwise.
    std::string StopReason() const;

protected:
    bool InitInstance() override;
    void Run() override;
    void ExitInstance() override;

private:
    struct Stream;
    ResultCode Ask(bool open);
    ResultCode Apply(bool open);
    void Serve();
    static void ServeQueued(UINT_PTR self);
    void Stopped(const std::string& reason);

    const EndpointKind m_kind;
    const std::string m_deviceID;
    const EndpointFormat m_format;
    const std::optional<Playback> m_playback;
    const std::optional<Capturing> m_capturing;
    Endpoint m_endpoint;
    std::string m_stopReason;
    std::string m_error;
    std::unique_ptr<Stream> m_stream;  // the thread's own
    std::atomic<bool> m_streaming{false};
    std::atomic<std::uint64_t> m_frames{0};
    std::atomic<std::int64_t> m_latency{0};
    bool m_clockStarted = false;  // the thread's own

    bool m_begun = false;
    HANDLE m_command = nullptr;
    mutable std::mutex m_lock;
    std::condition_variable m_answered;
    bool m_asked = false;
    bool m_wantOpen = false;
    bool m_answer = false;
    ResultCode m_result = 0;
};

// The capture device.
class CDSoundInputDeviceImpl final : public CDeviceImpl<IDSoundInputDevice> {
public:
    explicit CDSoundInputDeviceImpl(const OBJECT_CREATIONCTX* context);
    ~CDSoundInputDeviceImpl() override;

    void Init(IBlockActivationRequest* request) override;
    void Done() override;
    bool Start() override;
    std::uint32_t Stop() override;
    void SetPhysicalBufferDuration(TIME duration) override { m_physicalDuration = duration; }
    TIME GetPhysicalBufferDuration() const override { return m_physicalDuration; }
    TIME GetActualPhysicalBufferDuration() const override { return m_actualDuration; }
    void SetMaxDelay(TIME delay) override { m_maxDelay = delay; }
    TIME GetMaxDelay() const override { return m_maxDelay; }
    void SetSamplesPerBuffer(std::int32_t samples) override { m_samples = samples; }
    std::int32_t GetSamplesPerBuffer() const override { return m_samples; }
    void SetSamplingRate(std::int32_t rate) override { m_rate = rate; }
    std::int32_t GetSamplingRate() const override { return m_rate; }
    void SetNumChannels(std::uint16_t channels) override { m_channels = channels; }
    std::uint16_t GetNumChannels() const override { return m_channels; }
    bool HasBuffers() override;
    // A buffer holding the oldest captured audio, the caller owning one
    // reference (given back with ReleaseBuffer, then released); null when
    // none waits.
    IAudioBuffer* GetBuffer() override;
    void ReleaseBuffer(IAudioBuffer* buffer) override;

    // The manager thread while the device is initialised (null otherwise).
    const CSoundManagerThread* ManagerThread() const { return m_thread.get(); }
    // Why the endpoint stopped while capturing since Init; empty when it did not.
    std::string Failure() const;
    // Why the last Start did not open the stream; empty after one that did.
    std::string StartFailure() const;

private:
    TIME m_abortTimeout;
    std::int32_t m_samples = kDefaultSamplesPerBuffer;
    std::int32_t m_rate = kDefaultSamplingRate;
    std::uint16_t m_channels = kDefaultChannels;
    TIME m_physicalDuration = kDefaultPhysicalBufferDuration;
    TIME m_actualDuration = 0;
    TIME m_maxDelay = kDefaultMaxDelay;
    IBlockActivationRequest* m_request = nullptr;
    mutable std::recursive_mutex m_lock;
    std::unique_ptr<CCaptureRing> m_ring;
    std::unique_ptr<CCaptureEngine> m_engine;
    std::unique_ptr<CSoundManagerThread> m_thread;
    std::string m_startFailure;
};

// The render device.
class CDSoundOutputDeviceImpl final : public CDeviceImpl<IDSoundOutputDevice> {
public:
    explicit CDSoundOutputDeviceImpl(const OBJECT_CREATIONCTX* context);
    ~CDSoundOutputDeviceImpl() override;

    void Init() override;
    void Start() override;
    void Stop() override;
    void Done() override;
    void SetClock(IClock* clock) override { m_clock = clock; }
    IClock* GetClock() const override { return m_clock; }
    void SetSamplesPerBuffer(std::int32_t samples) override { m_samples = samples; }
    std::int32_t GetSamplesPerBuffer() const override { return m_samples; }
    void SetSamplingRate(std::int32_t rate) override { m_rate = rate; }
    std::int32_t GetSamplingRate() const override { return m_rate; }
    void SetVolume(double volume) override;
    double GetVolume() const override;
    void SetPhysicalBufferDuration(TIME duration) override { m_physicalDuration = duration; }
    TIME GetPhysicalBufferDuration() const override { return m_physicalDuration; }
    TIME GetActualPhysicalBufferDuration() const override { return m_actualDuration; }
    void SetDelay(TIME delay) override { m_delay = delay; }
    TIME GetDelay() const override { return m_delay; }
    // Queues a new buffer that takes the buffer's contents and times; the
    // buffer is left with fresh contents and times that are not set.
    void PlayBuffer(IAudioBuffer* buffer) override;

    bool IsStarted() const { return m_engine && m_engine->IsStarted(); }
    const CSoundManagerThread* ManagerThread() const { return m_thread.get(); }
    // Why the endpoint stopped while playing since Init (the sound server
    // gone); empty when it did not.
    std::string Failure() const { return m_thread ? m_thread->StopReason() : std::string(); }
    // The buffers dropped since the last report, said at most once a
    // second (0 in between), with those in all and the most that wait.
    std::int64_t DroppedBuffers(std::int64_t* total, std::int64_t* bound) const;
    // Likewise the buffers that came after their time (CRenderEngine::Late).
    std::int64_t LateBuffers(std::int64_t* total) const;
    // And the frames the endpoint played without the ring (CRenderRing::Missed).
    std::int64_t MissedFrames(std::int64_t* total) const;
    // The block duration D of the last Init.
    TIME GetBlockDuration() const { return m_blockDuration; }
    // The ring's attenuation while initialised, in hundredths of a decibel.
    std::int32_t GetAttenuation() const;

private:
    void RunPass(const CSoundManagerThread& thread);

    TIME m_abortTimeout;
    std::int32_t m_samples = kDefaultSamplesPerBuffer;
    std::int32_t m_rate = kDefaultSamplingRate;
    std::atomic<double> m_volume{kDefaultVolume};
    IClock* m_clock = nullptr;
    TIME m_physicalDuration = kDefaultPhysicalBufferDuration;
    TIME m_actualDuration = 0;
    TIME m_blockDuration = 0;
    std::atomic<TIME> m_delay{0};
    HANDLE m_notification = nullptr;
    HANDLE m_wake = nullptr;
    std::unique_ptr<CRenderRing> m_ring;
    std::unique_ptr<CRenderEngine> m_engine;
    std::unique_ptr<CSoundManagerThread> m_thread;
};

// The thread one enumeration runs on, filling the lists with the endpoints
// of the kind.
class CDeviceEnumeratorThread final : public CTQAbortableThread {
public:
    CDeviceEnumeratorThread(EndpointKind kind, EndpointLists* lists) : m_kind(kind), m_lists(lists) {}

protected:
    void Run() override;

private:
    EndpointKind m_kind;
    EndpointLists* m_lists;
};

// The endpoints of the kind, listed on an enumeration thread that has ended
// when this returns; the logic exception kEnumerationFailedText when the
// thread cannot be made or run.
system::DeviceList EnumerateEndpoints(EndpointKind kind);

template <EndpointKind Kind>
class CDSoundDeviceEnumeratorImpl final : public system::CDeviceEnumeratorImplBase {
public:
    explicit CDSoundDeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context)
        : CDeviceEnumeratorImplBase(context, EnumerateEndpoints(Kind))
    {
    }
};
using CDSoundInputDeviceEnumeratorImpl = CDSoundDeviceEnumeratorImpl<EndpointKind::kCapture>;
using CDSoundOutputDeviceEnumeratorImpl = CDSoundDeviceEnumeratorImpl<EndpointKind::kRender>;

}  // namespace directx
}  // namespace Qev
