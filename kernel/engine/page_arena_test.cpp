#include "kernel/engine/page_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace Qev {
namespace {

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
    CPageArena arena;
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
    CPageArena arena;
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
    CPageArena arena;
    std::pmr::unordered_map<int, std::pmr::vector<int>> map(&arena);
    for (int i = 0; i < 10000; ++i)
        map.emplace(i, std::pmr::vector<int>{i, i + 1});
    ASSERT_EQ(map.size(), 10000u);
    EXPECT_EQ(map.at(1234), (std::pmr::vector<int>{1234, 1235}));
    EXPECT_EQ(map.at(1234).get_allocator().resource(), &arena);
    EXPECT_GT(arena.MappedBytes(), 0u);
}

}  // namespace
}  // namespace Qev
