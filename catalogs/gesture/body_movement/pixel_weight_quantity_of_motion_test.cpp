// The pixel-weight quantity of motion block made by the kernel and driven
// blob by blob: the strip an old silhouette leaves, a still and a growing
// blob, the threshold against the halved difference, the matrix weights,
// the warm-up after Init and reset, and the pins its switches change.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qev/IBlob2D.h"
#include "qev/IImage.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "catalogs/gesture/testing/blob_masks.h"
#include "sdk/testing/catalog_kernel.h"

namespace pixel_weight_quantity_of_motion_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "QevGP";
constexpr const char* kClass = "pixel_weight_quantity_of_motion";
constexpr std::int32_t kWidth = 16;
constexpr std::int32_t kHeight = 10;

using Rows = std::vector<std::string>;

Rows Square(int size) { return Rows(std::size_t(size), std::string(std::size_t(size), '#')); }

struct Placed {
    Rows rows;
    std::int32_t x, y;
};

struct StripCase {
    const char* name;
    double threshold;
    std::int32_t normalisation;
    std::vector<Placed> blobs;
    double quantity;       // after the last blob
    std::uint8_t level;    // of the output image at (strip x, strip y)
    std::int32_t stripX, stripY;
};

void PrintTo(const StripCase& c, std::ostream* out) { *out << c.name; }

class PixelWeightCase : public ::testing::TestWithParam<StripCase> {};

std::uint8_t Pixel(DrivenBlock& block, std::int32_t x, std::int32_t y)
{
    auto& image = dynamic_cast<IImage&>(*block.Output("output_image"));
    return static_cast<const std::uint8_t*>(image.GetBuffer())[std::ptrdiff_t(y) * image.GetStep() + x];
}

double Quantity(DrivenBlock& block) { return dynamic_cast<IDouble&>(*block.Output("output_qom")).GetValue(); }

TEST_P(PixelWeightCase, CountsWhatTheOldSilhouetteLeft)
{
    const StripCase& c = GetParam();
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetBool("median", false));
    ASSERT_TRUE(block.SetDouble("threshold", c.threshold));
    ASSERT_TRUE(block.SetInt("normalization;", c.normalisation));
    IBlob2D& blob = FeedBlobMask(block, "input_blob", c.blobs.front().rows, c.blobs.front().x, c.blobs.front().y,
                                 kWidth, kHeight);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    for (std::size_t k = 0; k < c.blobs.size(); ++k) {
        DrawBlobMask(blob, c.blobs[k].rows, c.blobs[k].x, c.blobs[k].y);
        Renew(&blob);
        ASSERT_TRUE(block.Execute());
        // Nothing on the first frame.
        EXPECT_EQ(block.Renewed("output_qom"), k > 0) << k;
    }
    EXPECT_NEAR(Quantity(block), c.quantity, 1e-12);
    EXPECT_EQ(Pixel(block, c.stripX, c.stripY), c.level);
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

constexpr std::int32_t kImageArea = 0, kRectangleArea = 1, kBlobArea = 2;

INSTANTIATE_TEST_SUITE_P(
    Blobs, PixelWeightCase,
    ::testing::Values(
        // Moved right by 2: the 2 x 4 strip at columns 2 and 3 is 255 / 2 = 128, over 10: 255.
        StripCase{"moved by 2", 10.0, kBlobArea, {{Square(4), 2, 3}, {Square(4), 4, 3}}, 8.0 / 16, 255, 3, 4},
        StripCase{"moved by 1 over the frame", 10.0, kImageArea, {{Square(4), 2, 3}, {Square(4), 3, 3}},
                  4.0 / (kWidth * kHeight), 255, 2, 3},
        StripCase{"moved by 3 over the rectangle", 10.0, kRectangleArea, {{Square(4), 6, 0}, {Square(4), 3, 0}},
                  12.0 / 16, 255, 9, 0},
        // A threshold equal to the halved difference keeps it.
        StripCase{"threshold 128", 128.0, kBlobArea, {{Square(4), 2, 3}, {Square(4), 4, 3}}, 8.0 / 16, 128, 2, 3},
        StripCase{"threshold 200", 200.0, kBlobArea, {{Square(4), 2, 3}, {Square(4), 4, 3}}, 0.0, 0, 2, 3},
        StripCase{"still", 10.0, kBlobArea, {{Square(4), 2, 3}, {Square(4), 2, 3}, {Square(4), 2, 3}}, 0.0, 0, 2, 3},
        // The old silhouette lies inside the new one.
        StripCase{"grows", 10.0, kBlobArea, {{Square(3), 3, 3}, {Square(5), 2, 2}}, 0.0, 0, 3, 3}));

