// The quantity of motion block made by the kernel and driven frame by frame
// with in-memory silhouettes and blobs: the warm-up, the window of one frame,
// a still and a moving silhouette, the threshold and the averaging of the
// motion images, the weights, the median filter, the pins the switches bring
// and remove, and the frames and blobs it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "qev/IBlob2D.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "catalogs/gesture/testing/blob_masks.h"
#include "sdk/testing/catalog_kernel.h"

namespace quantity_of_motion_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "QevGP";
constexpr const char* kClass = "quantity_of_motion";
constexpr std::int32_t kWidth = 12;
constexpr std::int32_t kHeight = 10;

using Rows = std::vector<std::string>;

// A frame: '#' 255, a letter the grey level 9 + its place ('a' 9, 'b' 10,
// ...), '.' 0.
std::uint8_t Level(char c) { return c == '#' ? 255 : (c >= 'a' && c <= 'z') ? std::uint8_t(9 + (c - 'a')) : 0; }

Held<IDatatypeInitInfo> FrameFormat(std::int32_t colorModel, std::int32_t pixelModel, std::int32_t width,
                                    std::int32_t height)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& format = dynamic_cast<IImageInitInfo&>(*info.get());
    format.SetColorModel(colorModel);
    format.SetPixelModel(pixelModel);
    format.SetWidth(width);
    format.SetHeight(height);
    return info;
}

IImage& FeedFrame(DrivenBlock& block, std::int32_t colorModel = COLOR_MODEL_BW,
                  std::int32_t pixelModel = PIXEL_MODEL_8U, std::int32_t width = kWidth, std::int32_t height = kHeight)
{
    IDatatype* input = block.Feed("input_image", "image", "base");
    input->Init(FrameFormat(colorModel, pixelModel, width, height).get());
    return dynamic_cast<IImage&>(*input);
}

// The frame's rows drawn at (x, y) on black; the frame's buffer is the one
// the block left on its input.
void Draw(IImage& frame, const Rows& rows, std::int32_t x, std::int32_t y)
{
    auto* pixels = static_cast<std::uint8_t*>(frame.GetBuffer());
    for (std::int32_t j = 0; j < frame.GetHeight(); ++j)
        for (std::int32_t i = 0; i < frame.GetWidth(); ++i)
            pixels[std::ptrdiff_t(j) * frame.GetStep() + i] = 0;
    for (std::size_t j = 0; j < rows.size(); ++j)
        for (std::size_t i = 0; i < rows[j].size(); ++i)
            pixels[std::ptrdiff_t(y + std::int32_t(j)) * frame.GetStep() + x + std::int32_t(i)] = Level(rows[j][i]);
    Renew(&frame);
}

std::uint8_t Pixel(DrivenBlock& block, std::int32_t x, std::int32_t y)
{
    auto& image = dynamic_cast<IImage&>(*block.Output("output_image"));
    return static_cast<const std::uint8_t*>(image.GetBuffer())[std::ptrdiff_t(y) * image.GetStep() + x];
}

double Quantity(DrivenBlock& block) { return dynamic_cast<IDouble&>(*block.Output("output_qom")).GetValue(); }

Rows Square(int size) { return Rows(std::size_t(size), std::string(std::size_t(size), '#')); }

// One frame: the silhouette's rows at (x, y), the blob the same mask there.
struct Frame {
    Rows rows;
    std::int32_t x, y;
    Rows blob;  // empty: the silhouette's own rows
};

struct MotionCase {
    const char* name;
    std::int32_t window;
    std::int32_t weight;  // 0 Euclidean ... 4 none
    std::int32_t normalisation;
    std::vector<Frame> frames;
    // The output after each frame; a negative value: no output.
    std::vector<double> quantities;
};

void PrintTo(const MotionCase& c, std::ostream* out) { *out << c.name; }

class QuantityOfMotionCase : public ::testing::TestWithParam<MotionCase> {};

TEST_P(QuantityOfMotionCase, CountsTheAveragedMotionInsideTheBlob)
{
    const MotionCase& c = GetParam();
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetBool("median", false));
    ASSERT_TRUE(block.SetInt("window_lenght", c.window));
    ASSERT_TRUE(block.SetInt("output_qom", c.weight));
    ASSERT_TRUE(block.SetInt("norm_qom", c.normalisation));
    IImage& frame = FeedFrame(block);
    const Frame& first = c.frames.front();
    IBlob2D& blob = FeedBlobMask(block, "input_blob", first.blob.empty() ? first.rows : first.blob, first.x, first.y,
                                 kWidth, kHeight);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    for (std::size_t k = 0; k < c.frames.size(); ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const Frame& f = c.frames[k];
        Draw(frame, f.rows, f.x, f.y);
        DrawBlobMask(blob, f.blob.empty() ? f.rows : f.blob, f.x, f.y);
        Renew(&blob);
        ASSERT_TRUE(block.Execute());
        const bool written = block.Renewed("output_qom");
        EXPECT_EQ(written, c.quantities[k] >= 0.0);
        EXPECT_EQ(block.Renewed("output_image"), written);
        if (written) {
            EXPECT_NEAR(Quantity(block), c.quantities[k], 1e-12);
        }
    }
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

