// The composition blocks made by the kernel from the module: Picture in
// picture (placement, clipping, resampling, insertion, mixing, masking, alpha
// composition, the placement a canvas takes itself, the dynamic parameters
// and the stored forms), the placeholder PictureInPicture, Image Merge and
// Image Concatenate. Every result is compared with one built by plain loops
// over the same samples.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogs/imaging/channels/testing/channel_images.h"
#include "common/files/test_folder.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IPatch.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"

namespace composition_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::TestFolder;

constexpr const char* kCanvas = "input_video_stream_1";
constexpr const char* kPicture = "input_video_stream_2";
constexpr const char* kMask = "input_video_mask";
constexpr const char* kOutput = "output_video_stream";

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool HasInput(IBlock* block, const char* id) { return Pins(block).GetInputs()->Contains(id); }
bool HasParameter(IBlock* block, const char* id) { return Pins(block).GetParameters()->Contains(id); }

IComboDatatypeLayout* ComboOf(IBlock* block, const char* id)
{
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(dynamic_cast<IBlockOperations&>(*block).GetLayout());
    return layout ? dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout(id)) : nullptr;
}

bool SetIntRect(DrivenBlock& block, const char* id, ROI_2D_INT r)
{
    return block.SetValue(
        id, "roi2d_int", nullptr, [&](IDatatype* d) { dynamic_cast<IRoi2DInt&>(*d).SetValue(r.x, r.y, r.width, r.height); },
        "base");
}
bool SetDoubleRect(DrivenBlock& block, const char* id, ROI_2D_DOUBLE r)
{
    return block.SetValue(
        id, "roi2d_double", nullptr,
        [&](IDatatype* d) { dynamic_cast<IRoi2DDouble&>(*d).SetValue(r.x, r.y, r.width, r.height); }, "base");
}

// The image initialised in the layout, every sample set by the function of
// (row, column, channel).
void InitWith(IDatatype* datatype, std::int32_t colorModel, std::int32_t pixelModel, std::int32_t width,
              std::int32_t height, const std::function<double(int, int, int)>& sample)
{
    datatype->Init(ImageInfo(colorModel, pixelModel, width, height).get());
    cv::Mat mat = MatOf(datatype);
    for (int y = 0; y < mat.rows; ++y)
        for (int x = 0; x < mat.cols; ++x)
            for (int c = 0; c < mat.channels(); ++c) {
                const double v = sample(y, x, c);
                switch (mat.depth()) {
                case CV_16U: mat.ptr<std::uint16_t>(y)[x * mat.channels() + c] = cv::saturate_cast<std::uint16_t>(v); break;
                default: mat.ptr<std::uint8_t>(y)[x * mat.channels() + c] = cv::saturate_cast<std::uint8_t>(v); break;
                }
            }
}

double SampleOf(const cv::Mat& mat, int y, int x, int c)
{
    const int index = x * mat.channels() + c;
    return mat.depth() == CV_16U ? mat.ptr<std::uint16_t>(y)[index] : mat.ptr<std::uint8_t>(y)[index];
}

// The largest difference of two matrices of one size and type.
double LargestDifference(const cv::Mat& a, const cv::Mat& b)
{
    double largest = 0.0;
    for (int y = 0; y < a.rows; ++y)
        for (int x = 0; x < a.cols; ++x)
            for (int c = 0; c < a.channels(); ++c)
                largest = std::max(largest, std::abs(SampleOf(a, y, x, c) - SampleOf(b, y, x, c)));
    return largest;
}

// The canvas that the placement of a picture gives: inside the destination
// rectangle (already clipped) the picture's sample at (row, column) of the
// mapping, elsewhere the canvas as it was.
cv::Mat Placed(const cv::Mat& canvas, const cv::Mat& picture, ROI_2D_INT into,
               const std::function<cv::Point(int, int)>& from)
{
    cv::Mat expected = canvas.clone();
    for (int y = into.y; y < into.y + into.height; ++y)
        for (int x = into.x; x < into.x + into.width; ++x) {
            const cv::Point p = from(y - into.y, x - into.x);
            for (int c = 0; c < canvas.channels(); ++c)
                expected.ptr<std::uint8_t>(y)[x * canvas.channels() + c] =
                    picture.ptr<std::uint8_t>(p.y)[p.x * picture.channels() + c];
        }
    return expected;
}

// ---- Picture in picture: placement ------------------------------------------------------------

struct PlacementCase {
    const char* name;
    std::int32_t coordinatesType;
    ROI_2D_DOUBLE position;  // pixels for coordinates type 0
    std::int32_t pictureWidth, pictureHeight;
    std::int32_t interpolation;
    ROI_2D_INT visible;  // in the canvas; empty: nothing placed
    cv::Point pictureOrigin;
    int scale;  // the picture enlarged by this factor
};
void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class PipPlacement : public ::testing::TestWithParam<PlacementCase> {};