TEST(PixelWeightQuantityOfMotionBlock, MatrixCellsAreReadAtTheFramePosition)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetBool("median", false));
    const int before = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("output_qom_type", 2));
    EXPECT_EQ(block.signatureChanges, before + 1);
    ASSERT_TRUE(block.SetInt("normalization;", kImageArea));
    IDatatype* weights = block.FeedMatrix("matrix", "double-matrix", kHeight, kWidth);
    auto& cells = dynamic_cast<IMatrix<double>&>(*weights);
    for (std::int32_t k = 0; k < kWidth * kHeight; ++k)
        cells.GetData()[k] = 1.0 + k;
    IBlob2D& blob = FeedBlobMask(block, "input_blob", {"##"}, 5, 4, kWidth, kHeight);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    DrawBlobMask(blob, {"##"}, 6, 4);
    Renew(&blob);
    ASSERT_TRUE(block.Execute());
    // Only (5, 4) was left: the cell at row 4, column 5.
    EXPECT_NEAR(Quantity(block), (1.0 + 4 * kWidth + 5) / (kWidth * kHeight), 1e-12);
    ASSERT_TRUE(block.SetInt("output_qom_type", 4));
    EXPECT_FALSE(Pins(block.Block()).GetInputs()->Contains("matrix"));
}

TEST(PixelWeightQuantityOfMotionBlock, AResetStartsTheWarmUpAgainAndAnEmptyBlobGivesNothing)
{
    DrivenBlock block(kClass, kCatalog);
    IBlob2D& blob = FeedBlobMask(block, "input_blob", Square(4), 2, 2, kWidth, kHeight);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("output_qom"));
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("output_qom"));
    ASSERT_TRUE(block.FireTrigger("reset"));
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("output_qom"));
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("output_qom"));
    for (int k = 0; k < 2; ++k) {
        DrawBlobMask(blob, {}, 0, 0);
        Renew(&blob);
        ASSERT_TRUE(block.Execute());
        EXPECT_FALSE(block.Renewed("output_qom"));
    }
    EXPECT_EQ(block.messages, (std::vector<std::string>{"0: Block Internal QOM : The normalising area is empty: no "
                                                        "quantity of motion.\n"}));
}

TEST(PixelWeightQuantityOfMotionBlock, PinsAndTheMedianSwitch)
{
    DrivenBlock block(kClass, kCatalog);
    auto& pins = Pins(block.Block());
    EXPECT_STREQ(pins.GetOutputs()->GetItem("output_qom")->GetName(), "Quantity of Motion");
    EXPECT_TRUE(pins.GetParameters()->Contains("normalization;"));
    EXPECT_STREQ(pins.GetParameters()->GetItem("median_x")->GetDescription(),
                 "The width of median filter mask used in the method.");
    const int before = block.signatureChanges;
    ASSERT_TRUE(block.SetBool("median", false));
    EXPECT_FALSE(pins.GetParameters()->Contains("median_x"));
    ASSERT_TRUE(block.SetBool("median", true));
    EXPECT_EQ(block.signatureChanges, before + 2);
    EXPECT_STREQ(pins.GetParameters()->GetItem("median_x")->GetDescription(),
                 "The width of median filter mask used in the method");
    EXPECT_EQ(block.GetInt("median_y"), 3);
    // The window length of 0 that the domain admits is refused at Init.
    ASSERT_TRUE(block.SetInt("window_lenght", 0));
    FeedBlobMask(block, "input_blob", Square(2), 0, 0, kWidth, kHeight);
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front(), "3: Block Internal QOM : The window length must be at least 1.\n");
}

}  // namespace pixel_weight_quantity_of_motion_test