constexpr std::int32_t kEuclidean = 0, kInverseEuclidean = 1, kNone = 4;
constexpr std::int32_t kImageArea = 0, kRectangleArea = 1, kBlobArea = 2;
const Rows kRing = {"#####", "#####", "##.##", "#####", "#####"};

INSTANTIATE_TEST_SUITE_P(
    Silhouettes, QuantityOfMotionCase,
    ::testing::Values(
        // The square moves one pixel right: its new column moved.
        MotionCase{"moving square, W = 2", 2, kNone, kBlobArea,
                   {{Square(4), 2, 2, {}}, {Square(4), 3, 2, {}}, {Square(4), 3, 2, {}}},
                   {-1, 4.0 / 16, 4.0 / 16}},
        // The newest frame is the oldest: nothing moves.
        MotionCase{"W = 1", 1, kNone, kBlobArea, {{Square(4), 2, 2, {}}, {Square(4), 5, 3, {}}}, {0.0, 0.0}},
        MotionCase{"still square", 2, kNone, kBlobArea, {{Square(4), 2, 2, {}}, {Square(4), 2, 2, {}}}, {-1, 0.0}},
        // W = 3 compares the first and the third frame.
        MotionCase{"moving square, W = 3", 3, kNone, kImageArea,
                   {{Square(4), 2, 2, {}}, {Square(4), 3, 2, {}}, {Square(4), 4, 2, {}}},
                   {-1, -1, 8.0 / (kWidth * kHeight)}},
        // The centre pixel appears: it lies at the centroid, weighing sqrt 2.
        MotionCase{"Euclidean centre", 2, kEuclidean, kRectangleArea,
                   {{kRing, 2, 2, Square(5)}, {Square(5), 2, 2, {}}},
                   {-1, std::sqrt(2.0) / 25}},
        MotionCase{"inverse Euclidean centre", 2, kInverseEuclidean, kRectangleArea,
                   {{kRing, 2, 2, Square(5)}, {Square(5), 2, 2, {}}},
                   {-1, 1.0 / std::sqrt(2.0) / 25}},
        // A pixel two columns right of the centroid: (2 / 2, 0) from it.
        MotionCase{"Euclidean off centre", 2, kEuclidean, kRectangleArea,
                   {{{"#####", "#####", "####.", "#####", "#####"}, 2, 2, Square(5)}, {Square(5), 2, 2, {}}},
                   {-1, 1.0 / 25}}));

TEST(QuantityOfMotionBlock, ThresholdKeepsItsOwnLevelAndTheMotionImagesAverage)
{
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetBool("median", false));
    ASSERT_TRUE(block.SetInt("output_qom_type", 0));
    IImage& frame = FeedFrame(block);
    IBlob2D& blob = FeedBlobMask(block, "input_blob", Square(4), 0, 0, kWidth, kHeight);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    Draw(frame, {}, 0, 0);
    ASSERT_TRUE(block.Execute());
    // Differences 9, 10, 11 and 255 with the threshold at 10.
    Draw(frame, {"abc#", "####"}, 0, 0);
    ASSERT_TRUE(block.Execute());
    // Averaged with the black motion image before it: 10 / 2 = 5, 255 / 2 = 128 (ties to even).
    const std::uint8_t expected[] = {0, 5, 128, 128};
    for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Pixel(block, i, 0), expected[i]) << i;
        EXPECT_EQ(Pixel(block, i, 1), 128) << i;
    }
    EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("output_qom")).GetValue(), 7);
    // Outside the blob nothing counts.
    EXPECT_EQ(Pixel(block, 4, 1), 0);
    // The same frame again: no new motion, the last one weighs 1/2 now.
    Draw(frame, {"abc#", "####"}, 0, 0);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Pixel(block, 0, 1), 128);
    EXPECT_EQ(Pixel(block, 1, 0), 5);
    // It has left the window, but the motion image it was dropped into
    // still weighs 1/4; one frame later nothing is left.
    Draw(frame, {"abc#", "####"}, 0, 0);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Pixel(block, 0, 1), 64);
    EXPECT_EQ(Pixel(block, 1, 0), 2);  // 5 / 2 = 2.5 -> 2
    EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("output_qom")).GetValue(), 7);
    Draw(frame, {"abc#", "####"}, 0, 0);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Pixel(block, 0, 1), 0);
    EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("output_qom")).GetValue(), 0);
    (void)blob;
}

