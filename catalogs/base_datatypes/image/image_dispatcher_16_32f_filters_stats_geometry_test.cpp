// The 16-bit and float fills, noise and patterns, statistics, filters,
// morphology, geometry and alpha: against plain loops on random images of
// the reference shapes, and the worked values of the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "catalogs/base_datatypes/testing/reference_images.h"
#include "common/primitives/filter.h"

namespace Qev::testing {
namespace image_dispatcher_16_32f_filters_stats_geometry_test {

class WideOther : public ::testing::Test {
protected:
    template <class T>
    counted<CImageImpl> Random(std::int32_t model, std::int32_t pixelModel, const Shape& shape)
    {
        counted<CImageImpl> image = services.NewImage(model, pixelModel, shape.width, shape.height);
        RandomiseAs<T>(*image, random);
        image->SetRoi(shape.roi);
        return image;
    }
    ImageServices services;
    std::mt19937 random{41};
};

template <class T>
std::vector<double> ValuesOf(const CImageImpl& image)
{
    std::vector<double> values;
    for (const T v : ReadAs<T>(image).values)
        values.push_back(static_cast<double>(v));
    return values;
}

// ---- Fill, noise, patterns --------------------------------------------------------------

TEST_F(WideOther, FillWorkedValues)
{
    struct Row {
        std::int32_t colorModel, pixelModel;
        double r, g, b;
        std::vector<double> samples;
    };
    const Row rows[] = {
        {COLOR_MODEL_BW, PIXEL_MODEL_16U, 1, 1, 1, {65534}},  // the weights' sum truncated, as 8 bits give 254
        {COLOR_MODEL_BW, PIXEL_MODEL_16S, 1, 0, 0, {9797}},
        {COLOR_MODEL_RGB, PIXEL_MODEL_16U, 1, 0.5, 0, {65535, 32767, 0}},
        {COLOR_MODEL_BGR, PIXEL_MODEL_16S, 1, 0.5, 2, {32767, 16383, 32767}},
        // Full-range YCbCr about the middle of the range (0 of 16s, 32768 of 16u).
        {COLOR_MODEL_YUV, PIXEL_MODEL_16S, 0, 0, 1, {3735, 16384, -2663}},
        {COLOR_MODEL_YUV, PIXEL_MODEL_16U, 0, 0, 1, {7470, 65535, 27439}},
        {COLOR_MODEL_RGB, PIXEL_MODEL_32F, 0.25, 0.5, 2, {0.25, 0.5, 2}},
    };
    for (const Row& row : rows) {
        counted<CImageImpl> image = services.NewImage(row.colorModel, row.pixelModel, 3, 2);
        image->SetRoi({1, 1, 2, 1});
        image->Fill(row.r, row.g, row.b, 1.0);
        const std::int32_t channels = image->GetElementChannels();
        std::vector<double> values;
        if (row.pixelModel == PIXEL_MODEL_16U)
            values = ValuesOf<std::uint16_t>(*image);
        else if (row.pixelModel == PIXEL_MODEL_16S)
            values = ValuesOf<std::int16_t>(*image);
        else
            values = ValuesOf<float>(*image);
        // Outside the ROI the new image's black: YUV's chroma at the middle.
        const double middle = row.colorModel == COLOR_MODEL_YUV && row.pixelModel == PIXEL_MODEL_16U ? 32768 : 0;
        for (std::int32_t i = 0; i < 6; ++i)
            for (std::int32_t c = 0; c < channels; ++c) {
                const double v = values[i * channels + c];
                EXPECT_NEAR(v, i >= 4 ? row.samples[c] : c > 0 ? middle : 0.0, 1e-6)
                    << row.colorModel << " " << row.pixelModel << " " << i;
            }
    }
    for (const std::int32_t pixelModel : {PIXEL_MODEL_16U, PIXEL_MODEL_16S, PIXEL_MODEL_32F}) {
        // Four channels: the colour in the model's order and the alpha.
        counted<CImageImpl> four = services.NewImage(COLOR_MODEL_BGRA, pixelModel, 2, 2);
        std::uint32_t seed = 1;
        EXPECT_EQ(FailureText([&] { four->Fill(1, 0.5, 0, 0.25); }), "");
        const double f = pixelModel == PIXEL_MODEL_16U ? 65535 : pixelModel == PIXEL_MODEL_16S ? 32767 : 1;
        const std::vector<double> bgra =
            pixelModel == PIXEL_MODEL_16U   ? ValuesOf<std::uint16_t>(*four)
            : pixelModel == PIXEL_MODEL_16S ? ValuesOf<std::int16_t>(*four)
                                            : ValuesOf<float>(*four);
        EXPECT_NEAR(bgra[0], 0, 1e-6);
        const auto stored = [&](double v) { return pixelModel == PIXEL_MODEL_32F ? v : std::trunc(v * f); };
        EXPECT_NEAR(bgra[1], stored(0.5), 1e-6);
        EXPECT_NEAR(bgra[2], f, 1e-6);
        EXPECT_NEAR(bgra[3], stored(0.25), 1e-6);
        EXPECT_EQ(FailureText([&] { four->AddNoiseUniform(0, 1, &seed); }), "");
        counted<CImageImpl> hsv = services.NewImage(COLOR_MODEL_HSV, pixelModel, 2, 2);
        EXPECT_EQ(FailureText([&] { hsv->Fill(1, 1, 1, 1); }), "Invalid color model");
    }
}

// Noise with no spread gives the mean over the ROI, nothing outside; ramps
// and the Jaehne pattern fill the ROI only.
TEST_F(WideOther, NoiseAndPatternsCoverTheRoi)
{
    for (const std::int32_t pixelModel : {PIXEL_MODEL_16U, PIXEL_MODEL_16S, PIXEL_MODEL_32F}) {
        const double full = pixelModel == PIXEL_MODEL_16U ? 65535 : pixelModel == PIXEL_MODEL_16S ? 32767 : 1.0;
        counted<CImageImpl> image = services.NewImage(COLOR_MODEL_RGB, pixelModel, 5, 4);
        image->SetRoi({0, 0, 5, 4});
        image->SetDouble(0.125);
        image->SetRoi({1, 1, 3, 2});
        std::uint32_t seed = 7;
        image->AddNoiseGauss(0.5, 0.0, &seed);
        for (std::int32_t y = 0; y < 4; ++y)
            for (std::int32_t x = 0; x < 5; ++x) {
                const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
                const double want = pixelModel == PIXEL_MODEL_32F ? (inside ? 0.5 : 0.125)
                                                                  : std::trunc((inside ? 0.5 : 0.125) * full) / full;
                EXPECT_NEAR(image->GetPixel(y, x, 1), want, 1e-9) << pixelModel << " " << x << "," << y;
            }
        image->AddNoiseUniform(0.25, 0.75, &seed);
        double low[3], high[3];
        image->GetMinMax(low, high);
        EXPECT_GE(low[0], pixelModel == PIXEL_MODEL_16S ? 0.5 : 0.0) << pixelModel;
        image->DrawJaehne();
        image->DrawRamp(0.0, 1.0, 0);
        EXPECT_EQ(FailureText([&] { image->DrawRamp(0.0, 1.0, 3); }), "ILogicException");
        EXPECT_NEAR(image->GetPixel(0, 0, 0), pixelModel == PIXEL_MODEL_32F ? 0.125 : std::trunc(0.125 * full) / full,
                    1e-9);
    }
}

// ---- Statistics ------------------------------------------------------------------------------

template <class T>
void CheckStatistics(WideOther& test, ImageServices& services, std::int32_t pixelModel, std::mt19937& random)
{
    const double scale = std::is_same_v<T, std::int16_t> ? 65535.0 : std::is_same_v<T, float> ? 1.0 : 65535.0;
    const double offset = std::is_same_v<T, std::int16_t> ? 0.5 : 0.0;
    for (const std::int32_t model : {COLOR_MODEL_BW, COLOR_MODEL_RGB, COLOR_MODEL_BGRA})
        for (const Shape& shape : ReferenceShapes()) {
            counted<CImageImpl> image = services.NewImage(model, pixelModel, shape.width, shape.height);
            RandomiseAs<T>(*image, random);
            image->SetRoi(shape.roi);
            const SamplesOf<T> s = ReadAs<T>(*image);
            const ROI_2D_INT r = shape.roi;
            double minimum[4], maximum[4], sum[4], mean[4], deviation[4], minValue[4], maxValue[4];
            POINT_2D_INT minAt[4], maxAt[4];
            image->GetMinMax(minimum, maximum);
            image->GetSum(sum);
            image->GetMeanStdDev(mean, deviation);
            image->GetMaxIndex(minValue, maxValue, minAt, maxAt);
            for (std::int32_t c = 0; c < s.channels; ++c) {
                double low = std::numeric_limits<double>::max(), high = -low, total = 0, squares = 0;
                POINT_2D_INT lowAt{}, highAt{};
                for (std::int32_t y = 0; y < r.height; ++y)
                    for (std::int32_t x = 0; x < r.width; ++x) {
                        const double v = s.At(r.x + x, r.y + y, c);
                        if (v < low)
                            low = v, lowAt = {x, y};
                        if (v > high)
                            high = v, highAt = {x, y};
                        total += v;
                        squares += v * v;
                    }
                const double n = double(r.width) * r.height;
                EXPECT_EQ(minimum[c], low / scale + offset) << pixelModel;
                EXPECT_EQ(maximum[c], high / scale + offset);
                EXPECT_EQ(minValue[c], low / scale + offset);
                EXPECT_EQ(maxValue[c], high / scale + offset);
                EXPECT_EQ(minAt[c], lowAt);
                EXPECT_EQ(maxAt[c], highAt);
                EXPECT_NEAR(sum[c], total / scale + offset * n, 1e-6);
                if (c < 3) {
                    const double m = total / n;
                    EXPECT_NEAR(mean[c], m / scale + offset, 1e-6) << pixelModel << " " << model;
                    EXPECT_NEAR(deviation[c], std::sqrt(std::max(0.0, squares / n - m * m)) / scale, 1e-5);
                }
            }
        }
}

TEST_F(WideOther, StatisticsOfTheRoi)
{
    CheckStatistics<std::uint16_t>(*this, services, PIXEL_MODEL_16U, random);
    CheckStatistics<std::int16_t>(*this, services, PIXEL_MODEL_16S, random);
    CheckStatistics<float>(*this, services, PIXEL_MODEL_32F, random);
    // The worked values: -32768 and 32767 are 0 and 1; 4 × 2 pixels of 65535 sum to 8.
    counted<CImageImpl> signedImage = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16S, 2, 1);
    WriteAs(*signedImage, SamplesOf<std::int16_t>{2, 1, 1, {-32768, 32767}});
    double low = -1, high = -1;
    signedImage->GetMinMax(&low, &high);
    EXPECT_NEAR(low, 0.0, 1e-4);
    EXPECT_NEAR(high, 1.0, 1e-4);
    counted<CImageImpl> white = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16U, 4, 2);
    white->SetInt(65535);
    double sum = 0;
    white->GetSum(&sum);
    EXPECT_EQ(sum, 8.0);
    counted<CImageImpl> floats = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_32F, 4, 3);
    WriteAs(*floats, SamplesOf<float>{4, 3, 1, {0, 0.1f, 0.5f, 0.9f, 1, 0.2f, 0.3f, 0.8f, 0.4f, 0.6f, 0.7f, 0.05f}});
    floats->SetRoi({1, 0, 3, 3});
    EXPECT_EQ(floats->CountInRange(0.3, 0.8), 5);  // 0.5, 0.8, 0.3, 0.6, 0.7
}

