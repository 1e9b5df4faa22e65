// The blob symmetry index made by the kernel and driven through its hooks:
// masks drawn row by row, mirrored about their own centroid column or not, in
// a frame they span or placed inside a larger one, and the masks that leave
// no pair to compare.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "qev/IBlob2D.h"
#include "qev/IScalarDatatypes.h"
#include "catalogs/gesture/testing/blob_masks.h"
#include "sdk/testing/catalog_kernel.h"

namespace blob_symmetry_index_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kInput = "symmetryindex_blobinput";
constexpr const char* kOutput = "symmetryindex_indexoutput";

struct SymmetryCase {
    const char* name;
    std::vector<std::string> rows;  // '#' a blob pixel, '.' background
    std::int32_t x, y;              // the mask's place in the frame
    std::int32_t frameWidth, frameHeight;
    double index;  // NaN: not a number expected
};

void PrintTo(const SymmetryCase& c, std::ostream* out) { *out << c.name; }

// The blob of the case on the block's input.
IBlob2D& FeedBlob(DrivenBlock& block, const SymmetryCase& c)
{
    return FeedBlobMask(block, kInput, c.rows, c.x, c.y, c.frameWidth, c.frameHeight);
}

class BlobSymmetryCase : public ::testing::TestWithParam<SymmetryCase> {};

TEST_P(BlobSymmetryCase, ComparesTheMirroredPairsAboutTheCentroidColumn)
{
    const SymmetryCase& c = GetParam();
    DrivenBlock block("symmetryindex", "QevGP");
    FeedBlob(block, c);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed(kOutput));
    const double index = dynamic_cast<IDouble&>(*block.Output(kOutput)).GetValue();
    if (std::isnan(c.index))
        EXPECT_TRUE(std::isnan(index)) << index;
    else
        EXPECT_DOUBLE_EQ(index, c.index);
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

const double kNaN = std::nan("");

INSTANTIATE_TEST_SUITE_P(
    Masks, BlobSymmetryCase,
    ::testing::Values(
        // Centroid column 2 of 5: m = M = 2, both pairs of each row equal.
        SymmetryCase{"MirrorImageOfItself", {"..#..", ".###.", "#####", "#.#.#"}, 0, 0, 5, 4, 1.0},
        // The same mask inside a larger frame, away from its edges: the mask's
        // own centroid column still holds.
        SymmetryCase{"NotTouchingItsFrame", {"..#..", ".###.", "#####", "#.#.#"}, 7, 3, 20, 12, 1.0},
        // Width 4, mirrored about its middle: centroid 1.5, cx = 1, m = 1,
        // M = 2; columns 0 and 2 differ in the first row, agree in the second.
        SymmetryCase{"EvenWidthMirrored", {"#..#", "####"}, 0, 0, 4, 2, 1.0 / 4.0},
        // The full even rectangle: every compared pair is equal, 2 of 2 x 2.
        SymmetryCase{"EvenWidthFull", {"####", "####"}, 0, 0, 4, 2, 2.0 / 4.0},
        // Centroid column 0 (pixels only there): m = 0, nothing compared.
        SymmetryCase{"CentreAtColumnZero", {"#...", "#..."}, 0, 0, 4, 2, 0.0},
        // Centroid column 3 of 4: m = 0, M = 3.
        SymmetryCase{"CentreAtTheLastColumn", {"...#", "...#", "...#"}, 0, 0, 4, 3, 0.0},
        // cx = 2 of 7 (columns 0..4 filled: mean 2): m = 2, M = 4; pairs
        // (1, 3) and (0, 4) equal in both rows: 4 / (2 x 4).
        SymmetryCase{"CentreOffTheMiddle", {"#####..", "#####.."}, 0, 0, 7, 2, 0.5},
        // One mismatching pair of six: mean column 26 / 8, cx = 3, m = M = 3.
        SymmetryCase{"OneDifferentPair", {"###.###", "...#.#."}, 0, 0, 7, 2, 5.0 / 6.0},
        // No blob pixel: cx = 0, M = 2, no pair.
        SymmetryCase{"NoBlobPixel", {"...", "..."}, 0, 0, 3, 2, 0.0},
        // One column: M = 0, 0 / 0.
        SymmetryCase{"OneColumn", {"#", "#"}, 0, 0, 1, 2, kNaN},
        // An empty mask: height 0, 0 / 0.
        SymmetryCase{"EmptyBlob", {}, 0, 0, 4, 4, kNaN}),
    [](const ::testing::TestParamInfo<SymmetryCase>& info) { return info.param.name; });

TEST(BlobSymmetryBlock, ReadsTheBlobAgainAtEveryExecution)
{
    DrivenBlock block("symmetryindex", "QevGP");
    IBlob2D& blob = FeedBlob(block, {"", {".#.", "###"}, 0, 0, 3, 2, 0});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_DOUBLE_EQ(dynamic_cast<IDouble&>(*block.Output(kOutput)).GetValue(), 1.0);
    blob.GetData()[blob.GetStep() + 2] = 0;  // "##." now: centroid 0.75, cx = 0
    blob.MarkChanged();
    ASSERT_TRUE(block.Execute());
    EXPECT_DOUBLE_EQ(dynamic_cast<IDouble&>(*block.Output(kOutput)).GetValue(), 0.0);
}

TEST(BlobSymmetryBlock, RefusesAnotherDatatypeAtInit)
{
    DrivenBlock block("symmetryindex", "QevGP");
    block.Feed(kInput, "double");
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front().substr(0, 3), "3: ");
}

}  // namespace blob_symmetry_index_test
