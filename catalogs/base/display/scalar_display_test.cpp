// ScalarDisplay made by class id and driven through its hooks: the rows it
// paints (compared with the texts drawn where they belong), its inputs'
// datatypes, its parameters' changes, and its labels kept across a start.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/drawing/image_canvas.h"
#include "common/drawing/text.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace scalar_display_test {

using namespace Qev;
using namespace Qev::testing;
namespace draw = tqc::draw;

constexpr int kWidth = 200;
constexpr int kRowHeight = 20;

// A picture of the area, white, as a window gives it.
struct Picture {
    explicit Picture(int rows) : height(rows * kRowHeight), pixels(std::size_t(kWidth * height * 4), 255) {}
    draw::ImageView View() { return {pixels.data(), kWidth, height, kWidth * 4, draw::PixelFormat::Bgrx32}; }
    int height;
    std::vector<std::uint8_t> pixels;
};

void SetRunState(DrivenBlock& block, bool running)
{
    dynamic_cast<CBlockSchedulingInfoImpl&>(*dynamic_cast<IBlockOperations&>(*block.Block()).GetSchedulingInfo())
        .SetRunState(running ? 2 : 0);
}

// What the block paints into an area of `rows` rows of 20 pixels, the whole
// document shown.
Picture Painted(DrivenBlock& block, int rows)
{
    Picture picture(rows);
    draw::CTQImageCanvas canvas(picture.View());
    block.Operations().DrawOwnerDrawnArea(&canvas, {0, 0, 99, 15}, {0, 0, double(kWidth), double(picture.height)}, 0);
    canvas.detach();
    return picture;
}

// The rows drawn as they should be: each label on the left, each value on the
// right of the widest label, in the default font, black.
Picture Expected(const std::vector<std::pair<std::string, std::string>>& rows, bool emptyLabelsDrawn = true)
{
    Picture picture(int(rows.size()));
    draw::CTQImageCanvas canvas(picture.View());
    draw::LogFont logFont;
    const draw::FontSpec font = draw::fontFromLogFont(logFont);
    double labelWidth = 0;
    for (const auto& row : rows)
        labelWidth = std::max(labelWidth, canvas.measureText(row.first, font).width);
    draw::TextFormat left;
    left.vertical = draw::VAlign::Center;
    left.singleLine = true;
    draw::TextFormat right = left;
    right.horizontal = draw::HAlign::Far;
    const double rowHeight = double(picture.height) * 15 / 15 / double(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double top = int(i * rowHeight), bottom = int((i + 1) * rowHeight);
        if (emptyLabelsDrawn || !rows[i].first.empty())
            canvas.drawTextInBox(rows[i].first, font, {0, 0, 0, 255}, {0, top, kWidth, bottom - top}, left);
        canvas.drawTextInBox(rows[i].second, font, {0, 0, 0, 255},
                             {labelWidth, top, kWidth - labelWidth, bottom - top}, right);
    }
    canvas.detach();
    return picture;
}

bool Same(const Picture& a, const Picture& b) { return a.pixels == b.pixels; }

// A started display with one input of the kernel class per row.
struct Running {
    explicit Running(const std::vector<const char*>& classes)
    {
        EXPECT_TRUE(block.SetInt("nInput", std::int32_t(classes.size())));
        for (std::size_t i = 0; i < classes.size(); ++i) {
            const std::string id = "Input00" + std::to_string(i);
            inputs.push_back(block.Feed(id.c_str(), classes[i]));
        }
    }
    bool Start()
    {
        if (!block.Start())
            return false;
        SetRunState(block, true);
        return true;
    }
    DrivenBlock block{"Display"};
    std::vector<IDatatype*> inputs;
};

TEST(ScalarDisplay, TheValuesShownWhileRunning)
{
    Running run({"double", "int", "bool"});
    ASSERT_TRUE(run.block.SetInt("DisplayNDD", 2));
    ASSERT_TRUE(run.Start());
    dynamic_cast<IDouble&>(*run.inputs[0]).SetValue(0.3);
    dynamic_cast<IInt&>(*run.inputs[1]).SetValue(5);
    dynamic_cast<IBool&>(*run.inputs[2]).SetValue(true);
    ASSERT_TRUE(run.block.Execute());
    EXPECT_TRUE(Same(Painted(run.block, 3), Expected({{"Input 0", "0.29"}, {"Input 1", "5.00"}, {"Input 2", "1.00"}})));
    // The digits change while running; 0 cuts at the point.
    ASSERT_TRUE(run.block.SetInt("DisplayNDD", 0));
    EXPECT_TRUE(Same(Painted(run.block, 3), Expected({{"Input 0", "0"}, {"Input 1", "5"}, {"Input 2", "1"}})));
    ASSERT_TRUE(run.block.SetInt("DisplayNDD", 10));
    EXPECT_TRUE(Same(Painted(run.block, 3),
                     Expected({{"Input 0", "0.2999999999"}, {"Input 1", "5.0000000000"}, {"Input 2", "1.0000000000"}})));
    // Not running: the labels and "0.00000".
    SetRunState(run.block, false);
    EXPECT_TRUE(Same(Painted(run.block, 3), Expected({{"Input 0", "0.00000"}, {"Input 1", "0.00000"}, {"Input 2", "0.00000"}})));
}