// A window of 0 set while the block runs keeps the queues' window, and says
// so: a queue of no image was compared (a crash).
TEST(QuantityOfMotionBlock, AWindowBelowOneSetWhileRunningKeepsTheWindow)
{
    DrivenBlock block(kClass, kCatalog);
    IImage& frame = FeedFrame(block);
    FeedBlobMask(block, "input_blob", Square(4), 0, 0, kWidth, kHeight);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    Draw(frame, {}, 0, 0);
    ASSERT_TRUE(block.Execute());
    block.messages.clear();
    ASSERT_TRUE(block.SetInt("window_lenght", 0));
    EXPECT_EQ(block.messages, (std::vector<std::string>{"3: Block Internal QOM : The window length must be at least 1.\n"}));
    for (int i = 0; i < 3; ++i) {
        Draw(frame, {"abc#", "####"}, 0, 0);
        ASSERT_TRUE(block.Execute());
    }
}

TEST(QuantityOfMotionBlock, TheMedianRemovesAnIsolatedMovingPixel)
{
    for (const bool median : {false, true}) {
        SCOPED_TRACE(median ? "median" : "no median");
        DrivenBlock block(kClass, kCatalog);
        ASSERT_TRUE(block.SetBool("median", median));
        ASSERT_TRUE(block.SetInt("output_qom_type", 0));
        IImage& frame = FeedFrame(block);
        FeedBlobMask(block, "input_blob", Square(6), 2, 2, kWidth, kHeight);
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        Draw(frame, Square(6), 2, 2);
        ASSERT_TRUE(block.Execute());
        Draw(frame, {"######", "######", "###.##", "######", "######", "######"}, 2, 2);
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("output_qom")).GetValue(), median ? 0 : 1);
    }
}

TEST(QuantityOfMotionBlock, MatrixWeightsAreReadAtTheImagePosition)
{
    for (const std::int32_t weight : {2, 3}) {
        DrivenBlock block(kClass, kCatalog);
        ASSERT_TRUE(block.SetBool("median", false));
        const int before = block.signatureChanges;
        ASSERT_TRUE(block.SetInt("output_qom", weight));
        EXPECT_EQ(block.signatureChanges, before + 1);
        ASSERT_TRUE(Pins(block.Block()).GetInputs()->Contains("matrix"));
        ASSERT_TRUE(block.SetInt("norm_qom", 0));
        IDatatype* weights = block.FeedMatrix("matrix", "double-matrix", kHeight, kWidth);
        auto& cells = dynamic_cast<IMatrix<double>&>(*weights);
        for (std::int32_t k = 0; k < kWidth * kHeight; ++k)
            cells.GetData()[k] = 1.0 + k;
        IImage& frame = FeedFrame(block);
        FeedBlobMask(block, "input_blob", Square(3), 4, 5, kWidth, kHeight);
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        Draw(frame, {"###", "#.#", "###"}, 4, 5);
        ASSERT_TRUE(block.Execute());
        Draw(frame, Square(3), 4, 5);
        ASSERT_TRUE(block.Execute());
        // Only the centre (5, 6) moved: the cell at row 6, column 5.
        const double cell = 1.0 + 6 * kWidth + 5;
        EXPECT_NEAR(Quantity(block), (weight == 2 ? cell : 1.0 / cell) / (kWidth * kHeight), 1e-12);
        ASSERT_TRUE(block.SetInt("output_qom", 4));
        EXPECT_FALSE(Pins(block.Block()).GetInputs()->Contains("matrix"));
    }
}

