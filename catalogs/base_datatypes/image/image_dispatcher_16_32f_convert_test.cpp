// The 16-bit and float conversions: pixel models and colour models against
// plain loops (colour pairs against one-pixel calls of the primitive) on
// random images with ROIs off the origin, the worked values of the rules,
// channel layouts, channels, rows and fields, buffer copies and pastes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "catalogs/base_datatypes/testing/reference_images.h"
#include "common/primitives/color.h"
#include "common/primitives/copy.h"

namespace Qev::testing {
namespace image_dispatcher_16_32f_convert_test {

class WideConversion : public ::testing::Test {
protected:
    ImageServices services;
};

// Every sample of an image as doubles (the type's integers, or float values).
std::vector<double> Values(const CImageImpl& image)
{
    std::vector<double> values;
    const auto add = [&]<class T>(T) {
        for (const T v : ReadAs<T>(image).values)
            values.push_back(static_cast<double>(v));
    };
    switch (image.GetPixelModel()) {
    case PIXEL_MODEL_8U: add(std::uint8_t{}); break;
    case PIXEL_MODEL_16U: add(std::uint16_t{}); break;
    case PIXEL_MODEL_16S: add(std::int16_t{}); break;
    default: add(float{}); break;
    }
    return values;
}

void SetValues(CImageImpl& image, const std::vector<double>& values)
{
    const auto set = [&]<class T>(T) {
        SamplesOf<T> samples = ReadAs<T>(image);
        for (std::size_t i = 0; i < samples.values.size(); ++i)
            samples.values[i] = static_cast<T>(values[i % values.size()]);
        WriteAs(image, samples);
    };
    switch (image.GetPixelModel()) {
    case PIXEL_MODEL_8U: set(std::uint8_t{}); break;
    case PIXEL_MODEL_16U: set(std::uint16_t{}); break;
    case PIXEL_MODEL_16S: set(std::int16_t{}); break;
    default: set(float{}); break;
    }
}

void Randomise(CImageImpl& image, std::mt19937& random)
{
    switch (image.GetPixelModel()) {
    case PIXEL_MODEL_8U: RandomiseAs<std::uint8_t>(image, random); break;
    case PIXEL_MODEL_16U: RandomiseAs<std::uint16_t>(image, random); break;
    case PIXEL_MODEL_16S: RandomiseAs<std::int16_t>(image, random); break;
    default: RandomiseAs<float>(image, random); break;
    }
}

double Saturated(double v, std::int32_t pixelModel)
{
    if (pixelModel == PIXEL_MODEL_16U)
        return std::clamp(std::nearbyint(v), 0.0, 65535.0);
    if (pixelModel == PIXEL_MODEL_16S)
        return std::clamp(std::nearbyint(v), -32768.0, 32767.0);
    return v;
}

// One sample of another pixel model as this one holds it.
double Converted(double v, std::int32_t from, std::int32_t to)
{
    if (from == PIXEL_MODEL_8U)
        return to == PIXEL_MODEL_16U ? v * 257 : to == PIXEL_MODEL_16S ? v * 257 - 32768 : float(v) / 255.0f;
    if (to == PIXEL_MODEL_32F)
        return float(v) / 65535.0f;
    if (from == PIXEL_MODEL_32F)
        return Saturated(float(v) * 65535.0f, to);
    // The other 16-bit type: the bits.
    return to == PIXEL_MODEL_16U ? static_cast<std::uint16_t>(static_cast<std::int16_t>(v))
                                 : static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

// Every pair of pixel models, one, three and four channels: the ROI (inside
// the source) from the source at the same place; nothing else changes.
TEST_F(WideConversion, PixelModelsMatchTheirLoops)
{
    std::mt19937 random(313);
    for (const std::int32_t colorModel : {COLOR_MODEL_BW, COLOR_MODEL_RGB, COLOR_MODEL_BGRA})
        for (const std::int32_t to : {PIXEL_MODEL_16U, PIXEL_MODEL_16S, PIXEL_MODEL_32F})
            for (std::int32_t from = PIXEL_MODEL_8U; from <= PIXEL_MODEL_32F; ++from)
                for (const Shape& shape : ReferenceShapes()) {
                    if (from == to)
                        continue;
                    counted<CImageImpl> source = services.NewImage(colorModel, from, shape.width, shape.height);
                    counted<CImageImpl> image = services.NewImage(colorModel, to, shape.width, shape.height);
                    Randomise(*source, random);
                    Randomise(*image, random);
                    image->SetRoi(shape.roi);
                    const std::vector<double> samples = Values(*source);
                    std::vector<double> expected = Values(*image);
                    const std::string failure = FailureText([&] { image->ConvertPixelModel(source.get(), ALGORITHM_AUTOMATIC); });
                    ASSERT_EQ(failure, "") << from << " -> " << to;
                    const std::int32_t channels = image->GetElementChannels();
                    for (std::int32_t y = shape.roi.y; y < shape.roi.y + shape.roi.height; ++y)
                        for (std::int32_t x = shape.roi.x; x < shape.roi.x + shape.roi.width; ++x)
                            for (std::int32_t c = 0; c < channels; ++c) {
                                const std::size_t i = (static_cast<std::size_t>(y) * shape.width + x) * channels + c;
                                expected[i] = Converted(samples[i], from, to);
                            }
                    const std::vector<double> actual = Values(*image);
                    const double tolerance = to == PIXEL_MODEL_32F ? 1e-7 : 0.0;
                    for (std::size_t i = 0; i < expected.size(); ++i)
                        ASSERT_NEAR(actual[i], expected[i], tolerance) << from << " -> " << to << " colour " << colorModel
                                                          << " sample " << i << " of " << shape.width << "x"
                                                          << shape.height << " roi " << shape.roi.x << "," << shape.roi.y;
                }
}

// The worked values of the pixel-model rules.
TEST_F(WideConversion, PixelModelWorkedValues)
{
    struct Row {
        std::int32_t from, to;
        std::vector<double> before, after;
    };
    const Row rows[] = {
        {PIXEL_MODEL_32F, PIXEL_MODEL_16U, {1.0, -0.25, 0.5}, {65535, 0, 32768}},
        {PIXEL_MODEL_32F, PIXEL_MODEL_16S, {1.0, 0.5, -1.0}, {32767, 32767, -32768}},
        {PIXEL_MODEL_16U, PIXEL_MODEL_16S, {40000, 0, 65535}, {-25536, 0, -1}},
        {PIXEL_MODEL_16S, PIXEL_MODEL_16U, {-1, 0, -32768}, {65535, 0, 32768}},
        {PIXEL_MODEL_16U, PIXEL_MODEL_32F, {65535, 0, 32768}, {1.0, 0.0, float(32768 / 65535.0)}},
        // The chosen mapping of 16s onto float: s / 65535, undone by × 65535.
        {PIXEL_MODEL_16S, PIXEL_MODEL_32F, {32767, 0, -32768}, {float(32767 / 65535.0), 0.0, float(-32768 / 65535.0)}},
        {PIXEL_MODEL_8U, PIXEL_MODEL_16S, {0, 255, 128}, {-32768, 32767, 128 * 257 - 32768}},
    };
    for (const Row& row : rows) {
        counted<CImageImpl> source = services.NewImage(COLOR_MODEL_BW, row.from, 3, 1);
        counted<CImageImpl> image = services.NewImage(COLOR_MODEL_BW, row.to, 3, 1);
        SetValues(*source, row.before);
        image->ConvertPixelModel(source.get(), ALGORITHM_AUTOMATIC);
        EXPECT_EQ(Values(*image), row.after) << row.from << " -> " << row.to;
    }
    // Every 16s sample survives float and back.
    counted<CImageImpl> all = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16S, 256, 256);
    counted<CImageImpl> floats = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_32F, 256, 256);
    counted<CImageImpl> back = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16S, 256, 256);
    std::vector<double> every(65536);
    for (int i = 0; i < 65536; ++i)
        every[i] = i - 32768;
    SetValues(*all, every);
    floats->ConvertPixelModel(all.get(), ALGORITHM_AUTOMATIC);
    back->ConvertPixelModel(floats.get(), ALGORITHM_AUTOMATIC);
    EXPECT_EQ(Values(*back), every);
    // The image's own pixel model never reaches the rule; an invalid hint fails first.
    EXPECT_EQ(FailureText([&] { floats->ConvertPixelModel(all.get(), static_cast<EAlgorithm>(9)); }) != "", true);
}