// A docked display narrower than a label and its value: the value is drawn
// whole and nothing of the label falls on it or on the space before it.
TEST(ScalarDisplay, InAnAreaTooNarrowForBothTheValueStaysWholeAndTheLabelIsCut)
{
    Running run({"double"});
    ASSERT_TRUE(run.block.SetInt("DisplayNDD", 10));
    ASSERT_TRUE(run.Start());
    dynamic_cast<IDouble&>(*run.inputs[0]).SetValue(12.5);
    ASSERT_TRUE(run.block.Execute());
    constexpr double kNarrow = 90;
    Picture painted(1);
    {
        draw::CTQImageCanvas canvas(painted.View());
        run.block.Operations().DrawOwnerDrawnArea(&canvas, {0, 0, 99, 15}, {0, 0, kNarrow, double(kRowHeight)}, 0);
        canvas.detach();
    }
    // The value alone, right-aligned in the narrow area.
    Picture value(1);
    draw::CTQImageCanvas canvas(value.View());
    const draw::FontSpec font = draw::fontFromLogFont(draw::LogFont{});
    const std::string text = "12.5000000000";
    const double valueWidth = canvas.measureText(text, font).width;
    const double labelWidth = canvas.measureText("Input 0", font).width;
    ASSERT_GT(labelWidth + valueWidth, kNarrow) << "the case needs an area narrower than both";
    ASSERT_LT(valueWidth, kNarrow);
    draw::TextFormat right;
    right.vertical = draw::VAlign::Center;
    right.singleLine = true;
    right.horizontal = draw::HAlign::Far;
    canvas.drawTextInBox(text, font, {0, 0, 0, 255}, {labelWidth, 0, kNarrow - labelWidth, double(kRowHeight)}, right);
    canvas.detach();
    // A space's width before the value stays blank: the label keeps the whole characters that fit.
    const int valueLeft = int(kNarrow - valueWidth - canvas.measureText(" ", font).width);
    int differing = 0, labelInk = 0;
    for (int y = 0; y < kRowHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t at = std::size_t((y * kWidth + x) * 4);
            const bool same = std::memcmp(&painted.pixels[at], &value.pixels[at], 3) == 0;
            if (x >= valueLeft)
                differing += same ? 0 : 1;
            else if (!same)
                ++labelInk;
        }
    EXPECT_EQ(differing, 0) << "label ink where the value is";
    EXPECT_GT(labelInk, 0) << "the label's start is drawn";
}

// Each value the block stores repaints its area.
TEST(ScalarDisplay, EachActivationRepaints)
{
    Running run({"double"});
    ASSERT_TRUE(run.Start());
    Repaints repaints(run.block.Block());
    ASSERT_TRUE(run.block.Execute());
    ASSERT_TRUE(run.block.Execute());
    EXPECT_EQ(repaints.count, 2);
}

TEST(ScalarDisplay, OnlyIntDoubleAndBoolInputs)
{
    Running run({"double", "string"});
    EXPECT_FALSE(run.block.Start());
    ASSERT_FALSE(run.block.messages.empty());
    EXPECT_NE(run.block.messages.front().find("Only integer, double or bool datatypes are supported. Current "
                                              "datatype is of type (kernel,string)"),
              std::string::npos)
        << run.block.messages.front();
}

TEST(ScalarDisplay, TheDigitsAreHeldToZeroToTwenty)
{
    DrivenBlock block("Display");
    ASSERT_TRUE(block.SetInt("DisplayNDD", 25));
    EXPECT_EQ(block.GetInt("DisplayNDD"), 20);
    EXPECT_EQ(block.signatureChanges, 1);
    ASSERT_TRUE(block.SetInt("DisplayNDD", -1));
    EXPECT_EQ(block.GetInt("DisplayNDD"), 0);
    EXPECT_EQ(block.signatureChanges, 2);
    ASSERT_TRUE(block.SetInt("DisplayNDD", 7));
    EXPECT_EQ(block.signatureChanges, 2);
}

TEST(ScalarDisplay, TheRowsFollowTheNumberOfInputs)
{
    DrivenBlock block("Display");
    auto* inputs = Pins(block.Block()).GetInputs();
    ASSERT_TRUE(block.SetInt("nInput", 3));
    ASSERT_EQ(inputs->GetCount(), 3);
    EXPECT_STREQ(inputs->GetAt(2)->GetID(), "Input002");
    EXPECT_STREQ(inputs->GetAt(2)->GetName(), "Input 2");
    EXPECT_EQ(block.signatureChanges, 1);
    EXPECT_TRUE(Same(Painted(block, 3), Expected({{"Input 0", "0.00000"}, {"Input 1", "0.00000"}, {"Input 2", "0.00000"}})));
    ASSERT_TRUE(block.SetInt("nInput", 1));
    ASSERT_EQ(inputs->GetCount(), 1);
    EXPECT_STREQ(inputs->GetAt(0)->GetID(), "Input000");
    EXPECT_EQ(block.signatureChanges, 2);
    EXPECT_TRUE(Same(Painted(block, 1), Expected({{"Input 0", "0.00000"}})));
    EXPECT_FALSE(block.SetInt("nInput", 17));
    EXPECT_FALSE(block.SetInt("nInput", 0));
}

TEST(ScalarDisplay, LabelsStayAcrossTheStartAndTheDialog)
{
    Running run({"int", "int"});
    // The dialog opened before the run and closed keeps the labels it copied.
    ASSERT_EQ(run.block.Operations().CreateCustomWindow(nullptr), nullptr);
    run.block.Operations().DestroyCustomWindow();
    ASSERT_TRUE(run.Start());
    dynamic_cast<IInt&>(*run.inputs[0]).SetValue(-7);
    dynamic_cast<IInt&>(*run.inputs[1]).SetValue(12);
    ASSERT_TRUE(run.block.Execute());
    EXPECT_TRUE(Same(Painted(run.block, 2), Expected({{"Input 0", "-7.0000000000"}, {"Input 1", "12.0000000000"}})));
}

}  // namespace scalar_display_test
