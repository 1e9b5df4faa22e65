#include "catalogs/system_directx/sound/capture_engine.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/threads/waits.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/exception_impl.h"
#include "qev/ICatalog.h"
#include "qev/IObjectClass.h"

namespace Qev::directx {

namespace {

constexpr std::int64_t kUnitsPerSecond = 10000000;

}  // namespace

// ---- Ring --------------------------------------------------------------------------

CCaptureRing::CCaptureRing(std::int32_t blocks, std::int64_t blockBytes)
    : m_blockSamples(static_cast<std::size_t>(blockBytes / 2)),
      m_data(m_blockSamples * static_cast<std::size_t>(std::max(blocks, 0)))
{
    for (std::int32_t i = 0; i < blocks; ++i) {
        HANDLE event = CreateEventQ(FALSE, FALSE);
        if (!event)
            m_valid = false;  // every event is tried before the ring is refused
        m_events.push_back(event);
    }
    m_valid = m_valid && m_blockSamples != 0 && !m_events.empty();
}

CCaptureRing::~CCaptureRing()
{
    for (HANDLE event : m_events)
        if (event)
            CloseHandle(event);
}

void CCaptureRing::Write(const std::int16_t* samples, std::size_t count)
{
    if (!m_valid || !samples)
        return;
    while (count > 0) {
        const std::size_t block = m_position / m_blockSamples;
        const std::size_t end = (block + 1) * m_blockSamples;
        const std::size_t n = std::min(count, end - m_position);
        std::memcpy(m_data.data() + m_position, samples, n * sizeof(std::int16_t));
        samples += n;
        count -= n;
        m_position += n;
        if (m_position == end) {
            SetEvent(m_events[block]);
            if (m_position == m_data.size())
                m_position = 0;
        }
    }
}

void CCaptureRing::Reset()
{
    m_position = 0;
    for (HANDLE event : m_events)
        if (event)
            ResetEvent(event);
}

const std::int16_t* CCaptureRing::Lock(std::int32_t block)
{
    if (!m_valid || block < 0 || static_cast<std::size_t>(block) >= m_events.size())
        return nullptr;
    return m_data.data() + static_cast<std::size_t>(block) * m_blockSamples;
}

// ---- Engine ------------------------------------------------------------------------

CCaptureEngine::CCaptureEngine(const CaptureSizing& sizing, std::int32_t samples, std::int32_t rate,
                               std::uint16_t channels, IKernelServices* services, IBlockActivationRequest* request)
    : m_samples(samples),
      m_rate(rate),
      m_channels(channels),
      m_blocks(sizing.blocks),
      m_blockDuration(sizing.blockDuration),
      m_pool(sizing.poolSize),
      m_services(services),
      m_request(request),
      m_lastBlock(sizing.blocks - 1)
{
    if (!services)
        throw CMemoryExceptionImpl();
    m_format.reset(dynamic_cast<IAudioBufferInitInfo*>(services->CreateDatatypeInitInfo("base", "audio_buffer")));
    if (!m_format)
        throw CMemoryExceptionImpl();
    m_format->SetSamplingRate(static_cast<double>(rate));
    m_format->SetSamplesPerChannel(samples);
    m_format->SetChannels(channels);
    for (std::int64_t i = 0; i < m_pool; ++i)
        m_free.push_back(NewBuffer());
}

CCaptureEngine::~CCaptureEngine()
{
    std::lock_guard guard(m_lock);
    m_filled.clear();
    m_free.clear();
}

counted<IAudioBuffer> CCaptureEngine::NewBuffer()
{
    counted<IDatatype> created(m_services->CreateDatatype("base", "audio_buffer"));
    counted<IAudioBuffer> buffer(dynamic_cast<IAudioBuffer*>(created.get()));
    if (!buffer)
        throw CMemoryExceptionImpl();
    buffer->Init(m_format.get());
    return buffer;
}

bool CCaptureEngine::Pass(ICaptureSource& source, HANDLE abort, DWORD ms)
{
    const std::vector<HANDLE>& notifications = source.Notifications();
    HANDLE waited[MAXIMUM_WAIT_OBJECTS];
    const std::size_t count = std::min<std::size_t>(notifications.size(), MAXIMUM_WAIT_OBJECTS - 1);
    waited[0] = abort;
    std::copy_n(notifications.begin(), count, waited + 1);
    int signalled = 0;
    do {
        signalled = tqc::WaitForHandles(waited, static_cast<DWORD>(count + 1), ms, true, false);
    } while (signalled == -1 || signalled == -4);
    if (signalled == -2)
        return true;
    if (signalled <= 0)
        return false;
    std::int32_t block = signalled - 1;
    const std::int32_t expected = (m_lastBlock + 1) % m_blocks;
    if (block != expected && tqc::WaitForHandle(notifications[static_cast<std::size_t>(expected)], 0, false) == 0) {
        // The expected block was pending as well: it goes first, the other next.
        SetEvent(notifications[static_cast<std::size_t>(block)]);
        block = expected;
    }
    HandleBlock(source, block, expected);
    return true;
}

void CCaptureEngine::Run(ICaptureSource& source, HANDLE abort)
{
    while (Pass(source, abort, INFINITE)) {
    }
}

void CCaptureEngine::Restart()
{
    m_captured = 0;
    m_skipped = 0;
    m_lastBlock = m_blocks - 1;
}

void CCaptureEngine::Fail()
{
    if (m_failed.exchange(true))
        return;
    {
        std::lock_guard guard(m_lock);
        m_free.splice(m_free.end(), m_filled);
    }
    if (m_request)
        m_request->RequestActivation();
}

void CCaptureEngine::HandleBlock(ICaptureSource& source, std::int32_t block, std::int32_t expected)
{
    if (m_failed.load())
        return;
    if (block != expected)
        m_skipped += std::int64_t{m_samples} * ((block - expected + m_blocks) % m_blocks);
    m_lastBlock = block;
    const std::int64_t first = m_captured;
    m_captured += m_samples;

    counted<IAudioBuffer> buffer;
    {
        std::lock_guard guard(m_lock);
        if (!m_free.empty()) {
            buffer = std::move(m_free.front());
            m_free.pop_front();
        }
    }
    if (!buffer)
        buffer = NewBuffer();

    const std::int16_t* samples = source.Lock(block);
    if (!samples)
        return;  // the block is lost; its samples still count as captured
    buffer->SetFromInterleavedInt16(samples, 0, m_samples, m_channels);
    source.Unlock();

    buffer->SetMediaTime((m_skipped + first) * kUnitsPerSecond / m_rate);
    buffer->SetPresentationTime(first * kUnitsPerSecond / m_rate);
    buffer->SetDuration(m_blockDuration);
    buffer->SetMediaDuration(kInfiniteMediaDuration);

    std::size_t waiting = 0;
    {
        std::lock_guard guard(m_lock);
        waiting = m_filled.size();
        if (static_cast<std::int64_t>(waiting) > m_pool)
            m_free.push_back(std::move(buffer));  // the block falls behind: this audio is dropped
        else
            m_filled.push_back(std::move(buffer));
    }
    if (waiting != 0 && m_request)
        m_request->RequestActivation();
}

bool CCaptureEngine::HasBuffers()
{
    std::lock_guard guard(m_lock);
    return !m_failed.load() && !m_filled.empty();
}

IAudioBuffer* CCaptureEngine::GetBuffer()
{
    std::lock_guard guard(m_lock);
    if (m_failed.load() || m_filled.empty())
        return nullptr;
    counted<IAudioBuffer> pooled = std::move(m_filled.front());
    m_filled.pop_front();
    const IObjectClass* type = pooled->GetClass();
    const char* catalog = type && type->GetCatalog() ? type->GetCatalog()->GetID() : "base";
    counted<IDatatype> created(m_services->CreateDatatype(catalog, type ? type->GetID() : "audio_buffer"));
    auto* fresh = dynamic_cast<IAudioBuffer*>(created.get());
    if (!fresh)
        throw CCastExceptionImpl();
    fresh->Init(pooled->GetInitInfo());
    SwapDatatype(fresh, pooled.get());
    fresh->AddRef();  // the caller's
    return fresh;
}

void CCaptureEngine::ReleaseBuffer(IAudioBuffer* buffer)
{
    if (!buffer)
        return;
    std::lock_guard guard(m_lock);
    m_free.push_back(counted<IAudioBuffer>(buffer));
}

std::size_t CCaptureEngine::FreeCount()
{
    std::lock_guard guard(m_lock);
    return m_free.size();
}

std::size_t CCaptureEngine::FilledCount()
{
    std::lock_guard guard(m_lock);
    return m_filled.size();
}

}  // namespace Qev::directx
