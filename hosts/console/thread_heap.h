#pragma once
// The malloc heap of the calling thread made ready for what it is about to
// allocate.
//
// A thread other than the first allocates from a malloc arena of its own,
// whose heap the C library makes usable a few pages at a time as it fills,
// one system call each (a patch load's objects, about a patch file's bytes,
// took some six hundred). GrowThreadHeap makes that many bytes of the heap
// usable in steps of kHeapStep (a room of a huge page or more up to the end
// of one, its huge pages advised to be mapped so) and gives the pages back
// at once: what the thread then allocates up to that size needs no further
// call, and takes no memory before it is written. Without the C library's
// arenas (another C library, or the address sanitizer's allocator) it does
// nothing.
#include <cstddef>

namespace Qev::console {

inline constexpr std::size_t kHeapStep = std::size_t{64} << 10;
// The most a heap is grown by (an arena's heap holds 64 MiB at most).
inline constexpr std::size_t kMostHeapGrown = std::size_t{32} << 20;

void GrowThreadHeap(std::size_t bytes);

}  // namespace Qev::console