// ---- Filters -------------------------------------------------------------------------------

struct FixedCase {
    const char* name;
    void (CImageImpl::*filter)(IDatatype*);
    prim::Fixed kind;
    prim::Mask mask;
};

// Each fixed filter over the ROI narrowed to the source's: the same as the
// primitive over the whole source with its edges repeated, the source's
// alpha kept.
template <class T>
void CheckFixedFilters(ImageServices& services, std::int32_t pixelModel, std::mt19937& random)
{
    const FixedCase cases[] = {
        {"PrewittHoriz", &CImageImpl::FilterPrewittHoriz, prim::Fixed::PrewittHoriz, prim::Mask::M3x3},
        {"SobelVert", &CImageImpl::FilterSobelVert, prim::Fixed::SobelVert, prim::Mask::M3x3},
        {"RobertsUp", &CImageImpl::FilterRobertsUp, prim::Fixed::RobertsUp, prim::Mask::M3x3},
        {"Laplace5x5", &CImageImpl::FilterLaplace5x5, prim::Fixed::Laplace, prim::Mask::M5x5},
        {"Gauss3x3", &CImageImpl::FilterGauss3x3, prim::Fixed::Gauss, prim::Mask::M3x3},
        {"Gauss5x5", &CImageImpl::FilterGauss5x5, prim::Fixed::Gauss, prim::Mask::M5x5},
        {"Hipass5x5", &CImageImpl::FilterHipass5x5, prim::Fixed::Hipass, prim::Mask::M5x5},
        {"Lowpass3x3", &CImageImpl::FilterLowpass3x3, prim::Fixed::Lowpass, prim::Mask::M3x3},
        {"Sharpen", &CImageImpl::FilterSharpen, prim::Fixed::Sharpen, prim::Mask::M3x3},
    };
    for (const FixedCase& f : cases)
        for (const std::int32_t model : {COLOR_MODEL_BW, COLOR_MODEL_RGB, COLOR_MODEL_BGRA})
            for (const Shape& shape : ReferenceShapes()) {
                counted<CImageImpl> source = services.NewImage(model, pixelModel, shape.width, shape.height);
                counted<CImageImpl> image = services.NewImage(model, pixelModel, shape.width, shape.height);
                RandomiseAs<T>(*source, random);
                RandomiseAs<T>(*image, random);
                image->SetRoi(shape.roi);
                source->SetRoi({0, 0, std::max(1, shape.width - 1), shape.height});
                const std::int32_t r = f.mask == prim::Mask::M5x5 ? 2 : 1;
                const SamplesOf<T> from = ReadAs<T>(*source);
                SamplesOf<T> padded{from.width + 2 * r, from.height + 2 * r, from.channels, {}};
                padded.values.resize(static_cast<std::size_t>(padded.width) * padded.height * padded.channels);
                for (std::int32_t y = 0; y < padded.height; ++y)
                    for (std::int32_t x = 0; x < padded.width; ++x)
                        for (std::int32_t c = 0; c < from.channels; ++c)
                            padded.At(x, y, c) = from.At(std::clamp(x - r, 0, from.width - 1),
                                                         std::clamp(y - r, 0, from.height - 1), c);
                SamplesOf<T> expected = ReadAs<T>(*image);
                SamplesOf<T> whole = from;
                const std::int32_t channels = from.channels;
                const int rowBytes = static_cast<int>(sizeof(T));
                const prim::CView<T> p{padded.values.data() + (r * padded.width + r) * channels,
                                       padded.width * channels * rowBytes};
                const prim::View<T> w{whole.values.data(), whole.width * channels * rowBytes};
                const prim::Size size{from.width, from.height};
                if (channels == 1)
                    ASSERT_EQ((prim::filter_fixed<T, prim::C1>(f.kind, f.mask, p, w, size)), prim::Status::Ok);
                else if (channels == 3)
                    ASSERT_EQ((prim::filter_fixed<T, prim::C3>(f.kind, f.mask, p, w, size)), prim::Status::Ok);
                else
                    ASSERT_EQ((prim::filter_fixed<T, prim::C4>(f.kind, f.mask, p, w, size)), prim::Status::Ok);
                (image.get()->*f.filter)(source.get());
                const ROI_2D_INT roi = RoiOf(*image);
                for (std::int32_t y = roi.y; y < roi.y + roi.height; ++y)
                    for (std::int32_t x = roi.x; x < roi.x + roi.width; ++x)
                        for (std::int32_t c = 0; c < channels; ++c)
                            expected.At(x, y, c) = c == 3 ? from.At(x, y, c) : whole.At(x, y, c);
                EXPECT_EQ(Difference(expected, ReadAs<T>(*image), 1e-6), "")
                    << f.name << " " << pixelModel << " model " << model << " " << shape.width << "x" << shape.height;
            }
}

