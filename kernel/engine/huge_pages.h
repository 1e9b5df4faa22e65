#pragma once
// Huge pages under the objects that every pass reads. A long patch's run
// states, executables and blocks lie scattered over tens of megabytes of
// heap: in small pages a pass then misses the address translation cache at
// almost every block, and each miss walks the page tables (twice over in a
// virtual machine), which made the pass time of the same patch swing with
// wherever the heap happened to lie. With the processor's large pages the
// same memory takes a few dozen translations.
#include <cstddef>
#include <span>

namespace Qev {

// The size of a huge page (the regions advised).
inline constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

// The huge-page-aligned regions that hold the addresses, each once, in
// address order, in place of the addresses (null ones hold none); their
// count. Nothing is allocated: a long patch's list would leave a hole in the
// heap among the run's objects.
std::size_t HugePageRegions(std::span<const void*> addresses) noexcept;

// Asks the system for huge pages under each region of the addresses, for
// what is already there (made over in place, now) and for what comes later.
// Best effort: a region that cannot have them keeps its small pages. The
// addresses are overwritten (see HugePageRegions). Returns the count of
// regions made over now.
std::size_t AdviseHugePages(std::span<const void*> addresses) noexcept;

}  // namespace Qev
