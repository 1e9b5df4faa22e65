// The rectangle and blob drawing blocks made by the kernel from the module:
// Draw Filled Shapes on images of several models, sizes and regions, and
// Draw Blob on its three backgrounds, each drawn image compared on every
// byte with the same image painted by a plain loop; their parameters, the
// pins each background brings, the refused inputs and the stored forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/imaging/drawing/testing/drawing_checks.h"
#include "common/files/test_folder.h"
#include "qev/IBlob2D.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IImage.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace drawing_test {

using namespace Qev;
using namespace Qev::testing;
using tqc::testing::TestFolder;

IImage& Image(IDatatype* datatype) { return dynamic_cast<IImage&>(*datatype); }

std::int32_t ChannelsOf(std::int32_t model)
{
    return model == COLOR_MODEL_BW ? 1 : IsColorModelAlphaLast(model) ? 4 : 3;
}

// The image initialised in the layout (8 bits), its bytes a pattern of the seed.
void InitPattern(IDatatype* datatype, std::int32_t model, std::int32_t width, std::int32_t height, unsigned seed = 1)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
    auto& image = dynamic_cast<IImageInitInfo&>(*info.get());
    image.SetColorModel(model);
    image.SetPixelModel(PIXEL_MODEL_8U);
    image.SetWidth(width);
    image.SetHeight(height);
    datatype->Init(info.get());
    IImage& made = Image(datatype);
    auto* bytes = static_cast<std::uint8_t*>(static_cast<IMemoryBuffer&>(made).GetBuffer());
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width * ChannelsOf(model); ++x)
            bytes[std::ptrdiff_t(y) * made.GetStep() + x] = static_cast<std::uint8_t>((x * 7 + y * 13 + seed * 31) % 251);
}

// The image's pixels, row after row, without the row padding.
struct Pixels {
    std::int32_t width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> bytes;
    std::uint8_t* at(std::int32_t x, std::int32_t y)
    {
        return &bytes[(std::size_t(y) * width + x) * channels];
    }
    friend bool operator==(const Pixels&, const Pixels&) = default;
};

Pixels PixelsOf(IDatatype* datatype)
{
    IImage& image = Image(datatype);
    Pixels pixels{image.GetWidth(), image.GetHeight(), ChannelsOf(image.GetColorModel()), {}};
    const auto* bytes = static_cast<const std::uint8_t*>(static_cast<IMemoryBuffer&>(image).GetBuffer());
    for (std::int32_t y = 0; y < pixels.height; ++y)
        pixels.bytes.insert(pixels.bytes.end(), bytes + std::ptrdiff_t(y) * image.GetStep(),
                            bytes + std::ptrdiff_t(y) * image.GetStep() + pixels.width * pixels.channels);
    return pixels;
}

// The first differing pixel, for the failure message.
std::string FirstDifference(const Pixels& a, const Pixels& b)
{
    if (a.width != b.width || a.height != b.height || a.channels != b.channels)
        return "different layouts";
    for (std::size_t i = 0; i < a.bytes.size(); ++i)
        if (a.bytes[i] != b.bytes[i]) {
            const std::size_t pixel = i / a.channels;
            return "pixel (" + std::to_string(pixel % a.width) + ", " + std::to_string(pixel / a.width) +
                   ") channel " + std::to_string(i % a.channels) + ": " + std::to_string(a.bytes[i]) + " instead of " +
                   std::to_string(b.bytes[i]);
        }
    return "none";
}

// A value on the 0..1 scale stored in 8 bits: × 255, truncated.
std::uint8_t Stored(double value) { return static_cast<std::uint8_t>(std::trunc(value * 255.0)); }

// ---- Draw Filled Shapes --------------------------------------------------------------

struct Rect {
    std::int32_t x, y, width, height;
};

struct ShapeCase {
    const char* name;
    std::int32_t model;
    std::int32_t width, height;
    std::int32_t coordinates;  // 0 Double, 1 Int
    std::int32_t operation;    // 0 Filled Rectangle, 1 Frame Rectangle
    double rect[4];
    bool null;
    std::int32_t thickness;
    RGB_COLOR_VALUE color;
    double alpha;
    Rect roi;                    // of the input image; 0 x 0 is none
    std::vector<Rect> painted;  // by hand: what the drawing covers before clipping
};
void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