TEST_F(WideOther, FixedFiltersRepeatTheSourcesEdges)
{
    CheckFixedFilters<std::uint16_t>(services, PIXEL_MODEL_16U, random);
    CheckFixedFilters<std::int16_t>(services, PIXEL_MODEL_16S, random);
    CheckFixedFilters<float>(services, PIXEL_MODEL_32F, random);
}

// A user kernel on float images: the values as they are, no divisor.
TEST_F(WideOther, FloatUserKernelAgainstAPlainLoop)
{
    const double kernel[6] = {1.5, 0, -1, 2, 0.25, 0};
    for (const std::int32_t model : {COLOR_MODEL_BW, COLOR_MODEL_RGB})
        for (const Shape& shape : ReferenceShapes()) {
            counted<CImageImpl> source = Random<float>(model, PIXEL_MODEL_32F, {shape.width, shape.height, {0, 0, shape.width, shape.height}});
            counted<CImageImpl> image = Random<float>(model, PIXEL_MODEL_32F, shape);
            const SamplesOf<float> s = ReadAs<float>(*source);
            SamplesOf<float> expected = ReadAs<float>(*image);
            const ROI_2D_INT r = shape.roi;
            for (std::int32_t y = r.y; y < r.y + r.height; ++y)
                for (std::int32_t x = r.x; x < r.x + r.width; ++x)
                    for (std::int32_t c = 0; c < s.channels; ++c) {
                        double total = 0;
                        for (int j = 0; j < 2; ++j)
                            for (int i = 0; i < 3; ++i)
                                total += kernel[j * 3 + i] * s.At(std::clamp(x + 1 - i, 0, s.width - 1),
                                                                  std::clamp(y + 1 - j, 0, s.height - 1), c);
                        expected.At(x, y, c) = static_cast<float>(total);
                    }
            image->Filter(source.get(), kernel, 2, 3, 7);
            EXPECT_EQ(Difference(expected, ReadAs<float>(*image), 1e-5), "") << model << " " << shape.width;
        }
}

