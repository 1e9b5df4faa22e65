#include "kernel/engine/engine_messages.h"

#include <gtest/gtest.h>

namespace Qev {
namespace engine_messages_test {

TEST(EngineMessagesTest, TheStringTableIsSortedWithoutDuplicates)
{
    std::size_t count = 0;
    const tqc::StringTableEntry* entries = engine_messages::Entries(count);
    ASSERT_GT(count, 0u);
    for (std::size_t i = 1; i < count; ++i)
        EXPECT_LT(entries[i - 1].id, entries[i].id) << entries[i].id;
}

// Without a module string table (a test, a host that links the engine alone)
// the engine still reports its own words.
TEST(EngineMessagesTest, NumberedTextsFallBackToTheEnginesOwn)
{
    EXPECT_EQ(engine_messages::Text(engine_messages::kPatchContainsLoops), "Patch contains loops.\n");
    EXPECT_STREQ(engine_messages::Exception(engine_messages::kNotInitialized).GetDescription(),
                 "Engine has not been initialized.\n");
    EXPECT_EQ(engine_messages::Fill(engine_messages::kExcludedBlock, "a%1%b", "kernel", "int"),
              "a%1%b (kernel, int)\n")
        << "arguments are taken as they stand";
}

}  // namespace engine_messages_test
}  // namespace Qev
