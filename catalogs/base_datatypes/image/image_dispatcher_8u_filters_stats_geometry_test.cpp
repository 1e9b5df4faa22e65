// The 8-bit fills, noise and patterns, mirror, statistics, filters,
// morphology, geometry and alpha: against plain loops on random images of
// the reference shapes, and the worked values of each rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "catalogs/base_datatypes/testing/reference_images.h"
#include "common/primitives/core.h"
#include "common/primitives/filter.h"
#include "common/primitives/pattern.h"

namespace Qev::testing {
namespace image_dispatcher_8u_filters_stats_geometry_test {

using Byte = std::uint8_t;

class EightBitOther : public ::testing::Test {
protected:
    counted<CImageImpl> Random(std::int32_t model, const Shape& shape)
    {
        counted<CImageImpl> image = services.NewImage(model, PIXEL_MODEL_8U, shape.width, shape.height);
        Randomise(*image, random);
        image->SetRoi(shape.roi);
        return image;
    }
    ImageServices services;
    std::mt19937 random{40};
};

// ---- Fill ---------------------------------------------------------------------------------

TEST_F(EightBitOther, FillWorkedValues)
{
    struct Row {
        std::int32_t model;
        double c1, c2, c3, c4;
        std::vector<Byte> pixel;  // the first bytes of the ROI
    };
    const Row rows[] = {
        {COLOR_MODEL_BGRA, 1, 1, 1, 1, {255, 255, 255, 255}},
        {COLOR_MODEL_YUV, 1, 1, 1, 1, {255, 128, 128}},
        {COLOR_MODEL_BW, 1, 1, 1, 1, {254}},
        {COLOR_MODEL_RGB, 1.5, 0, 1, 1, {126, 0, 255}},
        {COLOR_MODEL_BGR, 1, 0.5, 0, 1, {0, 127, 255}},
        {COLOR_MODEL_RGBA, 0, 0, 1, 0.5, {0, 0, 255, 127}},
        {COLOR_MODEL_YUVA, 0, 0, 0, 1, {0, 128, 128, 255}},
        {COLOR_MODEL_HSV, 1, 0, 0, 1, {0, 255, 255}},
        {COLOR_MODEL_HSVA, 0, 1, 0, 0, {85, 255, 255, 0}},
        // Y, U, Y, V of white: U and V 128 + what the weights leave.
        {COLOR_MODEL_YUYV, 1, 1, 1, 1, {254, 128, 254, 128}},
        {COLOR_MODEL_UYVY, 0, 0, 1, 1, {239, 29, 102, 29}},
    };
    for (const Row& row : rows) {
        counted<CImageImpl> image = services.NewImage(row.model, PIXEL_MODEL_8U, 4, 2);
        image->Fill(row.c1, row.c2, row.c3, row.c4);
        const Samples s = Read(*image);
        EXPECT_EQ(std::vector<Byte>(s.values.begin(), s.values.begin() + row.pixel.size()), row.pixel) << row.model;
    }
    counted<CImageImpl> alphaFirst = services.NewImage(COLOR_MODEL_ABGR, PIXEL_MODEL_8U, 2, 2);
    EXPECT_EQ(FailureText([&] { alphaFirst->Fill(1, 1, 1, 1); }), "Invalid color model");
}

// A 4:2:2 ROI means the same bytes to the fill as to the arithmetic: from the
// first pixel's luma byte, two bytes a pixel, never a luma and chroma pair split.
TEST_F(EightBitOther, PackedRoisMeanTheSameBytesToFillAndArithmetic)
{
    for (const std::int32_t model : {COLOR_MODEL_YUYV, COLOR_MODEL_UYVY}) {
        counted<CImageImpl> filled = services.NewImage(model, PIXEL_MODEL_8U, 4, 1);
        counted<CImageImpl> added = services.NewImage(model, PIXEL_MODEL_8U, 4, 1);
        counted<CImageImpl> set = services.NewImage(model, PIXEL_MODEL_8U, 4, 1);
        for (CImageImpl* image : {filled.get(), added.get(), set.get()}) {
            image->SetInt(10);
            image->SetRoi({1, 0, 2, 1});
        }
        filled->Fill(1.0, 1.0, 1.0, 1.0);
        added->AddInt(5);
        set->SetInt(99);
        const auto changed = [](CImageImpl& image) {
            std::string bytes;
            for (int i = 0; i < 8; ++i)
                bytes += static_cast<const Byte*>(image.GetBuffer())[i] != 10 ? 'x' : '.';
            return bytes;
        };
        EXPECT_EQ(changed(*filled), "..xxxx..") << model;
        EXPECT_EQ(changed(*added), "..xxxx..") << model;
        EXPECT_EQ(changed(*set), "..xxxx..") << model;
    }
}

// The ROI only, every channel the model's value, nothing outside.
TEST_F(EightBitOther, FillCoversTheRoi)
{
    for (const std::int32_t model : {COLOR_MODEL_BW, COLOR_MODEL_RGB, COLOR_MODEL_BGRA, COLOR_MODEL_YUYV})
        for (const Shape& shape : ReferenceShapes()) {
            counted<CImageImpl> image = Random(model, shape);
            Samples expected = Read(*image);
            const ROI_2D_INT r = RoiOf(*image);
            image->Fill(0.2, 0.4, 0.6, 0.8);
            const bool packed = model == COLOR_MODEL_YUYV;
            const std::vector<Byte> value =
                model == COLOR_MODEL_BW    ? std::vector<Byte>{Byte(255 * (0.587 * 0.4 + 0.299 * 0.2 + 0.114 * 0.6))}
                : model == COLOR_MODEL_RGB ? std::vector<Byte>{51, 102, 153}
                : packed                   ? std::vector<Byte>{}
                                           : std::vector<Byte>{153, 102, 51, 204};
            if (packed) {
                // Whole pixel pairs from the ROI's pixel x: Y U Y V.
                const Samples got = Read(*image);
                const std::int32_t x0 = 2 * shape.roi.x;
                for (std::int32_t y = r.y; y < r.y + r.height; ++y)
                    for (std::int32_t b = 0; b < (r.width / 4) * 4 && x0 + b < expected.width; ++b)
                        expected.At(x0 + b, y, 0) = got.At(x0 + (b % 4), r.y, 0);
                if (r.width >= 4) {
                    EXPECT_EQ(got.At(x0, r.y, 0), got.At(x0 + 2, r.y, 0));
                }
            } else {
                for (std::int32_t y = r.y; y < r.y + r.height; ++y)
                    for (std::int32_t x = r.x; x < r.x + r.width; ++x)
                        for (std::int32_t c = 0; c < expected.channels; ++c)
                            expected.At(x, y, c) = value[c];
            }
            EXPECT_EQ(Difference(expected, Read(*image)), "") << model << " " << shape.width;
        }
}

// ---- Noise and patterns ----------------------------------------------------------------------

TEST_F(EightBitOther, NoiseClearsTheRoiFirst)
{
    for (const std::int32_t model : {COLOR_MODEL_BW, COLOR_MODEL_RGB, COLOR_MODEL_BGRA}) {
        counted<CImageImpl> image = Random(model, {6, 4, {1, 1, 4, 2}});
        std::uint32_t seed = 5;
        image->AddNoiseGauss(0.4, 0.0, &seed);
        double minimum[4], maximum[4];
        image->GetMinMax(minimum, maximum);
        for (std::int32_t c = 0; c < image->GetChannelCount(); ++c) {
            EXPECT_EQ(minimum[c], maximum[c]) << model;
            EXPECT_EQ(minimum[c], (c == 3 ? 255 : 102) / 255.0) << model;
        }
        image->AddNoiseUniform(0.0, 1.0, &seed);
        image->GetMinMax(minimum, maximum);
        EXPECT_LT(minimum[0], maximum[0]);
        const std::uint32_t after = seed;
        image->AddNoiseUniform(0.0, 1.0, &seed);
        EXPECT_NE(seed, after);
    }
}

TEST_F(EightBitOther, RampsAndJaehneFillTheRoi)
{
    for (const std::int32_t model : {COLOR_MODEL_BW, COLOR_MODEL_RGB, COLOR_MODEL_BGRA})
        for (const Shape& shape : ReferenceShapes())
            for (const std::int32_t axis : {0, 1, 2}) {
                counted<CImageImpl> image = Random(model, shape);
                Samples expected = Read(*image);
                const ROI_2D_INT r = shape.roi;
                image->DrawRamp(3.0, 40.0, axis);
                for (std::int32_t y = 0; y < r.height; ++y)
                    for (std::int32_t x = 0; x < r.width; ++x)
                        for (std::int32_t c = 0; c < expected.channels; ++c) {
                            const double t = axis == 0 ? x : axis == 1 ? y : x * y;
                            expected.At(r.x + x, r.y + y, c) = Byte(std::min(255.0, 3.0 + 40.0 * t));
                        }
                EXPECT_EQ(Difference(expected, Read(*image)), "") << model << " axis " << axis;
            }
    counted<CImageImpl> image = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 16, 8);
    EXPECT_EQ(FailureText([&] { image->DrawRamp(0, 1, 3); }), "ILogicException");
    // A kernel without rows or columns names what it was given.
    const double weights[3] = {1, 1, 1};
    counted<CImageImpl> other = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 16, 8);
    EXPECT_EQ(FailureText([&] { image->Filter(other.get(), weights, 0, 3, 1); }),
              "Invalid filter kernel of 0 rows and 3 columns: both must be at least 1\n");
    counted<CImageImpl> floats = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_32F, 16, 8);
    EXPECT_EQ(FailureText([&] { floats->Filter(floats.get(), weights, 3, -1, 1); }),
              "Invalid filter kernel of 3 rows and -1 columns: both must be at least 1\n");
    image->SetRoi({4, 0, 8, 8});
    image->DrawJaehne();
    const Samples s = Read(*image);
    EXPECT_EQ(s.At(0, 0, 0), 0);
    EXPECT_EQ(s.At(15, 7, 2), 0);
    EXPECT_NE(s.At(4, 0, 0), s.At(7, 3, 0));
    EXPECT_EQ(s.At(5, 1, 0), s.At(5, 1, 2));
}