// The float median is a median (not a mean), with the median's narrowing.
TEST_F(WideOther, FloatMedianIsAMedian)
{
    counted<CImageImpl> source = Random<float>(COLOR_MODEL_BW, PIXEL_MODEL_32F, {9, 7, {0, 0, 9, 7}});
    counted<CImageImpl> image = Random<float>(COLOR_MODEL_BW, PIXEL_MODEL_32F, {9, 7, {0, 0, 9, 7}});
    SamplesOf<float> s = ReadAs<float>(*source);
    s.At(4, 3, 0) = 100.0f;  // one outlier: a mean would show it around, a median does not
    WriteAs(*source, s);
    SamplesOf<float> expected = ReadAs<float>(*image);
    for (std::int32_t y = 1; y <= 7 - 3; ++y)
        for (std::int32_t x = 1; x <= 9 - 3; ++x) {
            std::vector<float> around;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    around.push_back(s.At(x + i, y + j, 0));
            std::nth_element(around.begin(), around.begin() + 4, around.end());
            expected.At(x, y, 0) = around[4];
        }
    const SIZE_2D_INT mask{3, 3};
    const POINT_2D_INT anchor{1, 1};
    image->FilterMedian(source.get(), &mask, &anchor);
    EXPECT_EQ(Difference(expected, ReadAs<float>(*image)), "");
    EXPECT_EQ(RoiOf(*image), (ROI_2D_INT{0, 0, 9, 7}));
    double high = 0;
    image->GetMinMax(nullptr, &high);
    EXPECT_LE(high, 1.25);
}

