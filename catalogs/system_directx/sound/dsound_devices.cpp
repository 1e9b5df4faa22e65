#include "catalogs/system_directx/sound/dsound_devices.h"

#include <portaudio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <utility>

#include "catalogs/system/devices/port_audio_stream.h"
#include "catalogs/system_directx/sound/capture_sizing.h"
#include "catalogs/system_directx/sound/render_sizing.h"
#include "catalogs/system_directx/sound/render_volume.h"
#include "kernel/objects/exception_impl.h"
#include "sdk/block_limits.h"
#include "qev/IKernelServices.h"
#include "qev/ICatalog.h"
#include "qev/IObjectClass.h"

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
                 index, format, capture ? &Captured : &Played, this,
                 [owner](const std::string& reason) { owner->Stopped(reason); })
    {
    }

    static int Captured(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* data)
    {
        auto* self = static_cast<Stream*>(data);
        if (input) {
            CSoundManagerThread* owner = self->owner;
            if (owner->m_capturing && owner->m_capturing->ring)
                owner->m_capturing->ring->Write(static_cast<const std::int16_t*>(input),
                                                frames * static_cast<unsigned long>(owner->m_format.channels));
            owner->m_frames += frames;
        }
        return paContinue;
    }
    static int Played(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                      PaStreamCallbackFlags, void* data)
    {
        auto* self = static_cast<Stream*>(data);
        CSoundManagerThread* owner = self->owner;
        if (output) {
            if (owner->m_playback && owner->m_playback->ring) {
                CRenderRing& ring = *owner->m_playback->ring;
                // The ring's frames against the stream's clock, known before
                // the pass the drain may wake: the first frame of this
                // buffer is the one its time names.
                if (time)
                    ring.DrainAt(static_cast<std::int16_t*>(output), static_cast<std::int64_t>(frames),
                                 std::llround(time->currentTime * owner->m_format.rate));
                else
                    ring.Drain(static_cast<std::int16_t*>(output), static_cast<std::int64_t>(frames));
            } else
                std::memset(output, 0, frames * kRenderChannels * sizeof(std::int16_t));
        }
        if (static_cast<std::int64_t>(frames) > owner->m_latency.load())
            owner->m_latency = static_cast<std::int64_t>(frames);
        owner->m_frames += frames;
        return paContinue;
    }

    CSoundManagerThread* owner;
    std::size_t bytes;
    system::CPortAudioStream stream;  // last: closed first
};

CSoundManagerThread::CSoundManagerThread(EndpointKind kind, std::string deviceID, EndpointFormat format,
                                         std::optional<Playback> playback, std::optional<Capturing> capturing)
    : m_kind(kind),
      m_deviceID(std::move(deviceID)),
      m_format(format),
      m_playback(std::move(playback)),
      m_capturing(capturing)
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
    if (found && m_kind == EndpointKind::kRender) {
        if (m_playback && m_playback->clock) {
            m_playback->clock->Start();
            m_clockStarted = true;
        }
        if (Apply(true) != 0) {
            found = false;
            std::lock_guard guard(m_lock);
            error = m_error;
        }
    }
    std::lock_guard guard(m_lock);
    m_error = error;
    return found;
}

void CSoundManagerThread::Stopped(const std::string& reason)
{
    m_streaming = false;
    {
        std::lock_guard guard(m_lock);
        if (m_stopReason.empty())
            m_stopReason = reason.empty() ? "the endpoint stopped" : reason;
    }
    if (m_capturing && m_capturing->engine)
        m_capturing->engine->Fail();
}

std::string CSoundManagerThread::StopReason() const
{
    std::lock_guard guard(m_lock);
    return m_stopReason;
}

void CSoundManagerThread::ServeQueued(UINT_PTR self) { reinterpret_cast<CSoundManagerThread*>(self)->Serve(); }

void CSoundManagerThread::Serve()
{
    bool open = false;
    {
        std::lock_guard guard(m_lock);
        if (!m_asked)
            return;
        open = m_wantOpen;
    }
    const ResultCode result = Apply(open);
    std::lock_guard guard(m_lock);
    m_asked = false;
    m_answer = true;
    m_result = result;
    m_answered.notify_all();
}