// ---- Mirror and statistics -------------------------------------------------------------------

TEST_F(EightBitOther, MirrorReadsTheSourcesRoi)
{
    for (const std::int32_t model : {COLOR_MODEL_BW, COLOR_MODEL_RGB, COLOR_MODEL_BGRA})
        for (const Shape& shape : ReferenceShapes())
            for (const EAxis axis : {AXIS_HORIZONTAL, AXIS_VERTICAL, AXIS_BOTH}) {
                counted<CImageImpl> image = Random(model, {shape.width, shape.height, {0, 0, shape.width, shape.height}});
                counted<CImageImpl> source = Random(model, shape);
                Samples expected = Read(*image);
                const Samples from = Read(*source);
                const ROI_2D_INT r = shape.roi;
                for (std::int32_t y = 0; y < r.height; ++y)
                    for (std::int32_t x = 0; x < r.width; ++x)
                        for (std::int32_t c = 0; c < expected.channels; ++c) {
                            const std::int32_t sx = axis != AXIS_HORIZONTAL ? r.width - 1 - x : x;
                            const std::int32_t sy = axis != AXIS_VERTICAL ? r.height - 1 - y : y;
                            expected.At(r.x + x, r.y + y, c) = from.At(r.x + sx, r.y + sy, c);
                        }
                image->Mirror(source.get(), axis);
                EXPECT_EQ(Difference(expected, Read(*image)), "") << model << " axis " << axis;
            }
}

