// The 8-bit conversions and copies: each colour pair against a loop that
// converts pixel by pixel (one-pixel calls of the colour primitive, plain
// code for the channel moves) over the extent the pair has, with everything
// outside the extent unchanged; pixel models, channel layouts, resizing,
// single channels, fields and pastes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "catalogs/base_datatypes/testing/reference_images.h"
#include "common/primitives/color.h"
#include "common/primitives/copy.h"
#include "common/primitives/geometry.h"

namespace Qev::testing {
namespace image_dispatcher_8u_convert_test {

using Byte = std::uint8_t;
using Pixel = std::vector<Byte>;

// One pixel through a primitive of one source and one destination pixel.
template <class Call>
Pixel OnePixel(const Pixel& in, int outChannels, Pixel out, Call call)
{
    out.resize(outChannels);
    call(prim::CView<Byte>{in.data(), 4}, prim::View<Byte>{out.data(), 4}, prim::Size{1, 1});
    return out;
}

constexpr prim::f32 kBgrToYuv[3][4] = {
    {0.114f, 0.587f, 0.299f, 0.0f}, {0.5f, -0.33126f, -0.16874f, 128.0f}, {-0.08131f, -0.41869f, 0.5f, 128.0f}};
constexpr prim::f32 kYuvToBgr[3][4] = {
    {1.0f, 1.772f, 0.0f, -226.816f}, {1.0f, -0.34414f, -0.71414f, 135.45984f}, {1.0f, 0.0f, 1.402f, -179.456f}};

// What a colour pair makes of one source pixel, given the destination pixel before.
using PixelRule = std::function<Pixel(const Pixel& source, const Pixel& before)>;

struct Pair {
    std::int32_t from, to;
    enum Extent { roi, whole } extent;
    PixelRule rule;
};

Pixel Keep(const Pixel&, const Pixel& before) { return before; }

const std::vector<Pair>& Pairs()
{
    using prim::AC4;
    using prim::C3;
    static const std::vector<Pair> pairs = {
        // Three channels.
        {COLOR_MODEL_BW, COLOR_MODEL_RGB, Pair::whole, [](const Pixel& s, const Pixel&) { return Pixel{s[0], s[0], s[0]}; }},
        {COLOR_MODEL_BW, COLOR_MODEL_BGR, Pair::whole, [](const Pixel& s, const Pixel&) { return Pixel{s[0], s[0], s[0]}; }},
        {COLOR_MODEL_BW, COLOR_MODEL_YUV, Pair::whole, [](const Pixel& s, const Pixel&) { return Pixel{s[0], 128, 128}; }},
        {COLOR_MODEL_BW, COLOR_MODEL_HSV, Pair::whole, Keep},
        {COLOR_MODEL_RGB, COLOR_MODEL_BGR, Pair::roi, [](const Pixel& s, const Pixel&) { return Pixel{s[2], s[1], s[0]}; }},
        // One YUV set in both orders: RGB's is BGR's of the same colour.
        {COLOR_MODEL_RGB, COLOR_MODEL_YUV, Pair::roi,
         [](const Pixel& s, const Pixel& b) {
             return OnePixel({s[2], s[1], s[0]}, 3, b,
                             [](auto i, auto o, auto r) { return prim::color_twist<Byte, C3>(i, o, r, kBgrToYuv); });
         }},
        {COLOR_MODEL_RGB, COLOR_MODEL_HSV, Pair::roi,
         [](const Pixel& s, const Pixel& b) { return OnePixel(s, 3, b, prim::rgb_to_hsv<C3>); }},
        {COLOR_MODEL_BGR, COLOR_MODEL_RGB, Pair::roi, [](const Pixel& s, const Pixel&) { return Pixel{s[2], s[1], s[0]}; }},
        {COLOR_MODEL_BGR, COLOR_MODEL_YUV, Pair::roi,
         [](const Pixel& s, const Pixel& b) {
             return OnePixel(s, 3, b, [](auto i, auto o, auto r) { return prim::color_twist<Byte, C3>(i, o, r, kBgrToYuv); });
         }},
        {COLOR_MODEL_BGR, COLOR_MODEL_HSV, Pair::roi,
         [](const Pixel& s, const Pixel& b) { return OnePixel({s[2], s[1], s[0]}, 3, b, prim::rgb_to_hsv<C3>); }},
        // Back with the inverse of the same set.
        {COLOR_MODEL_YUV, COLOR_MODEL_RGB, Pair::whole,
         [](const Pixel& s, const Pixel& b) {
             const Pixel bgr = OnePixel(s, 3, b, [](auto i, auto o, auto r) {
                 return prim::color_twist<Byte, C3>(i, o, r, kYuvToBgr);
             });
             return Pixel{bgr[2], bgr[1], bgr[0]};
         }},
        {COLOR_MODEL_YUV, COLOR_MODEL_BGR, Pair::whole,
         [](const Pixel& s, const Pixel& b) {
             return OnePixel(s, 3, b, [](auto i, auto o, auto r) { return prim::color_twist<Byte, C3>(i, o, r, kYuvToBgr); });
         }},
        {COLOR_MODEL_YUV, COLOR_MODEL_HSV, Pair::whole, Keep},
        {COLOR_MODEL_HSV, COLOR_MODEL_RGB, Pair::roi,
         [](const Pixel& s, const Pixel& b) { return OnePixel(s, 3, b, prim::hsv_to_rgb<C3>); }},
        {COLOR_MODEL_HSV, COLOR_MODEL_BGR, Pair::roi,
         [](const Pixel& s, const Pixel& b) {
             const Pixel rgb = OnePixel(s, 3, b, prim::hsv_to_rgb<C3>);
             return Pixel{rgb[2], rgb[1], rgb[0]};
         }},
        {COLOR_MODEL_HSV, COLOR_MODEL_YUV, Pair::roi, Keep},
        // Four channels.
        {COLOR_MODEL_BW, COLOR_MODEL_BGRA, Pair::roi, [](const Pixel& s, const Pixel&) { return Pixel{s[0], s[0], s[0], 255}; }},
        {COLOR_MODEL_BW, COLOR_MODEL_RGBA, Pair::roi, [](const Pixel& s, const Pixel&) { return Pixel{s[0], s[0], s[0], 255}; }},
        {COLOR_MODEL_BW, COLOR_MODEL_YUVA, Pair::roi, [](const Pixel& s, const Pixel&) { return Pixel{s[0], 128, 128, 255}; }},
        {COLOR_MODEL_BGRA, COLOR_MODEL_RGBA, Pair::roi,
         [](const Pixel& s, const Pixel& b) { return Pixel{s[2], s[1], s[0], b[3]}; }},
        {COLOR_MODEL_BGRA, COLOR_MODEL_YUVA, Pair::roi,
         [](const Pixel& s, const Pixel& b) {
             return OnePixel(s, 4, b, [](auto i, auto o, auto r) { return prim::color_twist<Byte, AC4>(i, o, r, kBgrToYuv); });
         }},
        {COLOR_MODEL_BGRA, COLOR_MODEL_HSVA, Pair::roi,
         [](const Pixel& s, const Pixel& b) { return OnePixel({s[2], s[1], s[0], s[3]}, 4, b, prim::rgb_to_hsv<AC4>); }},
        {COLOR_MODEL_RGBA, COLOR_MODEL_BGRA, Pair::roi,
         [](const Pixel& s, const Pixel& b) { return Pixel{s[2], s[1], s[0], b[3]}; }},
        {COLOR_MODEL_RGBA, COLOR_MODEL_YUVA, Pair::roi,
         [](const Pixel& s, const Pixel& b) {
             return OnePixel({s[2], s[1], s[0], s[3]}, 4, b,
                             [](auto i, auto o, auto r) { return prim::color_twist<Byte, AC4>(i, o, r, kBgrToYuv); });
         }},
        {COLOR_MODEL_RGBA, COLOR_MODEL_HSVA, Pair::roi,
         [](const Pixel& s, const Pixel& b) { return OnePixel(s, 4, b, prim::rgb_to_hsv<AC4>); }},
        {COLOR_MODEL_YUVA, COLOR_MODEL_BGRA, Pair::roi,
         [](const Pixel& s, const Pixel& b) {
             return OnePixel(s, 4, b, [](auto i, auto o, auto r) { return prim::color_twist<Byte, AC4>(i, o, r, kYuvToBgr); });
         }},
        {COLOR_MODEL_YUVA, COLOR_MODEL_RGBA, Pair::roi,
         [](const Pixel& s, const Pixel& b) {
             const Pixel bgr = OnePixel(s, 4, b, [](auto i, auto o, auto r) {
                 return prim::color_twist<Byte, AC4>(i, o, r, kYuvToBgr);
             });
             return Pixel{bgr[2], bgr[1], bgr[0], bgr[3]};
         }},
        {COLOR_MODEL_HSVA, COLOR_MODEL_BGRA, Pair::roi,
         [](const Pixel& s, const Pixel& b) {
             const Pixel rgb = OnePixel(s, 4, b, prim::hsv_to_rgb<AC4>);
             return Pixel{rgb[2], rgb[1], rgb[0], b[3]};
         }},
        {COLOR_MODEL_HSVA, COLOR_MODEL_RGBA, Pair::roi,
         [](const Pixel& s, const Pixel& b) { return OnePixel(s, 4, b, prim::hsv_to_rgb<AC4>); }},
        // Grey.
        {COLOR_MODEL_RGB, COLOR_MODEL_BW, Pair::roi,
         [](const Pixel& s, const Pixel& b) { return OnePixel(s, 1, b, prim::rgb_to_gray<Byte, C3>); }},
        // One grey rule: BGR's is RGB's of the same colour.
        {COLOR_MODEL_BGR, COLOR_MODEL_BW, Pair::roi,
         [](const Pixel& s, const Pixel& b) { return OnePixel({s[2], s[1], s[0]}, 1, b, prim::rgb_to_gray<Byte, C3>); }},
        {COLOR_MODEL_YUV, COLOR_MODEL_BW, Pair::roi, [](const Pixel& s, const Pixel&) { return Pixel{s[0]}; }},
        {COLOR_MODEL_BGRA, COLOR_MODEL_BW, Pair::roi,
         [](const Pixel& s, const Pixel& b) {
             return OnePixel({s[2], s[1], s[0], s[3]}, 1, b, prim::rgb_to_gray<Byte, AC4>);
         }},
        {COLOR_MODEL_RGBA, COLOR_MODEL_BW, Pair::roi,
         [](const Pixel& s, const Pixel& b) { return OnePixel(s, 1, b, prim::rgb_to_gray<Byte, AC4>); }},
        {COLOR_MODEL_YUVA, COLOR_MODEL_BW, Pair::roi, [](const Pixel& s, const Pixel&) { return Pixel{s[0]}; }},
    };
    return pairs;
}

Pixel PixelAt(const Samples& s, std::int32_t x, std::int32_t y)
{
    Pixel p(s.channels);
    for (std::int32_t c = 0; c < s.channels; ++c)
        p[c] = s.At(x, y, c);
    return p;
}

class EightBitConversion : public ::testing::Test {
protected:
    ImageServices services;
};

// The source and this image of one size, the ROIs of the reference shapes;
// ROI pairs read the source at its own ROI origin (here the same as this
// image's), whole pairs cover both images.
TEST_F(EightBitConversion, EveryColourPairMatchesItsPixelLoop)
{
    std::mt19937 random(32);
    for (const Pair& pair : Pairs())
        for (const Shape& shape : ReferenceShapes()) {
            counted<CImageImpl> source = services.NewImage(pair.from, PIXEL_MODEL_8U, shape.width, shape.height);
            counted<CImageImpl> image = services.NewImage(pair.to, PIXEL_MODEL_8U, shape.width, shape.height);
            Randomise(*source, random);
            Randomise(*image, random);
            source->SetRoi(shape.roi);
            image->SetRoi(shape.roi);
            const Samples from = Read(*source);
            Samples expected = Read(*image);
            const ROI_2D_INT r = pair.extent == Pair::roi ? shape.roi : ROI_2D_INT{0, 0, shape.width, shape.height};
            for (std::int32_t y = r.y; y < r.y + r.height; ++y)
                for (std::int32_t x = r.x; x < r.x + r.width; ++x) {
                    const Pixel p = pair.rule(PixelAt(from, x, y), PixelAt(expected, x, y));
                    for (std::int32_t c = 0; c < expected.channels; ++c)
                        expected.At(x, y, c) = p[c];
                }
            image->ConvertColorModel(source.get());
            EXPECT_EQ(Difference(expected, Read(*image)), "")
                << pair.from << " -> " << pair.to << " " << shape.width << "x" << shape.height << " roi "
                << shape.roi.x << "," << shape.roi.y;
            EXPECT_EQ(RoiOf(*image), shape.roi);
        }
}

// ROIs at different origins and of different sizes: every ROI pair reads
// the source at its own ROI origin and writes at this one's, over the
// smaller of the two; nothing else changes.
TEST_F(EightBitConversion, RoiPairsReadTheSourceAtItsOwnRoiOrigin)
{
    struct Placement {
        ROI_2D_INT source, target;
    };
    const Placement placements[] = {
        {{5, 3, 6, 4}, {1, 2, 8, 5}},  // the source's ROI lower right of this one's, smaller
        {{0, 0, 9, 6}, {4, 1, 5, 7}},  // the source's ROI at the origin, wider
        {{2, 6, 3, 1}, {7, 0, 4, 7}},  // one row
    };
    std::mt19937 random(33);
    for (const Pair& pair : Pairs()) {
        if (pair.extent != Pair::roi)
            continue;
        for (const Placement& at : placements) {
            counted<CImageImpl> source = services.NewImage(pair.from, PIXEL_MODEL_8U, 13, 9);
            counted<CImageImpl> image = services.NewImage(pair.to, PIXEL_MODEL_8U, 11, 8);
            Randomise(*source, random);
            Randomise(*image, random);
            source->SetRoi(at.source);
            image->SetRoi(at.target);
            const Samples from = Read(*source);
            Samples expected = Read(*image);
            const std::int32_t w = std::min(at.source.width, at.target.width);
            const std::int32_t h = std::min(at.source.height, at.target.height);
            for (std::int32_t y = 0; y < h; ++y)
                for (std::int32_t x = 0; x < w; ++x) {
                    const Pixel p = pair.rule(PixelAt(from, at.source.x + x, at.source.y + y),
                                              PixelAt(expected, at.target.x + x, at.target.y + y));
                    for (std::int32_t c = 0; c < expected.channels; ++c)
                        expected.At(at.target.x + x, at.target.y + y, c) = p[c];
                }
            image->ConvertColorModel(source.get());
            EXPECT_EQ(Difference(expected, Read(*image)), "")
                << pair.from << " -> " << pair.to << " source roi " << at.source.x << "," << at.source.y
                << " target roi " << at.target.x << "," << at.target.y;
            EXPECT_EQ(RoiOf(*image), at.target);
        }
    }
}

// YUV and back gives the colour again, from BGR and from RGB, with and
// without alpha, within a level: on the colour bars (the corners of the
// colour cube, where the chroma is largest) and over all 2^24 colours.
TEST_F(EightBitConversion, YuvAndBackKeepsTheColour)
{
    constexpr std::int32_t kSide = 4096;
    const std::int32_t bars[8][3] = {{0, 0, 0},   {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                     {0, 255, 255}, {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    struct Order {
        std::int32_t colour, yuv;
    };
    for (const Order order : {Order{COLOR_MODEL_BGR, COLOR_MODEL_YUV}, Order{COLOR_MODEL_RGB, COLOR_MODEL_YUV},
                              Order{COLOR_MODEL_BGRA, COLOR_MODEL_YUVA}, Order{COLOR_MODEL_RGBA, COLOR_MODEL_YUVA}}) {
        SCOPED_TRACE(order.colour);
        for (const bool all : {false, true}) {
            const std::int32_t width = all ? kSide : 8, height = all ? kSide : 1;
            counted<CImageImpl> colour = services.NewImage(order.colour, PIXEL_MODEL_8U, width, height);
            counted<CImageImpl> yuv = services.NewImage(order.yuv, PIXEL_MODEL_8U, width, height);
            counted<CImageImpl> back = services.NewImage(order.colour, PIXEL_MODEL_8U, width, height);
            Samples in = Read(*colour);
            for (std::int32_t i = 0; i < width * height; ++i)
                for (std::int32_t c = 0; c < 3; ++c)
                    in.At(i % width, i / width, c) =
                        static_cast<Byte>(all ? (i >> (8 * c)) & 255 : bars[i][c]);
            Write(*colour, in);
            yuv->ConvertColorModel(colour.get());
            back->ConvertColorModel(yuv.get());
            const Samples out = Read(*back);
            int largest = 0;
            for (std::int32_t y = 0; y < height; ++y)
                for (std::int32_t x = 0; x < width; ++x)
                    for (std::int32_t c = 0; c < 3; ++c)
                        largest = std::max(largest, std::abs(int(out.At(x, y, c)) - int(in.At(x, y, c))));
            EXPECT_LE(largest, 1) << (all ? "every colour" : "colour bars");
        }
    }
}

// A smaller source: the conversion stops where the source ends.
TEST_F(EightBitConversion, ASmallerSourceIsReadOnlyWhereItLies)
{
    for (const std::int32_t from : {COLOR_MODEL_RGB, COLOR_MODEL_BW, COLOR_MODEL_YUV, COLOR_MODEL_YUYV}) {
        counted<CImageImpl> source = services.NewImage(from, PIXEL_MODEL_8U, 4, 3);
        counted<CImageImpl> image = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 9, 7);
        source->SetInt(200);
        image->SetInt(7);
        image->ConvertColorModel(source.get());
        const Samples result = Read(*image);
        for (std::int32_t y = 0; y < 7; ++y)
            for (std::int32_t x = 0; x < 9; ++x)
                if (x >= 4 || y >= 3) {
                    ASSERT_EQ(result.At(x, y, 0), 7) << from << " at " << x << "," << y;
                }
    }
    counted<CImageImpl> wide = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_16U, 2, 2);
    counted<CImageImpl> image = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 5, 5);
    image->SetInt(7);
    wide->SetInt(65535);
    image->ConvertPixelModel(wide.get(), ALGORITHM_AUTOMATIC);
    EXPECT_EQ(image->GetPixel(1, 1, 2), 1.0);
    EXPECT_EQ(image->GetPixel(2, 2, 0), 7 / 255.0);
}

TEST_F(EightBitConversion, EdgeCases)
{
    std::mt19937 random(33);
    // RGB -> BGR -> RGB, UYVY -> YUYV -> UYVY restore every sample.
    for (const auto& [first, second] : {std::pair{COLOR_MODEL_RGB, COLOR_MODEL_BGR}, std::pair{COLOR_MODEL_UYVY, COLOR_MODEL_YUYV},
                                        std::pair{COLOR_MODEL_RGBA, COLOR_MODEL_BGRA}}) {
        counted<CImageImpl> a = services.NewImage(first, PIXEL_MODEL_8U, 11, 5);
        counted<CImageImpl> b = services.NewImage(second, PIXEL_MODEL_8U, 11, 5);
        counted<CImageImpl> c = services.NewImage(first, PIXEL_MODEL_8U, 11, 5);
        Randomise(*a, random);
        Randomise(*c, random);
        // The four-channel swaps leave the destination's alpha.
        Samples expected = Read(*a);
        const Samples alpha = Read(*c);
        for (std::size_t i = 3; expected.channels == 4 && i < expected.values.size(); i += 4)
            expected.values[i] = alpha.values[i];
        b->ConvertColorModel(a.get());
        c->ConvertColorModel(b.get());
        EXPECT_EQ(Difference(expected, Read(*c)), "") << first;
    }
    // A pair without a rule on three channels changes nothing and raises nothing.
    counted<CImageImpl> yuv = services.NewImage(COLOR_MODEL_YUV, PIXEL_MODEL_8U, 3, 2);
    counted<CImageImpl> hsv = services.NewImage(COLOR_MODEL_HSV, PIXEL_MODEL_8U, 3, 2);
    Randomise(*hsv, random);
    const Samples before = Read(*hsv);
    EXPECT_EQ(FailureText([&] { hsv->ConvertColorModel(yuv.get()); }), "");
    EXPECT_EQ(Read(*hsv), before);
    // Failing pairs.
    counted<CImageImpl> grey = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, 3, 2);
    counted<CImageImpl> yuyv = services.NewImage(COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 4, 2);
    counted<CImageImpl> uyvy = services.NewImage(COLOR_MODEL_UYVY, PIXEL_MODEL_8U, 4, 2);
    counted<CImageImpl> bgr = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 3, 2);
    counted<CImageImpl> bgra = services.NewImage(COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 3, 2);
    counted<CImageImpl> hsva = services.NewImage(COLOR_MODEL_HSVA, PIXEL_MODEL_8U, 3, 2);
    counted<CImageImpl> abgr = services.NewImage(COLOR_MODEL_ABGR, PIXEL_MODEL_8U, 3, 2);
    counted<CImageImpl> yv12 = services.NewImage(COLOR_MODEL_YV12, PIXEL_MODEL_8U, 4, 2);
    counted<CImageImpl> i420 = services.NewImage(COLOR_MODEL_I420, PIXEL_MODEL_8U, 4, 2);
    counted<CImageImpl> floats = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_32F, 3, 2);
    struct Failing {
        const char* name;
        std::function<void()> call;
        const char* text;
    };
    const Failing failing[] = {
        {"grey from HSV", [&] { grey->ConvertColorModel(hsv.get()); }, "Invalid color model"},
        {"YUYV from YUV", [&] { yuyv->ConvertColorModel(yuv.get()); }, "Invalid color model"},
        {"three channels from YV12", [&] { bgr->ConvertColorModel(yv12.get()); }, "Invalid color model"},
        // No picture but RGB and BGR is made into 4:2:0 planes (and none
        // into YV12): refused, not left black.
        {"YV12 from BGR", [&] { yv12->ConvertColorModel(bgr.get()); }, "Invalid color model"},
        {"I420 from HSV", [&] { i420->ConvertColorModel(hsv.get()); }, "Invalid color model"},
        {"I420 from BGRA", [&] { i420->ConvertColorModel(bgra.get()); }, "Invalid color model"},
        {"I420 from YV12", [&] { i420->ConvertColorModel(yv12.get()); }, "Invalid color model"},
        {"three channels from BGRA", [&] { bgr->ConvertColorModel(bgra.get()); }, "Invalid color model"},
        {"four channels from BGR", [&] { bgra->ConvertColorModel(bgr.get()); }, "Invalid color model"},
        {"HSVA from grey", [&] { hsva->ConvertColorModel(grey.get()); }, "Invalid color model"},
        {"ABGR from BGRA", [&] { abgr->ConvertColorModel(bgra.get()); }, "Invalid color model"},
        {"alpha into grey", [&] { grey->CopyChannelLayout(bgra.get()); }, "Current color model not support alpha channel"},
        {"pixel option", [&] { bgr->ConvertPixelModel(floats.get(), EAlgorithm(7)); },
         "Invalid pixel conversion algorithm 7: 0 (automatic), 1 (fast) or 2 (accurate)\n"},
        {"pixel option 3", [&] { bgr->ConvertPixelModel(floats.get(), EAlgorithm(3)); },
         "Invalid pixel conversion algorithm 3: 0 (automatic), 1 (fast) or 2 (accurate)\n"},
    };
    for (const Failing& f : failing)
        EXPECT_EQ(FailureText(f.call), f.text) << f.name;
    // UYVY from BGR: the pairs of YUYV from BGR in the other byte order.
    Randomise(*bgr, random);
    uyvy->ConvertColorModel(bgr.get());
    yuyv->ConvertColorModel(bgr.get());
    counted<CImageImpl> swapped = services.NewImage(COLOR_MODEL_UYVY, PIXEL_MODEL_8U, 4, 2);
    swapped->ConvertColorModel(yuyv.get());
    EXPECT_EQ(Difference(Read(*swapped), Read(*uyvy)), "");
    // Float values above 1 saturate, below 0 give 0.
    floats->SetDouble(2.0);
    floats->SetPixel(0, 0, 0, -1.0);
    bgr->ConvertPixelModel(floats.get(), ALGORITHM_ACCURATE);
    EXPECT_EQ(bgr->GetPixel(0, 0, 0), 0.0);
    EXPECT_EQ(bgr->GetPixel(1, 2, 1), 1.0);
}