// A 640 x 480 BGR canvas, mode "insert": the picture lands in the clipped
// rectangle, the canvas elsewhere stays; a rectangle with no area inside the
// canvas pastes nothing and reports nothing.
TEST_P(PipPlacement, PutsThePictureIntoTheClippedRectangle)
{
    const PlacementCase& c = GetParam();
    DrivenBlock block("image_pip");
    ASSERT_TRUE(block.SetInt("coordinates_type", c.coordinatesType));
    ASSERT_TRUE(block.SetInt("interpolation", c.interpolation));
    const ROI_2D_DOUBLE& p = c.position;
    if (c.coordinatesType == 0) {
        ASSERT_TRUE(SetIntRect(block, "int_position",
                               {static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y),
                                static_cast<std::int32_t>(p.width), static_cast<std::int32_t>(p.height)}));
    } else {
        ASSERT_TRUE(SetDoubleRect(block, "double_position", p));
    }
    IDatatype* canvas = block.Feed(kCanvas, "image", "base");
    InitRandom(canvas, COLOR_MODEL_BGR, PIXEL_MODEL_8U, 640, 480, 1);
    IDatatype* picture = block.Feed(kPicture, "image", "base");
    InitRandom(picture, COLOR_MODEL_BGR, PIXEL_MODEL_8U, c.pictureWidth, c.pictureHeight, 2);
    const cv::Mat before = MatOf(canvas).clone();
    const cv::Mat source = MatOf(picture).clone();
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    const cv::Mat expected = Placed(before, source, c.visible, [&](int y, int x) {
        return cv::Point(c.pictureOrigin.x + x / c.scale, c.pictureOrigin.y + y / c.scale);
    });
    EXPECT_TRUE(SameSamples(MatOf(canvas), expected));
    EXPECT_EQ(block.Output(kOutput), canvas);
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    // Both regions of interest are put back.
    ROI_2D_INT roi{};
    Image(canvas).GetRoi(&roi);
    EXPECT_EQ(roi.width, 640);
    Image(picture).GetRoi(&roi);
    EXPECT_EQ(roi.width, c.pictureWidth);
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, PipPlacement,
    ::testing::Values(
        PlacementCase{"UpperLeftQuarter", 1, {0.0, 0.0, 0.5, 0.5}, 320, 240, 0, {0, 0, 320, 240}, {0, 0}, 1},
        PlacementCase{"LowerRightClippedTo160x120", 1, {0.75, 0.75, 0.5, 0.5}, 320, 240, 0, {480, 360, 160, 120},
                      {0, 0}, 1},
        PlacementCase{"LeftEdgeTakesTheRightHalf", 0, {-100, 0, 200, 100}, 200, 100, 0, {0, 0, 100, 100}, {100, 0}, 1},
        PlacementCase{"TopEdgeTakesTheLowerHalf", 0, {30, -50, 200, 100}, 200, 100, 0, {30, 0, 200, 50}, {0, 50}, 1},
        PlacementCase{"LinearAtEqualSizeKeepsThePicture", 0, {10, 20, 64, 48}, 64, 48, 1, {10, 20, 64, 48}, {0, 0}, 1},
        PlacementCase{"CubicAtEqualSizeKeepsThePicture", 0, {10, 20, 64, 48}, 64, 48, 2, {10, 20, 64, 48}, {0, 0}, 1},
        PlacementCase{"NearestDoubling", 0, {100, 50, 128, 96}, 64, 48, 0, {100, 50, 128, 96}, {0, 0}, 2},
        PlacementCase{"WidthZero", 0, {10, 10, 0, 100}, 64, 48, 0, {0, 0, 0, 0}, {0, 0}, 1},
        PlacementCase{"HeightZero", 0, {10, 10, 100, 0}, 64, 48, 0, {0, 0, 0, 0}, {0, 0}, 1},
        PlacementCase{"NegativeWidth", 0, {10, 10, -50, 40}, 64, 48, 0, {0, 0, 0, 0}, {0, 0}, 1},
        PlacementCase{"NegativeHeight", 0, {10, 10, 50, -40}, 64, 48, 0, {0, 0, 0, 0}, {0, 0}, 1},
        PlacementCase{"WhollyRight", 0, {640, 0, 100, 100}, 64, 48, 0, {0, 0, 0, 0}, {0, 0}, 1},
        PlacementCase{"WhollyLeft", 0, {-300, 0, 200, 100}, 64, 48, 0, {0, 0, 0, 0}, {0, 0}, 1},
        PlacementCase{"WhollyBelow", 0, {0, 480, 100, 100}, 64, 48, 0, {0, 0, 0, 0}, {0, 0}, 1},
        PlacementCase{"WhollyAbove", 0, {0, -100, 100, 100}, 64, 48, 0, {0, 0, 0, 0}, {0, 0}, 1},
        PlacementCase{"NotANumber", 1, {0.1, 0.1, kNaN, 0.5}, 64, 48, 0, {0, 0, 0, 0}, {0, 0}, 1},
        PlacementCase{"FarOutside", 1, {1e12, -1e12, 1e12, 1e12}, 64, 48, 0, {0, 0, 0, 0}, {0, 0}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Picture in picture: mixing and masking --------------------------------------------------------

struct BlendCase {
    const char* name;
    std::int32_t mode;
    double mixing;
    bool maskSwitch;
    // The share of the picture at a pixel of the mask value (0 or 255).
    std::function<double(int mask, double mixing)> share;
};
void PrintTo(const BlendCase& c, std::ostream* out) { *out << c.name; }

class PipBlend : public ::testing::TestWithParam<BlendCase> {};

// A BGR canvas of 200 x 100, a 100 x 50 picture and a mask of stripes
// (255 on even columns, 0 on odd) placed at (40, 30) unscaled: inside the
// rectangle A (1 - k) + B k with k as the case gives it, within the rounding
// of the 8-bit products.
TEST_P(PipBlend, MixesThePictureIntoTheCanvasByMaskAndWeight)
{
    const BlendCase& c = GetParam();
    DrivenBlock block("image_pip");
    ASSERT_TRUE(block.SetInt("coordinates_type", 0));
    ASSERT_TRUE(block.SetInt("parameter_mode", c.mode));
    const ROI_2D_INT rect{40, 30, 100, 50};
    ASSERT_TRUE(SetIntRect(block, "int_position", rect));
    if (c.mode == 1 || c.mode == 3) {
        ASSERT_TRUE(block.SetDouble("mixing", c.mixing));
    }
    if (c.mode >= 2) {
        ASSERT_TRUE(block.SetBool("parameter_mask", c.maskSwitch));
    }
    IDatatype* canvas = block.Feed(kCanvas, "image", "base");
    InitRandom(canvas, COLOR_MODEL_BGR, PIXEL_MODEL_8U, 200, 100, 3);
    IDatatype* picture = block.Feed(kPicture, "image", "base");
    InitRandom(picture, COLOR_MODEL_BGR, PIXEL_MODEL_8U, 100, 50, 4);
    IDatatype* mask = nullptr;
    if (c.mode >= 2) {
        mask = block.Feed(kMask, "image", "base");
        InitWith(mask, COLOR_MODEL_BW, PIXEL_MODEL_8U, 100, 50, [](int, int x, int) { return x % 2 ? 0.0 : 255.0; });
    }
    const cv::Mat a = MatOf(canvas).clone();
    const cv::Mat b = MatOf(picture).clone();
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    cv::Mat expected = a.clone();
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            const double k = c.share(x % 2 ? 0 : 255, c.mixing);
            for (int ch = 0; ch < 3; ++ch)
                expected.ptr<std::uint8_t>(y + rect.y)[(x + rect.x) * 3 + ch] = cv::saturate_cast<std::uint8_t>(
                    SampleOf(a, y + rect.y, x + rect.x, ch) * (1.0 - k) + SampleOf(b, y, x, ch) * k);
        }
    EXPECT_LE(LargestDifference(MatOf(canvas), expected), 2.0);
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PipBlend,
    ::testing::Values(
        BlendCase{"InsertCopies", 0, 0.0, true, [](int, double) { return 1.0; }},
        BlendCase{"MixingZeroLeavesTheCanvas", 1, 0.0, true, [](int, double) { return 0.0; }},
        BlendCase{"MixingOneReplacesIt", 1, 1.0, true, [](int, double) { return 1.0; }},
        BlendCase{"MixingHalf", 1, 0.5, true, [](int, double m) { return m; }},
        BlendCase{"MixingQuarter", 1, 0.25, true, [](int, double m) { return m; }},
        BlendCase{"MaskingOffInserts", 2, 0.0, false, [](int, double) { return 1.0; }},
        BlendCase{"MaskingTakesTheMask", 2, 0.0, true, [](int mask, double) { return mask / 255.0; }},
        BlendCase{"MixedMaskingWeighsTheMask", 3, 0.5, true, [](int mask, double m) { return mask / 255.0 * m; }},
        BlendCase{"MixedMaskingOffMixes", 3, 0.25, false, [](int, double m) { return m; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PipMask, AMaskOfAnotherSizeThanThePictureFailsTheCheck)
{
    DrivenBlock block("image_pip");
    ASSERT_TRUE(block.SetInt("parameter_mode", 2));
    InitRandom(block.Feed(kCanvas, "image", "base"), COLOR_MODEL_BGR, PIXEL_MODEL_8U, 64, 48, 1);
    InitRandom(block.Feed(kPicture, "image", "base"), COLOR_MODEL_BGR, PIXEL_MODEL_8U, 32, 24, 2);
    InitRandom(block.Feed(kMask, "image", "base"), COLOR_MODEL_BW, PIXEL_MODEL_8U, 32, 25, 3);
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front(), "0: The image mask must have the same size of image B.");
}

// ---- Picture in picture: alpha composition ---------------------------------------------------------

// The Porter-Duff operators on fractions (colours not premultiplied), A the
// canvas and B the picture.
struct Blend {
    double fa, fb, alpha;
};
Blend PorterDuff(int op, double aa, double ab)
{
    switch (op) {
    case 0: return {aa, ab * (1 - aa), aa + ab * (1 - aa)};
    case 1: return {aa * ab, 0.0, aa * ab};
    case 2: return {aa * (1 - ab), 0.0, aa * (1 - ab)};
    case 3: return {aa * ab, ab * (1 - aa), ab};
    case 4: return {aa * (1 - ab), ab * (1 - aa), aa * (1 - ab) + ab * (1 - aa)};
    default: return {aa, ab, std::min(aa + ab, 1.0)};
    }
}

struct CompositionCase {
    const char* name;
    std::int32_t composition;
    std::int32_t pixelModel;
};
void PrintTo(const CompositionCase& c, std::ostream* out) { *out << c.name; }

class PipComposition : public ::testing::TestWithParam<CompositionCase> {};

// BGRA canvas and picture of random colours and alphas, mode "insert": the
// canvas inside the rectangle is the composition of canvas and picture.
TEST_P(PipComposition, ComposesCanvasAndPictureThroughTheirAlpha)
{
    const CompositionCase& c = GetParam();
    DrivenBlock block("image_pip");
    ASSERT_TRUE(block.SetInt("coordinates_type", 0));
    ASSERT_TRUE(block.SetInt("composition", c.composition));
    const ROI_2D_INT rect{5, 7, 40, 30};
    ASSERT_TRUE(SetIntRect(block, "int_position", rect));
    IDatatype* canvas = block.Feed(kCanvas, "image", "base");
    InitRandom(canvas, COLOR_MODEL_BGRA, c.pixelModel, 64, 48, 11);
    IDatatype* picture = block.Feed(kPicture, "image", "base");
    InitRandom(picture, COLOR_MODEL_BGRA, c.pixelModel, 40, 30, 12);
    const cv::Mat a = MatOf(canvas).clone();
    const cv::Mat b = MatOf(picture).clone();
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    const double full = c.pixelModel == PIXEL_MODEL_16U ? 65535.0 : 255.0;
    cv::Mat expected = a.clone();
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            const int cy = y + rect.y, cx = x + rect.x;
            const Blend w = PorterDuff(c.composition, SampleOf(a, cy, cx, 3) / full, SampleOf(b, y, x, 3) / full);
            for (int ch = 0; ch < 4; ++ch) {
                const double v = ch == 3 ? w.alpha * full
                                         : std::min(w.fa * SampleOf(a, cy, cx, ch) + w.fb * SampleOf(b, y, x, ch), full);
                if (c.pixelModel == PIXEL_MODEL_16U)
                    expected.ptr<std::uint16_t>(cy)[cx * 4 + ch] = cv::saturate_cast<std::uint16_t>(v);
                else
                    expected.ptr<std::uint8_t>(cy)[cx * 4 + ch] = cv::saturate_cast<std::uint8_t>(v);
            }
        }
    EXPECT_LE(LargestDifference(MatOf(canvas), expected), 1.0);
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(Operators, PipComposition,
                         ::testing::Values(CompositionCase{"Over8", 0, PIXEL_MODEL_8U},
                                           CompositionCase{"In8", 1, PIXEL_MODEL_8U},
                                           CompositionCase{"Out8", 2, PIXEL_MODEL_8U},
                                           CompositionCase{"Atop8", 3, PIXEL_MODEL_8U},
                                           CompositionCase{"Xor8", 4, PIXEL_MODEL_8U},
                                           CompositionCase{"Plus8", 5, PIXEL_MODEL_8U},
                                           CompositionCase{"Over16", 0, PIXEL_MODEL_16U},
                                           CompositionCase{"In16", 1, PIXEL_MODEL_16U},
                                           CompositionCase{"Out16", 2, PIXEL_MODEL_16U},
                                           CompositionCase{"Atop16", 3, PIXEL_MODEL_16U},
                                           CompositionCase{"Xor16", 4, PIXEL_MODEL_16U},
                                           CompositionCase{"Plus16", 5, PIXEL_MODEL_16U}),
                         [](const auto& info) { return std::string(info.param.name); });

// An RGB picture on a transparent BGRA canvas is converted to BGRA, opaque,
// an RGBA one keeps its alpha; then "Over" shows the picture's colours
// weighed by that alpha. "composition" stays enabled.
TEST(PipComposition, APictureOfAnotherModelIsConvertedToTheBgraCanvas)
{
    for (const std::int32_t model : {COLOR_MODEL_RGB, COLOR_MODEL_RGBA}) {
        SCOPED_TRACE(model);
        DrivenBlock block("image_pip");
        ASSERT_TRUE(block.SetInt("composition", 0));
        IDatatype* canvas = block.Feed(kCanvas, "image", "base");
        InitWith(canvas, COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 64, 48, [](int, int, int) { return 0.0; });
        IDatatype* picture = block.Feed(kPicture, "image", "base");
        InitRandom(picture, model, PIXEL_MODEL_8U, 32, 24, 5);
        const cv::Mat b = MatOf(picture).clone();
        const EnabledEvents events(block.Block());
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        const cv::Mat out = MatOf(canvas);
        double largest = 0.0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) {
                const double alpha = model == COLOR_MODEL_RGBA ? SampleOf(b, y, x, 3) : 255.0;
                largest = std::max({largest, std::abs(SampleOf(out, y, x, 0) - SampleOf(b, y, x, 2) * alpha / 255.0),
                                    std::abs(SampleOf(out, y, x, 2) - SampleOf(b, y, x, 0) * alpha / 255.0),
                                    std::abs(SampleOf(out, y, x, 3) - alpha)});
            }
        EXPECT_LE(largest, 1.0);
        EXPECT_EQ(SampleOf(out, 30, 40, 3), 0.0);
        EXPECT_TRUE(block.messages.empty()) << block.messages.front();
        block.Finish();
        EXPECT_TRUE(events.events.empty());
    }
}

// On opaque BGRA images the mask (or the mixing weight) weighs the
// picture's alpha and its complement the canvas's: PLUS then shows
// A (1 - k) + B k inside the rectangle, opaque, and leaves the canvas
// outside it as it was, its alpha included.
TEST(PipComposition, TheMaskAndTheMixingWeighBothAlphas)
{
    for (const std::int32_t mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        DrivenBlock block("image_pip");
        ASSERT_TRUE(block.SetInt("coordinates_type", 0));
        ASSERT_TRUE(block.SetInt("parameter_mode", mode));
        const ROI_2D_INT rect{3, 2, 20, 10};
        ASSERT_TRUE(SetIntRect(block, "int_position", rect));
        const double mixing = mode == 2 ? 1.0 : 0.25;
        if (mode != 2) {
            ASSERT_TRUE(block.SetDouble("mixing", mixing));
        }
        IDatatype* canvas = block.Feed(kCanvas, "image", "base");
        InitWith(canvas, COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 32, 16,
                 [](int y, int x, int c) { return c == 3 ? 255.0 : 4.0 * (x + y); });
        IDatatype* picture = block.Feed(kPicture, "image", "base");
        InitWith(picture, COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 20, 10,
                 [](int, int x, int c) { return c == 3 ? 255.0 : 200.0 + x; });
        if (mode != 1) {
            InitWith(block.Feed(kMask, "image", "base"), COLOR_MODEL_BW, PIXEL_MODEL_8U, 20, 10,
                     [](int, int x, int) { return x % 2 ? 0.0 : 255.0; });
        }
        const cv::Mat a = MatOf(canvas).clone();
        const cv::Mat b = MatOf(picture).clone();
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        cv::Mat wanted = a.clone();
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x) {
                const double k = (mode == 1 || x % 2 == 0 ? 1.0 : 0.0) * mixing;
                for (int c = 0; c < 3; ++c)
                    wanted.ptr<std::uint8_t>(y + rect.y)[(x + rect.x) * 4 + c] = cv::saturate_cast<std::uint8_t>(
                        SampleOf(a, y + rect.y, x + rect.x, c) * (1.0 - k) + SampleOf(b, y, x, c) * k);
            }
        EXPECT_LE(LargestDifference(MatOf(canvas), wanted), 2.0);
        EXPECT_TRUE(block.messages.empty()) << block.messages.front();
        block.Finish();
    }
}

// A BGR canvas disables "composition" for the run; Done enables it again.
TEST(PipComposition, IsDisabledForARunOnACanvasWithoutAlpha)
{
    DrivenBlock block("image_pip");
    InitRandom(block.Feed(kCanvas, "image", "base"), COLOR_MODEL_BGR, PIXEL_MODEL_8U, 64, 48, 1);
    InitRandom(block.Feed(kPicture, "image", "base"), COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 32, 24, 2);
    const EnabledEvents events(block.Block());
    ASSERT_TRUE(block.Start());
    EXPECT_FALSE(Pins(block.Block()).GetParameters()->GetItem("composition")->IsEnabled());
    ASSERT_TRUE(block.Execute());
    block.Finish();
    EXPECT_TRUE(Pins(block.Block()).GetParameters()->GetItem("composition")->IsEnabled());
    EXPECT_EQ(events.events, (std::vector<std::string>{"composition-", "composition+"}));
}

// ---- Picture in picture: the placement the canvas takes -----------------------------------------

struct PlacementRecord {
    bool masked = false;
    const void* source = nullptr;
    const void* mask = nullptr;
    double weight = 0.0;
    ROI_2D_INT rect{};
};

class FixturePlacements {
public:
    FixturePlacements()
    {
        TestKernel();
        void* module = ::dlopen(QEV_COMPOSITION_FIXTURE_MODULE, RTLD_NOW | RTLD_NOLOAD);
        if (!module)
            throw std::runtime_error("the fixture module is not loaded");
        m_count = reinterpret_cast<std::int32_t (*)()>(::dlsym(module, "CompositionFixture_PlacementCount"));
        m_last = reinterpret_cast<decltype(m_last)>(::dlsym(module, "CompositionFixture_LastPlacement"));
        ::dlclose(module);
        if (!m_count || !m_last)
            throw std::runtime_error("the fixture module lacks its exports");
    }
    std::int32_t Count() const { return m_count(); }
    PlacementRecord Last() const
    {
        PlacementRecord r;
        m_last(&r.masked, &r.source, &r.mask, &r.weight, &r.rect);
        return r;
    }

private:
    std::int32_t (*m_count)() = nullptr;
    void (*m_last)(bool*, const void**, const void**, double*, ROI_2D_INT*) = nullptr;
};

struct DelegatedCase {
    const char* name;
    std::int32_t mode;
    double mixing;
    bool masked;
    double weight;
};
void PrintTo(const DelegatedCase& c, std::ostream* out) { *out << c.name; }

class PipDelegated : public ::testing::TestWithParam<DelegatedCase> {};

// The canvas's own placement gets the picture, the mask in the masking
// modes, the mixing weight (1 without mixing) and the rectangle in pixels;
// the canvas's pixels are not touched by the block.
TEST_P(PipDelegated, HandsTheWholePlacementToTheCanvas)
{
    const DelegatedCase& c = GetParam();
    const FixturePlacements placements;
    DrivenBlock block("image_pip");
    ASSERT_TRUE(block.SetInt("parameter_mode", c.mode));
    ASSERT_TRUE(SetDoubleRect(block, "double_position", {0.25, 0.5, 0.5, 0.25}));
    if (c.mode == 1 || c.mode == 3) {
        ASSERT_TRUE(block.SetDouble("mixing", c.mixing));
    }
    IDatatype* canvas = block.Feed(kCanvas, "placement_image", "composition_fixture");
    InitRandom(canvas, COLOR_MODEL_BGR, PIXEL_MODEL_8U, 640, 480, 1);
    IDatatype* picture = block.Feed(kPicture, "image", "base");
    InitRandom(picture, COLOR_MODEL_RGB, PIXEL_MODEL_8U, 32, 24, 2);
    IDatatype* mask = nullptr;
    if (c.masked) {
        // Any size: the canvas checks what it is given.
        mask = block.Feed(kMask, "image", "base");
        InitRandom(mask, COLOR_MODEL_BW, PIXEL_MODEL_8U, 16, 8, 3);
    }
    const cv::Mat before = MatOf(canvas).clone();
    const std::int32_t count = placements.Count();
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(placements.Count(), count + 2);
    const PlacementRecord r = placements.Last();
    EXPECT_EQ(r.masked, c.masked);
    EXPECT_EQ(r.source, static_cast<const void*>(picture));
    EXPECT_EQ(r.mask, static_cast<const void*>(mask));
    EXPECT_DOUBLE_EQ(r.weight, c.weight);
    EXPECT_EQ(r.rect.x, 160);
    EXPECT_EQ(r.rect.y, 240);
    EXPECT_EQ(r.rect.width, 320);
    EXPECT_EQ(r.rect.height, 120);
    EXPECT_TRUE(SameSamples(MatOf(canvas), before));
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(Modes, PipDelegated,
                         ::testing::Values(DelegatedCase{"Insert", 0, 0.0, false, 1.0},
                                           DelegatedCase{"Mixing", 1, 0.3, false, 0.3},
                                           DelegatedCase{"Masking", 2, 0.0, true, 1.0},
                                           DelegatedCase{"MixedMasking", 3, 0.7, true, 0.7}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Picture in picture: signature ------------------------------------------------------------------

TEST(PipSignature, ANewBlockInsertsAtTheUpperLeftQuarter)
{
    DrivenBlock block("image_pip");
    IBlock* b = block.Block();
    EXPECT_EQ(block.GetInt("coordinates_type"), 1);
    EXPECT_EQ(block.GetInt("interpolation"), 0);
    EXPECT_EQ(block.GetInt("parameter_mode"), 0);
    EXPECT_EQ(block.GetInt("composition"), 5);
    const auto& position =
        dynamic_cast<IRoi2DDouble&>(*Pins(b).GetParameters()->GetItem("double_position")->GetDatatype());
    EXPECT_EQ(std::vector<double>(position.GetValue(), position.GetValue() + 4),
              (std::vector<double>{0.0, 0.0, 0.5, 0.5}));
    EXPECT_FALSE(HasParameter(b, "int_position"));
    EXPECT_FALSE(HasParameter(b, "mixing"));
    EXPECT_FALSE(HasInput(b, kMask));
    EXPECT_STREQ(Pins(b).GetOutputs()->GetItem(kOutput)->GetInPlaceId(), kCanvas);
    EXPECT_STREQ(Pins(b).GetInputs()->GetItem(kCanvas)->GetName(), "Image");
    EXPECT_STREQ(Pins(b).GetInputs()->GetItem(kPicture)->GetDescription(), "This is the image to embed.");
    EXPECT_TRUE(Pins(b).GetInputs()->GetItem(kPicture)->IsReadWrite());
    EXPECT_FALSE(Pins(b).GetInputs()->GetItem(kPicture)->IsRequiredForInitialization());
    ASSERT_NE(ComboOf(b, "composition"), nullptr);
    EXPECT_STREQ(ComboOf(b, "composition")->GetItem(3), "ATOP");
    EXPECT_STREQ(ComboOf(b, "parameter_mode")->GetItem(3), "insert with mixed masking");
    EXPECT_FALSE(Pins(b).GetParameters()->GetItem("coordinates_type")->IsRunTime());
}

// The mixing weight and the mask switch come back with their parameters,
// the rectangles with the coordinates type; the pins follow the mode.
TEST(PipSignature, TheDynamicParametersKeepTheirValues)
{
    DrivenBlock block("image_pip");
    IBlock* b = block.Block();
    ASSERT_TRUE(block.SetInt("parameter_mode", 3));
    EXPECT_TRUE(HasInput(b, kMask));
    ASSERT_TRUE(block.SetDouble("mixing", 0.25));
    ASSERT_TRUE(block.SetBool("parameter_mask", false));
    EXPECT_FALSE(block.SetDouble("mixing", 1.5));
    ASSERT_TRUE(SetDoubleRect(block, "double_position", {0.1, 0.2, 0.3, 0.4}));
    ASSERT_TRUE(block.SetInt("coordinates_type", 0));
    EXPECT_FALSE(HasParameter(b, "double_position"));
    ASSERT_TRUE(SetIntRect(block, "int_position", {1, 2, 3, 4}));
    ASSERT_TRUE(block.SetInt("parameter_mode", 0));
    EXPECT_FALSE(HasParameter(b, "mixing"));
    EXPECT_FALSE(HasParameter(b, "parameter_mask"));
    EXPECT_FALSE(HasInput(b, kMask));
    ASSERT_TRUE(block.SetInt("parameter_mode", 3));
    ASSERT_TRUE(block.SetInt("coordinates_type", 1));
    ASSERT_TRUE(block.SetInt("coordinates_type", 0));
    auto& params = *Pins(b).GetParameters();
    EXPECT_DOUBLE_EQ(dynamic_cast<IDouble&>(*params.GetItem("mixing")->GetDatatype()).GetValue(), 0.25);
    EXPECT_FALSE(dynamic_cast<IBool&>(*params.GetItem("parameter_mask")->GetDatatype()).GetValue());
    EXPECT_EQ(dynamic_cast<IRoi2DInt&>(*params.GetItem("int_position")->GetDatatype()).GetRoi().height, 4);
    ASSERT_TRUE(block.SetInt("coordinates_type", 1));
    EXPECT_DOUBLE_EQ(dynamic_cast<IRoi2DDouble&>(*params.GetItem("double_position")->GetDatatype()).GetValue()[3],
                     0.4);
    EXPECT_GE(block.signatureChanges, 6);
}

// Saved and loaded: the current form keeps its values; the older form with
// a position and a size becomes the integer rectangle; a position without a
// size is refused and the block starts afresh.
TEST(PipSignature, BothStoredFormsLoad)
{
    const TestFolder folder;
    {
        RunningPatch patch;
        IBlock* pip = patch.Add("base", "image_pip", "pip");
        ASSERT_TRUE(SetInt(pip, "parameter_mode", 1));
        ASSERT_TRUE(SetInt(pip, "coordinates_type", 0));
        ASSERT_TRUE(SetParameter(pip, "mixing", "double", [](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(0.75); }));
        Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "current.qevx");
        IBlock* block = Labelled(*loaded.get(), "pip");
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(ParameterInt(block, "parameter_mode"), 1);
        EXPECT_TRUE(HasParameter(block, "int_position"));
        EXPECT_DOUBLE_EQ(dynamic_cast<IDouble&>(*Pins(block).GetParameters()->GetItem("mixing")->GetDatatype()).GetValue(),
                         0.75);
    }
    for (const bool withSize : {true, false}) {
        SCOPED_TRACE(withSize);
        RunningPatch patch;
        IBlock* pip = patch.Add("base", "image_pip", "pip");
        ASSERT_TRUE(SetInt(pip, "interpolation", 2));
        auto& pins = Pins(pip);
        pins.RemoveParameter("coordinates_type");
        pins.RemoveParameter("double_position");
        auto* position = pins.AddParameterEx("position", "position", "", "base", "point_2d_int", "", "", nullptr, 0);
        dynamic_cast<IPoint2DInt&>(*position->GetDatatype()).SetPoint(-10, 20);
        if (withSize) {
            auto* size = pins.AddParameterEx("size", "size", "", "base", "size2d_int", "", "", nullptr, 0);
            dynamic_cast<ISize2DInt&>(*size->GetDatatype()).SetValue(30, 40);
        }
        Held<IPatch> loaded =
            SavedAndLoaded(patch.Patch(), folder / (withSize ? "older.qevx" : "older_position.qevx"));
        IBlock* block = Labelled(*loaded.get(), "pip");
        ASSERT_NE(block, nullptr);
        EXPECT_FALSE(HasParameter(block, "position"));
        EXPECT_FALSE(HasParameter(block, "size"));
        EXPECT_EQ(ParameterInt(block, "interpolation"), 2);
        if (withSize) {
            EXPECT_EQ(ParameterInt(block, "coordinates_type"), 0);
            ASSERT_TRUE(HasParameter(block, "int_position"));
            const ROI_2D_INT r =
                dynamic_cast<IRoi2DInt&>(*Pins(block).GetParameters()->GetItem("int_position")->GetDatatype()).GetRoi();
            EXPECT_EQ(r.x, -10);
            EXPECT_EQ(r.y, 20);
            EXPECT_EQ(r.width, 30);
            EXPECT_EQ(r.height, 40);
        } else {
            EXPECT_EQ(ParameterInt(block, "coordinates_type"), 1);
            EXPECT_TRUE(HasParameter(block, "double_position"));
        }
    }
}

// ---- PictureInPicture ----------------------------------------------------------------------

TEST(PictureInPicture, HasNoPinsAndRunsInAPatch)
{
    RunningPatch patch;
    IBlock* block = patch.Add("base", "picture_in_picture", "placeholder");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Pins(block).GetInputs()->GetCount(), 0);
    EXPECT_EQ(Pins(block).GetOutputs()->GetCount(), 0);
    const std::int32_t standard = Pins(block).GetParameters()->GetCount();
    DrivenBlock fresh("image_pip");
    EXPECT_LT(standard, Pins(fresh.Block()).GetParameters()->GetCount());
    ASSERT_TRUE(patch.Start());
    patch.Stop();
}

// ---- Image merge ------------------------------------------------------------------------------

struct MergeCase {
    const char* name;
    std::int32_t coordinatesType;
    double x, y;
    ROI_2D_INT mergedRoi;  // width 0: the whole image
    ROI_2D_INT visible;
    cv::Point origin;
    int scale;
};
void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }

class Merge : public ::testing::TestWithParam<MergeCase> {};

// Two 640 x 480 BGR images: the merged one lands at the position, its
// region scaled to its full size, cut at the receiving image's borders.
TEST_P(Merge, PastesTheMergedImageAtThePosition)
{
    const MergeCase& c = GetParam();
    DrivenBlock block("image_merge");
    ASSERT_TRUE(block.SetInt("coordinates_type", c.coordinatesType));
    if (c.coordinatesType == 0) {
        ASSERT_TRUE(block.SetValue("int_position", "point_2d_int", nullptr, [&](IDatatype* d) {
            dynamic_cast<IPoint2DInt&>(*d).SetPoint(static_cast<std::int32_t>(c.x), static_cast<std::int32_t>(c.y));
        }, "base"));
    } else {
        ASSERT_TRUE(block.SetValue("double_position", "point_2d_double", nullptr,
                                   [&](IDatatype* d) { dynamic_cast<IPoint2DDouble&>(*d).SetPoint(c.x, c.y); }, "base"));
    }
    IDatatype* receiving = block.Feed(kCanvas, "image", "base");
    InitRandom(receiving, COLOR_MODEL_BGR, PIXEL_MODEL_8U, 640, 480, 21);
    IDatatype* merged = block.Feed(kPicture, "image", "base");
    InitRandom(merged, COLOR_MODEL_BGR, PIXEL_MODEL_8U, 640, 480, 22);
    const cv::Mat before = MatOf(receiving).clone();
    const cv::Mat source = MatOf(merged).clone();
    ASSERT_TRUE(block.Start());
    if (c.mergedRoi.width > 0)
        Image(merged).SetRoi(c.mergedRoi);
    ASSERT_TRUE(block.Execute());
    const cv::Mat expected = Placed(before, source, c.visible, [&](int y, int x) {
        return cv::Point(c.origin.x + x / c.scale, c.origin.y + y / c.scale);
    });
    EXPECT_TRUE(SameSamples(MatOf(receiving), expected));
    EXPECT_TRUE(SameSamples(MatOf(merged), source));
    EXPECT_EQ(block.Output(kOutput), receiving);
    ROI_2D_INT roi{};
    Image(merged).GetRoi(&roi);
    EXPECT_EQ(roi.width, c.mergedRoi.width > 0 ? c.mergedRoi.width : 640);
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Positions, Merge,
    ::testing::Values(MergeCase{"At100And50", 0, 100, 50, {}, {100, 50, 540, 430}, {0, 0}, 1},
                      MergeCase{"AtMinus100", 0, -100, 0, {}, {0, 0, 540, 480}, {100, 0}, 1},
                      MergeCase{"Normalised", 1, 0.5, 0.5, {}, {320, 240, 320, 240}, {0, 0}, 1},
                      MergeCase{"QuarterScaledUp", 0, 0, 0, {0, 0, 320, 240}, {0, 0, 640, 480}, {0, 0}, 2},
                      MergeCase{"WhollyRight", 0, 640, 0, {}, {0, 0, 0, 0}, {0, 0}, 1},
                      MergeCase{"WhollyLeft", 0, -640, 0, {}, {0, 0, 0, 0}, {0, 0}, 1},
                      MergeCase{"WhollyBelow", 1, 0.0, 1.0, {}, {0, 0, 0, 0}, {0, 0}, 1},
                      MergeCase{"FarAbove", 0, 0, -2000000000, {}, {0, 0, 0, 0}, {0, 0}, 1},
                      MergeCase{"NotANumberIsZero", 1, kNaN, 0.0, {}, {0, 0, 640, 480}, {0, 0}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A BW merged image is converted to the BGR of the receiving one; with
// input1_over_input2 input 2 receives and is the output, input 1 stays.
TEST(MergeFormats, ABwImageIsConvertedAndTheRolesSwap)
{
    DrivenBlock block("image_merge");
    ASSERT_TRUE(block.SetBool("input1_over_input2", true));
    ASSERT_TRUE(block.SetInt("coordinates_type", 0));
    ASSERT_TRUE(block.SetValue("int_position", "point_2d_int", nullptr,
                               [](IDatatype* d) { dynamic_cast<IPoint2DInt&>(*d).SetPoint(8, 4); }, "base"));
    EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem(kOutput)->GetInPlaceId(), kPicture);
    IDatatype* merged = block.Feed(kCanvas, "image", "base");
    InitRandom(merged, COLOR_MODEL_BW, PIXEL_MODEL_8U, 16, 12, 31);
    IDatatype* receiving = block.Feed(kPicture, "image", "base");
    InitRandom(receiving, COLOR_MODEL_BGR, PIXEL_MODEL_8U, 64, 48, 32);
    const cv::Mat before = MatOf(receiving).clone();
    const cv::Mat grey = MatOf(merged).clone();
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(block.Output(kOutput), receiving);
    cv::Mat expected = before.clone();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 3; ++c)
                expected.ptr<std::uint8_t>(y + 4)[(x + 8) * 3 + c] = grey.ptr<std::uint8_t>(y)[x];
    EXPECT_TRUE(SameSamples(MatOf(receiving), expected));
    EXPECT_TRUE(SameSamples(MatOf(merged), grey));
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    block.Finish();
}

// An unscaled paste of whole pixels in every sample size and channel
// count: a 7 x 6 image at (-3, 5) of a 20 x 10 one keeps its 4 x 5 lower
// right part, sample for sample; the receiving image keeps its region.
TEST(MergeFormats, AnUnscaledPasteCopiesThePixelsOfEveryFormat)
{
    const struct {
        std::int32_t colorModel, pixelModel;
    } formats[] = {{COLOR_MODEL_BW, PIXEL_MODEL_8U},
                   {COLOR_MODEL_HSV, PIXEL_MODEL_8U},
                   {COLOR_MODEL_BGRA, PIXEL_MODEL_16U},
                   {COLOR_MODEL_RGB, PIXEL_MODEL_32F}};
    for (const auto& f : formats) {
        DrivenBlock block("image_merge");
        ASSERT_TRUE(block.SetInt("coordinates_type", 0));
        ASSERT_TRUE(block.SetValue("int_position", "point_2d_int", nullptr,
                                   [](IDatatype* d) { dynamic_cast<IPoint2DInt&>(*d).SetPoint(-3, 5); }, "base"));
        IDatatype* receiving = block.Feed(kCanvas, "image", "base");
        InitRandom(receiving, f.colorModel, f.pixelModel, 20, 10, 51);
        IDatatype* merged = block.Feed(kPicture, "image", "base");
        InitRandom(merged, f.colorModel, f.pixelModel, 7, 6, 52);
        const ROI_2D_INT receivingRoi{1, 2, 15, 7};
        Image(receiving).SetRoi(receivingRoi);
        cv::Mat expected = MatOf(receiving).clone();
        MatOf(merged)(cv::Rect(3, 0, 4, 5)).copyTo(expected(cv::Rect(0, 5, 4, 5)));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        const std::string format = std::to_string(f.colorModel) + "/" + std::to_string(f.pixelModel);
        EXPECT_TRUE(SameSamples(MatOf(receiving), expected)) << format;
        ROI_2D_INT roi{};
        Image(receiving).GetRoi(&roi);
        EXPECT_EQ(roi, receivingRoi) << format;
        EXPECT_TRUE(block.messages.empty()) << block.messages.front();
        block.Finish();
    }
}

// The conversion of a merged image of another format reads it whole: its
// region of interest is set back after the paste, as is the receiving one's.
TEST(MergeFormats, TheRegionsComeBackAfterAConversion)
{
    DrivenBlock block("image_merge");
    ASSERT_TRUE(block.SetInt("coordinates_type", 0));
    IDatatype* receiving = block.Feed(kCanvas, "image", "base");
    InitRandom(receiving, COLOR_MODEL_BGR, PIXEL_MODEL_8U, 64, 48, 41);
    IDatatype* merged = block.Feed(kPicture, "image", "base");
    InitRandom(merged, COLOR_MODEL_BW, PIXEL_MODEL_8U, 16, 12, 42);
    const ROI_2D_INT mergedRoi{2, 1, 10, 8}, receivingRoi{5, 6, 30, 20};
    Image(merged).SetRoi(mergedRoi);
    Image(receiving).SetRoi(receivingRoi);
    ASSERT_TRUE(block.Start());
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(block.Execute());
        ROI_2D_INT roi{};
        Image(merged).GetRoi(&roi);
        EXPECT_EQ(roi, mergedRoi) << "merged, frame " << i + 1;
        Image(receiving).GetRoi(&roi);
        EXPECT_EQ(roi, receivingRoi) << "receiving, frame " << i + 1;
    }
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    block.Finish();
}

TEST(MergeSignature, PositionsAreKeptAcrossTheCoordinatesType)
{
    DrivenBlock block("image_merge");
    IBlock* b = block.Block();
    EXPECT_EQ(block.GetInt("coordinates_type"), 1);
    EXPECT_TRUE(HasParameter(b, "double_position"));
    ASSERT_TRUE(block.SetValue("double_position", "point_2d_double", nullptr,
                               [](IDatatype* d) { dynamic_cast<IPoint2DDouble&>(*d).SetPoint(0.25, 0.75); }, "base"));
    ASSERT_TRUE(block.SetInt("coordinates_type", 0));
    EXPECT_FALSE(HasParameter(b, "double_position"));
    ASSERT_TRUE(block.SetValue("int_position", "point_2d_int", nullptr,
                               [](IDatatype* d) { dynamic_cast<IPoint2DInt&>(*d).SetPoint(7, 9); }, "base"));
    ASSERT_TRUE(block.SetInt("coordinates_type", 1));
    const auto& d = dynamic_cast<IPoint2DDouble&>(*Pins(b).GetParameters()->GetItem("double_position")->GetDatatype());
    EXPECT_DOUBLE_EQ(d.GetY(), 0.75);
    ASSERT_TRUE(block.SetInt("coordinates_type", 0));
    EXPECT_EQ(dynamic_cast<IPoint2DInt&>(*Pins(b).GetParameters()->GetItem("int_position")->GetDatatype()).GetX(), 7);
    EXPECT_STREQ(Pins(b).GetOutputs()->GetItem(kOutput)->GetInPlaceId(), kCanvas);
    EXPECT_STREQ(Pins(b).GetParameters()->GetItem("input1_over_input2")->GetName(), "Input 1 on Input 2");
}

// Saved and loaded with the roles swapped and integer coordinates: the same
// pins and values; a stored input marked read-write is refused and the block
// declares its signature afresh.
TEST(MergeSignature, AStoredBlockKeepsItsRolesAndPosition)
{
    const TestFolder folder;
    RunningPatch patch;
    IBlock* merge = patch.Add("base", "image_merge", "merge");
    ASSERT_TRUE(SetParameter(merge, "input1_over_input2", "bool", [](IDatatype* d) { dynamic_cast<IBool&>(*d).SetValue(true); }));
    ASSERT_TRUE(SetInt(merge, "coordinates_type", 0));
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "merge.qevx");
    IBlock* block = Labelled(*loaded.get(), "merge");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ParameterInt(block, "coordinates_type"), 0);
    EXPECT_TRUE(HasParameter(block, "int_position"));
    EXPECT_STREQ(Pins(block).GetOutputs()->GetItem(kOutput)->GetInPlaceId(), kPicture);
    Pins(merge).GetInputs()->GetItem(kCanvas)->SetReadWrite(true);
    Held<IPatch> refused = SavedAndLoaded(patch.Patch(), folder / "merge_read_write.qevx");
    IBlock* fresh = Labelled(*refused.get(), "merge");
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(Pins(fresh).GetInputs()->GetItem(kCanvas)->IsReadWrite());
}