TEST_F(EightBitOther, StatisticsOfTheRoi)
{
    for (const std::int32_t model : {COLOR_MODEL_BW, COLOR_MODEL_RGB, COLOR_MODEL_BGRA})
        for (const Shape& shape : ReferenceShapes()) {
            counted<CImageImpl> image = Random(model, shape);
            const Samples s = Read(*image);
            const ROI_2D_INT r = shape.roi;
            const std::int32_t channels = s.channels;
            double minimum[4], maximum[4], sum[4], mean[4], deviation[4], minValue[4], maxValue[4];
            POINT_2D_INT minAt[4], maxAt[4], minOnly[4];
            image->GetMinMax(minimum, maximum);
            image->GetSum(sum);
            image->GetMeanStdDev(mean, deviation);
            image->GetMaxIndex(minValue, maxValue, minAt, maxAt);
            image->GetMinIndex(minOnly, nullptr);
            for (std::int32_t c = 0; c < channels; ++c) {
                int low = 256, high = -1;
                POINT_2D_INT lowAt{}, highAt{};
                double total = 0, squares = 0;
                for (std::int32_t y = 0; y < r.height; ++y)
                    for (std::int32_t x = 0; x < r.width; ++x) {
                        const int v = s.At(r.x + x, r.y + y, c);
                        if (v < low)
                            low = v, lowAt = {x, y};
                        if (v > high)
                            high = v, highAt = {x, y};
                        total += v;
                        squares += double(v) * v;
                    }
                const double n = double(r.width) * r.height;
                EXPECT_EQ(minimum[c], low / 255.0);
                EXPECT_EQ(maximum[c], high / 255.0);
                EXPECT_EQ(minValue[c], low / 255.0);
                EXPECT_EQ(maxValue[c], high / 255.0);
                EXPECT_EQ(minAt[c], lowAt);
                EXPECT_EQ(minOnly[c], lowAt);
                EXPECT_EQ(maxAt[c], highAt);
                EXPECT_NEAR(sum[c], total / 255.0, 1e-9);
                if (c < 3) {
                    const double m = total / n;
                    EXPECT_NEAR(mean[c], m / 255.0, 1e-9);
                    EXPECT_NEAR(deviation[c], std::sqrt(std::max(0.0, squares / n - m * m)) / 255.0, 1e-6);
                } else {
                    EXPECT_EQ(mean[c], 0.0);
                    EXPECT_EQ(deviation[c], 0.0);
                }
            }
        }
    // All 255 over N pixels sums to N; null places are not wanted.
    counted<CImageImpl> white = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_8U, 5, 3);
    white->SetInt(255);
    double sum = 0, maximum = 0;
    white->GetSum(&sum);
    EXPECT_EQ(sum, 15.0);
    white->GetMinMax(nullptr, &maximum);
    EXPECT_EQ(maximum, 1.0);
    white->GetMeanStdDev(nullptr, nullptr);
    white->GetMaxIndex(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(EightBitOther, CountInRangeOfOneChannel)
{
    for (const Shape& shape : ReferenceShapes()) {
        counted<CImageImpl> image = Random(COLOR_MODEL_BW, shape);
        const Samples s = Read(*image);
        int expected = 0;
        for (std::int32_t y = shape.roi.y; y < shape.roi.y + shape.roi.height; ++y)
            for (std::int32_t x = shape.roi.x; x < shape.roi.x + shape.roi.width; ++x)
                expected += s.At(x, y, 0) >= 51 && s.At(x, y, 0) <= 204;
        EXPECT_EQ(image->CountInRange(0.2, 0.8), expected);
    }
    counted<CImageImpl> rgb = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 2, 2);
    EXPECT_EQ(FailureText([&] { rgb->CountInRange(0, 1); }), "std: Not implemented yet");
}