// A colour pair's expected pixels: one-pixel calls of the primitive.
template <class T>
struct ColourPair {
    std::int32_t from, to;
    std::function<void(const T* s, T* d)> pixel;
};

template <class T>
std::vector<ColourPair<T>> ColourPairs()
{
    constexpr prim::f32 kBgrGrey[3] = {0.114f, 0.587f, 0.299f};
    // Full-range YCbCr, the chroma about the middle of the type's range.
    static constexpr prim::f32 kMiddle = std::is_floating_point_v<T> ? 0.5f : std::is_signed_v<T> ? 0.0f : 32768.0f;
    static constexpr prim::f32 kRgbToYuv[3][4] = {
        {0.299f, 0.587f, 0.114f, 0.0f}, {-0.16874f, -0.33126f, 0.5f, kMiddle}, {0.5f, -0.41869f, -0.08131f, kMiddle}};
    static constexpr prim::f32 kBgrToYuv[3][4] = {
        {0.114f, 0.587f, 0.299f, 0.0f}, {0.5f, -0.33126f, -0.16874f, kMiddle}, {-0.08131f, -0.41869f, 0.5f, kMiddle}};
    static constexpr prim::f32 kYuvToRgb[3][4] = {{1.0f, 0.0f, 1.402f, -1.402f * kMiddle},
                                                  {1.0f, -0.34414f, -0.71414f, 1.05828f * kMiddle},
                                                  {1.0f, 1.772f, 0.0f, -1.772f * kMiddle}};
    static constexpr prim::f32 kYuvToBgr[3][4] = {{1.0f, 1.772f, 0.0f, -1.772f * kMiddle},
                                                  {1.0f, -0.34414f, -0.71414f, 1.05828f * kMiddle},
                                                  {1.0f, 0.0f, 1.402f, -1.402f * kMiddle}};
    const prim::Size one{1, 1};
    const auto v = [](const T* p) { return prim::CView<T>{p, 16}; };
    const auto w = [](T* p) { return prim::View<T>{p, 16}; };
    const auto twist = [=](const prim::f32 (*m)[4]) {
        return [=](const T* s, T* d) { prim::color_twist<T, prim::C3>(v(s), w(d), one, m); };
    };
    return {
        {COLOR_MODEL_RGB, COLOR_MODEL_BW, [=](const T* s, T* d) { prim::rgb_to_gray<T, prim::C3>(v(s), w(d), one); }},
        {COLOR_MODEL_BGR, COLOR_MODEL_BW,
         [=](const T* s, T* d) { prim::color_to_gray<T, prim::C3>(v(s), w(d), one, kBgrGrey); }},
        {COLOR_MODEL_YUV, COLOR_MODEL_BW, [](const T* s, T* d) { d[0] = s[0]; }},
        {COLOR_MODEL_BGRA, COLOR_MODEL_BW,
         [=](const T* s, T* d) { prim::color_to_gray<T, prim::AC4>(v(s), w(d), one, kBgrGrey); }},
        {COLOR_MODEL_RGBA, COLOR_MODEL_BW, [=](const T* s, T* d) { prim::rgb_to_gray<T, prim::AC4>(v(s), w(d), one); }},
        {COLOR_MODEL_YUVA, COLOR_MODEL_BW, [](const T* s, T* d) { d[0] = s[0]; }},
        {COLOR_MODEL_BW, COLOR_MODEL_RGB, [](const T* s, T* d) { d[0] = d[1] = d[2] = s[0]; }},
        {COLOR_MODEL_BW, COLOR_MODEL_BGR, [](const T* s, T* d) { d[0] = d[1] = d[2] = s[0]; }},
        {COLOR_MODEL_BW, COLOR_MODEL_YUV, [](const T* s, T* d) { d[0] = s[0], d[1] = d[2] = T(kMiddle); }},
        {COLOR_MODEL_RGB, COLOR_MODEL_BGR, [](const T* s, T* d) { d[0] = s[2], d[1] = s[1], d[2] = s[0]; }},
        {COLOR_MODEL_BGR, COLOR_MODEL_RGB, [](const T* s, T* d) { d[0] = s[2], d[1] = s[1], d[2] = s[0]; }},
        {COLOR_MODEL_RGB, COLOR_MODEL_YUV, twist(kRgbToYuv)},
        {COLOR_MODEL_BGR, COLOR_MODEL_YUV, twist(kBgrToYuv)},
        {COLOR_MODEL_YUV, COLOR_MODEL_RGB, twist(kYuvToRgb)},
        {COLOR_MODEL_YUV, COLOR_MODEL_BGR, twist(kYuvToBgr)},
    };
}