// ---- Image concatenate --------------------------------------------------------------------------

std::string StreamID(int n) { return "video_stream_" + std::to_string(n); }

struct ConcatenateCase {
    const char* name;
    std::int32_t mode;
    std::int32_t order;
    std::vector<cv::Size> sizes;
};
void PrintTo(const ConcatenateCase& c, std::ostream* out) { *out << c.name; }

class Concatenate : public ::testing::TestWithParam<ConcatenateCase> {};

TEST_P(Concatenate, PlacesTheInputsInOrder)
{
    const ConcatenateCase& c = GetParam();
    DrivenBlock block("ImageConcatenate");
    ASSERT_TRUE(block.SetInt("num_inputs", static_cast<std::int32_t>(c.sizes.size())));
    ASSERT_TRUE(block.SetInt("mode", c.mode));
    ASSERT_TRUE(block.SetInt("order", c.order));
    std::vector<cv::Mat> inputs;
    for (std::size_t k = 0; k < c.sizes.size(); ++k) {
        IDatatype* input = block.Feed(StreamID(static_cast<int>(k + 1)).c_str(), "image", "base");
        InitRandom(input, COLOR_MODEL_BGR, PIXEL_MODEL_8U, c.sizes[k].width, c.sizes[k].height,
                   40 + static_cast<unsigned>(k));
        inputs.push_back(MatOf(input).clone());
    }
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("video_stream"));
    const cv::Mat output = MatOf(block.Output("video_stream"));
    int width = 0, height = 0;
    for (const cv::Size& s : c.sizes) {
        width = c.mode == 0 ? width + s.width : s.width;
        height = c.mode == 1 ? height + s.height : s.height;
    }
    ASSERT_EQ(output.cols, width);
    ASSERT_EQ(output.rows, height);
    cv::Mat expected(height, width, CV_8UC3);
    int offset = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const cv::Mat& in = inputs[c.order ? inputs.size() - 1 - i : i];
        for (int y = 0; y < in.rows; ++y)
            for (int x = 0; x < in.cols * 3; ++x)
                expected.ptr<std::uint8_t>(c.mode ? y + offset : y)[(c.mode ? 0 : offset * 3) + x] = in.ptr<std::uint8_t>(y)[x];
        offset += c.mode ? in.rows : in.cols;
    }
    EXPECT_TRUE(SameSamples(output, expected));
    ROI_2D_INT roi{};
    Image(block.Output("video_stream")).GetRoi(&roi);
    EXPECT_EQ(roi.width, width);
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Concatenate,
    ::testing::Values(ConcatenateCase{"TwoSideBySide", 0, 0, {{320, 240}, {320, 240}}},
                      ConcatenateCase{"TwoRightToLeft", 0, 1, {{320, 240}, {320, 240}}},
                      ConcatenateCase{"Widths100And200And50", 0, 0, {{100, 30}, {200, 30}, {50, 30}}},
                      ConcatenateCase{"ThreeReversed", 0, 1, {{100, 30}, {200, 30}, {50, 30}}},
                      ConcatenateCase{"HeightsAddUp", 1, 0, {{40, 10}, {40, 25}, {40, 5}}},
                      ConcatenateCase{"BottomToTop", 1, 1, {{40, 10}, {40, 25}, {40, 5}}},
                      ConcatenateCase{"OneInputIsItself", 0, 0, {{33, 17}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    std::int32_t mode;
    std::int32_t secondPixelModel;
    std::int32_t secondColorModel;
    cv::Size second;
    const char* message;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class ConcatenateRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ConcatenateRefusal, InitFailsWithTheMessage)
{
    const RefusalCase& c = GetParam();
    DrivenBlock block("ImageConcatenate");
    ASSERT_TRUE(block.SetInt("mode", c.mode));
    InitRandom(block.Feed("video_stream_1", "image", "base"), COLOR_MODEL_BGR, PIXEL_MODEL_8U, 20, 10, 1);
    InitRandom(block.Feed("video_stream_2", "image", "base"), c.secondColorModel, c.secondPixelModel, c.second.width,
               c.second.height, 2);
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front(), std::string("0: ") + c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ConcatenateRefusal,
    ::testing::Values(RefusalCase{"PixelModel", 0, PIXEL_MODEL_16U, COLOR_MODEL_BGR, {20, 10},
                                  "\r\nThe two input image have different format"},
                      RefusalCase{"ColorModel", 1, PIXEL_MODEL_8U, COLOR_MODEL_RGB, {20, 10},
                                  "\r\nThe two input image have different format"},
                      RefusalCase{"Height", 0, PIXEL_MODEL_8U, COLOR_MODEL_BGR, {20, 11},
                                  "\r\nThe two input image must have the same height"},
                      RefusalCase{"Width", 1, PIXEL_MODEL_8U, COLOR_MODEL_BGR, {21, 10},
                                  "\r\nThe two input image must have the same width"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConcatenateSignature, InputsFollowTheirNumberAndOrderItsModeAndKeepsItsValue)
{
    DrivenBlock block("ImageConcatenate");
    IBlock* b = block.Block();
    EXPECT_EQ(block.GetInt("num_inputs"), 2);
    EXPECT_EQ(Pins(b).GetInputs()->GetCount(), 2);
    EXPECT_FALSE(block.SetInt("num_inputs", 0));
    ASSERT_TRUE(block.SetInt("num_inputs", 3));
    EXPECT_TRUE(HasInput(b, "video_stream_3"));
    EXPECT_STREQ(Pins(b).GetInputs()->GetItem("video_stream_3")->GetName(), "Image3");
    EXPECT_STREQ(Pins(b).GetInputs()->GetItem("video_stream_3")->GetDescription(),
                 "This is the 3-th input image. All images must use the same color model and pixel depth.");
    ASSERT_TRUE(block.SetInt("order", 1));
    ASSERT_TRUE(block.SetInt("num_inputs", 2));
    EXPECT_FALSE(HasInput(b, "video_stream_3"));
    EXPECT_EQ(block.GetInt("order"), 1);
    EXPECT_STREQ(ComboOf(b, "order")->GetItem(1), "right to left");
    const int pictures = block.bitmapChanges;
    ASSERT_TRUE(block.SetInt("mode", 1));
    EXPECT_EQ(block.GetInt("order"), 1);
    EXPECT_STREQ(ComboOf(b, "order")->GetItem(0), "top to bottom");
    EXPECT_STREQ(ComboOf(b, "order")->GetItem(1), "bottom to top");
    EXPECT_GT(block.bitmapChanges, pictures);
    EXPECT_STREQ(Pins(b).GetOutputs()->GetItem("video_stream")->GetInheritedId(), "video_stream_1");
    EXPECT_FALSE(Pins(b).GetParameters()->GetItem("mode")->IsRunTime());
    EXPECT_TRUE(Pins(b).GetParameters()->GetItem("order")->IsRunTime());
}

TEST(ConcatenateSignature, AStoredBlockKeepsItsInputsAndOrder)
{
    const TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add("base", "ImageConcatenate", "join");
    ASSERT_TRUE(SetInt(block, "num_inputs", 4));
    ASSERT_TRUE(SetInt(block, "mode", 1));
    ASSERT_TRUE(SetInt(block, "order", 1));
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "join.qevx");
    IBlock* join = Labelled(*loaded.get(), "join");
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(Pins(join).GetInputs()->GetCount(), 4);
    EXPECT_EQ(ParameterInt(join, "order"), 1);
    EXPECT_EQ(ParameterInt(join, "mode"), 1);
}

}  // namespace composition_test
