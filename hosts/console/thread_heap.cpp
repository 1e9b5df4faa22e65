#include "hosts/console/thread_heap.h"

#include <cstdlib>
#include <vector>

namespace Qev::console {

void GrowThreadHeap(std::size_t bytes)
{
#if defined(__GLIBC__)
    // Steps below the size from which the C library maps an allocation of its
    // own: each takes its room from the heap. Freed together, they make one
    // free room at the heap's end, whose pages the library gives back while
    // the heap stays usable.
    std::vector<void*> steps;
    steps.reserve(bytes / kHeapStep + 1);
    for (std::size_t grown = 0; grown < bytes; grown += kHeapStep)
        if (void* step = std::malloc(kHeapStep - 64))
            steps.push_back(step);
    for (void* step : steps)
        std::free(step);
#else
    (void)bytes;
#endif
}

}  // namespace Qev::console