// 16-bit and float sources scale onto 0..255 over the ROI.
TEST_F(EightBitConversion, PixelModelsScaleOverTheRoi)
{
    counted<CImageImpl> unsigned16 = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16U, 5, 3);
    counted<CImageImpl> signed16 = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16S, 5, 3);
    counted<CImageImpl> floats = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_32F, 5, 3);
    for (std::int32_t x = 0; x < 5; ++x) {
        unsigned16->SetPixel(1, x, 0, x / 4.0);                 // 0 .. 65535
        signed16->SetPixel(1, x, 0, (x - 2) / 2.0);             // -32767 .. 32767
        floats->SetPixel(1, x, 0, x / 4.0);
    }
    struct Row {
        CImageImpl* source;
        std::vector<Byte> expected;  // row 1 at x = 1 .. 3
    };
    const Row rows[] = {
        {unsigned16.get(), {64, 127, 191}},  // 16383, 32767, 49151 × 255 / 65535
        {signed16.get(), {64, 128, 191}},    // (-16383, 0, 16383) + 32768, × 255 / 65535
        {floats.get(), {64, 128, 191}},      // 63.75, 127.5 (to even), 191.25
    };
    for (const Row& row : rows) {
        counted<CImageImpl> image = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, 5, 3);
        image->SetInt(9);
        image->SetRoi({1, 1, 3, 1});
        image->ConvertPixelModel(row.source, ALGORITHM_AUTOMATIC);
        const Samples s = Read(*image);
        EXPECT_EQ((std::vector<Byte>{s.At(1, 1, 0), s.At(2, 1, 0), s.At(3, 1, 0)}), row.expected);
        EXPECT_EQ(s.At(0, 1, 0), 9);
        EXPECT_EQ(s.At(4, 1, 0), 9);
        EXPECT_EQ(s.At(2, 0, 0), 9);
    }
}

