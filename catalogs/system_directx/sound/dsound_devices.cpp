#include "catalogs/system_directx/sound/dsound_devices.h"

#include <portaudio.h>

#include <cstring>
#include <exception>
#include <limits>
#include <utility>

#include "catalogs/system/devices/port_audio_stream.h"
#include "catalogs/system_directx/sound/capture_sizing.h"
#include "kernel/objects/exception_impl.h"

namespace Qev::directx {

std::uint32_t StartupWaitMs(TIME abortTimeout)
{
    if (abortTimeout <= 0)
        return 0;
    const TIME ms = abortTimeout / 10000;
    constexpr TIME kLongest = std::numeric_limits<std::uint32_t>::max() - 1;  // below INFINITE
    return static_cast<std::uint32_t>(ms < kLongest ? ms : kLongest);
}

// ---- Manager thread ----------------------------------------------------------------

struct CSoundManagerThread::Stream {
    Stream(CSoundManagerThread* owner, PaDeviceIndex index, const system::CaptureFormat& format, bool capture)
        : owner(owner),
          bytes(format.BufferBytes()),
          stream(capture ? system::CPortAudioStream::Direction::kCapture
                         : system::CPortAudioStream::Direction::kPlayback,
                 index, format, capture ? &Captured : &Played, this, [owner](const std::string&) {
                     owner->m_streaming = false;
                 })
    {
    }

    static int Captured(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* data)
    {
        auto* self = static_cast<Stream*>(data);
        if (input)
            self->owner->m_frames += frames;
        return paContinue;
    }
    static int Played(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                      PaStreamCallbackFlags, void* data)
    {
        auto* self = static_cast<Stream*>(data);
        if (output)
            std::memset(output, 0, frames * kRenderChannels * sizeof(std::int16_t));
        self->owner->m_frames += frames;
        return paContinue;
    }