// ---- Morphology, geometry, alpha ------------------------------------------------------------

TEST_F(WideOther, FloatMorphologyAndGeometry)
{
    for (const bool dilate : {false, true})
        for (const Shape& shape : ReferenceShapes()) {
            counted<CImageImpl> image = Random<float>(COLOR_MODEL_BW, PIXEL_MODEL_32F, shape);
            const SamplesOf<float> s = ReadAs<float>(*image);
            SamplesOf<float> expected = s;
            const ROI_2D_INT r = shape.roi;
            for (std::int32_t y = r.y + 1; y < r.y + r.height - 1; ++y)
                for (std::int32_t x = r.x + 1; x < r.x + r.width - 1; ++x) {
                    const float around[5] = {s.At(x, y, 0), s.At(x - 1, y, 0), s.At(x + 1, y, 0), s.At(x, y - 1, 0),
                                             s.At(x, y + 1, 0)};
                    expected.At(x, y, 0) =
                        dilate ? *std::max_element(around, around + 5) : *std::min_element(around, around + 5);
                }
            if (dilate)
                image->Dilate();
            else
                image->Erode();
            EXPECT_EQ(Difference(expected, ReadAs<float>(*image)), "") << dilate << " " << shape.width;
        }
    // Transpose as far as both reach; rotation by 0 copies the source's ROI
    // into a cleared image; remap by tables of the identity.
    counted<CImageImpl> source = Random<float>(COLOR_MODEL_RGB, PIXEL_MODEL_32F, {5, 3, {0, 0, 5, 3}});
    counted<CImageImpl> turned = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_32F, 3, 4);
    turned->Transpose(source.get());
    const SamplesOf<float> s = ReadAs<float>(*source);
    const SamplesOf<float> t = ReadAs<float>(*turned);
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(t.At(x, y, 1), s.At(y, x, 1));
    counted<CImageImpl> rotated = Random<float>(COLOR_MODEL_RGB, PIXEL_MODEL_32F, {5, 3, {0, 0, 5, 3}});
    source->SetRoi({1, 1, 3, 2});
    rotated->Rotate(source.get(), 0.0, 0.0, 0.0);
    const SamplesOf<float> rs = ReadAs<float>(*rotated);
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x < 4 && y >= 1;
            EXPECT_NEAR(rs.At(x, y, 0), inside ? s.At(x, y, 0) : 0.0f, 1e-6) << x << "," << y;
        }
    counted<CImageImpl> xs = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_32F, 5, 3);
    counted<CImageImpl> ys = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_32F, 5, 3);
    SamplesOf<float> mx = ReadAs<float>(*xs), my = ReadAs<float>(*ys);
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 5; ++x)
            mx.At(x, y, 0) = float(4 - x), my.At(x, y, 0) = float(y);
    WriteAs(*xs, mx);
    WriteAs(*ys, my);
    source->SetRoi({0, 0, 5, 3});
    counted<CImageImpl> mapped = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_32F, 5, 3);
    mapped->Remap(source.get(), xs.get(), ys.get(), INTERPOLATION_NEAREST);
    const SamplesOf<float> ms = ReadAs<float>(*mapped);
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(ms.At(x, y, 2), s.At(4 - x, y, 2));
    counted<CImageImpl> four = services.NewImage(COLOR_MODEL_BGRA, PIXEL_MODEL_32F, 5, 3);
    EXPECT_EQ(FailureText([&] { four->Remap(four.get(), xs.get(), ys.get(), INTERPOLATION_NEAREST); }),
              "Color model not supported");
    // Mirror, in place and from a source.
    counted<CImageImpl> mirrored = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_32F, 5, 3);
    mirrored->Mirror(source.get(), AXIS_VERTICAL);
    const SamplesOf<float> m = ReadAs<float>(*mirrored);
    EXPECT_EQ(m.At(0, 1, 0), s.At(4, 1, 0));
    mirrored->MirrorInPlace(AXIS_VERTICAL);
    EXPECT_EQ(ReadAs<float>(*mirrored), s);
}

