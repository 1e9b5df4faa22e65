#pragma once
// A standard-library allocator over the pools of small kernel objects: the
// nodes of the maps and sets that a patch keeps per block, and short arrays,
// take no allocator header and no rounding up. Larger requests go to the
// global operators, as with every pooled object.
#include <cstddef>

#include "kernel/objects/small_object_pool.h"

namespace Qev::detail {

template <class T>
class pool_allocator {
    static_assert(alignof(T) <= kPooledAlignment, "pooled objects are aligned to a pointer");

public:
    using value_type = T;

    pool_allocator() noexcept = default;
    template <class U>
    pool_allocator(const pool_allocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count) { return static_cast<T*>(PoolAllocate(count * sizeof(T))); }
    void deallocate(T* items, std::size_t count) noexcept { PoolFree(items, count * sizeof(T)); }

    template <class U>
    friend bool operator==(const pool_allocator&, const pool_allocator<U>&) noexcept
    {
        return true;
    }
};

}  // namespace Qev::detail
