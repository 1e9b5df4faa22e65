#include "hosts/console/thread_heap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Qev::console {
namespace thread_heap_test {

struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::string permissions;
    std::string name;
};

// The mapping of this process that holds the address.
Mapping MappingAt(std::uintptr_t address)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode, name;
        fields >> range >> permissions >> offset >> device >> inode;
        std::getline(fields >> std::ws, name);
        const std::size_t dash = range.find('-');
        Mapping mapping{std::stoull(range.substr(0, dash), nullptr, 16), std::stoull(range.substr(dash + 1), nullptr, 16),
                        permissions, name};
        if (address >= mapping.start && address < mapping.end)
            return mapping;
    }
    return {};
}

// The resident bytes of the mapping.
std::size_t Resident(const Mapping& mapping)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages((mapping.end - mapping.start) / page);
    if (::mincore(reinterpret_cast<void*>(mapping.start), mapping.end - mapping.start, pages.data()) != 0)
        return 0;
    std::size_t resident = 0;
    for (unsigned char flags : pages)
        resident += (flags & 1) * page;
    return resident;
}

#if defined(__GLIBC__)
constexpr std::size_t kGrown = std::size_t{8} << 20;

// On a thread of its own, whose allocations come from a heap of the C
// library's arenas: once grown, the heap is usable for that many bytes, its
// pages are not kept, and allocating that much then grows it no further.
TEST(ThreadHeap, AGrownHeapIsUsableForThatManyBytesAndKeepsNoPages)
{
    std::thread([] {
        void* first = std::malloc(100);
        const Mapping before = MappingAt(reinterpret_cast<std::uintptr_t>(first));
        if (before.permissions != "rw-p" || !before.name.empty()) {
            std::free(first);
            GTEST_SKIP() << "not a heap of an arena of its own: " << before.name;
        }
        GrowThreadHeap(kGrown);
        const Mapping grown = MappingAt(reinterpret_cast<std::uintptr_t>(first));
        EXPECT_EQ(grown.start, before.start);
        EXPECT_GE(grown.end - grown.start, kGrown);
        EXPECT_LT(Resident(grown), std::size_t{1} << 20) << "the grown room's pages are given back";

        std::vector<void*> objects;
        for (std::size_t made = 0; made + 4096 < kGrown / 2; made += 4000)
            objects.push_back(std::malloc(4000));
        const Mapping filled = MappingAt(reinterpret_cast<std::uintptr_t>(first));
        EXPECT_EQ(filled.end, grown.end) << "no growth for what the room holds";
        EXPECT_EQ(MappingAt(reinterpret_cast<std::uintptr_t>(objects.back())).start, grown.start);
        for (void* object : objects)
            std::free(object);
        std::free(first);
    }).join();
}
#endif

}  // namespace thread_heap_test
}  // namespace Qev::console
