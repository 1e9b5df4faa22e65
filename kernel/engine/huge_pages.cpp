#include "kernel/engine/huge_pages.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <functional>

// Linux 6.1 on: the pages of the range made over into huge pages at once,
// without waiting for the background daemon.
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

namespace Qev {

std::size_t HugePageRegions(std::span<const void*> addresses) noexcept
{
    const auto region = [](const void* address) {
        return reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(address) & ~(kHugePageSize - 1));
    };
    const auto end = std::remove(addresses.begin(), addresses.end(), nullptr);
    std::transform(addresses.begin(), end, addresses.begin(), region);
    std::sort(addresses.begin(), end, std::less<>());
    return static_cast<std::size_t>(std::unique(addresses.begin(), end) - addresses.begin());
}

std::size_t AdviseHugePages(std::span<const void*> addresses) noexcept
{
    std::size_t collapsed = 0;
    for (const void* region : addresses.first(HugePageRegions(addresses))) {
        void* start = const_cast<void*>(region);
        // A region that reaches past its mapping (the heap's first or last
        // one) is advised where it is mapped; it does not collapse.
        madvise(start, kHugePageSize, MADV_HUGEPAGE);
        if (madvise(start, kHugePageSize, MADV_COLLAPSE) == 0)
            ++collapsed;
    }
    return collapsed;
}

}  // namespace Qev
