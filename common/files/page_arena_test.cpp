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

}  // namespace page_arena_test
}  // namespace tqc