// ---- Filters -----------------------------------------------------------------------------------

// The whole source with its edge pixels repeated `r` times around.
Samples Padded(const Samples& s, std::int32_t r)
{
    Samples p{s.width + 2 * r, s.height + 2 * r, s.channels, {}};
    p.values.resize(static_cast<std::size_t>(p.width) * p.height * p.channels);
    for (std::int32_t y = 0; y < p.height; ++y)
        for (std::int32_t x = 0; x < p.width; ++x)
            for (std::int32_t c = 0; c < s.channels; ++c)
                p.At(x, y, c) = s.At(std::clamp(x - r, 0, s.width - 1), std::clamp(y - r, 0, s.height - 1), c);
    return p;
}

struct FixedCase {
    const char* name;
    void (CImageImpl::*filter)(IDatatype*);
    prim::Fixed kind;
    prim::Mask mask;
};

// Each fixed filter over the ROI narrowed to the source's: the same as the
// filter over the whole source with repeated edges, the source's alpha kept.
TEST_F(EightBitOther, FixedFiltersRepeatTheSourcesEdges)
{
    const FixedCase cases[] = {
        {"PrewittHoriz", &CImageImpl::FilterPrewittHoriz, prim::Fixed::PrewittHoriz, prim::Mask::M3x3},
        {"PrewittVert", &CImageImpl::FilterPrewittVert, prim::Fixed::PrewittVert, prim::Mask::M3x3},
        {"SobelHoriz", &CImageImpl::FilterSobelHoriz, prim::Fixed::SobelHoriz, prim::Mask::M3x3},
        {"SobelVert", &CImageImpl::FilterSobelVert, prim::Fixed::SobelVert, prim::Mask::M3x3},
        {"RobertsDown", &CImageImpl::FilterRobertsDown, prim::Fixed::RobertsDown, prim::Mask::M3x3},
        {"RobertsUp", &CImageImpl::FilterRobertsUp, prim::Fixed::RobertsUp, prim::Mask::M3x3},
        {"Laplace3x3", &CImageImpl::FilterLaplace3x3, prim::Fixed::Laplace, prim::Mask::M3x3},
        {"Laplace5x5", &CImageImpl::FilterLaplace5x5, prim::Fixed::Laplace, prim::Mask::M5x5},
        {"Gauss3x3", &CImageImpl::FilterGauss3x3, prim::Fixed::Gauss, prim::Mask::M3x3},
        {"Gauss5x5", &CImageImpl::FilterGauss5x5, prim::Fixed::Gauss, prim::Mask::M5x5},
        {"Hipass3x3", &CImageImpl::FilterHipass3x3, prim::Fixed::Hipass, prim::Mask::M3x3},
        {"Hipass5x5", &CImageImpl::FilterHipass5x5, prim::Fixed::Hipass, prim::Mask::M5x5},
        {"Lowpass3x3", &CImageImpl::FilterLowpass3x3, prim::Fixed::Lowpass, prim::Mask::M3x3},
        {"Lowpass5x5", &CImageImpl::FilterLowpass5x5, prim::Fixed::Lowpass, prim::Mask::M5x5},
        {"Sharpen", &CImageImpl::FilterSharpen, prim::Fixed::Sharpen, prim::Mask::M3x3},
    };
    for (const FixedCase& f : cases)
        for (const std::int32_t model : {COLOR_MODEL_BW, COLOR_MODEL_RGB, COLOR_MODEL_BGRA})
            for (const Shape& shape : ReferenceShapes()) {
                counted<CImageImpl> source = Random(model, {shape.width, shape.height, {0, 0, shape.width, shape.height}});
                // The source's ROI cuts this image's at the right.
                source->SetRoi({0, 0, std::max(1, shape.width - 1), shape.height});
                counted<CImageImpl> image = Random(model, shape);
                const std::int32_t r = f.mask == prim::Mask::M5x5 ? 2 : 1;
                const Samples from = Read(*source);
                Samples padded = Padded(from, r);
                Samples filtered = Read(*image);
                Samples expected = filtered;
                const std::int32_t channels = from.channels;
                // The whole source filtered (its alpha taken as it is below).
                Samples whole{from.width, from.height, channels, from.values};
                const prim::CView<Byte> p{padded.values.data() + (r * padded.width + r) * channels,
                                          padded.width * channels};
                const prim::View<Byte> w{whole.values.data(), whole.width * channels};
                const prim::Size size{from.width, from.height};
                if (channels == 1)
                    ASSERT_EQ((prim::filter_fixed<Byte, prim::C1>(f.kind, f.mask, p, w, size)), prim::Status::Ok);
                else if (channels == 3)
                    ASSERT_EQ((prim::filter_fixed<Byte, prim::C3>(f.kind, f.mask, p, w, size)), prim::Status::Ok);
                else
                    ASSERT_EQ((prim::filter_fixed<Byte, prim::C4>(f.kind, f.mask, p, w, size)), prim::Status::Ok);
                (image.get()->*f.filter)(source.get());
                const ROI_2D_INT roi = RoiOf(*image);
                EXPECT_LE(roi.x + roi.width, shape.width - 1 + (shape.width == 1));
                for (std::int32_t y = roi.y; y < roi.y + roi.height; ++y)
                    for (std::int32_t x = roi.x; x < roi.x + roi.width; ++x)
                        for (std::int32_t c = 0; c < channels; ++c)
                            expected.At(x, y, c) = c == 3 ? from.At(x, y, c) : whole.At(x, y, c);
                EXPECT_EQ(Difference(expected, Read(*image)), "")
                    << f.name << " model " << model << " " << shape.width << "x" << shape.height << " roi "
                    << shape.roi.x << "," << shape.roi.y;
            }
}

