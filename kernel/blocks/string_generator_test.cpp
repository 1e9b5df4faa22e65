#include "kernel/blocks/string_generator.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kernel/blocks/testing/block_fixture.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeLayouts.h"

namespace Qev::testing {
namespace string_generator_test {

class StringGeneratorTest : public ::testing::Test {
protected:
    static std::set<std::string> ParameterIDs(IBlockOperations* block)
    {
        std::set<std::string> ids;
        auto* parameters = BlockFixture::Pins(block).GetParameters();
        for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
            ids.insert(parameters->GetAt(i)->GetID());
        return ids;
    }
    static IDatatypeLayout* ValueLayout(IBlockOperations* block)
    {
        return dynamic_cast<IBlockLayoutOperations&>(*block->GetLayout()).GetParameterLayout("value");
    }
    BlockFixture fixture;
};

TEST_F(StringGeneratorTest, TheStringTypeShapesTheParametersAndTheValueLayout)
{
    IBlockOperations* block = fixture.Make("string_generator");
    EXPECT_EQ(ParameterIDs(block), (std::set<std::string>{"value", "continuous_output", "string_type"}));
    EXPECT_EQ(ValueLayout(block), nullptr);

    fixture.ClearEvents();
    ASSERT_TRUE(fixture.SetParameter(block, "string_type", "1"));
    EXPECT_EQ(ParameterIDs(block),
              (std::set<std::string>{"value", "continuous_output", "string_type", "filename_filter",
                                     "filename_save_mode", "filename_must_exist", "filename_overwrite_prompt"}));
    EXPECT_EQ(ValueText(BlockFixture::Parameter(block, "filename_filter")), kDefaultFilenameFilter);
    EXPECT_EQ(ValueText(BlockFixture::Parameter(block, "filename_save_mode")), "0");
    auto* file = dynamic_cast<IFilenameDatatypeLayout*>(ValueLayout(block));
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->GetFilter(), kDefaultFilenameFilter);
    EXPECT_EQ(fixture.services.events.signatureChanges.size(), 1u);

    ASSERT_TRUE(fixture.SetParameter(block, "filename_filter", "Patches (*.qevx)|*.qevx||"));
    file = dynamic_cast<IFilenameDatatypeLayout*>(ValueLayout(block));
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->GetFilter(), "Patches (*.qevx)|*.qevx||");
    ASSERT_TRUE(fixture.SetParameter(block, "filename_save_mode", "1"));
    EXPECT_TRUE(dynamic_cast<IFilenameDatatypeLayout*>(ValueLayout(block))->GetSaveMode());

    ASSERT_TRUE(fixture.SetParameter(block, "string_type", "2"));
    EXPECT_EQ(ParameterIDs(block), (std::set<std::string>{"value", "continuous_output", "string_type",
                                                          "foldername_has_new_folder_button"}));
    EXPECT_NE(dynamic_cast<IFoldernameDatatypeLayout*>(ValueLayout(block)), nullptr);

    ASSERT_TRUE(fixture.SetParameter(block, "string_type", "0"));
    EXPECT_EQ(ParameterIDs(block), (std::set<std::string>{"value", "continuous_output", "string_type"}));
    EXPECT_EQ(ValueLayout(block), nullptr);
}

TEST_F(StringGeneratorTest, EmitsItsValueAndIgnoresTypeChangesWhileRunning)
{
    IBlockOperations* block = fixture.Make("string_generator");
    ASSERT_TRUE(fixture.SetParameter(block, "value", "hello"));
    ASSERT_TRUE(fixture.Prepare(block));
    fixture.clock.now = 20;
    ASSERT_TRUE(block->Execute());
    EXPECT_EQ(ValueText(BlockFixture::Output(block, "output")), "hello");
    EXPECT_FALSE(fixture.SetParameter(block, "string_type", "1"));  // design time only
    EXPECT_EQ(ParameterIDs(block).count("filename_filter"), 0u);
}

}  // namespace string_generator_test
}  // namespace Qev::testing