// The reference shapes (the same ROI on both images), then ROIs at other
// origins and of other sizes on images of other sizes: the source read at its
// own ROI origin, over the smaller of the two ROIs.
struct ColourPlacement {
    SIZE_2D_INT sourceSize, targetSize;
    ROI_2D_INT source, target;
};

std::vector<ColourPlacement> ColourPlacements()
{
    std::vector<ColourPlacement> placements;
    for (const Shape& shape : ReferenceShapes())
        placements.push_back({{shape.width, shape.height}, {shape.width, shape.height}, shape.roi, shape.roi});
    placements.push_back({{13, 9}, {11, 8}, {5, 3, 6, 4}, {1, 2, 8, 5}});
    placements.push_back({{13, 9}, {11, 8}, {0, 0, 9, 6}, {4, 1, 5, 7}});
    placements.push_back({{13, 9}, {11, 8}, {2, 6, 3, 1}, {7, 0, 4, 7}});
    return placements;
}

template <class T>
void CheckColourPairs(ImageServices& services, std::int32_t pixelModel, std::uint32_t seed)
{
    std::mt19937 random(seed);
    for (const ColourPair<T>& pair : ColourPairs<T>())
        for (const ColourPlacement& at : ColourPlacements()) {
            counted<CImageImpl> source =
                services.NewImage(pair.from, pixelModel, at.sourceSize.width, at.sourceSize.height);
            counted<CImageImpl> image = services.NewImage(pair.to, pixelModel, at.targetSize.width, at.targetSize.height);
            RandomiseAs<T>(*source, random);
            RandomiseAs<T>(*image, random);
            source->SetRoi(at.source);
            image->SetRoi(at.target);
            SamplesOf<T> from = ReadAs<T>(*source);
            SamplesOf<T> expected = ReadAs<T>(*image);
            const std::int32_t w = std::min(at.source.width, at.target.width);
            const std::int32_t h = std::min(at.source.height, at.target.height);
            for (std::int32_t y = 0; y < h; ++y)
                for (std::int32_t x = 0; x < w; ++x)
                    pair.pixel(&from.At(at.source.x + x, at.source.y + y, 0),
                               &expected.At(at.target.x + x, at.target.y + y, 0));
            image->ConvertColorModel(source.get());
            EXPECT_EQ(Difference(expected, ReadAs<T>(*image)), "")
                << pixelModel << ": " << pair.from << " -> " << pair.to << " source roi " << at.source.x << ","
                << at.source.y << " target roi " << at.target.x << "," << at.target.y;
        }
}