// The colour's samples in the model (BW: its grey), alpha last.
std::vector<std::uint8_t> SamplesOf(std::int32_t model, const RGB_COLOR_VALUE& c, double alpha)
{
    switch (model) {
    case COLOR_MODEL_BW: return {Stored(0.587 * c.green + 0.299 * c.red + 0.114 * c.blue)};
    case COLOR_MODEL_RGB: return {Stored(c.red), Stored(c.green), Stored(c.blue)};
    case COLOR_MODEL_BGR: return {Stored(c.blue), Stored(c.green), Stored(c.red)};
    case COLOR_MODEL_RGBA: return {Stored(c.red), Stored(c.green), Stored(c.blue), Stored(alpha)};
    default: return {Stored(c.blue), Stored(c.green), Stored(c.red), Stored(alpha)};
    }
}

// The rectangles painted over the pixels, each clipped to the image and to the region.
Pixels Painted(Pixels pixels, const std::vector<Rect>& rects, const Rect& roi, const std::vector<std::uint8_t>& samples)
{
    const Rect within = roi.width > 0 ? roi : Rect{0, 0, pixels.width, pixels.height};
    for (const Rect& r : rects)
        for (std::int32_t y = std::max(r.y, within.y); y < std::min(r.y + r.height, within.y + within.height); ++y)
            for (std::int32_t x = std::max(r.x, within.x); x < std::min(r.x + r.width, within.x + within.width); ++x)
                std::copy(samples.begin(), samples.end(), pixels.at(x, y));
    return pixels;
}

void SetRect(DrivenBlock& block, std::int32_t coordinates, const double rect[4], bool null)
{
    ASSERT_TRUE(block.SetValue(
        "rect", coordinates == 1 ? "roi2d_int" : "roi2d_double", nullptr,
        [&](IDatatype* d) {
            if (coordinates == 1) {
                auto& r = dynamic_cast<IRoi2DInt&>(*d);
                r.SetValue(std::int32_t(rect[0]), std::int32_t(rect[1]), std::int32_t(rect[2]), std::int32_t(rect[3]));
                r.SetNull(null);
            } else {
                auto& r = dynamic_cast<IRoi2DDouble&>(*d);
                r.SetValue(rect[0], rect[1], rect[2], rect[3]);
                r.SetNull(null);
            }
        },
        "base"));
}

void SetColor(DrivenBlock& block, const char* id, const RGB_COLOR_VALUE& color)
{
    ASSERT_TRUE(block.SetValue(id, "rgbcolor", nullptr, [&](IDatatype* d) { dynamic_cast<IRGBColor&>(*d).SetValue(&color); }));
}

class DrawFilledShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(DrawFilledShapes, PaintsWhatAPlainLoopPaints)
{
    const ShapeCase& c = GetParam();
    DrivenBlock block("draw_filled_shapes");
    ASSERT_TRUE(block.SetInt("coordinates_type", c.coordinates));
    ASSERT_TRUE(block.SetInt("operation_type", c.operation));
    ASSERT_TRUE(block.SetInt("tickness", c.thickness));
    ASSERT_TRUE(block.SetDouble("alpha", c.alpha));
    SetColor(block, "color", c.color);
    SetRect(block, c.coordinates, c.rect, c.null);
    IDatatype* input = block.Feed("input", "image", "base");
    InitPattern(input, c.model, c.width, c.height);
    if (c.roi.width > 0)
        Image(input).SetRoi({c.roi.x, c.roi.y, c.roi.width, c.roi.height});
    const Pixels before = PixelsOf(input);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(block.Output("output"), input);
    const Pixels expected = Painted(before, c.painted, c.roi, SamplesOf(c.model, c.color, c.alpha));
    const Pixels drawn = PixelsOf(input);
    EXPECT_TRUE(drawn == expected) << FirstDifference(drawn, expected);
    // The region of interest is the input's again.
    ROI_2D_INT roi{};
    Image(input).GetRoi(&roi);
    if (c.roi.width > 0)
        EXPECT_EQ(roi, (ROI_2D_INT{c.roi.x, c.roi.y, c.roi.width, c.roi.height}));
    else
        EXPECT_EQ(roi, (ROI_2D_INT{0, 0, c.width, c.height}));
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
}

