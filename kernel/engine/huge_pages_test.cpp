#include "kernel/engine/huge_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Qev {
namespace {

const void* At(std::uintptr_t address) { return reinterpret_cast<const void*>(address); }

// Each region once, aligned, in address order; null addresses count for none.
TEST(HugePages, RegionsOfAddressesAreAlignedDistinctAndOrdered)
{
    const std::uintptr_t base = std::uintptr_t{0x7f0000000000};
    std::vector<const void*> addresses = {
        At(base + 3 * kHugePageSize + 17), nullptr, At(base + 1), At(base + kHugePageSize - 1),
        At(base + 3 * kHugePageSize), At(base + kHugePageSize), nullptr};
    const std::vector<const void*> expected = {At(base), At(base + kHugePageSize), At(base + 3 * kHugePageSize)};
    addresses.resize(HugePageRegions(addresses));
    EXPECT_EQ(addresses, expected);
    std::vector<const void*> none = {nullptr, nullptr};
    EXPECT_EQ(HugePageRegions(none), 0u);
}

// The kilobytes of huge pages in the mappings that overlap the range (the
// advice may split the range's mapping or merge it with its neighbours).
std::size_t HugeKilobytesIn(const void* start, std::size_t size)
{
    const auto low = reinterpret_cast<std::uintptr_t>(start);
    std::ifstream smaps("/proc/self/smaps");
    bool overlaps = false;
    std::size_t total = 0;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long from = 0;
        unsigned long to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-')
            overlaps = from < low + size && to > low;
        else if (overlaps && line.rfind("AnonHugePages:", 0) == 0)
            total += std::stoul(line.substr(14));
    }
    return total;
}

// Memory already written keeps its bytes when it is made over, also where the
// addresses reach past the mapping; where the system hands out huge pages on
// advice, the regions of the addresses get them now.
TEST(HugePages, AdvisedMemoryKeepsItsBytesAndGetsHugePagesWhereTheSystemHasThem)
{
    // Two whole regions inside a mapping of three, whatever its alignment.
    const std::size_t size = 3 * kHugePageSize;
    void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(mapping);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 4096);
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(mapping) + kHugePageSize - 1) & ~(kHugePageSize - 1);
    std::vector<const void*> addresses = {At(first + 100), At(first + kHugePageSize + 5), mapping, bytes + size - 1};
    const std::size_t collapsed = AdviseHugePages(addresses);
    for (std::size_t i = 0; i < size; i += 511)
        ASSERT_EQ(bytes[i], static_cast<unsigned char>(i * 7 + i / 4096)) << "byte " << i;
    std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(enabled, modes);
    if (modes.find("[never]") == std::string::npos && !modes.empty()) {
        EXPECT_GE(collapsed, 2u);
        EXPECT_GE(HugeKilobytesIn(mapping, size), 2 * kHugePageSize / 1024);
    } else {
        EXPECT_EQ(collapsed, 0u);
    }
    munmap(mapping, size);
}

}  // namespace
}  // namespace Qev
