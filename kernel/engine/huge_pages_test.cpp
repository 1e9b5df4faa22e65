#include "kernel/engine/huge_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

namespace Qev {
namespace huge_pages_test {

const void* At(std::uintptr_t address) { return reinterpret_cast<const void*>(address); }

// Each region once, aligned, in address order, whatever order the addresses
// come in; null addresses count for none.
TEST(HugePages, RegionsOfAddressesAreAlignedDistinctAndOrdered)
{
    const std::uintptr_t base = std::uintptr_t{0x7f0000000000};
    CHugePageRegions regions;
    regions.Add({At(base + 3 * kHugePageSize + 17), nullptr, At(base + 1), At(base + kHugePageSize - 1)});
    regions.AddAll(std::vector<const void*>{At(base + 3 * kHugePageSize), At(base + kHugePageSize), nullptr,
                                            At(base + 3 * kHugePageSize + 5), At(base)});
    const std::vector<const void*> expected = {At(base), At(base + kHugePageSize), At(base + 3 * kHugePageSize)};
    EXPECT_EQ(std::vector<const void*>(regions.Regions().begin(), regions.Regions().end()), expected);
    CHugePageRegions none;
    none.Add(nullptr);
    EXPECT_TRUE(none.Regions().empty());
}

// The kilobytes of huge pages in the mappings that overlap the range.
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

// Whether the system hands out huge pages on advice only: memory that is not
// advised then gets them only when it is made over. (With huge pages always,
// a first write fills a whole region; with none, none is made over.)
bool SystemHasHugePages()
{
    std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(enabled, modes);
    return modes.find("[madvise]") != std::string::npos;
}

// Whether the system itself refuses the region a huge page for want of one
// (asked directly, once more), rather than the region being refused before
// the system is asked.
bool SystemRefusesHugePage(const void* region)
{
    if (madvise(const_cast<void*>(region), kHugePageSize, MADV_COLLAPSE) == 0)
        return false;
    return errno == ENOMEM || errno == EAGAIN;
}

// Anonymous memory of whole regions, aligned, of which the first pages of
// each region are written (a byte of each small page), as a heap of objects
// is: the rest untouched.
class Regions {
public:
    Regions(std::size_t count, std::size_t writtenPages) : m_count(count)
    {
        m_mapping = mmap(nullptr, (count + 1) * kHugePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                         -1, 0);
        if (m_mapping == MAP_FAILED)
            throw std::runtime_error("no memory");
        m_first = (reinterpret_cast<std::uintptr_t>(m_mapping) + kHugePageSize - 1) & ~(kHugePageSize - 1);
        for (std::size_t region = 0; region < count; ++region)
            for (std::size_t page = 0; page < writtenPages; ++page)
                Byte(region, page) = Value(region, page);
    }
    ~Regions() { munmap(m_mapping, (m_count + 1) * kHugePageSize); }
    const void* Region(std::size_t region) const { return At(m_first + region * kHugePageSize); }
    std::vector<const void*> All() const
    {
        std::vector<const void*> all;
        for (std::size_t region = 0; region < m_count; ++region)
            all.push_back(Region(region));
        return all;
    }
    unsigned char& Byte(std::size_t region, std::size_t page)
    {
        return *reinterpret_cast<unsigned char*>(m_first + region * kHugePageSize + page * 4096 + page % 4000);
    }
    static unsigned char Value(std::size_t region, std::size_t page)
    {
        return static_cast<unsigned char>(region * 31 + page * 7 + 1);
    }
    std::size_t HugeKilobytes() const { return HugeKilobytesIn(Region(0), m_count * kHugePageSize); }

private:
    std::size_t m_count;
    void* m_mapping;
    std::uintptr_t m_first;
};

constexpr std::size_t kSmallPages = kHugePageSize / 4096;

// A region whose pages are almost all in memory is made over and keeps its
// bytes; one mostly untouched is left in small pages (a huge page would fill
// in the rest); an address past any mapping is refused.
TEST(HugePages, OnlyARegionMostlyInMemoryIsMadeOverAndItKeepsItsBytes)
{
    struct Case {
        std::size_t writtenPages;
        bool madeOver;
    };
    for (const Case& c : {Case{kSmallPages, true}, Case{kSmallPages - kSmallPages / 16, true},
                          Case{kSmallPages / 4, false}, Case{1, false}}) {
        SCOPED_TRACE(c.writtenPages);
        Regions memory(1, c.writtenPages);
        const bool collapsed = CollapseHugePage(memory.Region(0));
        for (std::size_t page = 0; page < c.writtenPages; ++page)
            ASSERT_EQ(memory.Byte(0, page), Regions::Value(0, page)) << "page " << page;
        if (!SystemHasHugePages())
            continue;
        if (c.madeOver && !collapsed && SystemRefusesHugePage(memory.Region(0))) {
            // A busy machine may have no huge page free for it (its memory in
            // small pieces, or its group's limit reached): the region stays
            // as it was.
            EXPECT_EQ(memory.HugeKilobytes(), 0u);
            continue;
        }
        EXPECT_EQ(collapsed, c.madeOver);
        EXPECT_EQ(memory.HugeKilobytes(), c.madeOver ? kHugePageSize / 1024 : 0u);
    }
    EXPECT_FALSE(CollapseHugePage(nullptr));
}

// Started, the regions are made over on the thread after the delay; a stop
// within the delay returns at once and makes none over; fewer regions than
// the minimum start nothing.
TEST(HugePages, TheCollapseRunsAfterItsDelayAndAStopWithinItEndsItAtOnce)
{
    const std::size_t count = CHugePageCollapse::kMinRegions;
    {
        Regions memory(count, kSmallPages);
        CHugePageCollapse collapse;
        collapse.SetRegions(memory.All());
        const auto before = std::chrono::steady_clock::now();
        collapse.Start(std::chrono::seconds(30));
        collapse.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
        EXPECT_EQ(collapse.Collapsed(), 0u);
        EXPECT_EQ(memory.HugeKilobytes(), 0u);
    }
    {
        Regions memory(count, kSmallPages);
        CHugePageCollapse collapse;
        collapse.SetRegions(memory.All());
        collapse.Start(std::chrono::milliseconds(0));
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (SystemHasHugePages() && memory.HugeKilobytes() < count * kHugePageSize / 1024 &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        collapse.Stop();
        if (SystemHasHugePages()) {
            // The system may refuse a region a huge page when it has no free
            // one (a busy machine's memory in small pieces): what the thread
            // counts is what the system made over, and that is not nothing.
            const std::size_t made = memory.HugeKilobytes() / (kHugePageSize / 1024);
            EXPECT_EQ(collapse.Collapsed(), made);
            EXPECT_GT(made, 0u);
        }
        for (std::size_t region = 0; region < count; ++region)
            for (std::size_t page = 0; page < kSmallPages; ++page)
                ASSERT_EQ(memory.Byte(region, page), Regions::Value(region, page));
    }
    {
        Regions memory(count - 1, kSmallPages);
        CHugePageCollapse collapse;
        collapse.SetRegions(memory.All());
        collapse.Start(std::chrono::milliseconds(0));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        collapse.Stop();
        EXPECT_EQ(collapse.Collapsed(), 0u);
        EXPECT_EQ(memory.HugeKilobytes(), 0u);
    }
}

}  // namespace huge_pages_test
}  // namespace Qev