constexpr RGB_COLOR_VALUE kOrange = {1.0, 0.5, 0.0};
constexpr RGB_COLOR_VALUE kTeal = {0.1, 0.6, 0.7};
constexpr Rect kNoRoi = {0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawFilledShapes,
    ::testing::Values(
        ShapeCase{"AQuarterOfTheSizeFillsX160To479Y120To359", COLOR_MODEL_BGR, 640, 480, 0, 0, {0.25, 0.25, 0.5, 0.5},
                  false, 1, kOrange, 0.5, kNoRoi, {{160, 120, 320, 240}}},
        ShapeCase{"FractionsTruncatedTowardZero", COLOR_MODEL_RGB, 33, 21, 0, 0, {0.1, 0.2, 0.5, 0.45}, false, 1,
                  kTeal, 1.0, kNoRoi, {{3, 4, 16, 9}}},
        ShapeCase{"PixelRectangle", COLOR_MODEL_BGR, 64, 48, 1, 0, {10, 20, 30, 15}, false, 1, kTeal, 0.5, kNoRoi,
                  {{10, 20, 30, 15}}},
        ShapeCase{"NullFractionsDrawNothing", COLOR_MODEL_BGR, 64, 48, 0, 0, {0.1, 0.1, 0.5, 0.5}, true, 1, kOrange,
                  0.5, kNoRoi, {}},
        ShapeCase{"NullPixelsDrawNothing", COLOR_MODEL_BGR, 64, 48, 1, 0, {1, 1, 20, 20}, true, 1, kOrange, 0.5,
                  kNoRoi, {}},
        ShapeCase{"FrameOfThicknessZeroDrawsNothing", COLOR_MODEL_BGR, 64, 48, 1, 1, {10, 10, 20, 20}, false, 0,
                  kOrange, 0.5, kNoRoi, {}},
        ShapeCase{"FrameOfThreeCoversSevenTo32ButNotTenTo29", COLOR_MODEL_BGR, 64, 48, 1, 1, {10, 10, 20, 20}, false,
                  3, kOrange, 0.5, kNoRoi, {{7, 7, 3, 26}, {30, 7, 3, 26}, {10, 7, 20, 3}, {10, 30, 20, 3}}},
        ShapeCase{"FrameInFractions", COLOR_MODEL_RGB, 100, 50, 0, 1, {0.2, 0.2, 0.5, 0.5}, false, 2, kTeal, 1.0,
                  kNoRoi, {{18, 8, 2, 29}, {70, 8, 2, 29}, {20, 8, 50, 2}, {20, 35, 50, 2}}},
        ShapeCase{"FrameAtTheEdgeIsClippedToTheImage", COLOR_MODEL_BGR, 40, 30, 1, 1, {0, 0, 40, 30}, false, 4,
                  kOrange, 1.0, kNoRoi, {}},
        ShapeCase{"RectanglePastTheImageIsClipped", COLOR_MODEL_BGR, 64, 48, 1, 0, {50, 40, 100, 100}, false, 1,
                  kTeal, 1.0, kNoRoi, {{50, 40, 100, 100}}},
        ShapeCase{"OnlyTheRegionOfInterestIsPainted", COLOR_MODEL_BGR, 64, 48, 1, 0, {5, 5, 40, 30}, false, 1,
                  kOrange, 1.0, Rect{20, 10, 30, 30}, {{5, 5, 40, 30}}},
        ShapeCase{"RgbaTakesAlphaAsItsAlpha", COLOR_MODEL_RGBA, 32, 24, 1, 0, {4, 4, 10, 10}, false, 1, kTeal, 0.25,
                  kNoRoi, {{4, 4, 10, 10}}},
        ShapeCase{"BgraFrame", COLOR_MODEL_BGRA, 32, 24, 1, 1, {8, 8, 8, 8}, false, 1, kOrange, 0.75, kNoRoi,
                  {{7, 7, 1, 10}, {16, 7, 1, 10}, {8, 7, 8, 1}, {8, 16, 8, 1}}},
        ShapeCase{"BwTakesTheGrey", COLOR_MODEL_BW, 32, 24, 1, 0, {2, 3, 12, 9}, false, 1, kTeal, 1.0, kNoRoi,
                  {{2, 3, 12, 9}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrawFilledShapesSignature, ANewBlockHasMidGreyHalfAlphaAndARectOfTheRegionsInitialValue)
{
    DrivenBlock block("draw_filled_shapes");
    IBlock* b = block.Block();
    EXPECT_EQ(block.GetInt("coordinates_type"), 0);
    EXPECT_EQ(block.GetInt("operation_type"), 0);
    EXPECT_EQ(block.GetInt("tickness"), 1);
    EXPECT_EQ(dynamic_cast<IDouble&>(*ParameterOf(b, "alpha")).GetValue(), 0.5);
    const RGB_COLOR_VALUE* color = dynamic_cast<IRGBColor&>(*ParameterOf(b, "color")).GetValue();
    EXPECT_EQ(color->red, 0.5);
    EXPECT_EQ(color->green, 0.5);
    EXPECT_EQ(color->blue, 0.5);
    // Not marked null, with the region's initial value (0, 0, 0, 0): an empty rectangle.
    auto& rect = dynamic_cast<IRoi2DDouble&>(*ParameterOf(b, "rect"));
    char* text = rect.SerializeAsText();
    EXPECT_STREQ(text, "0;0;0;0;0");
    rect.FreeSerializeText(text);
    EXPECT_FALSE(block.SetDouble("alpha", 1.5));
    EXPECT_FALSE(block.SetInt("tickness", -1));
    EXPECT_FALSE(block.SetInt("operation_type", 2));
    // What it draws: nothing.
    IDatatype* input = block.Feed("input", "image", "base");
    InitPattern(input, COLOR_MODEL_BGR, 16, 16);
    const Pixels before = PixelsOf(input);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(PixelsOf(input) == before);
}

TEST(DrawFilledShapesSignature, ChangingTheCoordinatesTypeReplacesTheRectAndLosesItsValue)
{
    DrivenBlock block("draw_filled_shapes");
    IBlock* b = block.Block();
    const int before = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("coordinates_type", 1));
    EXPECT_EQ(block.signatureChanges, before + 1);
    const double rect[4] = {1, 2, 3, 4};
    SetRect(block, 1, rect, false);
    auto* pixels = dynamic_cast<IRoi2DInt*>(ParameterOf(b, "rect"));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->GetRoi(), (ROI_2D_INT{1, 2, 3, 4}));
    ASSERT_TRUE(block.SetInt("coordinates_type", 0));
    auto* fractions = dynamic_cast<IRoi2DDouble*>(ParameterOf(b, "rect"));
    ASSERT_NE(fractions, nullptr);
    EXPECT_EQ(fractions->GetValue()[2], 0.0);
    ASSERT_TRUE(block.SetInt("coordinates_type", 1));
    EXPECT_EQ(dynamic_cast<IRoi2DInt&>(*ParameterOf(b, "rect")).GetRoi(), (ROI_2D_INT{0, 0, 0, 0}));
    // The parameter keeps its place, last.
    auto* parameters = Pins(b).GetParameters();
    EXPECT_STREQ(parameters->GetAt(parameters->GetCount() - 1)->GetID(), "rect");
}

TEST(DrawFilledShapesSignature, AnInputThatDrawsNoShapesFailsInitWithTheCastMessage)
{
    DrivenBlock block("draw_filled_shapes");
    block.Feed("input", "int");
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front(), "3: Invalid type cast.\n");
}

