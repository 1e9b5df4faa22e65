#include "kernel/engine/huge_pages.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

// Linux 6.1 on: the pages of the range made over into huge pages at once,
// without waiting for the background daemon.
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

namespace Qev {

std::vector<std::size_t> HugePageRegions(const std::vector<const void*>& addresses)
{
    std::vector<std::size_t> regions;
    regions.reserve(addresses.size());
    for (const void* address : addresses)
        if (address)
            regions.push_back(reinterpret_cast<std::uintptr_t>(address) & ~(kHugePageSize - 1));
    std::sort(regions.begin(), regions.end());
    regions.erase(std::unique(regions.begin(), regions.end()), regions.end());
    return regions;
}

std::size_t AdviseHugePages(const std::vector<const void*>& addresses) noexcept
{
    std::size_t collapsed = 0;
    try {
        for (std::size_t region : HugePageRegions(addresses)) {
            void* start = reinterpret_cast<void*>(region);
            // A region that reaches past its mapping (the heap's first or last
            // one) is advised where it is mapped; it does not collapse.
            madvise(start, kHugePageSize, MADV_HUGEPAGE);
            if (madvise(start, kHugePageSize, MADV_COLLAPSE) == 0)
                ++collapsed;
        }
    } catch (...) {
        // Without memory for the list of regions the pages stay as they are.
    }
    return collapsed;
}

}  // namespace Qev