TEST_F(WideConversion, EveryColourPairMatchesItsPixelLoop)
{
    CheckColourPairs<std::uint16_t>(services, PIXEL_MODEL_16U, 314);
    CheckColourPairs<std::int16_t>(services, PIXEL_MODEL_16S, 315);
    CheckColourPairs<float>(services, PIXEL_MODEL_32F, 316);
}

TEST_F(WideConversion, ColourWorkedValuesAndFailures)
{
    counted<CImageImpl> rgb = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_16S, 1, 1);
    counted<CImageImpl> bgr = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_16S, 1, 1);
    counted<CImageImpl> grey = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16S, 1, 1);
    SetValues(*rgb, {1000, 2000, 3000});
    SetValues(*bgr, {1000, 2000, 3000});
    grey->ConvertColorModel(rgb.get());
    EXPECT_EQ(Values(*grey), (std::vector<double>{1815}));  // 299 + 1174 + 342
    grey->ConvertColorModel(bgr.get());
    EXPECT_EQ(Values(*grey), (std::vector<double>{2185}));  // 114 + 1174 + 897
    // Grey into YUV: chroma exactly the middle of the range.
    counted<CImageImpl> floats = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_32F, 2, 1);
    counted<CImageImpl> yuv = services.NewImage(COLOR_MODEL_YUV, PIXEL_MODEL_32F, 2, 1);
    SetValues(*floats, {0.25, 1.0});
    SetValues(*yuv, {9.0});
    yuv->ConvertColorModel(floats.get());
    EXPECT_EQ(Values(*yuv), (std::vector<double>{0.25, 0.5, 0.5, 1.0, 0.5, 0.5}));
    // Pairs without a rule, and four-channel destinations from three-channel
    // sources (those come through the alpha step of Convert).
    counted<CImageImpl> hsv = services.NewImage(COLOR_MODEL_HSV, PIXEL_MODEL_16U, 2, 1);
    counted<CImageImpl> rgb16 = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_16U, 2, 1);
    counted<CImageImpl> bgra = services.NewImage(COLOR_MODEL_BGRA, PIXEL_MODEL_16U, 2, 1);
    counted<CImageImpl> grey16 = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16U, 2, 1);
    counted<CImageImpl> bytes = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 2, 1);
    SetValues(*rgb16, {7});
    EXPECT_EQ(FailureText([&] { rgb16->ConvertColorModel(hsv.get()); }), "Invalid color model");
    EXPECT_EQ(FailureText([&] { hsv->ConvertColorModel(rgb16.get()); }), "Invalid color model");
    EXPECT_EQ(FailureText([&] { bgra->ConvertColorModel(rgb16.get()); }), "Invalid color model");
    EXPECT_EQ(FailureText([&] { bgra->ConvertColorModel(grey16.get()); }), "");
    EXPECT_EQ(FailureText([&] { grey16->ConvertColorModel(hsv.get()); }), "Invalid color model");
    EXPECT_EQ(FailureText([&] { rgb16->ConvertColorModel(bytes.get()); }), "Invalid pixel model");
    EXPECT_EQ(Values(*rgb16), (std::vector<double>(6, 7)));
    // Through Convert, pixel model and colour model in one call.
    counted<CImageImpl> picture = services.NewImage(COLOR_MODEL_BGR, PIXEL_MODEL_8U, 2, 1);
    SetValues(*picture, {0, 51, 255});
    rgb16->Convert(picture.get(), INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1);
    EXPECT_EQ(Values(*rgb16), (std::vector<double>{65535, 13107, 0, 65535, 13107, 0}));
}