// Packed 4:2:2 from and to the other models, over the smaller ROI.
TEST_F(EightBitConversion, PackedModels)
{
    std::mt19937 random(34);
    counted<CImageImpl> rgb = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 6, 3);
    Randomise(*rgb, random);
    for (const std::int32_t packedModel : {COLOR_MODEL_YUYV, COLOR_MODEL_UYVY}) {
        counted<CImageImpl> packed = services.NewImage(packedModel, PIXEL_MODEL_8U, 6, 3);
        Randomise(*packed, random);
        const Samples before = Read(*packed);
        packed->SetRoi({0, 1, 6, 2});
        packed->ConvertColorModel(rgb.get());
        Samples expected = before;
        // Row by row through the primitive: this ROI from the source's ROI
        // (the whole RGB image, so its first rows).
        for (std::int32_t y = 1; y < 3; ++y) {
            const Samples source = Read(*rgb);
            std::vector<Byte> row(12);
            prim::rgb_to_422<prim::C3>({source.values.data() + (y - 1) * 18, 18}, {row.data(), 12}, {6, 1},
                                       prim::RgbOrder::Rgb,
                                       packedModel == COLOR_MODEL_YUYV ? prim::Packed422::Yuyv : prim::Packed422::Uyvy);
            std::copy(row.begin(), row.end(), expected.values.begin() + y * 12);
        }
        EXPECT_EQ(Difference(expected, Read(*packed)), "") << packedModel;
        // Grey takes the luma bytes of the ROI.
        counted<CImageImpl> grey = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, 6, 3);
        packed->SetRoi({0, 0, 6, 3});
        grey->ConvertColorModel(packed.get());
        const Samples bytes = Read(*packed), luma = Read(*grey);
        for (std::int32_t y = 0; y < 3; ++y)
            for (std::int32_t x = 0; x < 6; ++x)
                EXPECT_EQ(luma.At(x, y, 0), bytes.At(2 * x + (packedModel == COLOR_MODEL_UYVY), y, 0));
        // RGB from packed: UYVY gives what its YUYV twin gives.
        counted<CImageImpl> twin = services.NewImage(COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 6, 3);
        twin->ConvertColorModel(packed.get());
        counted<CImageImpl> fromPacked = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 6, 3);
        counted<CImageImpl> fromTwin = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 6, 3);
        fromPacked->ConvertColorModel(packed.get());
        fromTwin->ConvertColorModel(packedModel == COLOR_MODEL_YUYV ? packed.get() : twin.get());
        EXPECT_EQ(Difference(Read(*fromTwin), Read(*fromPacked)), "") << packedModel;
    }
}