TEST(DrawFilledShapesSignature, TheOutputStaysInPlaceOfTheInputWhenStored)
{
    const TestFolder folder;
    ExpectInPlaceIdRestored("base", "draw_filled_shapes", "output", "input", folder);
}

TEST(DrawFilledShapesSignature, AStoredBlockKeepsItsIntRectangle)
{
    const TestFolder folder;
    RunningPatch patch;
    IBlock* shapes = patch.Add("base", "draw_filled_shapes", "shapes");
    ASSERT_TRUE(SetInt(shapes, "coordinates_type", 1));
    ASSERT_TRUE(SetParameter(shapes, "tickness", "int", [](IDatatype* d) { dynamic_cast<IInt&>(*d).SetValue(5); }));
    dynamic_cast<IRoi2DInt&>(*ParameterOf(shapes, "rect")).SetValue(3, 4, 5, 6);
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "shapes.qevx");
    IBlock* block = Labelled(*loaded.get(), "shapes");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ParameterInt(block, "coordinates_type"), 1);
    EXPECT_EQ(ParameterInt(block, "tickness"), 5);
    EXPECT_EQ(dynamic_cast<IRoi2DInt&>(*ParameterOf(block, "rect")).GetRoi(), (ROI_2D_INT{3, 4, 5, 6}));
}

// ---- Draw Blob -----------------------------------------------------------------------

constexpr const char* kBlob = "Input_blob";
constexpr const char* kOutput = "Output_Image";
constexpr const char* kBackgroundImage = "input_video_stream";

// The blob's mask ('#' a blob pixel) at (x, y) of an origin image of that size.
struct BlobShape {
    std::int32_t originWidth, originHeight, x, y;
    std::vector<std::string> rows;
    bool at(std::int32_t column, std::int32_t row) const
    {
        return row >= 0 && column >= 0 && row < std::int32_t(rows.size()) && column < std::int32_t(rows[0].size()) &&
               rows[std::size_t(row)][std::size_t(column)] == '#';
    }
};

