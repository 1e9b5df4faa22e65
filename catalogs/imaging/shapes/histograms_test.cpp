// The blob histograms made by the kernel from the module, fed with blobs whose
// masks the tests draw pixel by pixel: their worked examples as tables, both
// scan directions, and blobs reaching past the image size read at Init.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qev/IBlob2D.h"
#include "qev/IMatrix.h"
#include "sdk/testing/catalog_kernel.h"

namespace histograms_test {

using namespace Qev;
using namespace Qev::testing;

constexpr std::int32_t kImageWidth = 12;
constexpr std::int32_t kImageHeight = 10;
constexpr std::int32_t kVertical = 0;
constexpr std::int32_t kHorizontal = 1;

// A mask drawn as rows of text: '#' is 255, '.' is 0, a digit d is the value
// d (neither foreground nor background).
using Mask = std::vector<std::string>;

Held<IDatatypeInitInfo> BlobInfo()
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "blob2d"));
    dynamic_cast<IBlob2DInitInfo&>(*info.get()).SetImageWidth(kImageWidth);
    dynamic_cast<IBlob2DInitInfo&>(*info.get()).SetImageHeight(kImageHeight);
    return info;
}

void Draw(IBlob2D& blob, std::int32_t x, std::int32_t y, const Mask& mask)
{
    const auto height = static_cast<std::int32_t>(mask.size());
    const auto width = height ? static_cast<std::int32_t>(mask[0].size()) : 0;
    blob.SetPosition(x, y);
    blob.SetSize(width, height);
    for (std::int32_t row = 0; row < height; ++row)
        for (std::int32_t column = 0; column < width; ++column) {
            const char c = mask[std::size_t(row)][std::size_t(column)];
            blob.GetData()[std::ptrdiff_t(row) * blob.GetStep() + column] =
                c == '#' ? 255 : c == '.' ? 0 : static_cast<std::uint8_t>(c - '0');
        }
    blob.MarkChanged();
}

std::vector<std::int32_t> Cells(IDatatype* output)
{
    auto& matrix = dynamic_cast<IMatrix<std::int32_t>&>(*output);
    EXPECT_EQ(matrix.GetRows(), 1);
    const std::int32_t* data = matrix.GetData();
    return {data, data + matrix.GetCols()};
}

// Zeros of the histogram's size with the values from the cell on.
std::vector<std::int32_t> Placed(std::int32_t direction, std::int32_t cell, const std::vector<std::int32_t>& values)
{
    std::vector<std::int32_t> cells(std::size_t(direction == kVertical ? kImageWidth : kImageHeight), 0);
    for (std::size_t i = 0; i < values.size(); ++i)
        if (cell + std::int32_t(i) >= 0 && cell + std::size_t(i) < cells.size())
            cells[std::size_t(cell) + i] = values[i];
    return cells;
}

// A histogram block on a blob, started with its parameters set.
struct HistogramRun {
    DrivenBlock block;
    IBlob2D* blob = nullptr;
    bool started = false;
    const char* output;

    HistogramRun(const char* classID, std::int32_t direction, const char* outputID) : block(classID), output(outputID)
    {
        EXPECT_TRUE(block.SetInt("scan_direction", direction));
        IDatatype* input = block.Feed("input_blob", "blob2d", "base");
        input->Init(BlobInfo().get());
        blob = &dynamic_cast<IBlob2D&>(*input);
    }
    ~HistogramRun() { block.Finish(); }
    std::vector<std::int32_t> Measure(std::int32_t x, std::int32_t y, const Mask& mask)
    {
        Draw(*blob, x, y, mask);
        if (!started) {
            started = true;
            EXPECT_TRUE(block.Start());
        }
        EXPECT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed(output));
        return Cells(block.Output(output));
    }
};

// ---- HistogramSizeBlob --------------------------------------------------------------------

struct ExtentCase {
    const char* name;
    std::int32_t x, y;
    Mask mask;
    std::vector<std::int32_t> vertical;    // from cell x
    std::vector<std::int32_t> horizontal;  // from cell y
};