void CSoundManagerThread::Run()
{
    if (m_capturing && m_capturing->engine && m_capturing->ring) {
        m_capturing->engine->Run(*m_capturing->ring, GetAbortEvent());
        return;
    }
    const bool playing = m_playback && m_playback->pass;
    const HANDLE waited[] = {GetAbortEvent(), m_command, playing ? m_playback->notification : nullptr,
                             playing ? m_playback->wake : nullptr};
    for (;;) {
        const int signalled = tqc::WaitForHandles(waited, playing ? 4 : 2, INFINITE, true, false);
        if (signalled == 2 || signalled == 3) {
            m_playback->pass(*this);
            continue;
        }
        if (signalled != 1)
            return;
        Serve();
    }
}

void CSoundManagerThread::ExitInstance()
{
    m_stream.reset();
    m_streaming = false;
    if (m_clockStarted)
        m_playback->clock->Stop();
    m_clockStarted = false;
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
    if (m_capturing && m_capturing->ring && m_capturing->engine) {
        // No callback runs now: the ring and the counters start again.
        m_capturing->ring->Reset();
        m_capturing->engine->Restart();
    }
    system::CaptureFormat format{m_format.rate, m_format.frames, capture ? m_format.channels : kRenderChannels,
                                 system::kCapture16BitsSigned, 2};
    try {
        m_frames = 0;
        if (m_playback && m_playback->ring)
            m_playback->ring->ForgetClock();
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

std::optional<double> CSoundManagerThread::PlayPosition() const
{
    const CRenderRing* ring = m_playback ? m_playback->ring : nullptr;
    if (!m_stream || !m_streaming || !ring || !ring->IsClockKnown())
        return std::nullopt;
    const std::optional<double> time = m_stream->stream.Time();
    if (!time)
        return std::nullopt;
    return *time * m_format.rate - static_cast<double>(ring->ClockOffset());
}

ResultCode CSoundManagerThread::Ask(bool open)
{
    std::unique_lock guard(m_lock);
    if (WaitForSingleObject(GetThreadHandle(), 0) == WAIT_OBJECT_0)
        return results::kUninitialized;
    m_asked = true;
    m_wantOpen = open;
    m_answer = false;
    if (m_capturing)
        QueueUserAPC(&CSoundManagerThread::ServeQueued, GetThreadHandle(), reinterpret_cast<UINT_PTR>(this));
    else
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
std::unique_ptr<CSoundManagerThread> StartManagerThread(
    EndpointKind kind, const std::string& deviceID, const EndpointFormat& format, TIME abortTimeout,
    std::optional<CSoundManagerThread::Playback> playback = std::nullopt,
    std::optional<CSoundManagerThread::Capturing> capturing = std::nullopt)
{
    auto thread = std::make_unique<CSoundManagerThread>(kind, deviceID, format, std::move(playback), capturing);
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
    // The pool of buffers that the delay asks for (each of doubles) and the
    // ring stay within the buffer limit: a high rate or a long delay would
    // make millions of buffers.
    const std::uint64_t bufferBytes = std::uint64_t{sizeof(double)} * static_cast<std::uint64_t>(m_samples) * m_channels;
    if (sizing->poolSize > limits::kMaxQueuedBuffers ||
        !limits::FitsBuffer(static_cast<std::uint64_t>(sizing->poolSize), bufferBytes) ||
        !limits::FitsBuffer(static_cast<std::uint64_t>(sizing->blocks), static_cast<std::uint64_t>(sizing->blockBytes)))
        throw CLogicExceptionImpl("%s: the capture pool of %lld buffers of %llu bytes and its ring of %d blocks of "
                                  "%lld bytes are past the limits of %d buffers and %llu bytes\n",
                                  kCaptureErrorText, static_cast<long long>(sizing->poolSize),
                                  static_cast<unsigned long long>(bufferBytes), sizing->blocks,
                                  static_cast<long long>(sizing->blockBytes), limits::kMaxQueuedBuffers,
                                  static_cast<unsigned long long>(limits::kMaxBufferBytes));
    m_request = request;
    m_engine = std::make_unique<CCaptureEngine>(*sizing, m_samples, m_rate, m_channels, GetKernelServices(), request);
    m_ring = std::make_unique<CCaptureRing>(sizing->blocks, sizing->blockBytes);
    if (!m_ring->IsValid()) {
        Done();
        throw CLogicExceptionImpl("%s", kCaptureErrorText);
    }
    try {
        m_thread = StartManagerThread(EndpointKind::kCapture, GetDeviceID(), {m_rate, m_channels, m_samples},
                                      m_abortTimeout, std::nullopt,
                                      CSoundManagerThread::Capturing{m_ring.get(), m_engine.get()});
    } catch (...) {
        Done();
        throw;
    }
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
    std::lock_guard guard(m_lock);
    m_engine.reset();
    m_ring.reset();
}

bool CDSoundInputDeviceImpl::HasBuffers()
{
    std::lock_guard guard(m_lock);
    return m_engine && m_engine->HasBuffers();
}

IAudioBuffer* CDSoundInputDeviceImpl::GetBuffer()
{
    std::lock_guard guard(m_lock);
    return m_engine ? m_engine->GetBuffer() : nullptr;
}

void CDSoundInputDeviceImpl::ReleaseBuffer(IAudioBuffer* buffer)
{
    std::lock_guard guard(m_lock);
    if (m_engine)
        m_engine->ReleaseBuffer(buffer);
}

std::string CDSoundInputDeviceImpl::Failure() const
{
    std::lock_guard guard(m_lock);
    return m_thread ? m_thread->StopReason() : std::string();
}

bool CDSoundInputDeviceImpl::Start()
{
    std::lock_guard guard(m_lock);
    m_startFailure.clear();
    if (!m_thread) {
        m_startFailure = GetDSoundErrorText(results::kUninitialized);
        return false;
    }
    const ResultCode result = m_thread->Open();
    if (result == results::kOk)
        return true;
    // The endpoint layer's own text for a failure without a code of ours.
    m_startFailure = result == results::kGeneric ? m_thread->ErrorText() : GetDSoundErrorText(result);
    if (m_startFailure.empty()) {
        char code[24];
        std::snprintf(code, sizeof code, "result 0x%08X", static_cast<unsigned>(result));
        m_startFailure = code;
    }
    return false;
}

std::string CDSoundInputDeviceImpl::StartFailure() const
{
    std::lock_guard guard(m_lock);
    return m_startFailure;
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
    m_actualDuration = 0;
    m_blockDuration = 0;
    const std::optional<RenderSizing> sizing = SizeRender(m_samples, m_rate, m_physicalDuration);
    if (!sizing)
        throw CLogicExceptionImpl("%s", kRenderErrorText);
    m_notification = CreateEventQ(FALSE, FALSE);
    m_wake = CreateEventQ(FALSE, FALSE);
    if (!m_notification || !m_wake) {
        Done();
        throw CLogicExceptionImpl("%s: %s", kRenderErrorText, kWakeEventFailedText);
    }
    const HANDLE notification = m_notification;
    m_ring = std::make_unique<CRenderRing>(sizing->ringFrames, sizing->notificationFrames,
                                           [notification] { SetEvent(notification); });
    m_ring->SetAttenuation(VolumeToAttenuation(m_volume.load()));
    m_engine = std::make_unique<CRenderEngine>(*sizing, m_samples, m_rate, m_ring.get());
    m_actualDuration = sizing->actualDuration;
    m_blockDuration = sizing->blockDuration;
    CSoundManagerThread::Playback playback;
    playback.ring = m_ring.get();
    playback.pass = [this](const CSoundManagerThread& thread) { RunPass(thread); };
    playback.notification = m_notification;
    playback.wake = m_wake;
    playback.clock = m_clock;
    try {
        m_thread = StartManagerThread(EndpointKind::kRender, GetDeviceID(), {m_rate, kRenderChannels, m_samples},
                                      m_abortTimeout, std::move(playback));
    } catch (...) {
        Done();
        throw;
    }
}

void CDSoundOutputDeviceImpl::RunPass(const CSoundManagerThread& thread)
{
    IClock* clock = m_clock;
    const std::int64_t latency = thread.LatencyFrames();
    const TIME c0 = clock ? clock->GetTime() : 0;
    const std::uint64_t drained = m_ring->Drained();
    const std::optional<double> played = thread.PlayPosition();
    const TIME c1 = clock ? clock->GetTime() : 0;
    // Nothing has played before the stream's first buffer: no cursors to read.
    std::optional<CRenderEngine::Cursors> cursors;
    if (played || drained > 0)
        cursors = m_engine->CursorsAt(drained, latency, played);
    m_engine->Pass(c0, c1, cursors, m_delay.load());
}

void CDSoundOutputDeviceImpl::Start()
{
    if (!m_engine)
        return;
    m_engine->SetStarted(true);
    SetEvent(m_wake);
}

void CDSoundOutputDeviceImpl::Stop()
{
    if (m_engine)
        m_engine->SetStarted(false);
}

void CDSoundOutputDeviceImpl::Done()
{
    if (std::unique_ptr<CSoundManagerThread> thread = std::move(m_thread))
        thread->Stop(StartupWaitMs(m_abortTimeout));
    m_engine.reset();
    m_ring.reset();
    for (HANDLE* event : {&m_notification, &m_wake}) {
        if (*event)
            CloseHandle(*event);
        *event = nullptr;
    }
}

void CDSoundOutputDeviceImpl::SetVolume(double volume)
{
    m_volume = volume;
    if (m_thread) {
        if (!m_ring)
            throw CLogicExceptionImpl("%s", kSetVolumeFailedText);
        m_ring->SetAttenuation(VolumeToAttenuation(volume));
    }
}

double CDSoundOutputDeviceImpl::GetVolume() const
{
    if (!m_thread)
        return m_volume.load();
    if (!m_ring)
        throw CLogicExceptionImpl("%s", kGetVolumeFailedText);
    return AttenuationToVolume(m_ring->GetAttenuation());
}

std::int32_t CDSoundOutputDeviceImpl::GetAttenuation() const
{
    return m_ring ? m_ring->GetAttenuation() : VolumeToAttenuation(m_volume.load());
}

namespace {

// What a counter holds to say now (at most once a second), and in all.
std::int64_t TakeDue(DroppedFrames& counted, std::int64_t* total)
{
    const std::int64_t count = counted.TakeDue();
    if (total)
        *total = counted.Total();
    return count;
}

}  // namespace

std::int64_t CDSoundOutputDeviceImpl::DroppedBuffers(std::int64_t* total, std::int64_t* bound) const
{
    if (!m_engine)
        return 0;
    if (bound)
        *bound = static_cast<std::int64_t>(m_engine->QueueBound());
    return TakeDue(m_engine->Drops(), total);
}

std::int64_t CDSoundOutputDeviceImpl::LateBuffers(std::int64_t* total) const
{
    return m_engine ? TakeDue(m_engine->Late(), total) : 0;
}

std::int64_t CDSoundOutputDeviceImpl::MissedFrames(std::int64_t* total) const
{
    return m_ring ? TakeDue(m_ring->Missed(), total) : 0;
}

void CDSoundOutputDeviceImpl::PlayBuffer(IAudioBuffer* buffer)
{
    // Without a clock nothing is ever placed: queued buffers would only pile up.
    if (!buffer || !m_engine || !m_clock)
        return;
    const IObjectClass* type = buffer->GetClass();
    IKernelServices* services = GetKernelServices();
    if (!type || !type->GetCatalog() || !services)
        return;
    counted<IDatatype> created(services->CreateDatatype(type->GetCatalog()->GetID(), type->GetID()));
    auto* fresh = dynamic_cast<IAudioBuffer*>(created.get());
    if (!fresh)
        return;
    fresh->Init(buffer->GetInitInfo());
    fresh->Swap(buffer);
    const auto exchange = [&](TIME (IDatatype::*get)() const, void (IDatatype::*set)(TIME)) {
        const TIME theirs = (buffer->*get)();
        (buffer->*set)((fresh->*get)());
        (fresh->*set)(theirs);
    };
    exchange(&IDatatype::GetCreationTime, &IDatatype::SetCreationTime);
    exchange(&IDatatype::GetPresentationTime, &IDatatype::SetPresentationTime);
    exchange(&IDatatype::GetMediaTime, &IDatatype::SetMediaTime);
    exchange(&IDatatype::GetDuration, &IDatatype::SetDuration);
    exchange(&IDatatype::GetMediaDuration, &IDatatype::SetMediaDuration);
    const double reliability = buffer->GetReliability();
    buffer->SetReliability(fresh->GetReliability());
    fresh->SetReliability(reliability);
    m_engine->Queue(counted<IAudioBuffer>(fresh));
    SetEvent(m_wake);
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