const BlobShape kShape = {24, 16, 5, 3, {"..##..", ".####.", "######", ".#..#.", "##..##"}};

void InitBlob(IDatatype* datatype, const BlobShape& shape)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "blob2d"));
    auto& origin = dynamic_cast<IBlob2DInitInfo&>(*info.get());
    origin.SetImageWidth(shape.originWidth);
    origin.SetImageHeight(shape.originHeight);
    datatype->Init(info.get());
    auto& blob = dynamic_cast<IBlob2D&>(*datatype);
    blob.SetPosition(shape.x, shape.y);
    blob.SetSize(std::int32_t(shape.rows[0].size()), std::int32_t(shape.rows.size()));
    for (std::size_t r = 0; r < shape.rows.size(); ++r) {
        std::vector<std::uint8_t> bytes;
        for (char c : shape.rows[r])
            bytes.push_back(c == '#' ? 255 : 0);
        blob.SetRow(0, std::int32_t(r), std::int32_t(bytes.size()), bytes.data());
    }
}

// The blob painted over the pixels by a plain loop: a pixel is the blob's
// when its mask pixel (integer scale of the origin) is set; the fill colour
// (levels 0..255, BW its grey) mixed by alpha, rounded; alpha bytes untouched.
Pixels PaintedBlob(Pixels pixels, std::int32_t model, const BlobShape& shape, const double fill[3], double alpha)
{
    const std::int32_t scaleX = pixels.width / shape.originWidth, scaleY = pixels.height / shape.originHeight;
    const bool rgb = model == COLOR_MODEL_RGB || model == COLOR_MODEL_RGBA;
    for (std::int32_t y = 0; y < pixels.height; ++y)
        for (std::int32_t x = 0; x < pixels.width; ++x) {
            if (!shape.at(x / scaleX - shape.x, y / scaleY - shape.y))
                continue;
            std::uint8_t* p = pixels.at(x, y);
            const auto mix = [&](std::uint8_t& under, double level) {
                under = static_cast<std::uint8_t>(std::lround(level * alpha + under * (1.0 - alpha)));
            };
            if (model == COLOR_MODEL_BW) {
                mix(p[0], 0.299 * fill[0] + 0.587 * fill[1] + 0.114 * fill[2]);
                continue;
            }
            mix(p[rgb ? 0 : 2], fill[0]);
            mix(p[1], fill[1]);
            mix(p[rgb ? 2 : 0], fill[2]);
        }
    return pixels;
}

// An image of the layout in one colour (levels 0..255 as the image stores a
// fraction of them: truncated), alpha full.
Pixels Uniform(std::int32_t model, std::int32_t width, std::int32_t height, const std::int32_t level[3])
{
    RGB_COLOR_VALUE c{level[0] / 255.0, level[1] / 255.0, level[2] / 255.0};
    Pixels pixels{width, height, ChannelsOf(model), {}};
    const std::vector<std::uint8_t> samples = SamplesOf(model, c, 1.0);
    for (std::int32_t i = 0; i < width * height; ++i)
        pixels.bytes.insert(pixels.bytes.end(), samples.begin(), samples.end());
    return pixels;
}

struct BlobCase {
    const char* name;
    std::int32_t item;  // of ColorModel
    std::int32_t model;
    std::int32_t width, height;
    std::int32_t background[3], fill[3];
    double alpha;
};
void PrintTo(const BlobCase& c, std::ostream* out) { *out << c.name; }

void SetLevel(DrivenBlock& block, const char* id, std::int32_t level) { ASSERT_TRUE(block.SetInt(id, level)); }

class DrawBlobCustom : public ::testing::TestWithParam<BlobCase> {};