// Three channels from four drop alpha; four from three make it opaque (the
// full scale); over the smaller ROI.
// The colour bars (the corners of the colour cube, where the chroma is
// largest) through the YUV model of 16-bit and float images and back, from
// BGR and RGB, with and without alpha: within 2 levels of the 16-bit samples
// (float: of 65535ths), the alpha kept; and the YUV samples are the 8-bit
// model's by the same rule, within a level of 8 bits.
TEST_F(WideConversion, ColourBarsThroughYuvAndBackWithinTwoLevels)
{
    const double bars[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};
    struct Order {
        std::int32_t colour, yuv;
    };
    for (const std::int32_t pixelModel : {PIXEL_MODEL_16U, PIXEL_MODEL_32F}) {
        const double top = pixelModel == PIXEL_MODEL_16U ? 65535.0 : 1.0;
        for (const Order order : {Order{COLOR_MODEL_BGR, COLOR_MODEL_YUV}, Order{COLOR_MODEL_RGB, COLOR_MODEL_YUV},
                                  Order{COLOR_MODEL_BGRA, COLOR_MODEL_YUVA}, Order{COLOR_MODEL_RGBA, COLOR_MODEL_YUVA}}) {
            SCOPED_TRACE(::testing::Message() << "pixel model " << pixelModel << ", colour model " << order.colour);
            const std::int32_t channels = order.colour == COLOR_MODEL_BGR || order.colour == COLOR_MODEL_RGB ? 3 : 4;
            std::vector<double> in;
            std::vector<double> bytes;
            for (const auto& bar : bars)
                for (std::int32_t c = 0; c < channels; ++c) {
                    in.push_back(c < 3 ? bar[c] * top : std::round(0.4 * top * 255.0) / 255.0);
                    bytes.push_back(c < 3 ? bar[c] * 255.0 : 102.0);
                }
            counted<CImageImpl> colour = services.NewImage(order.colour, pixelModel, 8, 1);
            counted<CImageImpl> yuv = services.NewImage(order.yuv, pixelModel, 8, 1);
            counted<CImageImpl> back = services.NewImage(order.colour, pixelModel, 8, 1);
            SetValues(*colour, in);
            ASSERT_EQ(FailureText([&] { yuv->Convert(colour.get(), INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1); }), "");
            ASSERT_EQ(FailureText([&] { back->Convert(yuv.get(), INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1); }), "");
            const std::vector<double> out = Values(*back);
            double largest = 0;
            for (std::size_t i = 0; i < in.size(); ++i)
                largest = std::max(largest, std::abs(out[i] - in[i]) * 65535.0 / top);
            EXPECT_LE(largest, 2.0);
            // The 8-bit model of the same bars.
            counted<CImageImpl> colour8 = services.NewImage(order.colour, PIXEL_MODEL_8U, 8, 1);
            counted<CImageImpl> yuv8 = services.NewImage(order.yuv, PIXEL_MODEL_8U, 8, 1);
            SetValues(*colour8, bytes);
            yuv8->ConvertColorModel(colour8.get());
            const std::vector<double> wide = Values(*yuv);
            const std::vector<double> narrow = Values(*yuv8);
            double apart = 0;
            for (std::size_t i = 0; i < wide.size(); ++i)
                if (i % static_cast<std::size_t>(channels) < 3)
                    apart = std::max(apart, std::abs(wide[i] * 255.0 / top - narrow[i]));
            EXPECT_LE(apart, 1.0);
        }
    }
}