// BGR and RGB into I420 and back: flat 2 x 2 blocks of the colour bars come
// back within the studio range's rounding (a level a step of its 219 luma
// and 224 chroma steps), a block's chroma the mean of its four pixels'.
TEST_F(EightBitConversion, BgrAndRgbIntoI420AndBack)
{
    const std::int32_t bars[8][3] = {{0, 0, 0},   {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                     {0, 255, 255}, {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    constexpr std::int32_t w = 16, h = 4;
    for (const std::int32_t model : {COLOR_MODEL_BGR, COLOR_MODEL_RGB}) {
        SCOPED_TRACE(model);
        counted<CImageImpl> colour = services.NewImage(model, PIXEL_MODEL_8U, w, h);
        counted<CImageImpl> planar = services.NewImage(COLOR_MODEL_I420, PIXEL_MODEL_8U, w, h);
        counted<CImageImpl> back = services.NewImage(model, PIXEL_MODEL_8U, w, h);
        Samples in = Read(*colour);
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x)
                for (std::int32_t c = 0; c < 3; ++c)
                    in.At(x, y, c) = static_cast<Byte>(bars[x / 2][model == COLOR_MODEL_RGB ? c : 2 - c]);
        Write(*colour, in);
        planar->ConvertColorModel(colour.get());
        back->ConvertColorModel(planar.get());
        const Samples out = Read(*back);
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x)
                for (std::int32_t c = 0; c < 3; ++c)
                    ASSERT_LE(std::abs(int(out.At(x, y, c)) - int(in.At(x, y, c))), 2) << x << ", " << y << ", " << c;
    }
}

// I420 planes at a step of the width from the buffer start give what the
// same samples give as a YUYV image (each chroma sample on its 2 × 2 block),
// both read in the studio range.
TEST_F(EightBitConversion, PlanarSourcesReadTheirPlanes)
{
    std::mt19937 random(35);
    constexpr std::int32_t w = 6, h = 4;
    counted<CImageImpl> planar = services.NewImage(COLOR_MODEL_I420, PIXEL_MODEL_8U, w, h);
    counted<CImageImpl> yuyv = services.NewImage(COLOR_MODEL_YUYV, PIXEL_MODEL_8U, w, h);
    Randomise(*planar, random);
    auto* bytes = static_cast<Byte*>(planar->GetBuffer());
    const Byte* u = bytes + w * h;
    const Byte* v = u + (h / 2) * (w / 2);
    Samples packed = Read(*yuyv);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            // Y0 U Y1 V: the luma first in each byte pair, then U for the even pixel, V for the odd.
            packed.At(2 * x, y, 0) = bytes[y * w + x];
            packed.At(2 * x + 1, y, 0) = (x % 2 == 0 ? u : v)[(y / 2) * (w / 2) + x / 2];
        }
    Write(*yuyv, packed);
    for (const std::int32_t to : {COLOR_MODEL_BGR, COLOR_MODEL_RGB}) {
        counted<CImageImpl> fromPlanar = services.NewImage(to, PIXEL_MODEL_8U, w, h);
        counted<CImageImpl> fromPacked = services.NewImage(to, PIXEL_MODEL_8U, w, h);
        fromPlanar->ConvertColorModel(planar.get());
        fromPacked->ConvertColorModel(yuyv.get());
        EXPECT_EQ(Difference(Read(*fromPacked), Read(*fromPlanar)), "") << to;
    }
    counted<CImageImpl> rgba = services.NewImage(COLOR_MODEL_RGBA, PIXEL_MODEL_8U, w, h);
    counted<CImageImpl> rgb = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, w, h);
    rgba->SetInt(0);
    rgba->SetPixel(0, 0, 3, 0.5);
    rgba->ConvertColorModel(planar.get());
    rgb->ConvertColorModel(planar.get());
    const Samples four = Read(*rgba), three = Read(*rgb);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            for (std::int32_t c = 0; c < 3; ++c)
                ASSERT_EQ(four.At(x, y, c), three.At(x, y, c));
    EXPECT_EQ(four.At(0, 0, 3), 127);  // alpha as it was
    // An odd size reads the even part only.
    counted<CImageImpl> odd = services.NewImage(COLOR_MODEL_I420, PIXEL_MODEL_8U, 5, 3);
    counted<CImageImpl> bgr = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 5, 3);
    bgr->SetInt(7);
    bgr->ConvertColorModel(odd.get());
    EXPECT_EQ(bgr->GetPixel(2, 4, 0), 7 / 255.0);
    EXPECT_EQ(bgr->GetPixel(0, 4, 0), 7 / 255.0);
}

