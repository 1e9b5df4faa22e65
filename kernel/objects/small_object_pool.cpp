#include "kernel/objects/small_object_pool.h"

#include <mutex>
#include <new>

#include "common/base/sanitizer.h"
#include "kernel/objects/compact_spin_mutex.h"

#if QEV_ADDRESS_SANITIZER
#define QEV_POOL_PASS_THROUGH 1
#endif

namespace Qev::detail {

namespace {

#if defined(QEV_POOL_PASS_THROUGH)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

// A slab holds some hundred objects of the common sizes.
constexpr std::size_t kSlabBytes = 8192;

// The free slots are linked through their first word.
class SlotPool {
public:
    constexpr SlotPool() = default;

    void* Allocate(std::size_t slotSize)
    {
        const std::lock_guard guard(m_lock);
        ++m_inUse;
        if (void* slot = m_free) {
            m_free = *static_cast<void**>(slot);
            return slot;
        }
        if (static_cast<std::size_t>(m_end - m_next) < slotSize) {
            try {
                m_next = static_cast<char*>(::operator new(kSlabBytes));
            } catch (...) {
                --m_inUse;
                throw;
            }
            m_end = m_next + kSlabBytes;
        }
        void* slot = m_next;
        m_next += slotSize;
        return slot;
    }

    void Free(void* slot) noexcept
    {
        const std::lock_guard guard(m_lock);
        --m_inUse;
        *static_cast<void**>(slot) = m_free;
        m_free = slot;
    }

    std::size_t InUse() noexcept
    {
        const std::lock_guard guard(m_lock);
        return m_inUse;
    }

private:
    compact_spin_mutex m_lock;
    void* m_free = nullptr;
    char* m_next = nullptr;  // the rest of the newest slab
    char* m_end = nullptr;
    std::size_t m_inUse = 0;
};

constexpr std::size_t kPoolCount = kPooledLargest / kPooledAlignment;
// Trivially destroyed: objects may still be given back while the module's
// other statics are being destroyed.
constinit SlotPool g_pools[kPoolCount];

// The pool of a size (its slots rounded up to the alignment), or null.
SlotPool* PoolOf(std::size_t size) noexcept
{
    if (!kPooled || size == 0 || size > kPooledLargest)
        return nullptr;
    return &g_pools[(size - 1) / kPooledAlignment];
}

std::size_t SlotSize(std::size_t size) noexcept
{
    return (size + kPooledAlignment - 1) / kPooledAlignment * kPooledAlignment;
}

}  // namespace

void* PoolAllocate(std::size_t size)
{
    SlotPool* pool = PoolOf(size);
    return pool ? pool->Allocate(SlotSize(size)) : ::operator new(size);
}

void PoolFree(void* slot, std::size_t size) noexcept
{
    if (!slot)
        return;
    if (SlotPool* pool = PoolOf(size))
        pool->Free(slot);
    else
        ::operator delete(slot);
}

bool PoolsInUse() noexcept { return kPooled; }

std::size_t PooledSlotsInUse(std::size_t size) noexcept
{
    SlotPool* pool = PoolOf(size);
    return pool ? pool->InUse() : 0;
}

}  // namespace Qev::detail
