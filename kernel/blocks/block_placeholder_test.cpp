#include "kernel/blocks/block_placeholder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/blocks/testing/block_fixture.h"

namespace Qev::testing {
namespace block_placeholder_test {

constexpr const char* kInitText =
    "Init method invoked for a block stub (kernel object). The block cannot this run as the stub is simply a "
    "placeholder for the original block.\n";
constexpr const char* kExecuteText =
    "Execute method invoked for a block stub (kernel object). The block cannot this run as the stub is simply a "
    "placeholder for the original block.\n";
constexpr const char* kChangingText =
    "OnChangingParameter method invoked for a block stub (kernel object). The parameter will be allowed to change; "
    "however, the correctness of the new signature cannot be confirmed.\n";

bool Posted(const std::vector<std::string>& messages, const char* text)
{
    for (const std::string& message : messages)
        if (message == text)
            return true;
    return false;
}

// The loader hands the placeholder the signature stored for the missing block:
// here the signature of another block stands in for it.
TEST(BlockPlaceholder, KeepsTheStoredPinsAcceptsChangesAndNeverRuns)
{
    BlockFixture fixture;
    IBlockOperations* stored = fixture.Make("int_generator");
    IBlockOperations* placeholder = fixture.Make("block_placeholder");
    EXPECT_EQ(BlockFixture::Pins(placeholder).GetParameters()->GetCount(), 0);
    placeholder->InitInstance(stored->GetSignature(), stored->GetLayout(), "private text");
    ASSERT_EQ(placeholder->GetSignature(), stored->GetSignature());
    EXPECT_NE(BlockFixture::Pins(placeholder).GetOutputs()->GetItem("output"), nullptr);
    EXPECT_EQ(placeholder->GetPrivateData(), nullptr);

    fixture.ClearEvents();
    EXPECT_TRUE(fixture.SetParameter(placeholder, "value", "42"));
    EXPECT_EQ(ValueText(BlockFixture::Parameter(placeholder, "value")), "42");
    EXPECT_TRUE(Posted(fixture.Messages(MESSAGE_LEVEL_ERROR), kChangingText));

    fixture.ClearEvents();
    EXPECT_FALSE(fixture.Init(placeholder));
    EXPECT_TRUE(Posted(fixture.Messages(MESSAGE_LEVEL_ERROR), kInitText));
    fixture.ClearEvents();
    EXPECT_FALSE(placeholder->Execute());
    EXPECT_TRUE(Posted(fixture.Messages(MESSAGE_LEVEL_ERROR), kExecuteText));
}

}  // namespace block_placeholder_test
}  // namespace Qev::testing