TEST_F(WideConversion, ChannelLayouts)
{
    for (const std::int32_t pixelModel : {PIXEL_MODEL_16U, PIXEL_MODEL_16S, PIXEL_MODEL_32F}) {
        const double full = pixelModel == PIXEL_MODEL_16U ? 65535 : pixelModel == PIXEL_MODEL_16S ? 32767 : 1.0;
        counted<CImageImpl> three = services.NewImage(COLOR_MODEL_RGB, pixelModel, 2, 1);
        counted<CImageImpl> four = services.NewImage(COLOR_MODEL_RGBA, pixelModel, 2, 1);
        counted<CImageImpl> grey = services.NewImage(COLOR_MODEL_BW, pixelModel, 2, 1);
        SetValues(*three, {1, 2, 3, 4, 5, 6});
        SetValues(*four, {0});
        four->SetRoi({1, 0, 1, 1});
        four->CopyChannelLayout(three.get());
        EXPECT_EQ(Values(*four), (std::vector<double>{0, 0, 0, 0, 1, 2, 3, full})) << pixelModel;
        SetValues(*four, {9, 8, 7, 6});
        four->SetRoi({0, 0, 2, 1});
        three->CopyChannelLayout(four.get());
        EXPECT_EQ(Values(*three), (std::vector<double>{9, 8, 7, 9, 8, 7})) << pixelModel;
        EXPECT_EQ(FailureText([&] { grey->CopyChannelLayout(four.get()); }),
                  "Current color model not support alpha channel");
    }
}

// A one-channel image takes one channel of a source; a channel of this image
// takes a one-channel source; rows, fields and the field parity.
TEST_F(WideConversion, ChannelsRowsAndFields)
{
    counted<CImageImpl> rgb = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_16S, 2, 2);
    counted<CImageImpl> grey = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16S, 2, 2);
    SetValues(*rgb, {1, -2, 3});
    grey->GetChannel(rgb.get(), 1);
    EXPECT_EQ(Values(*grey), (std::vector<double>(4, -2)));
    SetValues(*grey, {5, 6, 7, 8});
    rgb->SetChannel(grey.get(), 2);
    EXPECT_EQ(Values(*rgb), (std::vector<double>{1, -2, 5, 1, -2, 6, 1, -2, 7, 1, -2, 8}));
    EXPECT_EQ(FailureText([&] { rgb->SetChannel(grey.get(), 3); }), "Invalid channel number.");
    EXPECT_EQ(Values(*rgb), (std::vector<double>{1, -2, 5, 1, -2, 6, 1, -2, 7, 1, -2, 8}));
    EXPECT_EQ(FailureText([&] { rgb->GetChannel(grey.get(), 0); }), "ILogicException");

    counted<CImageImpl> rows = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16S, 2, 7);
    const std::vector<double> start{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
    SetValues(*rows, start);
    rows->SwapRows(2, 5);
    EXPECT_EQ(Values(*rows), (std::vector<double>{0, 0, 1, 1, 5, 5, 3, 3, 4, 4, 2, 2, 6, 6}));
    rows->SwapRows(5, 2);
    rows->SwapRows(3, 3);
    EXPECT_EQ(Values(*rows), start);
    EXPECT_EQ(FailureText([&] { rows->SwapRows(0, 7); }), "Invalid row index");
    // Parity 0 keeps the pixels; another parity exchanges the fields, twice restores them.
    rows->AlignFieldParity(0);
    EXPECT_EQ(Values(*rows), start);
    rows->AlignFieldParity(1);
    EXPECT_EQ(Values(*rows), (std::vector<double>{1, 1, 0, 0, 3, 3, 2, 2, 5, 5, 4, 4, 6, 6}));
    rows->AlignFieldParity(1);
    EXPECT_EQ(Values(*rows), start);
    // An odd height: the last row belongs to no field.
    counted<CImageImpl> even = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16S, 2, 3);
    counted<CImageImpl> odd = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16S, 2, 3);
    SetValues(*even, {-9});
    SetValues(*odd, {-9});
    rows->SplitFields(even.get(), odd.get());
    EXPECT_EQ(Values(*even), (std::vector<double>{0, 0, 2, 2, 4, 4}));
    EXPECT_EQ(Values(*odd), (std::vector<double>{1, 1, 3, 3, 5, 5}));
    counted<CImageImpl> field = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16S, 2, 3);
    rows->GetField(field.get(), false);
    EXPECT_EQ(Values(*field), (std::vector<double>{1, 1, 3, 3, 5, 5}));
    counted<CImageImpl> copy = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16S, 2, 7);
    SetValues(*copy, {-1});
    copy->CopyField(rows.get(), false, true);
    EXPECT_EQ(Values(*copy), (std::vector<double>{1, 1, -1, -1, 3, 3, -1, -1, 5, 5, -1, -1, -1, -1}));
}