// A frame large enough to be cut into bands of rows on several threads, with
// a ROI that leaves strips of repeated edges on every side: the same pixels
// on eight threads as on one.
TEST_F(EightBitOther, FiltersInBandsOnThreadsGiveThePixelsOfOnePass)
{
    const double kernel[6] = {1.9, 0, -1, 2, 3.5, 0};
    const SIZE_2D_INT mask{3, 3};
    const POINT_2D_INT anchor{1, 1};
    const struct {
        const char* name;
        std::function<void(CImageImpl& image, CImageImpl& source)> run;
    } filters[] = {
        {"Gauss3x3", [](CImageImpl& i, CImageImpl& s) { i.FilterGauss3x3(&s); }},
        {"Gauss5x5", [](CImageImpl& i, CImageImpl& s) { i.FilterGauss5x5(&s); }},
        {"Sobel", [](CImageImpl& i, CImageImpl& s) { i.FilterSobelHoriz(&s); }},
        {"Kernel", [&](CImageImpl& i, CImageImpl& s) { i.Filter(&s, kernel, 2, 3, 3); }},
        {"Median", [&](CImageImpl& i, CImageImpl& s) { i.FilterMedian(&s, &mask, &anchor); }},
    };
    const Shape shapes[] = {{1283, 997, {1, 2, 1280, 993}}};
    for (const auto& f : filters)
        for (const std::int32_t model : {COLOR_MODEL_BW, COLOR_MODEL_RGB, COLOR_MODEL_BGRA})
            for (const Shape& shape : shapes) {
                counted<CImageImpl> source = Random(model, {shape.width, shape.height, {0, 0, shape.width, shape.height}});
                Samples results[2];
                for (const int threads : {1, 8}) {
                    prim::set_num_threads(threads);
                    random.seed(7);  // the same pixels outside the ROI
                    counted<CImageImpl> image = Random(model, shape);
                    f.run(*image, *source);
                    results[threads == 8] = Read(*image);
                }
                prim::set_num_threads(1);
                EXPECT_EQ(Difference(results[0], results[1]), "") << f.name << " model " << model << " " << shape.width;
            }
}

