#include "common/files/page_arena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace tqc {
namespace page_arena_test {

// Blocks of many sizes and alignments, past several mappings: each one is
// aligned as asked, and none overlaps another (each keeps the bytes written
// into it until the end).
TEST(PageArena, HandsOutAlignedBlocksThatDoNotOverlapAcrossMappings)
{
    struct Block {
        unsigned char* at;
        std::size_t size;
        unsigned char fill;
    };
    const std::size_t alignments[] = {1, 8, 16, 64, 4096};
    const std::size_t sizes[] = {1, 24, 100, 4000, 70000};
    PageArena arena;
    std::vector<Block> blocks;
    for (int round = 0; round < 40; ++round) {
        for (std::size_t alignment : alignments) {
            for (std::size_t size : sizes) {
                auto* at = static_cast<unsigned char*>(arena.allocate(size, alignment));
                ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % alignment, 0u) << size << " aligned to " << alignment;
                const auto fill = static_cast<unsigned char>(blocks.size());
                std::memset(at, fill, size);
                blocks.push_back({at, size, fill});
            }
        }
    }
    EXPECT_GT(arena.MappedBytes(), std::size_t{1} << 20) << "several mappings";
    for (const Block& block : blocks)
        for (std::size_t i = 0; i < block.size; i += 97)
            ASSERT_EQ(block.at[i], block.fill) << "a block of " << block.size << " bytes was written over";
}

// A request larger than any mapping the arena makes by itself gets one of
// its own, and the mappings after it go on as before.
TEST(PageArena, ARequestLargerThanAMappingIsServed)
{
    PageArena arena;
    const std::size_t large = std::size_t{40} << 20;
    auto* at = static_cast<unsigned char*>(arena.allocate(large, 64));
    at[0] = 1;
    at[large - 1] = 2;
    EXPECT_GE(arena.MappedBytes(), large);
    auto* small = static_cast<unsigned char*>(arena.allocate(16, 8));
    small[15] = 3;
    EXPECT_TRUE(small + 16 <= at || small >= at + large);
    EXPECT_EQ(at[large - 1], 2);
}

// The containers of a compilation live in it.
TEST(PageArena, HoldsPolymorphicContainers)
{
    PageArena arena;
    std::pmr::unordered_map<int, std::pmr::vector<int>> map(&arena);
    for (int i = 0; i < 10000; ++i)
        map.emplace(i, std::pmr::vector<int>{i, i + 1});
    ASSERT_EQ(map.size(), 10000u);
    EXPECT_EQ(map.at(1234), (std::pmr::vector<int>{1234, 1235}));
    EXPECT_EQ(map.at(1234).get_allocator().resource(), &arena);
    EXPECT_GT(arena.MappedBytes(), 0u);
}

// An arena inside its own first block: what it hands out never overlaps its
// record, the room a trimmed allocation leaves is handed out again, and
// Destroy gives back every block, the first with the arena in it.
TEST(PageArena, MadeInsideItsFirstBlockGivesBackEveryBlockWithItself)
{
    PageArena* arena = PageArena::MakeInside(1000);
    const auto* record = reinterpret_cast<const char*>(arena);
    std::vector<char*> starts;
    for (int i = 0; i < 200; ++i) {
        auto* at = static_cast<char*>(arena->Allocate(10000, 8));
        ASSERT_TRUE(at >= record + sizeof(PageArena) || at + 10000 <= record) << "allocation " << i;
        std::memset(at, 0x5a, 10000);
        starts.push_back(at);
    }
    auto* text = static_cast<char*>(arena->Allocate(100, 1));
    arena->TrimLast(text, 10);
    EXPECT_EQ(static_cast<char*>(arena->Allocate(5, 1)), text + 10);
    ASSERT_GT(arena->MappedBytes(), std::size_t{2} << 20) << "several blocks";

    PageArena::Destroy(arena);
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    unsigned char resident = 0;
    for (char* at : {const_cast<char*>(record), starts.front(), starts.back()}) {
        void* const pageStart = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(at) / page * page);
        EXPECT_EQ(::mincore(pageStart, 1, &resident), -1) << "still mapped";
        EXPECT_EQ(errno, ENOMEM);
    }
}

// Whether the page at the address is mapped.
bool Mapped(const void* at)
{
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    unsigned char resident = 0;
    return ::mincore(reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(at) / page * page), 1, &resident) == 0;
}

// The huge blocks of a recycling arena go to the process's pool when it ends,
// and the next such arena is made in them, with what was written there
// still there (nothing is cleared); the pool keeps no more than its bound,
// unmaps what does not fit and anything that is not whole huge pages, and
// gives everything back when released.
TEST(RecycledPages, AGoneArenasBlocksMakeTheNextOneAndThePoolIsBounded)
{
    ReleaseRecycledPages();
    PageArena* first = PageArena::MakeInside(std::size_t{3} << 20, true);
    auto* written = static_cast<unsigned char*>(first->Allocate(1000, 8));
    std::memset(written, 0xa5, 1000);
    const void* const firstAt = first;
    PageArena::Destroy(first);
    EXPECT_EQ(RecycledPageBytes(), std::size_t{4} << 20) << "its one block of two huge pages";
    EXPECT_TRUE(Mapped(firstAt));

    PageArena* second = PageArena::MakeInside(std::size_t{1} << 20, true);
    EXPECT_EQ(static_cast<const void*>(second), firstAt) << "made in the block the first one gave back";
    EXPECT_EQ(RecycledPageBytes(), std::size_t{2} << 20) << "the rest of that block stays in the pool";
    EXPECT_EQ(written[999], 0xa5) << "recycled memory is not cleared";
    PageArena::Destroy(second);
    EXPECT_EQ(RecycledPageBytes(), std::size_t{4} << 20) << "the two pieces are one again";

    // More than the bound: what does not fit goes back to the system.
    std::vector<PageMapping> mappings;
    for (int i = 0; i < 6; ++i)
        mappings.push_back(MapRecyclablePages(std::size_t{8} << 20));
    for (const PageMapping& mapping : mappings)
        RecyclePages(mapping);
    EXPECT_LE(RecycledPageBytes(), kRecycledBytes);
    EXPECT_FALSE(Mapped(mappings.back().at)) << "beyond the bound";
    const PageMapping small = MapRecyclablePages(1000);
    RecyclePages(small);
    EXPECT_FALSE(Mapped(small.at)) << "no huge pages, not kept";

    ReleaseRecycledPages();
    EXPECT_EQ(RecycledPageBytes(), 0u);
    EXPECT_FALSE(Mapped(firstAt));
    EXPECT_FALSE(Mapped(mappings.front().at));
}

// An arena that does not recycle unmaps its blocks when it ends, and takes
// nothing from the pool.
TEST(RecycledPages, AnArenaThatDoesNotRecycleLeavesThePoolAlone)
{
    ReleaseRecycledPages();
    RecyclePages(MapRecyclablePages(std::size_t{4} << 20));
    ASSERT_EQ(RecycledPageBytes(), std::size_t{4} << 20);
    PageArena* arena = PageArena::MakeInside(std::size_t{3} << 20);
    EXPECT_EQ(RecycledPageBytes(), std::size_t{4} << 20);
    const void* const at = arena;
    PageArena::Destroy(arena);
    EXPECT_EQ(RecycledPageBytes(), std::size_t{4} << 20);
    EXPECT_FALSE(Mapped(at));
    ReleaseRecycledPages();
}

}  // namespace page_arena_test
}  // namespace tqc
