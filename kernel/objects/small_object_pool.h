#pragma once
// Storage for the small kernel objects that a patch holds by the thousand
// (properties, pins and their signatures, collections, class references):
// slots of one size carved from slabs, with no allocator header and no
// rounding up per object, a freed slot taken again by the next object of its
// size. The slabs are never given back. A class takes its storage from here
// through its own operators:
//
//     static void* operator new(std::size_t size) { return detail::PoolAllocate(size); }
//     static void operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }
//
// Objects of up to kPooledLargest bytes whose alignment is at most
// kPooledAlignment come from the pools, larger ones from the global operators.
// Each module has pools of its own; a slot may be given back in any module.
// Under the address sanitizer every object comes from the global operators,
// so that the sanitizer sees each one.
#include <cstddef>

namespace Qev::detail {

inline constexpr std::size_t kPooledAlignment = alignof(void*);
inline constexpr std::size_t kPooledLargest = 256;

void* PoolAllocate(std::size_t size);
void PoolFree(void* slot, std::size_t size) noexcept;

// Whether objects come from the pools (not under the address sanitizer).
bool PoolsInUse() noexcept;

// The number of slots handed out and not given back in this module by the
// pool that serves the size (for tests).
std::size_t PooledSlotsInUse(std::size_t size) noexcept;

}  // namespace Qev::detail