TEST_F(EightBitConversion, ChannelLayouts)
{
    std::mt19937 random(36);
    for (const Shape& shape : ReferenceShapes()) {
        counted<CImageImpl> bgra = services.NewImage(COLOR_MODEL_BGRA, PIXEL_MODEL_8U, shape.width, shape.height);
        counted<CImageImpl> bgr = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, shape.width, shape.height);
        Randomise(*bgra, random);
        Randomise(*bgr, random);
        bgra->SetRoi(shape.roi);
        bgr->SetRoi(shape.roi);
        Samples three = Read(*bgr);
        Samples four = Read(*bgra);
        const ROI_2D_INT r = shape.roi;
        // Four into three: the colour channels of the source's ROI.
        bgr->CopyChannelLayout(bgra.get());
        for (std::int32_t y = r.y; y < r.y + r.height; ++y)
            for (std::int32_t x = r.x; x < r.x + r.width; ++x)
                for (std::int32_t c = 0; c < 3; ++c)
                    three.At(x, y, c) = four.At(x, y, c);
        EXPECT_EQ(Difference(three, Read(*bgr)), "");
        // Three into four: alpha made opaque.
        Randomise(*bgr, random);
        three = Read(*bgr);
        bgra->CopyChannelLayout(bgr.get());
        for (std::int32_t y = r.y; y < r.y + r.height; ++y)
            for (std::int32_t x = r.x; x < r.x + r.width; ++x) {
                for (std::int32_t c = 0; c < 3; ++c)
                    four.At(x, y, c) = three.At(x, y, c);
                four.At(x, y, 3) = 255;
            }
        EXPECT_EQ(Difference(four, Read(*bgra)), "");
    }
}

