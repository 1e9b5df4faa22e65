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

#include "common/base/sanitizer.h"

namespace Qev::console {
namespace thread_heap_test {

struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::string permissions;
    std::string name;
    std::string flags;
};

// The mappings of this process, in address order, with their flags.
std::vector<Mapping> Mappings()
{
    std::vector<Mapping> mappings;
    std::ifstream smaps("/proc/self/smaps");
    for (std::string line; std::getline(smaps, line);) {
        if (line.rfind("VmFlags:", 0) == 0) {
            if (!mappings.empty())
                mappings.back().flags = line;
            continue;
        }
        const std::size_t dash = line.find('-');
        if (dash == std::string::npos || line.find(' ') < dash)
            continue;
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode, name;
        fields >> range >> permissions >> offset >> device >> inode;
        std::getline(fields >> std::ws, name);
        mappings.push_back({std::stoull(range.substr(0, dash), nullptr, 16),
                            std::stoull(range.substr(dash + 1), nullptr, 16), permissions, name, ""});
    }
    return mappings;
}

// The writable anonymous memory that holds the address and the mappings of
// it that follow without a gap (an advice splits one mapping into several);
// `huge` tells whether a piece of it is advised to be mapped in huge pages.
Mapping MappingAt(std::uintptr_t address, bool* huge = nullptr)
{
    const std::vector<Mapping> mappings = Mappings();
    Mapping found;
    for (const Mapping& mapping : mappings) {
        if (found.end == 0) {
            if (address >= mapping.start && address < mapping.end)
                found = mapping;
        } else if (mapping.start == found.end && mapping.permissions == "rw-p" && mapping.name.empty()) {
            found.end = mapping.end;
        } else {
            break;
        }
        if (found.end != 0 && huge && mapping.flags.find(" hg") != std::string::npos)
            *huge = true;
    }
    return found;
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

#if defined(__GLIBC__) && !QEV_ADDRESS_SANITIZER
constexpr std::size_t kGrown = std::size_t{8} << 20;

// On a thread of its own, whose allocations come from a heap of the C
// library's arenas: once grown, the heap is usable for that many bytes, the
// huge pages inside it are advised, its pages are not kept, and allocating
// that much then grows it no further.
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
        bool huge = false;
        const Mapping grown = MappingAt(reinterpret_cast<std::uintptr_t>(first), &huge);
        EXPECT_TRUE(huge) << "huge pages advised inside the room";
        EXPECT_EQ(grown.start, before.start);
        EXPECT_GE(grown.end - grown.start, kGrown);
        EXPECT_LT(Resident(grown), std::size_t{1} << 20) << "the grown room's pages are given back";

        std::vector<void*> objects;
        for (std::size_t made = 0; made + 4096 < kGrown / 2; made += 4000)
            objects.push_back(std::malloc(4000));
        const Mapping filled = MappingAt(reinterpret_cast<std::uintptr_t>(first));
        EXPECT_EQ(filled.end, grown.end) << "no growth for what the room holds";
        const auto last = reinterpret_cast<std::uintptr_t>(objects.back());
        EXPECT_TRUE(last >= grown.start && last < grown.end) << "in the room";
        for (void* object : objects)
            std::free(object);
        std::free(first);
    }).join();
}
#endif

}  // namespace thread_heap_test
}  // namespace Qev::console