// 16u four channels premultiply and compose with alpha; one channel composes alpha.
TEST_F(WideOther, UnsignedAlpha)
{
    counted<CImageImpl> image = services.NewImage(COLOR_MODEL_BGRA, PIXEL_MODEL_16U, 2, 1);
    WriteAs(*image, SamplesOf<std::uint16_t>{2, 1, 4, {65535, 32768, 0, 32768, 1000, 2000, 3000, 65535}});
    image->AlphaPremultiply();
    const std::vector<std::uint16_t> premultiplied = ReadAs<std::uint16_t>(*image).values;
    EXPECT_EQ(premultiplied[0], 32768);
    EXPECT_EQ(premultiplied[3], 32768);
    EXPECT_EQ(premultiplied[4], 1000);
    counted<CImageImpl> other = services.NewImage(COLOR_MODEL_BGRA, PIXEL_MODEL_16U, 2, 1);
    other->SetInt(0);
    // Over a transparent black image: the colour × its alpha, the alpha as it is.
    image->AlphaComposite(other.get(), 0);
    EXPECT_EQ(ReadAs<std::uint16_t>(*image).values,
              (std::vector<std::uint16_t>{16384, 8192, 0, 32768, 1000, 2000, 3000, 65535}));
    // One channel: images of alpha alone, the result's alpha (over: a + b (1 - a)).
    counted<CImageImpl> alpha = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16U, 3, 1);
    counted<CImageImpl> under = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16U, 3, 1);
    WriteAs(*alpha, SamplesOf<std::uint16_t>{3, 1, 1, {0, 32768, 65535}});
    WriteAs(*under, SamplesOf<std::uint16_t>{3, 1, 1, {65535, 32768, 0}});
    alpha->AlphaComposite(under.get(), 0);
    EXPECT_EQ(ReadAs<std::uint16_t>(*alpha).values, (std::vector<std::uint16_t>{65535, 49152, 65535}));
    counted<CImageImpl> signedImage = services.NewImage(COLOR_MODEL_BGRA, PIXEL_MODEL_16S, 2, 1);
    EXPECT_EQ(FailureText([&] { signedImage->AlphaPremultiply(); }), "std: Not implemented yet");
}

