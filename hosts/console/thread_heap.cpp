#include "hosts/console/thread_heap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/base/sanitizer.h"
#include "common/files/page_arena.h"

namespace Qev::console {

void GrowThreadHeap(std::size_t bytes)
{
#if defined(__GLIBC__) && !QEV_ADDRESS_SANITIZER
    // Steps below the size from which the C library maps an allocation of its
    // own: each takes its room from the heap. Freed together, they make one
    // free room at the heap's end, whose pages the library gives back while
    // the heap stays usable.
    // A room of a huge page or more goes on up to the end of one, so that it
    // ends where one does.
    const std::size_t most = bytes >= tqc::kHugePageSize ? bytes + tqc::kHugePageSize : bytes;
    std::vector<void*> steps;
    steps.reserve(most / kHeapStep + 1);
    const auto endOf = [](void* step) { return reinterpret_cast<std::uintptr_t>(step) + kHeapStep - 64; };
    for (std::size_t grown = 0; grown < most; grown += kHeapStep) {
        void* step = std::malloc(kHeapStep - 64);
        if (!step)
            break;
        steps.push_back(step);
        if (grown >= bytes && endOf(step) % tqc::kHugePageSize < kHeapStep)
            break;
    }
    // The huge pages inside the room, when it is one, are advised to be mapped
    // so: the load then fills its heap at a fault every huge page.
    if (!steps.empty()) {
        const auto [low, high] = std::minmax_element(steps.begin(), steps.end());
        const auto start = reinterpret_cast<std::uintptr_t>(*low);
        const auto end = endOf(*high);
        const std::uintptr_t hugeStart = (start + tqc::kHugePageSize - 1) / tqc::kHugePageSize * tqc::kHugePageSize;
        const std::uintptr_t hugeEnd = end / tqc::kHugePageSize * tqc::kHugePageSize;
#if defined(MADV_HUGEPAGE)
        if (end - start < most + 2 * kHeapStep && hugeEnd > hugeStart)
            ::madvise(reinterpret_cast<void*>(hugeStart), hugeEnd - hugeStart, MADV_HUGEPAGE);
#endif
    }
    for (void* step : steps)
        std::free(step);
#else
    (void)bytes;
#endif
}

}  // namespace Qev::console