// A user kernel: truncated to integers, the anchor at its centre, as a convolution.
TEST_F(EightBitOther, UserKernelAgainstAPlainLoop)
{
    const double kernel[6] = {1.9, 0, -1, 2, 3.5, 0};  // 2 rows × 3 columns → 1 0 -1 / 2 3 0
    const int k[2][3] = {{1, 0, -1}, {2, 3, 0}};
    for (const std::int32_t model : {COLOR_MODEL_BW, COLOR_MODEL_RGB, COLOR_MODEL_BGRA})
        for (const Shape& shape : ReferenceShapes()) {
            counted<CImageImpl> source = Random(model, {shape.width, shape.height, {0, 0, shape.width, shape.height}});
            counted<CImageImpl> image = Random(model, shape);
            const Samples s = Read(*source);
            Samples expected = Read(*image);
            const ROI_2D_INT r = shape.roi;
            for (std::int32_t y = r.y; y < r.y + r.height; ++y)
                for (std::int32_t x = r.x; x < r.x + r.width; ++x)
                    for (std::int32_t c = 0; c < s.channels; ++c) {
                        // dst(x, y) = sum k(i, j) src(x + 1 - i, y + 1 - j) / 3, edges repeated
                        long total = 0;
                        for (int j = 0; j < 2; ++j)
                            for (int i = 0; i < 3; ++i)
                                total += k[j][i] * s.At(std::clamp(x + 1 - i, 0, s.width - 1),
                                                        std::clamp(y + 1 - j, 0, s.height - 1), c);
                        const double q = double(total) / 3.0;
                        expected.At(x, y, c) = Byte(std::clamp(std::nearbyint(q), 0.0, 255.0));
                    }
            image->Filter(source.get(), kernel, 2, 3, 3);
            EXPECT_EQ(Difference(expected, Read(*image)), "") << model << " " << shape.width;
        }
}

// The median's own narrowing: with a 3 × 3 mask at (1, 1) on the whole
// image, columns 1 .. W - 3 and rows 1 .. H - 3 are filtered; the ROI stays.
TEST_F(EightBitOther, MedianNarrowsTheRoi)
{
    counted<CImageImpl> source = Random(COLOR_MODEL_BW, {9, 7, {0, 0, 9, 7}});
    counted<CImageImpl> image = Random(COLOR_MODEL_BW, {9, 7, {0, 0, 9, 7}});
    const Samples s = Read(*source);
    Samples expected = Read(*image);
    for (std::int32_t y = 1; y <= 7 - 3; ++y)
        for (std::int32_t x = 1; x <= 9 - 3; ++x) {
            std::vector<Byte> around;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    around.push_back(s.At(x + i, y + j, 0));
            std::nth_element(around.begin(), around.begin() + 4, around.end());
            expected.At(x, y, 0) = around[4];
        }
    const SIZE_2D_INT mask{3, 3};
    const POINT_2D_INT anchor{1, 1};
    image->FilterMedian(source.get(), &mask, &anchor);
    EXPECT_EQ(Difference(expected, Read(*image)), "");
    EXPECT_EQ(RoiOf(*image), (ROI_2D_INT{0, 0, 9, 7}));
    // A ROI to the right edge: no mask reaches past the image.
    image->SetRoi({2, 2, 7, 5});
    for (const std::int32_t model : {COLOR_MODEL_RGB, COLOR_MODEL_BGRA}) {
        counted<CImageImpl> colour = Random(model, {9, 7, {2, 2, 7, 5}});
        counted<CImageImpl> from = Random(model, {9, 7, {0, 0, 9, 7}});
        colour->FilterMedian(from.get(), &mask, &anchor);
        EXPECT_EQ(RoiOf(*colour), (ROI_2D_INT{2, 2, 7, 5}));
    }
    image->FilterMedian(source.get(), &mask, &anchor);
    const SIZE_2D_INT even{2, 3};
    EXPECT_THROW(image->FilterMedian(source.get(), &even, &anchor), IException);
    EXPECT_EQ(RoiOf(*image), (ROI_2D_INT{2, 2, 7, 5}));
}

