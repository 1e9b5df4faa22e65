#pragma once
// One driver channel's queue of fixed-size sample buffers in the driver's
// sample type: a free list and a ready list, both first in first out. A
// buffer carries the time of its first sample (100-ns units; outputs only).
#include <cstdint>
#include <deque>

namespace Qev::steinberg {

struct QueuedBuffer {
    std::int64_t time = 0;
    std::uint8_t* bytes = nullptr;
};

class ChannelQueue {
public:
    ChannelQueue() = default;
    ~ChannelQueue() { Clear(); }
    ChannelQueue(const ChannelQueue&) = delete;
    ChannelQueue& operator=(const ChannelQueue&) = delete;

    // The front of the free list, or a new buffer of the allocation size
    // when the list is empty.
    QueuedBuffer TakeFree();
    void Preallocate(std::int32_t count);
    // A size above the allocation size frees every buffer and allocates anew
    // from then on; otherwise the ready buffers go back to the free list.
    void SetBufferBytes(std::int32_t bytes);
    void Clear();

    void Recycle(const QueuedBuffer& buffer) { m_free.push_back(buffer); }
    void Free(QueuedBuffer& buffer);

    std::int32_t BufferBytes() const { return m_bufferBytes; }
    std::deque<QueuedBuffer>& Ready() { return m_ready; }
    std::deque<QueuedBuffer>& FreeList() { return m_free; }

private:
    std::int32_t m_bufferBytes = 0;
    std::int32_t m_allocationBytes = 0;
    std::deque<QueuedBuffer> m_free, m_ready;
};

}  // namespace Qev::steinberg