TEST(HistogramSizeBlob, MeasuresEachLineFromItsFirstToItsLastPixel)
{
    const ExtentCase cases[] = {
        {"a filled 4 x 3 rectangle", 2, 1, {"####", "####", "####"}, {3, 3, 3, 3}, {4, 4, 4}},
        {"a column from the first row, a single pixel, an empty column",
         0, 0, {"#..", "#..", "##.", "..."}, {3, 1, 0}, {1, 1, 2, 0}},
        // Both directions measure every line: the rows below the empty one
        // too, and the columns across it.
        {"two parts above each other", 5, 4, {"###", "###", "...", ".#.", ".#."}, {2, 5, 2}, {3, 3, 0, 1, 1}},
        {"a U shape counts its hollow", 1, 2, {"#..#", "#..#", "####"}, {3, 1, 1, 3}, {4, 4, 4}},
        {"values other than 255 are no pixels of the blob", 0, 0, {"7#7", "...", "#.7"}, {1, 1, 0}, {1, 0, 1}},
        {"a blob without pixels", 3, 3, {"...", "..."}, {0, 0, 0}, {0, 0}},
    };
    for (const ExtentCase& c : cases) {
        HistogramRun vertical("histogram_size_blob", kVertical, "output_histogram");
        EXPECT_EQ(vertical.Measure(c.x, c.y, c.mask), Placed(kVertical, c.x, c.vertical)) << c.name;
        HistogramRun horizontal("histogram_size_blob", kHorizontal, "output_histogram");
        EXPECT_EQ(horizontal.Measure(c.x, c.y, c.mask), Placed(kHorizontal, c.y, c.horizontal)) << c.name;
    }
}

TEST(HistogramSizeBlob, EveryExecutionStartsFromZeros)
{
    HistogramRun run("histogram_size_blob", kVertical, "output_histogram");
    EXPECT_EQ(run.Measure(0, 0, {"##", "##"}), Placed(kVertical, 0, {2, 2}));
    EXPECT_EQ(run.Measure(6, 0, {"#"}), Placed(kVertical, 6, {1}));
}

// ---- SegmentHistogram -------------------------------------------------------------------

struct SegmentCase {
    const char* name;
    std::string line;  // the pixels of one line, as a mask row
    std::int32_t colour, border, segment;
    std::int32_t measure;
};

// Each line measured as a mask column (Vertical, at x = 3) and as a mask row
// (Horizontal, at y = 2).
TEST(SegmentHistogram, SumsTheEnclosedSegmentsOfALine)
{
    const SegmentCase cases[] = {
        {"a hole of three pixels in white", "##...##", 0, 1, 1, 2},
        {"the same with borders of at least 2", "##...##", 0, 2, 1, 0},
        // One-pixel borders have the length 0: they hold with a border width
        // of 0 only.
        {"white inside black, White mode", ".###.", 1, 0, 1, 2},
        {"white inside one-pixel black borders, White mode, the default width", ".###.", 1, 1, 1, 0},
        {"white inside black, Black mode: the black runs are the line's ends", ".###.", 0, 0, 1, 0},
        {"white inside wider black, White mode", "..###..", 1, 1, 1, 2},
        {"a segment touching the line's end", "##....", 0, 1, 1, 0},
        {"a segment touching the line's start", "....##", 0, 1, 1, 0},
        {"no hole", "#######", 0, 1, 1, 0},
        {"a single-pixel border does not hold", "#...#", 0, 1, 1, 0},
        {"two holes add up", "##..##...##", 0, 1, 1, 3},
        {"a hole shorter than the segment width", "##..##...##", 0, 1, 2, 2},
        {"a hole between other values", "##7...7##", 0, 1, 1, 0},
        {"a line of one pixel", "#", 0, 1, 1, 0},
    };
    for (const SegmentCase& c : cases) {
        Mask column;
        for (char pixel : c.line)
            column.push_back(std::string(1, pixel));
        for (const std::int32_t direction : {kVertical, kHorizontal}) {
            HistogramRun run("segment_histogram", direction, "output_image");
            EXPECT_TRUE(run.block.SetInt("hole_color", c.colour));
            EXPECT_TRUE(run.block.SetInt("border_width", c.border));
            EXPECT_TRUE(run.block.SetInt("hole_width", c.segment));
            const std::vector<std::int32_t> cells =
                direction == kVertical ? run.Measure(3, 0, column) : run.Measure(0, 2, {c.line});
            EXPECT_EQ(cells, Placed(direction, direction == kVertical ? 3 : 2, {c.measure}))
                << c.name << (direction == kVertical ? " (vertical)" : " (horizontal)");
        }
    }
}