// GetChannel into this ROI from the source's ROI; SetChannel over the whole
// image; PasteRoi from the other's ROI over the smaller ROI.
TEST_F(EightBitConversion, ChannelsAndPastes)
{
    std::mt19937 random(37);
    for (const Shape& shape : ReferenceShapes())
        for (const std::int32_t model : {COLOR_MODEL_BW, COLOR_MODEL_RGB, COLOR_MODEL_BGRA}) {
            counted<CImageImpl> colour = services.NewImage(model, PIXEL_MODEL_8U, shape.width, shape.height);
            counted<CImageImpl> grey = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, shape.width, shape.height);
            Randomise(*colour, random);
            Randomise(*grey, random);
            const std::int32_t channel = colour->GetChannelCount() - 1;
            colour->SetRoi({0, 0, shape.roi.width, shape.roi.height});
            grey->SetRoi(shape.roi);
            Samples expected = Read(*grey);
            const Samples source = Read(*colour);
            grey->GetChannel(colour.get(), channel);
            for (std::int32_t y = 0; y < shape.roi.height; ++y)
                for (std::int32_t x = 0; x < shape.roi.width; ++x)
                    expected.At(shape.roi.x + x, shape.roi.y + y, 0) = source.At(x, y, channel);
            EXPECT_EQ(Difference(expected, Read(*grey)), "") << "GetChannel " << model;

            Samples whole = Read(*colour);
            const Samples plane = Read(*grey);
            colour->SetChannel(grey.get(), channel);
            for (std::int32_t y = 0; y < shape.height; ++y)
                for (std::int32_t x = 0; x < shape.width; ++x)
                    whole.At(x, y, channel) = plane.At(x, y, 0);
            EXPECT_EQ(Difference(whole, Read(*colour)), "") << "SetChannel " << model;

            counted<CImageImpl> other = services.NewImage(model, PIXEL_MODEL_8U, shape.width, shape.height);
            Randomise(*other, random);
            other->SetRoi({0, 0, shape.roi.width, shape.roi.height});
            colour->SetRoi(shape.roi);
            Samples pasted = Read(*colour);
            const Samples from = Read(*other);
            colour->PasteRoi(other.get());
            for (std::int32_t y = 0; y < shape.roi.height; ++y)
                for (std::int32_t x = 0; x < shape.roi.width; ++x)
                    for (std::int32_t c = 0; c < pasted.channels; ++c)
                        pasted.At(shape.roi.x + x, shape.roi.y + y, c) = from.At(x, y, c);
            EXPECT_EQ(Difference(pasted, Read(*colour)), "") << "PasteRoi " << model;
        }
}

