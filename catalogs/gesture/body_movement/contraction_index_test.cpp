// The contraction index block made by the kernel and driven through its
// hooks: the index of filled and thin blobs, the running width and height
// ratios over a sequence of blobs with their reset, the eccentricity against
// the blob's own moments, the outputs that the switches bring and remove, and
// the refusal to switch the last output off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "qev/IBlob2D.h"
#include "qev/IScalarDatatypes.h"
#include "catalogs/gesture/testing/blob_masks.h"
#include "sdk/testing/catalog_kernel.h"

namespace contraction_index_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "QevGP";
constexpr const char* kClass = "ContractionIndex";
constexpr const char* kInput = "InputBlob";

using Rows = std::vector<std::string>;

Rows Filled(int width, int height) { return Rows(std::size_t(height), std::string(std::size_t(width), '#')); }

double Value(DrivenBlock& block, const char* id) { return dynamic_cast<IDouble&>(*block.Output(id)).GetValue(); }

// The blob on the input drawn again, as a new value.
void Redraw(IBlob2D& blob, const Rows& rows, std::int32_t x, std::int32_t y)
{
    DrawBlobMask(blob, rows, x, y);
    Renew(&blob);
}

bool HasOutput(DrivenBlock& block, const char* id) { return Pins(block.Block()).GetOutputs()->Contains(id); }

// sqrt(1 - b^2 / a^2) with a and b the equivalent ellipse's axes from the
// rows' own second-order central moments.
double MomentEccentricity(const Rows& rows)
{
    double m00 = 0, m10 = 0, m01 = 0;
    for (std::size_t j = 0; j < rows.size(); ++j)
        for (std::size_t i = 0; i < rows[j].size(); ++i)
            if (rows[j][i] == '#') {
                m00 += 1;
                m10 += double(i);
                m01 += double(j);
            }
    const double cx = m10 / m00, cy = m01 / m00;
    double u20 = 0, u02 = 0, u11 = 0;
    for (std::size_t j = 0; j < rows.size(); ++j)
        for (std::size_t i = 0; i < rows[j].size(); ++i)
            if (rows[j][i] == '#') {
                u20 += (double(i) - cx) * (double(i) - cx);
                u02 += (double(j) - cy) * (double(j) - cy);
                u11 += (double(i) - cx) * (double(j) - cy);
            }
    u20 /= m00;
    u02 /= m00;
    u11 /= m00;
    const double root = std::sqrt(4 * u11 * u11 + (u20 - u02) * (u20 - u02)) / 2;
    const double l1 = (u20 + u02) / 2 + root, l2 = std::max(0.0, (u20 + u02) / 2 - root);
    return std::sqrt(1 - l2 / l1);
}

struct IndexCase {
    const char* name;
    Rows rows;
    double index;
};

TEST(ContractionIndexBlock, AreaOverTheRectangleAndTheEllipseEccentricity)
{
    const Rows disc = {"..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###.."};
    const Rows bar = Filled(12, 2);
    const Rows diagonal = {"#....", ".#...", "..#..", "...#.", "....#"};
    const IndexCase cases[] = {
        {"filled rectangle", Filled(5, 3), 1.0},
        {"disc", disc, 37.0 / 49},
        {"bar", bar, 1.0},
        {"thin diagonal", diagonal, 5.0 / 25},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block(kClass, kCatalog);
        ASSERT_TRUE(block.SetBool("ComputeEllipseEccentricity", true));
        FeedBlobMask(block, kInput, c.rows, 3, 4, 40, 30);
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("OutputIndex"));
        EXPECT_TRUE(block.Renewed("OutputIndexEcc"));
        EXPECT_NEAR(Value(block, "OutputIndex"), c.index, 1e-12);
        EXPECT_NEAR(Value(block, "OutputIndexEcc"), MomentEccentricity(c.rows), 1e-9);
        EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
    }
    // A disc is nearly round, a thin line the most elongated.
    EXPECT_LT(MomentEccentricity(disc), 0.05);
    EXPECT_NEAR(MomentEccentricity(diagonal), 1.0, 1e-9);
}

struct RatioStep {
    int width, height;
    double widthRatio, heightRatio;
};

TEST(ContractionIndexBlock, RatiosOfTheSmallestRectangleSinceTheReset)
{
    DrivenBlock block(kClass, kCatalog);
    EnabledEvents enabled(block.Block());
    ASSERT_TRUE(block.SetBool("ComputeMinWidthRectRatio", true));
    ASSERT_TRUE(block.SetBool("ComputeMinHeightRectRatio", true));
    EXPECT_EQ(enabled.events, (std::vector<std::string>{"Reset+", "Reset+"}));
    IBlob2D& blob = FeedBlobMask(block, kInput, Filled(4, 5), 0, 0, 20, 10);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    const RatioStep steps[] = {
        {4, 5, 1.0, 1.0},          // the first blob is the smallest so far
        {8, 5, 0.5, 1.0},          // grows in width
        {8, 10, 0.5, 0.5},         // and in height
        {2, 10, 1.0, 0.5},         // narrower than ever
        {4, 5, 0.5, 1.0},          // back to the first height
    };
    for (const RatioStep& step : steps) {
        SCOPED_TRACE(std::to_string(step.width) + " x " + std::to_string(step.height));
        Redraw(blob, Filled(step.width, step.height), 1, 0);
        ASSERT_TRUE(block.Execute());
        EXPECT_DOUBLE_EQ(Value(block, "OutputIndexMinWidth"), step.widthRatio);
        EXPECT_DOUBLE_EQ(Value(block, "OutputIndexMinHeight"), step.heightRatio);
    }
    // After a reset the next blob is the smallest again.
    ASSERT_TRUE(block.FireTrigger("Reset"));
    Redraw(blob, Filled(10, 10), 0, 0);
    ASSERT_TRUE(block.Execute());
    EXPECT_DOUBLE_EQ(Value(block, "OutputIndexMinWidth"), 1.0);
    EXPECT_DOUBLE_EQ(Value(block, "OutputIndexMinHeight"), 1.0);
    Redraw(blob, Filled(20, 10), 0, 0);
    ASSERT_TRUE(block.Execute());
    EXPECT_DOUBLE_EQ(Value(block, "OutputIndexMinWidth"), 0.5);
    block.Finish();
    // A new run starts the minima again.
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_DOUBLE_EQ(Value(block, "OutputIndexMinWidth"), 1.0);
}