TEST_P(DrawBlobCustom, PaintsTheBlobOnTheBackgroundOfItsSizeAndModel)
{
    const BlobCase& c = GetParam();
    DrivenBlock block("DrawBlob");
    ASSERT_TRUE(block.SetInt("Background", 1));
    ASSERT_TRUE(block.SetValue("Size", "size2d_int", nullptr,
                               [&](IDatatype* d) { dynamic_cast<ISize2DInt&>(*d).SetValue(c.width, c.height); },
                               "base"));
    ASSERT_TRUE(block.SetInt("ColorModel", c.item));
    const char* levels[] = {"Red", "Green", "Blue", "RedFill", "GreenFill", "BlueFill"};
    for (int i = 0; i < 3; ++i) {
        SetLevel(block, levels[i], c.background[i]);
        SetLevel(block, levels[i + 3], c.fill[i]);
    }
    ASSERT_TRUE(block.SetDouble("Alpha", c.alpha));
    InitBlob(block.Feed(kBlob, "blob2d", "base"), kShape);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    IImage& output = Image(block.Output(kOutput));
    EXPECT_EQ(output.GetColorModel(), c.model);
    EXPECT_EQ(output.GetPixelModel(), PIXEL_MODEL_8U);
    const double fill[3] = {double(c.fill[0]), double(c.fill[1]), double(c.fill[2])};
    const Pixels expected =
        PaintedBlob(Uniform(c.model, c.width, c.height, c.background), c.model, kShape, fill, c.alpha);
    const Pixels drawn = PixelsOf(block.Output(kOutput));
    EXPECT_TRUE(drawn == expected) << FirstDifference(drawn, expected);
    EXPECT_EQ(output.GetCreationTime(), block.Clock().now);
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    // A run-time change of the background colour shows at the next blob.
    SetLevel(block, "Red", 200);
    ASSERT_TRUE(block.Execute());
    const std::int32_t changed[3] = {200, c.background[1], c.background[2]};
    const Pixels again = PixelsOf(block.Output(kOutput));
    const Pixels recoloured = PaintedBlob(Uniform(c.model, c.width, c.height, changed), c.model, kShape, fill, c.alpha);
    EXPECT_TRUE(again == recoloured) << FirstDifference(again, recoloured);
}