TEST_F(EightBitConversion, RowsAndFields)
{
    std::mt19937 random(38);
    for (const std::int32_t height : {1, 4, 5}) {
        counted<CImageImpl> image = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 3, height);
        Randomise(*image, random);
        const Samples before = Read(*image);
        // Split: even rows, odd rows.
        counted<CImageImpl> even = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 3, std::max(height / 2, 1));
        counted<CImageImpl> odd = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 3, std::max(height / 2, 1));
        Samples evenExpected = Read(*even), oddExpected = Read(*odd);
        for (std::int32_t y = 0; y < height / 2; ++y) {
            std::copy_n(before.values.begin() + 2 * y * 9, 9, evenExpected.values.begin() + y * 9);
            std::copy_n(before.values.begin() + (2 * y + 1) * 9, 9, oddExpected.values.begin() + y * 9);
        }
        image->SplitFields(even.get(), odd.get());
        EXPECT_EQ(Read(*even), evenExpected) << height;
        EXPECT_EQ(Read(*odd), oddExpected) << height;
        // GetField: the odd rows into the full rows of another image.
        counted<CImageImpl> field = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 3, std::max(height / 2, 1));
        Samples fieldExpected = Read(*field);
        for (std::int32_t y = 0; y < height / 2; ++y)
            std::copy_n(before.values.begin() + (2 * y + 1) * 9, 9, fieldExpected.values.begin() + y * 9);
        image->GetField(field.get(), false);
        EXPECT_EQ(Read(*field), fieldExpected);
        // CopyField: the source's even rows into this image's odd rows.
        counted<CImageImpl> other = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 3, height);
        Randomise(*other, random);
        const Samples from = Read(*other);
        Samples copied = before;
        for (std::int32_t y = 0; y < height / 2; ++y)
            std::copy_n(from.values.begin() + 2 * y * 9, 9, copied.values.begin() + (2 * y + 1) * 9);
        image->CopyField(other.get(), true, false);
        EXPECT_EQ(Read(*image), copied);
        // SwapRows, checked rows.
        Samples swapped = copied;
        std::swap_ranges(swapped.values.begin(), swapped.values.begin() + 9, swapped.values.end() - 9);
        image->SwapRows(0, height - 1);
        EXPECT_EQ(Read(*image), swapped);
        EXPECT_EQ(FailureText([&] { image->SwapRows(0, height); }), "Invalid row index");
        EXPECT_EQ(FailureText([&] { image->SwapRows(-1, 0); }), "Invalid row index");
    }
    // AlignFieldParity: 0 resets the stored parity; another parity than the
    // stored one moves the image up a row each time.
    counted<CImageImpl> image = services.NewImage(COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 2, 4);
    Samples rows = Read(*image);
    for (std::int32_t y = 0; y < 4; ++y)
        std::fill_n(rows.values.begin() + y * 4, 4, static_cast<Byte>(10 * (y + 1)));
    Write(*image, rows);
    image->SetFieldParity(2);
    image->AlignFieldParity(2);
    EXPECT_EQ(Read(*image), rows);
    image->AlignFieldParity(1);
    image->AlignFieldParity(1);
    const Samples moved = Read(*image);
    EXPECT_EQ((std::vector<Byte>{moved.At(0, 0, 0), moved.At(0, 1, 0), moved.At(3, 2, 0), moved.At(0, 3, 0)}),
              (std::vector<Byte>{30, 40, 40, 40}));
    EXPECT_EQ(image->GetFieldParity(), 2);
    image->AlignFieldParity(0);
    EXPECT_EQ(image->GetFieldParity(), 0);
    EXPECT_EQ(Read(*image), moved);
}