// ---- Morphology and geometry --------------------------------------------------------------------

TEST_F(EightBitOther, ErodeAndDilateInsideTheRoi)
{
    for (const bool dilate : {false, true})
        for (const Shape& shape : ReferenceShapes()) {
            counted<CImageImpl> image = Random(COLOR_MODEL_BW, shape);
            const Samples s = Read(*image);
            Samples expected = s;
            const ROI_2D_INT r = shape.roi;
            for (std::int32_t y = r.y + 1; y < r.y + r.height - 1; ++y)
                for (std::int32_t x = r.x + 1; x < r.x + r.width - 1; ++x) {
                    const Byte around[5] = {s.At(x, y, 0), s.At(x - 1, y, 0), s.At(x + 1, y, 0), s.At(x, y - 1, 0),
                                            s.At(x, y + 1, 0)};
                    expected.At(x, y, 0) = dilate ? *std::max_element(around, around + 5)
                                                  : *std::min_element(around, around + 5);
                }
            if (dilate)
                image->Dilate();
            else
                image->Erode();
            EXPECT_EQ(Difference(expected, Read(*image)), "") << dilate << " " << shape.width;
        }
    // A ROI two pixels wide has no inside: nothing changes.
    counted<CImageImpl> image = Random(COLOR_MODEL_BW, {6, 6, {2, 0, 2, 6}});
    const Samples before = Read(*image);
    image->Dilate();
    EXPECT_EQ(Read(*image), before);
    counted<CImageImpl> rgb = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 4, 4);
    EXPECT_EQ(FailureText([&] { rgb->Erode(); }), "std: Not implemented yet");
}

TEST_F(EightBitOther, RotateByZeroCopiesTheRoi)
{
    for (const std::int32_t model : {COLOR_MODEL_BW, COLOR_MODEL_RGB, COLOR_MODEL_BGRA}) {
        counted<CImageImpl> source = Random(model, {8, 6, {2, 1, 4, 3}});
        counted<CImageImpl> image = Random(model, {8, 6, {0, 0, 8, 6}});
        const Samples s = Read(*source);
        Samples expected{s.width, s.height, s.channels, std::vector<Byte>(s.values.size(), 0)};
        for (std::int32_t y = 1; y < 4; ++y)
            for (std::int32_t x = 2; x < 6; ++x)
                for (std::int32_t c = 0; c < s.channels; ++c)
                    expected.At(x, y, c) = s.At(x, y, c);
        image->Rotate(source.get(), 0.0, 3.0, 2.0);
        EXPECT_EQ(Difference(expected, Read(*image)), "") << model;
    }
}

TEST_F(EightBitOther, TransposeAsFarAsBothReach)
{
    for (const std::int32_t model : {COLOR_MODEL_BW, COLOR_MODEL_RGB, COLOR_MODEL_BGRA})
        for (const auto& [w, h] : {std::pair{5, 3}, std::pair{1, 1}, std::pair{4, 4}}) {
            counted<CImageImpl> source = Random(model, {w, h, {0, 0, w, h}});
            counted<CImageImpl> image = Random(model, {h, w, {0, 0, h, w}});
            const Samples s = Read(*source);
            Samples expected = Read(*image);
            for (std::int32_t y = 0; y < h; ++y)
                for (std::int32_t x = 0; x < w; ++x)
                    for (std::int32_t c = 0; c < s.channels; ++c)
                        expected.At(y, x, c) = s.At(x, y, c);
            image->Transpose(source.get());
            EXPECT_EQ(Difference(expected, Read(*image)), "") << model;
        }
    // A smaller destination: only what it holds.
    counted<CImageImpl> source = Random(COLOR_MODEL_BW, {6, 5, {0, 0, 6, 5}});
    counted<CImageImpl> small = Random(COLOR_MODEL_BW, {2, 3, {0, 0, 2, 3}});
    small->Transpose(source.get());
    EXPECT_EQ(Read(*small).At(1, 2, 0), Read(*source).At(2, 1, 0));
}

