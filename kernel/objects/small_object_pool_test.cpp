#include "kernel/objects/small_object_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <set>
#include <thread>
#include <vector>

#include "kernel/objects/collection_impl.h"
#include "kernel/objects/pool_allocator.h"
#include "kernel/objects/property_impl.h"

namespace small_object_pool_test {

using Qev::detail::kPooledAlignment;
using Qev::detail::kPooledLargest;
using Qev::detail::PoolAllocate;
using Qev::detail::PooledSlotsInUse;
using Qev::detail::PoolFree;
using Qev::detail::PoolsInUse;

TEST(SmallObjectPool, SlotsOfEverySizeAreAlignedDistinctAndTakenAgain)
{
    // Sizes on both sides of each rounding step, and past the largest pooled.
    const std::size_t sizes[] = {1, 7, 8, 9, 40, 41, 104, 112, 200, 255, 256, 257, 1000};
    for (std::size_t size : sizes) {
        const std::size_t before = PooledSlotsInUse(size);
        std::vector<void*> slots;
        std::set<std::uintptr_t> seen;
        for (int i = 0; i < 3000; ++i) {  // several slabs of the small sizes
            void* slot = PoolAllocate(size);
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slot) % kPooledAlignment, 0u) << size;
            std::memset(slot, i & 0xff, size);
            // No slot overlaps another: each start is new and the bytes kept.
            EXPECT_TRUE(seen.insert(reinterpret_cast<std::uintptr_t>(slot)).second) << size;
            slots.push_back(slot);
        }
        for (std::size_t i = 0; i < slots.size(); ++i)
            ASSERT_EQ(static_cast<unsigned char*>(slots[i])[size - 1], static_cast<unsigned char>(i & 0xff)) << size;
        const bool pooled = PoolsInUse() && size <= kPooledLargest;
        EXPECT_EQ(PooledSlotsInUse(size), pooled ? before + slots.size() : 0u) << size;
        void* last = slots.back();
        for (void* slot : slots)
            PoolFree(slot, size);
        EXPECT_EQ(PooledSlotsInUse(size), pooled ? before : 0u) << size;
        // The slot given back last is the next one taken.
        void* again = PoolAllocate(size);
        if (pooled) {
            EXPECT_EQ(again, last) << size;
        }
        PoolFree(again, size);
    }
    PoolFree(nullptr, 40);
}

TEST(SmallObjectPool, ManyThreadsTakeAndGiveBackAtOnce)
{
    const std::size_t before = PooledSlotsInUse(48);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            std::vector<void*> held;
            for (int round = 0; round < 2000; ++round) {
                void* slot = PoolAllocate(48);
                std::memset(slot, t, 48);
                held.push_back(slot);
                if (round % 3 == 2) {
                    for (void* h : held) {
                        EXPECT_EQ(*static_cast<unsigned char*>(h), static_cast<unsigned char>(t));
                        PoolFree(h, 48);
                    }
                    held.clear();
                }
            }
            for (void* h : held)
                PoolFree(h, 48);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(PooledSlotsInUse(48), before);
}

TEST(SmallObjectPool, KernelObjectsTakeTheirStorageFromThePools)
{
    if (!PoolsInUse())
        GTEST_SKIP() << "objects come from the global operators under the address sanitizer";
    const std::size_t properties = PooledSlotsInUse(sizeof(Qev::CPropertyImpl));
    auto* property = new Qev::CPropertyImpl(Qev::PROPERTY_TYPE_STRING, "Appearance.Pos", "890;40");
    property->AddRef();
    EXPECT_EQ(PooledSlotsInUse(sizeof(Qev::CPropertyImpl)), properties + 1);
    auto* set = new Qev::CPropertyCollectionImpl("gui-mdi");
    set->AddRef();
    set->Add(property);
    property->Release();
    EXPECT_EQ(PooledSlotsInUse(sizeof(Qev::CPropertyImpl)), properties + 1);
    set->Release();  // the set's last reference ends the property too
    EXPECT_EQ(PooledSlotsInUse(sizeof(Qev::CPropertyImpl)), properties);
}

// Containers over the pool allocator keep their nodes (and short arrays) in
// the pools, hold what is put in them through growth and rehashing, and give
// every slot back.
TEST(SmallObjectPool, ContainersOverThePoolAllocatorKeepTheirNodesThere)
{
    using Qev::detail::pool_allocator;
    const auto allPooled = [] {
        std::size_t slots = 0;
        for (std::size_t size = kPooledAlignment; size <= kPooledLargest; size += kPooledAlignment)
            slots += PooledSlotsInUse(size);
        return slots;
    };
    const std::size_t before = allPooled();
    {
        std::map<int, std::string, std::less<>, pool_allocator<std::pair<const int, std::string>>> map;
        std::unordered_map<std::string, int, std::hash<std::string>, std::equal_to<>,
                           pool_allocator<std::pair<const std::string, int>>>
            hash;
        std::vector<int, pool_allocator<int>> numbers;
        for (int i = 0; i < 1000; ++i) {
            map.emplace(i, "block " + std::to_string(i));
            hash.emplace("label " + std::to_string(i), i);
            numbers.push_back(i);
        }
        // A node for each entry of both (the larger arrays from the global operators).
        EXPECT_GE(allPooled(), PoolsInUse() ? before + 2000 : 0u);
        for (int i = 0; i < 1000; i += 3) {
            EXPECT_EQ(map.at(i), "block " + std::to_string(i));
            EXPECT_EQ(hash.at("label " + std::to_string(i)), i);
            EXPECT_EQ(numbers[static_cast<std::size_t>(i)], i);
        }
        for (int i = 0; i < 1000; i += 2) {
            map.erase(i);
            hash.erase("label " + std::to_string(i));
        }
        EXPECT_EQ(map.size(), 500u);
        EXPECT_EQ(hash.count("label 1"), 1u);
        EXPECT_EQ(hash.count("label 2"), 0u);
    }
    EXPECT_EQ(allPooled(), before);
}

}  // namespace small_object_pool_test