// Resize: super-sampling above a factor of 1 is cubic; rectangles beyond the
// images are cut to them; packed UYVY resizes as its YUYV twin does.
TEST_F(EightBitConversion, Resize)
{
    std::mt19937 random(39);
    counted<CImageImpl> source = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 7, 5);
    Randomise(*source, random);
    counted<CImageImpl> super = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 14, 5);
    counted<CImageImpl> cubic = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 14, 5);
    super->Resize(source.get(), {0, 0, 7, 5}, {0, 0, 14, 4}, INTERPOLATION_SUPER_SAMPLING);
    cubic->Resize(source.get(), {0, 0, 7, 5}, {0, 0, 14, 4}, INTERPOLATION_CUBIC);
    EXPECT_EQ(Difference(Read(*cubic), Read(*super)), "");
    EXPECT_EQ(RoiOf(*super), (ROI_2D_INT{0, 0, 14, 4}));
    // Halving: the same as the primitive over the two images.
    counted<CImageImpl> half = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 4, 3);
    half->Resize(source.get(), {1, 1, 6, 4}, {1, 1, 3, 2}, INTERPOLATION_LINEAR);
    Samples expected(Samples{4, 3, 3, std::vector<Byte>(36)});
    const Samples from = Read(*source);
    prim::resize<Byte, 3>({from.values.data(), 21}, {7, 5}, {1, 1, 6, 4}, {expected.values.data(), 12}, {1, 1, 3, 2},
                          0.5, 0.5, prim::Interp::Linear);
    const Samples got = Read(*half);
    for (std::int32_t y = 1; y < 3; ++y)
        for (std::int32_t x = 1; x < 4; ++x)
            for (std::int32_t c = 0; c < 3; ++c)
                EXPECT_EQ(got.At(x, y, c), expected.At(x, y, c));
    // Beyond both images: cut, no fault.
    counted<CImageImpl> small = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 3, 3);
    small->SetInt(9);
    small->Resize(source.get(), {-5, -5, 100, 100}, {-2, -2, 50, 50}, INTERPOLATION_NEAREST);
    small->Resize(source.get(), {5, 4, 100, 100}, {2, 2, 50, 50}, INTERPOLATION_CUBIC);
    // Packed.
    counted<CImageImpl> yuyv = services.NewImage(COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 8, 4);
    Randomise(*yuyv, random);
    counted<CImageImpl> uyvy = services.NewImage(COLOR_MODEL_UYVY, PIXEL_MODEL_8U, 8, 4);
    uyvy->ConvertColorModel(yuyv.get());
    counted<CImageImpl> yuyvHalf = services.NewImage(COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 4, 2);
    counted<CImageImpl> uyvyHalf = services.NewImage(COLOR_MODEL_UYVY, PIXEL_MODEL_8U, 4, 2);
    yuyvHalf->Resize(yuyv.get(), {0, 0, 8, 4}, {0, 0, 4, 2}, INTERPOLATION_LINEAR);
    uyvyHalf->Resize(uyvy.get(), {0, 0, 8, 4}, {0, 0, 4, 2}, INTERPOLATION_LINEAR);
    counted<CImageImpl> back = services.NewImage(COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 4, 2);
    back->ConvertColorModel(uyvyHalf.get());
    EXPECT_EQ(Difference(Read(*yuyvHalf), Read(*back)), "");
    EXPECT_EQ(FailureText([&] { super->Resize(source.get(), {0, 0, 7, 5}, {0, 0, 1, 1}, EInterpolation(9)); }),
              "Invalid interpolation 9: 0 (nearest), 1 (linear), 2 (cubic) or 3 (super-sampling)\n");
    EXPECT_EQ(FailureText([&] { super->Resize(source.get(), {0, 0, 7, 5}, {0, 0, 1, 1}, EInterpolation(99)); }),
              "Invalid interpolation 99: 0 (nearest), 1 (linear), 2 (cubic) or 3 (super-sampling)\n");
}

}  // namespace image_dispatcher_8u_convert_test
}  // namespace Qev::testing

namespace Qev::testing {
namespace image_dispatcher_8u_convert_test {

// The conversion chain of the image on 8-bit steps: a larger picture of
// another colour model is the resize, then the colour conversion.
TEST_F(EightBitConversion, TheConversionChainUsesTheEightBitSteps)
{
    std::mt19937 random(41);
    counted<CImageImpl> source = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 8, 6);
    Randomise(*source, random);
    counted<CImageImpl> converted = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 16, 12);
    converted->Convert(source.get(), INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1);
    counted<CImageImpl> resized = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 16, 12);
    resized->Resize(source.get(), {0, 0, 8, 6}, {0, 0, 16, 12}, INTERPOLATION_LINEAR);
    counted<CImageImpl> expected = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 16, 12);
    expected->ConvertColorModel(resized.get());
    EXPECT_EQ(Difference(Read(*expected), Read(*converted)), "");
    // A packed source into a grey image of half its size.
    counted<CImageImpl> packed = services.NewImage(COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 8, 6);
    Randomise(*packed, random);
    counted<CImageImpl> grey = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, 4, 3);
    EXPECT_EQ(FailureText([&] { grey->Convert(packed.get(), INTERPOLATION_NEAREST, ALGORITHM_AUTOMATIC, 1); }), "");
}

}  // namespace image_dispatcher_8u_convert_test
}  // namespace Qev::testing