INSTANTIATE_TEST_SUITE_P(
    Models, DrawBlobCustom,
    ::testing::Values(BlobCase{"Bw", 0, COLOR_MODEL_BW, 24, 16, {10, 20, 30}, {250, 128, 64}, 1.0},
                      BlobCase{"Rgb", 1, COLOR_MODEL_RGB, 24, 16, {10, 20, 30}, {250, 128, 64}, 1.0},
                      BlobCase{"Bgr", 2, COLOR_MODEL_BGR, 24, 16, {10, 20, 30}, {250, 128, 64}, 1.0},
                      BlobCase{"RgbaIsColourModel10", 3, COLOR_MODEL_RGBA, 24, 16, {0, 100, 0}, {9, 99, 199}, 1.0},
                      BlobCase{"BgraIsColourModel9", 4, COLOR_MODEL_BGRA, 24, 16, {0, 100, 0}, {9, 99, 199}, 1.0},
                      BlobCase{"HalfAlphaMixesTheFill", 2, COLOR_MODEL_BGR, 24, 16, {40, 80, 120}, {255, 0, 90}, 0.5},
                      BlobCase{"TwiceTheOriginSize", 1, COLOR_MODEL_RGB, 48, 32, {1, 2, 3}, {77, 88, 99}, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrawBlob, DefaultIsAWhiteBlobOnBlackOfTheOriginSizeStampedWithTheClock)
{
    DrivenBlock block("DrawBlob");
    InitBlob(block.Feed(kBlob, "blob2d", "base"), kShape);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    IImage& output = Image(block.Output(kOutput));
    EXPECT_EQ(output.GetColorModel(), COLOR_MODEL_BW);
    const std::int32_t black[3] = {0, 0, 0};
    const double white[3] = {255, 255, 255};
    const Pixels expected = PaintedBlob(Uniform(COLOR_MODEL_BW, 24, 16, black), COLOR_MODEL_BW, kShape, white, 1.0);
    const Pixels drawn = PixelsOf(block.Output(kOutput));
    EXPECT_TRUE(drawn == expected) << FirstDifference(drawn, expected);
    EXPECT_EQ(output.GetCreationTime(), block.Clock().now);
    EXPECT_TRUE(block.Renewed(kOutput));
}

struct FromInputCase {
    const char* name;
    std::int32_t model;
    double alpha;
};
void PrintTo(const FromInputCase& c, std::ostream* out) { *out << c.name; }

class DrawBlobFromInput : public ::testing::TestWithParam<FromInputCase> {};

TEST_P(DrawBlobFromInput, PaintsAWhiteBlobOnTheInputsFramesAndLeavesTheirTimes)
{
    const FromInputCase& c = GetParam();
    DrivenBlock block("DrawBlob");
    ASSERT_TRUE(block.SetInt("Background", 2));
    ASSERT_TRUE(block.SetDouble("Alpha", c.alpha));
    InitBlob(block.Feed(kBlob, "blob2d", "base"), kShape);
    IDatatype* frame = block.Feed(kBackgroundImage, "image", "base");
    InitPattern(frame, c.model, 24, 16, 3);
    frame->SetCreationTime(7);
    const Pixels before = PixelsOf(frame);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(block.Output(kOutput), frame);
    const double white[3] = {255, 255, 255};
    const Pixels expected = PaintedBlob(before, c.model, kShape, white, c.alpha);
    const Pixels drawn = PixelsOf(frame);
    EXPECT_TRUE(drawn == expected) << FirstDifference(drawn, expected);
    EXPECT_EQ(frame->GetCreationTime(), 7);
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
}

INSTANTIATE_TEST_SUITE_P(Models, DrawBlobFromInput,
                         ::testing::Values(FromInputCase{"Bw", COLOR_MODEL_BW, 1.0},
                                           FromInputCase{"Rgb", COLOR_MODEL_RGB, 0.5},
                                           FromInputCase{"Bgr", COLOR_MODEL_BGR, 0.25},
                                           FromInputCase{"Rgba", COLOR_MODEL_RGBA, 1.0},
                                           FromInputCase{"Bgra", COLOR_MODEL_BGRA, 0.75}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawBlob, FromInputRefusesOtherPixelModelsAndColourModelsWithErrors)
{
    const struct {
        std::int32_t model, pixelModel;
        const char* message;
    } cases[] = {
        {COLOR_MODEL_BGR, PIXEL_MODEL_16U, "3: Unsupported pixel model: only 8u (8 bits, unsigned) is supported\n"},
        {COLOR_MODEL_BW, PIXEL_MODEL_32F, "3: Unsupported pixel model: only 8u (8 bits, unsigned) is supported\n"},
        {COLOR_MODEL_YUV, PIXEL_MODEL_8U, "3: Unsupported color model: only RGB, RGBA, BGR, BGRA, or BW are supported\n"},
        {COLOR_MODEL_HSVA, PIXEL_MODEL_8U,
         "3: Unsupported color model: only RGB, RGBA, BGR, BGRA, or BW are supported\n"},
        // A frame never initialised has no colour model.
        {COLOR_MODEL_NONE, PIXEL_MODEL_8U,
         "3: Unsupported color model: only RGB, RGBA, BGR, BGRA, or BW are supported\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        DrivenBlock block("DrawBlob");
        ASSERT_TRUE(block.SetInt("Background", 2));
        InitBlob(block.Feed(kBlob, "blob2d", "base"), kShape);
        IDatatype* frame = block.Feed(kBackgroundImage, "image", "base");
        Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
        auto& image = dynamic_cast<IImageInitInfo&>(*info.get());
        image.SetColorModel(c.model);
        image.SetPixelModel(c.pixelModel);
        image.SetWidth(24);
        image.SetHeight(16);
        if (c.model != COLOR_MODEL_NONE)
            frame->Init(info.get());
        EXPECT_FALSE(block.Start());
        ASSERT_FALSE(block.messages.empty());
        EXPECT_EQ(block.messages.front(), c.message);
    }
}

bool HasParameter(IBlock* block, const char* id) { return Pins(block).GetParameters()->Contains(id); }
bool HasInput(IBlock* block, const char* id) { return Pins(block).GetInputs()->Contains(id); }
std::string InPlaceIdOf(IBlock* block)
{
    IOutputPinSignature* output = Pins(block).GetOutputs()->GetItem(kOutput);
    return output->HasInPlaceId() ? output->GetInPlaceId() : "";
}

TEST(DrawBlobSignature, EachBackgroundBringsItsPins)
{
    DrivenBlock block("DrawBlob");
    IBlock* b = block.Block();
    EXPECT_TRUE(Pins(b).GetInputs()->GetItem(kBlob)->IsReadWrite());
    EXPECT_EQ(block.GetInt("Background"), 0);
    EXPECT_EQ(Pins(b).GetParameters()->GetCount(), 1);
    EXPECT_STREQ(Pins(b).GetOutputs()->GetItem(kOutput)->GetDescription(),
                 "The output image. Color model and size depends on the background image.");
    EXPECT_FALSE(block.SetInt("Background", 3));

    ASSERT_TRUE(block.SetInt("Background", 1));
    const ISize2DInt& size = dynamic_cast<ISize2DInt&>(*ParameterOf(b, "Size"));
    EXPECT_EQ(size.GetWidth(), 352);
    EXPECT_EQ(size.GetHeight(), 288);
    for (const char* id : {"Red", "Green", "Blue"})
        EXPECT_EQ(block.GetInt(id), 0) << id;
    for (const char* id : {"RedFill", "GreenFill", "BlueFill"})
        EXPECT_EQ(block.GetInt(id), 255) << id;
    EXPECT_EQ(block.GetInt("ColorModel"), 0);
    EXPECT_EQ(dynamic_cast<IDouble&>(*ParameterOf(b, "Alpha")).GetValue(), 1.0);
    EXPECT_FALSE(HasInput(b, kBackgroundImage));
    EXPECT_EQ(InPlaceIdOf(b), "");
    EXPECT_STREQ(Pins(b).GetOutputs()->GetItem(kOutput)->GetDescription(), "The output image.");
    EXPECT_FALSE(block.SetInt("ColorModel", 5));

    ASSERT_TRUE(block.SetDouble("Alpha", 0.3));
    ASSERT_TRUE(block.SetInt("Background", 2));
    EXPECT_TRUE(HasInput(b, kBackgroundImage));
    EXPECT_EQ(InPlaceIdOf(b), kBackgroundImage);
    for (const char* id : {"Size", "Red", "Green", "Blue", "RedFill", "GreenFill", "BlueFill", "ColorModel"})
        EXPECT_FALSE(HasParameter(b, id)) << id;
    EXPECT_EQ(dynamic_cast<IDouble&>(*ParameterOf(b, "Alpha")).GetValue(), 1.0);

    ASSERT_TRUE(block.SetInt("Background", 0));
    EXPECT_EQ(Pins(b).GetParameters()->GetCount(), 1);
    EXPECT_FALSE(HasInput(b, kBackgroundImage));
    EXPECT_EQ(InPlaceIdOf(b), "");
    EXPECT_EQ(block.signatureChanges, 3);
}

TEST(DrawBlobSignature, EachStoredFormLoadsWithItsPinsAndValues)
{
    const TestFolder folder;
    for (std::int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        RunningPatch patch;
        IBlock* draw = patch.Add("base", "DrawBlob", "draw");
        ASSERT_TRUE(SetInt(draw, "Background", mode));
        if (mode == 1) {
            ASSERT_TRUE(SetInt(draw, "Red", 40));
            ASSERT_TRUE(SetInt(draw, "ColorModel", 2));
        }
        if (mode != 0)
            dynamic_cast<IDouble&>(*ParameterOf(draw, "Alpha")).SetValue(0.25);
        Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / ("draw" + std::to_string(mode) + ".qevx"));
        IBlock* block = Labelled(*loaded.get(), "draw");
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(ParameterInt(block, "Background"), mode);
        EXPECT_EQ(HasParameter(block, "Alpha"), mode != 0);
        EXPECT_EQ(HasParameter(block, "Size"), mode == 1);
        EXPECT_EQ(HasInput(block, kBackgroundImage), mode == 2);
        EXPECT_EQ(InPlaceIdOf(block), mode == 2 ? kBackgroundImage : "");
        if (mode == 1) {
            EXPECT_EQ(ParameterInt(block, "Red"), 40);
            EXPECT_EQ(ParameterInt(block, "ColorModel"), 2);
        }
        if (mode != 0) {
            EXPECT_EQ(dynamic_cast<IDouble&>(*ParameterOf(block, "Alpha")).GetValue(), 0.25);
        }
        EXPECT_EQ(ItemsOf(block, "Background"), (std::vector<std::string>{"Default", "Custom", "FromInput"}));
    }
}

TEST(DrawBlobSignature, AStoredFormWithoutBackgroundBecomesFromInputWithTheConstWording)
{
    const TestFolder folder;
    RunningPatch patch;
    IBlock* draw = patch.Add("base", "DrawBlob", "draw");
    ASSERT_TRUE(SetInt(draw, "Background", 2));
    dynamic_cast<IDouble&>(*ParameterOf(draw, "Alpha")).SetValue(0.4);
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "earlier.qevx",
                                         [](std::string text) { return WithoutParameter(text, "Background"); });
    IBlock* block = Labelled(*loaded.get(), "draw");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ParameterInt(block, "Background"), 2);
    EXPECT_EQ(ItemsOf(block, "Background"), (std::vector<std::string>{"Default", "Const", "FromInput"}));
    EXPECT_EQ(std::string(Pins(block).GetParameters()->GetItem("Background")->GetDescription()).substr(0, 33),
              "Specifies the backgorund image./n");
    EXPECT_EQ(dynamic_cast<IDouble&>(*ParameterOf(block, "Alpha")).GetValue(), 0.4);
    EXPECT_TRUE(HasInput(block, kBackgroundImage));
    EXPECT_EQ(InPlaceIdOf(block), kBackgroundImage);
}

}  // namespace drawing_test