TEST_F(EightBitOther, RemapByCoordinateTables)
{
    for (const std::int32_t model : {COLOR_MODEL_BW, COLOR_MODEL_RGB, COLOR_MODEL_YUV, COLOR_MODEL_BGRA}) {
        counted<CImageImpl> source = Random(model, {6, 4, {0, 0, 6, 4}});
        counted<CImageImpl> image = Random(model, {6, 4, {1, 1, 4, 2}});
        counted<CImageImpl> xMap = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_32F, 6, 4);
        counted<CImageImpl> yMap = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_32F, 6, 4);
        // Pixel (x, y) of the ROI takes source pixel (5 - x, y).
        for (std::int32_t y = 0; y < 4; ++y)
            for (std::int32_t x = 0; x < 6; ++x) {
                xMap->SetPixel(y, x, 0, 5.0 - x);
                yMap->SetPixel(y, x, 0, y);
            }
        const Samples s = Read(*source);
        Samples expected = Read(*image);
        for (std::int32_t y = 0; y < 2; ++y)
            for (std::int32_t x = 0; x < 4; ++x)
                for (std::int32_t c = 0; c < s.channels; ++c)
                    expected.At(1 + x, 1 + y, c) = s.At(5 - x, y, c);
        image->Remap(source.get(), xMap.get(), yMap.get(), INTERPOLATION_NEAREST);
        EXPECT_EQ(Difference(expected, Read(*image)), "") << model;
    }
    counted<CImageImpl> hsv = services.NewImage(COLOR_MODEL_HSV, PIXEL_MODEL_8U, 2, 2);
    counted<CImageImpl> map = services.NewImage(COLOR_MODEL_BW, PIXEL_MODEL_32F, 2, 2);
    EXPECT_EQ(FailureText([&] { hsv->Remap(hsv.get(), map.get(), map.get(), INTERPOLATION_LINEAR); }),
              "Color model not supported");
}

// ---- Alpha ------------------------------------------------------------------------------------------

TEST_F(EightBitOther, Alpha)
{
    for (const Shape& shape : ReferenceShapes()) {
        counted<CImageImpl> image = Random(COLOR_MODEL_BGRA, shape);
        Samples expected = Read(*image);
        const ROI_2D_INT r = shape.roi;
        for (std::int32_t y = r.y; y < r.y + r.height; ++y)
            for (std::int32_t x = r.x; x < r.x + r.width; ++x)
                for (std::int32_t c = 0; c < 3; ++c)
                    expected.At(x, y, c) =
                        Byte(std::nearbyint(expected.At(x, y, c) * expected.At(x, y, 3) / 255.0));
        image->AlphaPremultiply();
        const Samples got = Read(*image);
        // Within one of the exact product (rounding of the primitive).
        for (std::size_t i = 0; i < got.values.size(); ++i)
            ASSERT_LE(std::abs(int(got.values[i]) - int(expected.values[i])), 1) << i;
    }
    // Code 7 is over (0); in place takes the smaller ROI.
    counted<CImageImpl> a = Random(COLOR_MODEL_BGRA, {5, 4, {0, 0, 5, 4}});
    counted<CImageImpl> b = Random(COLOR_MODEL_BGRA, {5, 4, {0, 0, 5, 4}});
    counted<CImageImpl> a2 = services.NewImage(COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 5, 4);
    a2->CopyFrom(a.get());
    a->AlphaComposite(b.get(), 7);
    a2->AlphaComposite(b.get(), 0);
    EXPECT_EQ(Read(*a), Read(*a2));
    counted<CImageImpl> grey = Random(COLOR_MODEL_BW, {5, 4, {0, 0, 5, 4}});
    counted<CImageImpl> greyB = Random(COLOR_MODEL_BW, {5, 4, {0, 0, 5, 4}});
    EXPECT_EQ(FailureText([&] { grey->AlphaComposite(greyB.get(), 1); }), "");
    counted<CImageImpl> small = Random(COLOR_MODEL_BGRA, {5, 4, {1, 1, 2, 2}});
    counted<CImageImpl> target = Random(COLOR_MODEL_BGRA, {5, 4, {0, 0, 5, 4}});
    const Samples before = Read(*target);
    target->AlphaCompositeInPlace(small.get(), 5);
    const Samples after = Read(*target);
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 5; ++x)
            if (x >= 2 || y >= 2) {
                for (std::int32_t c = 0; c < 4; ++c)
                    ASSERT_EQ(after.At(x, y, c), before.At(x, y, c)) << x << "," << y;
            }
    counted<CImageImpl> rgb = services.NewImage(COLOR_MODEL_RGB, PIXEL_MODEL_8U, 2, 2);
    EXPECT_EQ(FailureText([&] { rgb->AlphaPremultiply(); }), "std: Not implemented yet");
}

}  // namespace image_dispatcher_8u_filters_stats_geometry_test
}  // namespace Qev::testing
