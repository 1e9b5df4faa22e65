#include "catalogs/system/devices/wave_output_device.h"

#include <cstring>
#include <stdexcept>

#include "catalogs/system/devices/wave_devices.h"
#include "catalogs/system/system_messages.h"
#include "kernel/objects/exception_impl.h"

namespace Qev::system {

CAudioSoundOutDeviceImpl::CAudioSoundOutDeviceImpl(const OBJECT_CREATIONCTX* context) : CDeviceImpl(context) {}

CAudioSoundOutDeviceImpl::~CAudioSoundOutDeviceImpl()
{
    try {
        m_worker.execute([this] { StopRoutine(); });
    } catch (...) {
        // The worker's stop routine does not fail; the members go anyway.
    }
    m_worker.stop_and_wait();
}

bool CAudioSoundOutDeviceImpl::Open(std::int32_t rate, std::int32_t samples, std::int32_t channels,
                                    std::int32_t format, std::int32_t minimum, std::int32_t buffers,
                                    IWaveOutputDeviceCallback* callback)
{
    if (!callback)
        return false;
    if (minimum >= buffers)
        minimum = buffers - 1;
    if (buffers < 2)
        buffers = 2;
    const std::int32_t code = CaptureFormatCode(format);
    if (!callback->IsFormatAccepted(rate, samples, channels, code, minimum, buffers))
        return false;
    m_format = CaptureFormat{rate, samples, channels, code, buffers};
    m_minimum = minimum;
    try {
        m_worker.execute([this] { OpenRoutine(); });
    } catch (const std::exception& e) {
        throw CStdExceptionImpl(std::runtime_error(*e.what() ? e.what() : "Unexpected error"));
    }
    callback->OnFormat(rate, samples, channels, code, minimum, buffers);
    m_callback = callback;
    return true;
}

void CAudioSoundOutDeviceImpl::Close(IWaveOutputDeviceCallback*)
{
    m_worker.execute([this] { StopRoutine(); });
    GiveBack();
    m_callback = nullptr;
}

void CAudioSoundOutDeviceImpl::Write(const void* data)
{
    try {
        GiveBack();
        {
            std::lock_guard guard(m_pendingLock);
            m_pending.push_back(data);
        }
        m_worker.async_execute([this] { WriteRoutine(); });
    } catch (const std::exception& e) {
        throw CStdExceptionImpl(e);
    }
}

void CAudioSoundOutDeviceImpl::Flush()
{
    m_worker.async_execute([this] { WriteRoutine(); });
    GiveBack();
}

void CAudioSoundOutDeviceImpl::GiveBack()
{
    std::deque<const void*> returned;
    std::string stopped;
    {
        std::lock_guard guard(m_returnedLock);
        returned.swap(m_returned);
        stopped.swap(m_stoppedText);
    }
    for (const void* data : returned)
        if (m_callback)
            m_callback->OnBufferReturned(data);
    if (!stopped.empty() && m_callback)
        m_callback->OnStopped(stopped.c_str());
}

void CAudioSoundOutDeviceImpl::OpenRoutine()
{
    {
        std::lock_guard guard(m_freeLock);
        m_inDevice = 0;
        m_stopped = false;
    }
    {
        std::lock_guard guard(m_returnedLock);
        m_stoppedText.clear();
    }
    m_stream = PlaybackBackend()->Open(WaveDeviceIndex(GetDeviceID()), m_format, this);
    // Allocated and prepared once per opening, zeroed.
    m_buffers.assign(static_cast<std::size_t>(m_format.buffers), std::vector<std::uint8_t>(m_format.BufferBytes()));
    std::lock_guard guard(m_freeLock);
    for (std::size_t i = 0; i < m_buffers.size(); ++i)
        m_free.push_back(i);
}

void CAudioSoundOutDeviceImpl::WriteRoutine()
{
    std::deque<const void*> taken;
    {
        std::lock_guard guard(m_pendingLock);
        taken.swap(m_pending);
    }
    bool stopped = false;
    {
        std::lock_guard guard(m_freeLock);
        stopped = m_stopped;
    }
    if (stopped) {
        // Nothing more is played: the playback buffers the stream kept never
        // come back, and what waits would wait for ever.
        std::lock_guard guard(m_returnedLock);
        m_returned.insert(m_returned.end(), taken.begin(), taken.end());
        return;
    }
    while (!taken.empty()) {
        std::size_t header = 0;
        {
            std::lock_guard guard(m_freeLock);
            if (m_free.empty())
                break;
            header = m_free.front();
            m_free.pop_front();
        }
        const void* block = taken.front();
        taken.pop_front();
        std::memcpy(m_buffers[header].data(), block, m_buffers[header].size());
        {
            std::lock_guard guard(m_returnedLock);
            m_returned.push_back(block);
        }
        m_ready.push_back(header);
    }
    if (!taken.empty()) {
        // What found no free buffer waits, in order, before what came since.
        std::lock_guard guard(m_pendingLock);
        m_pending.insert(m_pending.begin(), taken.begin(), taken.end());
    }
    bool playing = false;
    {
        std::lock_guard guard(m_freeLock);
        playing = m_inDevice != 0;
    }
    if (!playing && m_ready.size() <= static_cast<std::size_t>(m_minimum))
        return;
    for (const std::size_t header : m_ready) {
        // Counted before the write: the layer may have played it before Write returns.
        {
            std::lock_guard guard(m_freeLock);
            ++m_inDevice;
        }
        if (m_stream && m_stream->Write(m_buffers[header].data()))
            continue;
        // Refused (or no stream): the buffer's samples are dropped.
        std::lock_guard guard(m_freeLock);
        --m_inDevice;
        m_free.push_back(header);
    }
    m_ready.clear();
}

void CAudioSoundOutDeviceImpl::OnPlayed(const void* data)
{
    std::lock_guard guard(m_freeLock);
    for (std::size_t i = 0; i < m_buffers.size(); ++i)
        if (m_buffers[i].data() == data) {
            m_free.push_back(i);
            --m_inDevice;
            return;
        }
}

void CAudioSoundOutDeviceImpl::OnPlaybackStopped(const std::string& reason)
{
    {
        std::lock_guard guard(m_freeLock);
        if (m_stopped)
            return;
        m_stopped = true;
    }
    // Told by the user's next call: the user says it as its error.
    const std::string text = StoppedText(IDS_WAVE_OUTPUT_STOPPED, GetDeviceID(), reason);
    std::lock_guard guard(m_returnedLock);
    m_stoppedText = text;
}

void CAudioSoundOutDeviceImpl::StopRoutine()
{
    // The stream's closing waits for its callbacks: none comes after it.
    m_stream.reset();
    m_buffers.clear();
    m_ready.clear();
    {
        std::lock_guard guard(m_pendingLock);
        m_pending.clear();
    }
    {
        std::lock_guard guard(m_returnedLock);
        m_returned.clear();
    }
    std::lock_guard guard(m_freeLock);
    m_free.clear();
    m_inDevice = 0;
}

}  // namespace Qev::system