TEST(SegmentHistogram, TheDefaultsMeasureBlackHolesOfTheColumns)
{
    DrivenBlock block("segment_histogram");
    EXPECT_EQ(block.GetInt("scan_direction"), kVertical);
    EXPECT_EQ(block.GetInt("hole_color"), 0);
    EXPECT_EQ(block.GetInt("border_width"), 1);
    EXPECT_EQ(block.GetInt("hole_width"), 1);
    // The colour has two values only.
    EXPECT_FALSE(block.SetInt("hole_color", 2));
    EXPECT_FALSE(block.SetInt("scan_direction", 2));
}

TEST(SegmentHistogram, TheColourAndTheWidthsApplyFromTheNextExecution)
{
    HistogramRun run("segment_histogram", kVertical, "output_image");
    // Column 1 holds a black hole, column 2 a white segment in black.
    const Mask mask = {"##.", "##.", "#.#", "#.#", "#.#", "##.", "##."};
    EXPECT_EQ(run.Measure(4, 1, mask), Placed(kVertical, 4, {0, 2, 0}));
    EXPECT_TRUE(run.block.SetInt("hole_color", 1));
    EXPECT_EQ(run.Measure(4, 1, mask), Placed(kVertical, 4, {0, 0, 2}));
    EXPECT_TRUE(run.block.SetInt("border_width", 2));
    EXPECT_EQ(run.Measure(4, 1, mask), Placed(kVertical, 4, {0, 0, 0}));
}

// ---- Both: the matrix and blobs past the image ---------------------------------------------

TEST(BlobHistograms, TheMatrixHasACellPerImageColumnOrRowAndSkipsCellsPastIt)
{
    const struct {
        const char* classID;
        const char* output;
    } blocks[] = {{"histogram_size_blob", "output_histogram"}, {"segment_histogram", "output_image"}};
    // Wider and taller than the image, from before its first column and row.
    Mask wide(std::size_t(kImageHeight + 6), std::string(std::size_t(kImageWidth + 9), '#'));
    for (std::size_t row = 4; row < 7; ++row)
        wide[row] = std::string(wide[row].size(), '.');
    for (const auto& b : blocks)
        for (const std::int32_t direction : {kVertical, kHorizontal}) {
            const std::string name = std::string(b.classID) + (direction == kVertical ? " vertical" : " horizontal");
            HistogramRun run(b.classID, direction, b.output);
            const std::vector<std::int32_t> cells = run.Measure(-3, -2, wide);
            ASSERT_EQ(cells.size(), std::size_t(direction == kVertical ? kImageWidth : kImageHeight)) << name;
            std::vector<std::int32_t> expected;
            const bool extents = std::string(b.classID) == "histogram_size_blob";
            if (direction == kVertical) {
                // Every column: rows 0 to 15 with rows 4 to 6 black.
                expected.assign(cells.size(), extents ? kImageHeight + 6 : 2);
            } else {
                // Mask rows 2 to 11 land in cells 0 to 9; rows 4 to 6 are empty.
                for (std::int32_t row = 2; row < 2 + kImageHeight; ++row)
                    expected.push_back(extents && (row < 4 || row > 6) ? kImageWidth + 9 : 0);
            }
            EXPECT_EQ(cells, expected) << name;
        }
}

TEST(BlobHistograms, ABlobOfAnotherImageSizeIsMeasuredWithinTheSizeReadAtInit)
{
    HistogramRun run("histogram_size_blob", kVertical, "output_histogram");
    EXPECT_EQ(run.Measure(0, 0, {"#"}).size(), std::size_t(kImageWidth));
    // The image grows; the matrix keeps the size read at Init.
    run.blob->Done();
    Held<IDatatypeInitInfo> larger(Services().CreateDatatypeInitInfo("base", "blob2d"));
    dynamic_cast<IBlob2DInitInfo&>(*larger.get()).SetImageWidth(40);
    dynamic_cast<IBlob2DInitInfo&>(*larger.get()).SetImageHeight(30);
    run.blob->Init(larger.get());
    EXPECT_EQ(run.Measure(10, 0, {"##########", "##########"}), Placed(kVertical, 10, {2, 2}));
}

}  // namespace histograms_test