TEST(QuantityOfMotionBlock, SwitchesAddAndRemovePinsWithOneSignatureChange)
{
    DrivenBlock block(kClass, kCatalog);
    auto& pins = Pins(block.Block());
    EXPECT_STREQ(pins.GetOutputs()->GetItem("output_qom")->GetName(), "Output Quantity of Motion");
    EXPECT_STREQ(pins.GetOutputs()->GetItem("output_qom")->GetDatatypeClass()->GetID(), "double");
    EXPECT_TRUE(pins.GetParameters()->Contains("window_lenght"));
    EXPECT_EQ(dynamic_cast<IDouble&>(*pins.GetParameters()->GetItem("threshold")->GetDatatype()).GetValue(), 10.0);

    int before = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("output_qom_type", 0));
    EXPECT_EQ(block.signatureChanges, before + 1);
    EXPECT_STREQ(pins.GetOutputs()->GetItem("output_qom")->GetDatatypeClass()->GetID(), "int");
    EXPECT_STREQ(pins.GetOutputs()->GetItem("output_qom")->GetName(), "output_qom");
    EXPECT_FALSE(pins.GetParameters()->Contains("norm_qom"));
    before = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("output_qom_type", 1));
    EXPECT_EQ(block.signatureChanges, before + 1);
    EXPECT_STREQ(pins.GetOutputs()->GetItem("output_qom")->GetDatatypeClass()->GetID(), "double");
    ASSERT_TRUE(pins.GetParameters()->Contains("norm_qom"));
    EXPECT_EQ(block.GetInt("norm_qom"), 2);

    before = block.signatureChanges;
    ASSERT_TRUE(block.SetBool("median", false));
    EXPECT_EQ(block.signatureChanges, before + 1);
    EXPECT_FALSE(pins.GetParameters()->Contains("median_x"));
    EXPECT_FALSE(pins.GetParameters()->Contains("median_y"));
    ASSERT_TRUE(block.SetBool("median", true));
    EXPECT_EQ(block.signatureChanges, before + 2);
    EXPECT_EQ(block.GetInt("median_x"), 3);
    EXPECT_EQ(block.GetInt("median_y"), 3);
}

struct RefusedCase {
    const char* name;
    std::int32_t colorModel, pixelModel;
    std::int32_t medianX, window;
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class QuantityOfMotionRefusal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(QuantityOfMotionRefusal, InitRefusesWithTheText)
{
    const RefusedCase& c = GetParam();
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("median_x", c.medianX));
    ASSERT_TRUE(block.SetInt("window_lenght", c.window));
    FeedFrame(block, c.colorModel, c.pixelModel);
    FeedBlobMask(block, "input_blob", Square(2), 0, 0, kWidth, kHeight);
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front(), std::string("3: ") + c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, QuantityOfMotionRefusal,
    ::testing::Values(
        RefusedCase{"16 bits", COLOR_MODEL_BW, PIXEL_MODEL_16U, 3, 2, "The input image must have 8 bits per channel.\n"},
        RefusedCase{"colour", COLOR_MODEL_RGB, PIXEL_MODEL_8U, 3, 2, "The input image must have one color channel.\n"},
        RefusedCase{"even mask", COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 2,
                    "Block Internal QOM : The mask or the anchor size are invalid."},
        RefusedCase{"no window", COLOR_MODEL_BW, PIXEL_MODEL_8U, 3, 0,
                    "Block Internal QOM : The window length must be at least 1.\n"}));

TEST(QuantityOfMotionBlock, ABlobOutsideTheFrameOrAFrameOfAnotherSizeWritesNothing)
{
    DrivenBlock block(kClass, kCatalog);
    IImage& frame = FeedFrame(block);
    IBlob2D& blob = FeedBlobMask(block, "input_blob", Square(4), 0, 0, kWidth, kHeight);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    Draw(frame, Square(4), 0, 0);
    ASSERT_TRUE(block.Execute());
    DrawBlobMask(blob, Square(4), kWidth - 2, 0);
    Renew(&blob);
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("output_qom"));
    EXPECT_EQ(block.messages, (std::vector<std::string>{"3: Block Internal QOM : The blob lies outside the input image.\n"}));
    // A frame of another size than at Init.
    block.messages.clear();
    DrawBlobMask(blob, Square(4), 0, 0);
    Renew(&blob);
    frame.Done();
    frame.Init(FrameFormat(COLOR_MODEL_BW, PIXEL_MODEL_8U, kWidth * 2, kHeight).get());
    Renew(&frame);
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("output_qom"));
    EXPECT_EQ(block.messages, (std::vector<std::string>{
                                  "3: Block Internal QOM : The input image has another size than at initialization.\n"}));
    frame.Done();
    frame.Init(FrameFormat(COLOR_MODEL_BW, PIXEL_MODEL_8U, kWidth, kHeight).get());
    // A blob one pixel wide with Euclidean weights: told once, no output.
    block.Finish();
    ASSERT_TRUE(block.SetBool("median", false));
    ASSERT_TRUE(block.SetInt("output_qom", 0));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    block.messages.clear();
    for (int k = 0; k < 3; ++k) {
        DrawBlobMask(blob, {"#", "#", "#"}, 1, 1);
        Renew(&blob);
        Draw(frame, k % 2 ? Rows{"#", "#", "#"} : Rows{}, 1, 1);
        ASSERT_TRUE(block.Execute());
        EXPECT_FALSE(block.Renewed("output_qom"));
    }
    EXPECT_EQ(block.messages, (std::vector<std::string>{"0: Block Internal QOM : The blob is one pixel wide or high: "
                                                        "the Euclidean weights cannot be measured.\n"}));
}

}  // namespace quantity_of_motion_test
