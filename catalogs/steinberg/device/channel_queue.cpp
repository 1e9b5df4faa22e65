#include "catalogs/steinberg/device/channel_queue.h"

#include "common/primitives/alloc.h"

namespace Qev::steinberg {

namespace {

QueuedBuffer NewBuffer(std::int32_t bytes)
{
    QueuedBuffer buffer;
    if (bytes > 0)
        buffer.bytes = static_cast<std::uint8_t*>(prim::malloc_bytes(static_cast<std::size_t>(bytes)));
    return buffer;
}

}  // namespace

void ChannelQueue::Free(QueuedBuffer& buffer)
{
    prim::free_vector(buffer.bytes);
    buffer.bytes = nullptr;
}

QueuedBuffer ChannelQueue::TakeFree()
{
    if (!m_free.empty() && m_free.front().bytes) {
        QueuedBuffer buffer = m_free.front();
        m_free.pop_front();
        return buffer;
    }
    if (!m_free.empty())
        m_free.pop_front();
    return NewBuffer(m_allocationBytes);
}

void ChannelQueue::Preallocate(std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i)
        m_free.push_back(NewBuffer(m_allocationBytes));
}

void ChannelQueue::SetBufferBytes(std::int32_t bytes)
{
    if (bytes > m_allocationBytes) {
        Clear();
        m_bufferBytes = m_allocationBytes = bytes;
        return;
    }
    m_bufferBytes = bytes;
    while (!m_ready.empty()) {
        m_free.push_back(m_ready.front());
        m_ready.pop_front();
    }
}

void ChannelQueue::Clear()
{
    for (auto* list : {&m_free, &m_ready}) {
        for (QueuedBuffer& buffer : *list)
            Free(buffer);
        list->clear();
    }
    m_bufferBytes = m_allocationBytes = 0;
}

}  // namespace Qev::steinberg