TEST(ContractionIndexBlock, ABlobWithoutAreaLeavesTheOutputsAsTheyWere)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetBool("ComputeMinWidthRectRatio", true));
    IBlob2D& blob = FeedBlobMask(block, kInput, Filled(2, 2), 0, 0, 10, 10);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("OutputIndex"));
    EXPECT_TRUE(block.Renewed("OutputIndexMinWidth"));
    for (int pass = 0; pass < 2; ++pass) {
        Redraw(blob, {}, 0, 0);
        ASSERT_TRUE(block.Execute());
        EXPECT_FALSE(block.Renewed("OutputIndex"));
        EXPECT_FALSE(block.Renewed("OutputIndexMinWidth"));
    }
    EXPECT_DOUBLE_EQ(Value(block, "OutputIndex"), 1.0);
    EXPECT_DOUBLE_EQ(Value(block, "OutputIndexMinWidth"), 1.0);
    EXPECT_EQ(block.messages, (std::vector<std::string>{"0: CContractionIndexImpl::Execute -- The blob's rectangle "
                                                        "has no area: no Contraction Index for it.\n"}));
}

TEST(ContractionIndexBlock, SwitchesBringAndRemoveTheirOutputsButNeverTheLast)
{
    DrivenBlock block(kClass, kCatalog);
    auto& pins = Pins(block.Block());
    EXPECT_STREQ(pins.GetInputs()->GetItem(kInput)->GetName(), "Input blob");
    EXPECT_STREQ(pins.GetInputs()->GetItem(kInput)->GetDescription(),
                 "The input blob whose Contraction Index has to be computed.");
    EXPECT_STREQ(pins.GetOutputs()->GetItem("OutputIndex")->GetName(), "Contraction Index");
    EXPECT_STREQ(pins.GetOutputs()->GetItem("OutputIndex")->GetDescription(), "The computed Contraction Index.");
    EXPECT_EQ(pins.GetOutputs()->GetCount(), 1);
    EXPECT_FALSE(pins.GetParameters()->GetItem("Reset")->IsEnabled());

    EXPECT_FALSE(block.SetBool("ComputeBlobCI", false));
    EXPECT_EQ(block.messages, (std::vector<std::string>{"3: The block must have at least one output.\n"}));
    EXPECT_TRUE(HasOutput(block, "OutputIndex"));

    const struct {
        const char* parameter;
        const char* output;
        const char* name;
    } switches[] = {{"ComputeMinHeightRectRatio", "OutputIndexMinHeight", "Min_Height_Rect"},
                    {"ComputeMinWidthRectRatio", "OutputIndexMinWidth", "Min_Width_Rect"},
                    {"ComputeEllipseEccentricity", "OutputIndexEcc", "Eccentricity"}};
    for (const auto& s : switches) {
        SCOPED_TRACE(s.parameter);
        const int before = block.signatureChanges;
        ASSERT_TRUE(block.SetBool(s.parameter, true));
        EXPECT_EQ(block.signatureChanges, before + 1);
        ASSERT_TRUE(HasOutput(block, s.output));
        EXPECT_STREQ(pins.GetOutputs()->GetItem(s.output)->GetName(), s.name);
        EXPECT_STREQ(pins.GetOutputs()->GetItem(s.output)->GetDatatypeClass()->GetID(), "double");
    }
    // With others on, the index goes; the eccentricity alone then stays.
    ASSERT_TRUE(block.SetBool("ComputeBlobCI", false));
    EXPECT_FALSE(HasOutput(block, "OutputIndex"));
    // Reset follows the last change of the two minimum switches.
    ASSERT_TRUE(block.SetBool("ComputeMinHeightRectRatio", false));
    EXPECT_FALSE(pins.GetParameters()->GetItem("Reset")->IsEnabled());
    ASSERT_TRUE(block.SetBool("ComputeMinHeightRectRatio", true));
    EXPECT_TRUE(pins.GetParameters()->GetItem("Reset")->IsEnabled());
    ASSERT_TRUE(block.SetBool("ComputeMinHeightRectRatio", false));
    ASSERT_TRUE(block.SetBool("ComputeMinWidthRectRatio", false));
    EXPECT_FALSE(pins.GetParameters()->GetItem("Reset")->IsEnabled());
    // Refused again (the block's repeat filter keeps the text from being posted twice).
    EXPECT_FALSE(block.SetBool("ComputeEllipseEccentricity", false));
    EXPECT_EQ(block.messages, (std::vector<std::string>{"3: The block must have at least one output.\n"}));
    EXPECT_EQ(pins.GetOutputs()->GetCount(), 1);
    EXPECT_TRUE(HasOutput(block, "OutputIndexEcc"));

    // Only the switched-on output is written.
    FeedBlobMask(block, kInput, {".#.", "###", ".#."}, 0, 0, 10, 10);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("OutputIndexEcc"));
    EXPECT_NEAR(Value(block, "OutputIndexEcc"), 0.0, 1e-12);
}

}  // namespace contraction_index_test