// One-channel images of alpha alone: this ROI, narrowed to the other's, takes the
// result alpha of this image composed with the other at the same place (codes
// outside 1..5 compose over); the rest of both images stays. 8 bits alike.
TEST_F(WideOther, OneChannelAlphaCompositeMatchesItsLoop)
{
    const auto composed = [](std::int32_t code, double a, double b) {
        switch (code) {
        case 1: return a * b;                          // in
        case 2: return a * (1 - b);                    // out
        case 3: return b;                              // atop
        case 4: return a * (1 - b) + b * (1 - a);      // xor
        case 5: return std::min(a + b, 1.0);           // plus
        default: return a + b * (1 - a);               // over
        }
    };
    const auto check = [&](auto sample, std::int32_t pixelModel) {
        using T = decltype(sample);
        const double full = std::numeric_limits<T>::max();
        for (const Shape& shape : ReferenceShapes())
            for (const bool shifted : {false, true})
                for (std::int32_t code = 0; code <= 7; ++code) {
                    const ROI_2D_INT r = shape.roi;
                    // The other's ROI one column to the right and one narrower, where there is room.
                    const ROI_2D_INT q = shifted && r.width > 1 ? ROI_2D_INT{r.x + 1, r.y, r.width - 1, r.height} : r;
                    counted<CImageImpl> image = Random<T>(COLOR_MODEL_BW, pixelModel, shape);
                    counted<CImageImpl> other = Random<T>(COLOR_MODEL_BW, pixelModel, {shape.width, shape.height, q});
                    const SamplesOf<T> a = ReadAs<T>(*image);
                    const SamplesOf<T> b = ReadAs<T>(*other);
                    SamplesOf<T> expected = a;
                    for (std::int32_t y = q.y; y < q.y + q.height; ++y)
                        for (std::int32_t x = q.x; x < q.x + q.width; ++x)
                            expected.At(x, y, 0) = static_cast<T>(
                                std::nearbyint(full * composed(code, a.At(x, y, 0) / full, b.At(x, y, 0) / full)));
                    image->AlphaComposite(other.get(), code);
                    const std::string where = std::to_string(pixelModel) + " code " + std::to_string(code) + " " +
                                              std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                                              " at " + std::to_string(q.x) + "," + std::to_string(q.y);
                    EXPECT_EQ(Difference(expected, ReadAs<T>(*image)), "") << where;
                    EXPECT_EQ(ReadAs<T>(*other), b) << where;
                    ROI_2D_INT after{};
                    image->GetRoi(&after);
                    EXPECT_EQ(after, q) << where;
                }
    };
    check(std::uint16_t{}, PIXEL_MODEL_16U);
    check(std::uint8_t{}, PIXEL_MODEL_8U);
    // Only a one-channel image of the same sample type.
    counted<CImageImpl> alpha = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_16U, 3, 2);
    counted<CImageImpl> bytes = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, 3, 2);
    counted<CImageImpl> four = services.NewImage(COLOR_MODEL_BGRA, PIXEL_MODEL_16U, 3, 2);
    EXPECT_EQ(FailureText([&] { alpha->AlphaComposite(bytes.get(), 0); }), "image not compatible");
    EXPECT_EQ(FailureText([&] { alpha->AlphaComposite(four.get(), 0); }), "image not compatible");
}

}  // namespace image_dispatcher_16_32f_filters_stats_geometry_test
}  // namespace Qev::testing