// CopyFromBuffer and CopyToBuffer with ROIs off the origin; Convert of the
// same format copies the source's ROI into this ROI.
TEST_F(WideConversion, BufferCopiesAtTheRoi)
{
    counted<CImageImpl> image = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_32F, 5, 4);
    SetValues(*image, {-1});
    image->SetRoi({1, 2, 3, 2});
    std::vector<float> buffer(4 * 3 * 2);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<float>(i);
    image->CopyFromBuffer(buffer.data(), 4 * 3 * sizeof(float));
    const std::vector<double> values = Values(*image);
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 5; ++x)
            for (std::int32_t c = 0; c < 3; ++c) {
                const bool inside = x >= 1 && x < 4 && y >= 2;
                const double want = inside ? (y - 2) * 12 + (x - 1) * 3 + c : -1;
                ASSERT_EQ(values[(y * 5 + x) * 3 + c], want) << x << "," << y << "," << c;
            }
    std::vector<float> out(3 * 3 * 2, -5.0f);
    image->CopyToBuffer(out.data(), 3 * 3 * sizeof(float));
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i], (i / 9) * 12 + i % 9) << i;

    counted<CImageImpl> source = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16U, 6, 5);
    counted<CImageImpl> target = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16U, 6, 5);
    std::vector<double> ramp(30);
    for (int i = 0; i < 30; ++i)
        ramp[i] = i;
    SetValues(*source, ramp);
    SetValues(*target, {0});
    source->SetRoi({3, 2, 2, 3});
    target->SetRoi({1, 1, 2, 3});
    target->Convert(source.get(), INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 1);
    std::vector<double> expected(30, 0);
    expected[1 * 6 + 1] = 2 * 6 + 3, expected[1 * 6 + 2] = 2 * 6 + 4;
    expected[2 * 6 + 1] = 3 * 6 + 3, expected[2 * 6 + 2] = 3 * 6 + 4;
    expected[3 * 6 + 1] = 4 * 6 + 3, expected[3 * 6 + 2] = 4 * 6 + 4;
    EXPECT_EQ(Values(*target), expected);
}

// Float images paste their ROI into the other's ROI, over the smaller ROI;
// 16-bit images do not paste.
TEST_F(WideConversion, PasteRoi)
{
    counted<CImageImpl> from = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_32F, 4, 3);
    counted<CImageImpl> to = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_32F, 5, 4);
    SetValues(*from, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    SetValues(*to, {-1});
    from->SetRoi({1, 1, 3, 2});
    to->SetRoi({3, 2, 2, 2});
    from->PasteRoi(to.get());
    std::vector<double> expected(20, -1);
    expected[2 * 5 + 3] = 5, expected[2 * 5 + 4] = 6, expected[3 * 5 + 3] = 9, expected[3 * 5 + 4] = 10;
    EXPECT_EQ(Values(*to), expected);
    counted<CImageImpl> wide = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16U, 4, 3);
    EXPECT_EQ(FailureText([&] { wide->PasteRoi(wide.get()); }), "std: Not implemented yet");
}

}  // namespace image_dispatcher_16_32f_convert_test
}  // namespace Qev::testing
