#include "kernel/blocks/block_registry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kernel/blocks/block_messages.h"
#include "kernel/blocks/testing/block_fixture.h"

namespace Qev::testing {
namespace {

TEST(BlockRegistryTest, EveryRowIsUniqueCompleteAndCreatesItsBlock)
{
    BlockFixture fixture;
    std::set<std::string> ids;
    ASSERT_EQ(KernelBlockRows().size(), KernelBlockRegistrations().size());
    for (const kernel_block_registration& entry : KernelBlockRegistrations()) {
        SCOPED_TRACE(entry.classID);
        EXPECT_TRUE(ids.insert(entry.classID).second);
        EXPECT_NE(entry.name, nullptr);
        EXPECT_NE(entry.category, nullptr);
        EXPECT_NE(entry.bitmap, 0u);
        EXPECT_TRUE(entry.description || block_messages::Lookup(static_cast<unsigned>(entry.descriptionID), 1033));
        EXPECT_EQ(FindKernelBlock(entry.classID), &entry);
        if (BlockFixture::NeedsInitInfos(entry.classID))
            continue;
        IBlockOperations* block = fixture.Make(entry.classID);
        // The placeholder has the pins that the loader gives it, none of its own.
        if (std::string(entry.classID) != "block_placeholder") {
            EXPECT_GT(BlockFixture::Pins(block).GetParameters()->GetCount(), 0);
        }
    }
    EXPECT_EQ(FindKernelBlock("no_such_block"), nullptr);
}

TEST(BlockRegistryTest, TheStringTableIsSortedWithoutDuplicates)
{
    std::size_t count = 0;
    const tqc::StringTableEntry* entries = block_messages::Entries(count);
    for (std::size_t i = 1; i < count; ++i)
        EXPECT_LT(entries[i - 1].id, entries[i].id) << entries[i].id;
}

}  // namespace
}  // namespace Qev::testing
