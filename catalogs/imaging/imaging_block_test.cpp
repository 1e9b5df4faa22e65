// The operations the imaging blocks share: the finders that never throw, the
// combo item count, the messages formatted from the module's string table,
// and the init infos made like another.
#include "catalogs/imaging/imaging_block.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalogs/imaging/imaging_classes.h"
#include "catalogs/imaging/imaging_messages.h"
#include "sdk/module_resources.h"
#include "sdk/testing/catalog_block_fixture.h"

namespace Qev::testing {
namespace imaging_block_test {

// A block with an int, a bool, a combo and a parameter without a layout.
class HelperBlock : public CImagingBlock {
public:
    explicit HelperBlock(const OBJECT_CREATIONCTX* context) : CImagingBlock(context) {}

    using CImagingBlock::FindParameterDatatype;
    using CImagingBlock::FindParameterSignature;
    using CImagingBlock::GetParameterComboItemCount;
    using CImagingBlock::GetParameterPin;

protected:
    void InitSignature() override
    {
        RegisterIntParameter(pin_info("count"), 3);
        RegisterBoolParameter(pin_info("flag"), true);
        pin_info mode("mode");
        combo_layout& items = mode.combo(5, true, true);
        for (int i = 0; i < 5; ++i)
            items.item(i, "item " + std::to_string(i));
        RegisterIntParameter(mode, 0);
    }
};

std::string LogicFailure(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ICastException& e) {
        return std::string("cast: ") + e.GetDescription();
    } catch (const ILogicException& e) {
        return std::string("logic: ") + e.GetDescription();
    }
    return "none";
}

using ImagingBlockTest = CatalogBlockTest;

TEST_F(ImagingBlockTest, FindersAnswerNullForAMissingParameterOrOneOfAnotherDatatype)
{
    counted<HelperBlock> block = MakeBlock<HelperBlock>();
    EXPECT_EQ(block->FindParameterDatatype<IBool>("count"), nullptr);
    EXPECT_EQ(block->FindParameterDatatype<IInt>("flag"), nullptr);
    EXPECT_EQ(block->FindParameterDatatype<IBool>("absent"), nullptr);
    ASSERT_NE(block->FindParameterDatatype<IInt>("count"), nullptr);
    EXPECT_EQ(block->FindParameterDatatype<IInt>("count")->GetValue(), 3);
    EXPECT_TRUE(block->FindParameterDatatype<IBool>("flag")->GetValue());
    EXPECT_EQ(block->FindParameterSignature("absent"), nullptr);
    ASSERT_NE(block->FindParameterSignature("count"), nullptr);
    EXPECT_STREQ(block->FindParameterSignature("count")->GetID(), "count");
    EXPECT_EQ(block->GetParameterPin("count"), block->FindParameterSignature("count")->GetPin());
}

TEST_F(ImagingBlockTest, ComboItemCountOfAComboAndWhatElseThrows)
{
    counted<HelperBlock> block = MakeBlock<HelperBlock>();
    EXPECT_EQ(block->GetParameterComboItemCount("mode"), 5);
    EXPECT_EQ(LogicFailure([&] { block->GetParameterComboItemCount("count"); }), "cast: Invalid type cast.\n");
}

TEST_F(ImagingBlockTest, AFormattedStringTableTextKeepsItsFirst511Characters)
{
    RegisterModuleStringTable(&imaging::LookUpImagingMessage);
    // The colour model description of the converter is 581 characters long.
    const std::string whole = imaging::LookUpImagingMessage(151, imaging::kEnglish);
    ASSERT_GT(whole.size(), 511u);
    const std::string formatted = FormatResourceString(151);
    EXPECT_EQ(formatted.size(), 511u);
    EXPECT_EQ(formatted, whole.substr(0, 511));
    EXPECT_EQ(FormatResourceString(146), "Input image");
    EXPECT_EQ(FormatResourceString(99999), "");
    // The message-id form of an Error.
    counted<HelperBlock> block = MakeBlock<HelperBlock>();
    block->NotifyError(151);
    block->NotifyError(146);
    EXPECT_EQ(Posted(MESSAGE_LEVEL_ERROR), (std::vector<std::string>{whole.substr(0, 511), "Input image"}));
    EXPECT_STREQ(RectParameterDescription(),
                 "In the case that the selected drawing operation is a Filled Rectangle or a frame rectangle, this "
                 "paramater specifies the position and size of the rectangle.\nIf set to null, then the rectangle "
                 "covers the whole image.");
}

TEST(ImagingBlockInitInfos, ANullInitInfoGivesNoneWithoutTheKernelServices)
{
    EXPECT_FALSE(CloneDatatypeInitInfo(nullptr, nullptr));
    EXPECT_FALSE(CreateDatatypeInitInfoOfClass(nullptr, nullptr));
    EXPECT_FALSE(CloneDatatypeInitInfo<IBaseImageInitInfo>(nullptr, nullptr));
}

// Kernel services that make no image init info: the cast exception, not an
// empty init info to fill.
TEST_F(ImagingBlockTest, AnImageInitInfoTheKernelCannotMakeIsACastFailure)
{
    EXPECT_EQ(LogicFailure([&] { CreateImageInitInfo(&services); }), "cast: Invalid type cast.\n");
}

}  // namespace imaging_block_test
}  // namespace Qev::testing
