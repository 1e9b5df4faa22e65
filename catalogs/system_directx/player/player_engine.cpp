#include "catalogs/system_directx/player/player_engine.h"

#include <algorithm>
#include <cmath>

#include "common/threads/threads.h"

namespace Qev::directx {

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
// How long the player thread waits for room in the output before it looks again.
constexpr std::chrono::milliseconds kOutputWait{5};

}  // namespace

CPlayerEngine::CPlayerEngine(std::shared_ptr<IPlayerOutputs> outputs, std::string output, std::string file,
                             EndOfStream ended)
    : m_outputs(std::move(outputs)), m_output(std::move(output)), m_file(std::move(file)), m_ended(std::move(ended))
{
    m_events = std::thread([this] { Events(); });
    m_player = std::thread([this] { Play(); });
}

CPlayerEngine::~CPlayerEngine()
{
    {
        std::lock_guard lock(m_lock);
        m_abort = true;
    }
    m_wake.notify_all();
    m_player.join();
    {
        std::lock_guard lock(m_eventsLock);
        m_eventsAbort = true;
    }
    m_eventsWake.notify_all();
    m_events.join();
}

CPlayerEngine::Readiness CPlayerEngine::WaitReady(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_lock);
    m_readyChanged.wait_for(lock, timeout, [&] { return m_readiness != Readiness::kPending; });
    return m_readiness;
}

std::string CPlayerEngine::Failure()
{
    std::lock_guard lock(m_lock);
    return m_failure;
}

void CPlayerEngine::Run()
{
    {
        std::lock_guard lock(m_lock);
        m_running = true;
        if (m_sink)
            m_sink->SetPaused(false);
    }
    m_wake.notify_all();
}

void CPlayerEngine::Pause()
{
    std::lock_guard lock(m_lock);
    m_running = false;
    if (m_sink)
        m_sink->SetPaused(true);
}

TIME CPlayerEngine::Duration()
{
    std::lock_guard lock(m_lock);
    return m_decoder ? m_decoder->Duration() : 0;
}

TIME CPlayerEngine::Position()
{
    std::lock_guard lock(m_lock);
    if (!m_sink)
        return 0;
    TIME position = m_base + TIME(m_sink->Played() * std::uint64_t(kTicksPerSecond) / std::uint64_t(m_sink->Rate()));
    if (m_decoder && m_decoder->Duration() > 0)
        position = std::min(position, m_decoder->Duration());
    return position;
}

bool CPlayerEngine::Seek(TIME time)
{
    {
        std::lock_guard lock(m_lock);
        if (!m_decoder || !m_decoder->Seek(time))
            return false;
        m_sink->Flush();
        m_pending.clear();
        m_pendingOffset = 0;
        m_decoded = false;
        m_endPosted = false;
        m_base = time;
    }
    m_wake.notify_all();
    return true;
}

std::string CPlayerEngine::Stopped()
{
    std::lock_guard lock(m_lock);
    return m_stopped;
}

void CPlayerEngine::SetGains(double left, double right)
{
    std::lock_guard lock(m_lock);
    m_gains[0] = left;
    m_gains[1] = right;
}

void ScaleStereo(std::int16_t* samples, std::size_t count, double left, double right)
{
    if (left == 1.0 && right == 1.0)
        return;
    // Rounded half away from zero by truncating v +- 0.5, which the compiler
    // vectorises (std::round is a library call a sample).
    auto scaled = [](std::int16_t sample, double gain) {
        const double v = std::clamp(double(sample) * gain, -32768.0, 32767.0);
        return static_cast<std::int16_t>(static_cast<std::int32_t>(v + std::copysign(0.5, v)));
    };
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        samples[i] = scaled(samples[i], left);
        samples[i + 1] = scaled(samples[i + 1], right);
    }
}

void CPlayerEngine::Play()
{
    tqc::SetThreadName("file_player");
    std::unique_lock lock(m_lock);
    {
        std::string reason;
        lock.unlock();
        std::unique_ptr<IPlayerSink> sink = m_outputs ? m_outputs->Open(m_output, &reason) : nullptr;
        std::unique_ptr<CAudioFileDecoder> decoder;
        if (sink)
            decoder = CAudioFileDecoder::Open(m_file, sink->Rate(), &reason);
        lock.lock();
        if (!sink || !decoder) {
            m_failure = std::string(!sink ? kNoRenderer : kCannotRender) + reason;
            m_readiness = Readiness::kFailed;
            m_readyChanged.notify_all();
            return;
        }
        m_sink = std::move(sink);
        m_sink->SetPaused(!m_running);
        m_decoder = std::move(decoder);
        m_readiness = Readiness::kReady;
        m_readyChanged.notify_all();
    }
    while (!m_abort) {
        // An output that stopped by itself plays nothing more: the stream
        // ends there, told once.
        if (m_stopped.empty()) {
            m_stopped = m_sink->Stopped();
            if (!m_stopped.empty()) {
                m_running = false;
                {
                    std::lock_guard events(m_eventsLock);
                    ++m_endsPosted;
                }
                m_eventsWake.notify_all();
            }
        }
        if (!m_running || !m_stopped.empty()) {
            m_wake.wait_for(lock, m_stopped.empty() ? std::chrono::milliseconds(100) : std::chrono::hours(1),
                            [&] { return m_abort || (m_running && m_stopped.empty()); });
            continue;
        }
        if (m_pendingOffset >= m_pending.size() && !m_decoded) {
            m_pending.clear();
            m_pendingOffset = 0;
            if (m_decoder->Decode(m_pending))
                ScaleStereo(m_pending.data(), m_pending.size(), m_gains[0], m_gains[1]);
            else
                m_decoded = true;
            continue;
        }
        if (m_pendingOffset < m_pending.size()) {
            const std::size_t frames = (m_pending.size() - m_pendingOffset) / 2;
            const std::size_t taken = m_sink->Write(m_pending.data() + m_pendingOffset, frames);
            m_pendingOffset += taken * 2;
            if (taken == 0)
                m_wake.wait_for(lock, kOutputWait);
            continue;
        }
        // Every frame decoded and handed over: the end, once the output played them.
        if (!m_endPosted && m_sink->Queued() == 0) {
            m_endPosted = true;
            {
                std::lock_guard events(m_eventsLock);
                ++m_endsPosted;
            }
            m_eventsWake.notify_all();
            continue;
        }
        m_wake.wait_for(lock, m_endPosted ? std::chrono::milliseconds(100) : kOutputWait);
    }
    m_sink.reset();
    m_decoder.reset();
}

void CPlayerEngine::Events()
{
    tqc::SetThreadName("file_player_events");
    std::unique_lock lock(m_eventsLock);
    for (;;) {
        m_eventsWake.wait(lock, [&] { return m_eventsAbort || m_endsPosted > 0; });
        if (m_eventsAbort)
            return;
        --m_endsPosted;
        lock.unlock();
        if (m_ended)
            m_ended();
        lock.lock();
    }
}

}  // namespace Qev::directx