    CSoundManagerThread* owner;
    std::size_t bytes;
    system::CPortAudioStream stream;  // last: closed first
};

CSoundManagerThread::CSoundManagerThread(EndpointKind kind, std::string deviceID, EndpointFormat format)
    : m_kind(kind), m_deviceID(std::move(deviceID)), m_format(format)
{
    m_command = CreateEventQ(FALSE, FALSE);
    if (!m_command)
        throw std::bad_alloc();
}

CSoundManagerThread::~CSoundManagerThread()
{
    if (m_begun)
        Stop(INFINITE);
    CloseHandle(m_command);
}

void CSoundManagerThread::Begin()
{
    Start();
    m_begun = true;
}

std::string CSoundManagerThread::ErrorText() const
{
    std::lock_guard guard(m_lock);
    return m_error;
}

bool CSoundManagerThread::InitInstance()
{
    CTQAbortableThread::InitInstance();
    std::string error;
    bool found = false;
    if (IsGuidText(m_deviceID)) {
        if (std::optional<Endpoint> endpoint = FindEndpoint(m_kind, m_deviceID)) {
            m_endpoint = *endpoint;
            found = true;
        } else {
            error = GetDSoundErrorText(results::kNoDriver);
        }
    }
    if (found) {
        PaError checked = paNoError;
        const bool started = system::WithPortAudio([&] {
            PaStreamParameters parameters{};
            parameters.device = m_endpoint.index;
            parameters.channelCount = m_format.channels;
            parameters.sampleFormat = paInt16;
            parameters.suggestedLatency = 0;
            checked = m_format.channels <= 0 || m_format.rate <= 0
                          ? paInvalidChannelCount
                          : Pa_IsFormatSupported(m_kind == EndpointKind::kCapture ? &parameters : nullptr,
                                                 m_kind == EndpointKind::kRender ? &parameters : nullptr,
                                                 static_cast<double>(m_format.rate));
        });
        if (!started)
            checked = paNotInitialized;
        if (checked != paNoError) {
            found = false;
            error = GetDSoundErrorText(ResultOfEndpointError(checked));
        }
    }
    if (found && m_kind == EndpointKind::kRender && Apply(true) != 0) {
        found = false;
        std::lock_guard guard(m_lock);
        error = m_error;
    }
    std::lock_guard guard(m_lock);
    m_error = error;
    return found;
}

void CSoundManagerThread::Run()
{
    const HANDLE waited[] = {GetAbortEvent(), m_command};
    for (;;) {
        const int signalled = tqc::WaitForHandles(waited, 2, INFINITE, true, false);
        if (signalled != 1)
            return;
        bool open = false;
        {
            std::lock_guard guard(m_lock);
            if (!m_asked)
                continue;
            open = m_wantOpen;
        }
        const ResultCode result = Apply(open);
        std::lock_guard guard(m_lock);
        m_asked = false;
        m_answer = true;
        m_result = result;
        m_answered.notify_all();
    }
}

void CSoundManagerThread::ExitInstance()
{
    m_stream.reset();
    m_streaming = false;
    std::lock_guard guard(m_lock);
    if (m_asked) {  // a request that came as the thread ended
        m_asked = false;
        m_answer = true;
        m_result = results::kUninitialized;
        m_answered.notify_all();
    }
}

ResultCode CSoundManagerThread::Apply(bool open)
{
    if (!open) {
        m_stream.reset();
        m_streaming = false;
        return 0;
    }
    if (m_stream && m_streaming)
        return 0;
    m_stream.reset();
    const bool capture = m_kind == EndpointKind::kCapture;
    system::CaptureFormat format{m_format.rate, m_format.frames, capture ? m_format.channels : kRenderChannels,
                                 system::kCapture16BitsSigned, 2};
    try {
        m_frames = 0;
        m_streaming = true;
        m_stream = std::make_unique<Stream>(this, m_endpoint.index, format, capture);
        return 0;
    } catch (const std::bad_alloc&) {
        m_streaming = false;
        return results::kOutOfMemory;
    } catch (const std::exception& e) {
        m_streaming = false;
        std::lock_guard guard(m_lock);
        m_error = e.what();
        return results::kGeneric;
    }
}

ResultCode CSoundManagerThread::Ask(bool open)
{
    std::unique_lock guard(m_lock);
    if (WaitForSingleObject(GetThreadHandle(), 0) == WAIT_OBJECT_0)
        return results::kUninitialized;
    m_asked = true;
    m_wantOpen = open;
    m_answer = false;
    SetEvent(m_command);
    m_answered.wait(guard, [this] { return m_answer; });
    return m_result;
}

ResultCode CSoundManagerThread::Open() { return Ask(true); }
ResultCode CSoundManagerThread::Close() { return Ask(false); }

// ---- Start-up of either device ---------------------------------------------------

namespace {

// Makes and starts the thread, waits for its start-up and raises the
// start-up's message when it timed out or failed.
std::unique_ptr<CSoundManagerThread> StartManagerThread(EndpointKind kind, const std::string& deviceID,
                                                        const EndpointFormat& format, TIME abortTimeout)
{
    auto thread = std::make_unique<CSoundManagerThread>(kind, deviceID, format);
    thread->Begin();
    const bool capture = kind == EndpointKind::kCapture;
    if (!thread->JoinInit(StartupWaitMs(abortTimeout))) {
        thread->Stop(INFINITE);
        throw CLogicExceptionImpl("%s", capture ? kCaptureTimeoutText : kRenderTimeoutText);
    }
    if (thread->InitFailed()) {
        const std::string reason = thread->ErrorText();
        if (capture || reason.empty())
            throw CLogicExceptionImpl("%s", capture ? kCaptureErrorText : kRenderErrorText);
        throw CLogicExceptionImpl("%s: %s", kRenderErrorText, reason.c_str());
    }
    return thread;
}

}  // namespace

// ---- Capture device -----------------------------------------------------------------

CDSoundInputDeviceImpl::CDSoundInputDeviceImpl(const OBJECT_CREATIONCTX* context)
    : CDeviceImpl(context), m_abortTimeout(GetObjectAbortTimeout())
{
}

CDSoundInputDeviceImpl::~CDSoundInputDeviceImpl() { Done(); }

void CDSoundInputDeviceImpl::Init(IBlockActivationRequest* request)
{
    Done();
    std::lock_guard guard(m_lock);
    m_actualDuration = 0;
    const std::optional<CaptureSizing> sizing = SizeCapture(m_samples, m_rate, m_channels, m_physicalDuration,
                                                            m_maxDelay);
    if (!sizing)
        throw CLogicExceptionImpl("%s", kCaptureErrorText);
    m_request = request;
    m_thread = StartManagerThread(EndpointKind::kCapture, GetDeviceID(), {m_rate, m_channels, m_samples},
                                  m_abortTimeout);
    m_actualDuration = sizing->actualDuration;
}

void CDSoundInputDeviceImpl::Done()
{
    std::unique_ptr<CSoundManagerThread> thread;
    {
        std::lock_guard guard(m_lock);
        thread = std::move(m_thread);
        m_request = nullptr;
    }
    if (thread)
        thread->Stop(StartupWaitMs(m_abortTimeout));
}

bool CDSoundInputDeviceImpl::Start()
{
    std::lock_guard guard(m_lock);
    return m_thread && m_thread->Open() == 0;
}

std::uint32_t CDSoundInputDeviceImpl::Stop()
{
    std::lock_guard guard(m_lock);
    return m_thread ? m_thread->Close() : results::kUninitialized;
}

// ---- Render device ------------------------------------------------------------------

CDSoundOutputDeviceImpl::CDSoundOutputDeviceImpl(const OBJECT_CREATIONCTX* context)
    : CDeviceImpl(context), m_abortTimeout(GetObjectAbortTimeout())
{
}

CDSoundOutputDeviceImpl::~CDSoundOutputDeviceImpl() { Done(); }

void CDSoundOutputDeviceImpl::Init()
{
    Done();
    m_thread = StartManagerThread(EndpointKind::kRender, GetDeviceID(), {m_rate, kRenderChannels, m_samples},
                                  m_abortTimeout);
}

void CDSoundOutputDeviceImpl::Start() { m_started = true; }

void CDSoundOutputDeviceImpl::Stop() { m_started = false; }

void CDSoundOutputDeviceImpl::Done()
{
    m_started = false;
    if (std::unique_ptr<CSoundManagerThread> thread = std::move(m_thread))
        thread->Stop(StartupWaitMs(m_abortTimeout));
}

// ---- Enumeration --------------------------------------------------------------------

void CDeviceEnumeratorThread::Run()
{
    tqc::SetThreadName(kEnumerationThreadName);
    try {
        ReportEndpoints(m_kind, &AddReportedEndpoint, m_lists);
    } catch (...) {
        // The enumeration ends with what was listed so far.
    }
}

system::DeviceList EnumerateEndpoints(EndpointKind kind)
{
    EndpointLists lists;
    try {
        CDeviceEnumeratorThread thread(kind, &lists);
        thread.Start();
        thread.WaitForExit(INFINITE);
    } catch (...) {
        throw CLogicExceptionImpl("%s", kEnumerationFailedText);
    }
    return system::DeviceList{std::move(lists.ids), std::move(lists.names)};
}

}  // namespace Qev::directx
