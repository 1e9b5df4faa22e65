// The filter blocks made by the kernel from the module: Fixed Filter, Median
// Filter, Morphological Operation and Canny Edge Detector, their worked
// examples as tables of cases, and their pixels beside OpenCV's filters of the
// same kernels inside the filtered rectangle.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/imaging/channels/testing/channel_images.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "sdk/testing/run_state.h"

namespace filters_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kInput = "input_video_stream";
constexpr const char* kOutput = "output_video_stream";
constexpr int kWidth = 640;
constexpr int kHeight = 480;

ROI_2D_INT RoiOf(IDatatype* image)
{
    ROI_2D_INT roi{};
    Image(image).GetRoi(&roi);
    return roi;
}

bool SameRoi(const ROI_2D_INT& a, const ROI_2D_INT& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The largest difference of two matrices of one type.
double LargestDifference(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat da, db, difference;
    a.convertTo(da, CV_64F);
    b.convertTo(db, CV_64F);
    cv::absdiff(da, db, difference);
    double largest = 0;
    cv::minMaxLoc(difference.reshape(1), nullptr, &largest);
    return largest;
}

// A parameter's value set as a stored patch sets it, past its domain.
void ForceInt(DrivenBlock& block, const char* id, std::int32_t value)
{
    dynamic_cast<IInt&>(*Pins(block.Block()).GetParameters()->GetItem(id)->GetDatatype()).SetValue(value);
}

bool SetKernel(DrivenBlock& block, const cv::Mat& kernel)
{
    return block.SetValue("filter_kernel", "double-matrix", MatrixInitInfo("double-matrix", kernel.rows, kernel.cols).get(),
                          [&](IDatatype* d) {
                              cv::Mat values;
                              kernel.convertTo(values, CV_64F);
                              dynamic_cast<IMatrix<double>&>(*d).SetData(values.ptr<double>());
                          });
}

bool SetMask(DrivenBlock& block, std::int32_t width, std::int32_t height)
{
    return block.SetValue("mask", "size2d_int", nullptr,
                          [&](IDatatype* d) { dynamic_cast<ISize2DInt&>(*d).SetValue(width, height); }, "base");
}

// ---- Fixed Filter ------------------------------------------------------------------------

// A kernel of the fixed filters, row by row, and its divisor: the filter
// correlates it with the image (for the derivatives this is how the kernels
// are written).
cv::Mat Kernel(std::initializer_list<float> values, float divisor)
{
    const int n = values.size() == 25 ? 5 : 3;
    cv::Mat k(n, n, CV_32F);
    std::copy(values.begin(), values.end(), k.ptr<float>());
    return k / divisor;
}
cv::Mat Around(int n, float centre, float other, float divisor)
{
    cv::Mat k(n, n, CV_32F, cv::Scalar(other));
    k.at<float>(n / 2, n / 2) = centre;
    return k / divisor;
}

using Reference = std::function<cv::Mat(const cv::Mat&)>;
Reference Correlate(const cv::Mat& kernel)
{
    return [kernel](const cv::Mat& in) {
        cv::Mat out;
        cv::filter2D(in, out, -1, kernel, {-1, -1}, 0, cv::BORDER_REPLICATE);
        return out;
    };
}

struct FixedCase {
    const char* name;
    std::int32_t filter;
    int reach;
    Reference reference;
    double lsb;  // the rounding of a kernel with a divisor
};
void PrintTo(const FixedCase& c, std::ostream* out) { *out << c.name; }

std::vector<FixedCase> FixedCases()
{
    const auto sobel = [](int dx, int dy, double scale) -> Reference {
        return [=](const cv::Mat& in) {
            cv::Mat d, out;
            cv::Sobel(in, d, CV_16S, dx, dy, 3, scale);
            d.convertTo(out, CV_8U);
            return out;
        };
    };
    return {
        {"PrewittHorizontal", 0, 1, Correlate(Kernel({-1, -1, -1, 0, 0, 0, 1, 1, 1}, 1)), 0},
        {"PrewittVertical", 1, 1, Correlate(Kernel({1, 0, -1, 1, 0, -1, 1, 0, -1}, 1)), 0},
        {"SobelHorizontal", 2, 1, sobel(0, 1, 1.0), 0},
        {"SobelVertical", 3, 1, sobel(1, 0, -1.0), 0},
        {"RobertsDown", 4, 1, Correlate(Kernel({0, 0, 0, 0, 1, 0, 0, 0, -1}, 1)), 0},
        {"RobertsUp", 5, 1, Correlate(Kernel({0, 0, 0, 0, 1, 0, -1, 0, 0}, 1)), 0},
        {"Laplace3x3", 6, 1, Correlate(Around(3, 8, -1, 1)), 0},
        {"Laplace5x5", 7, 2,
         Correlate(Kernel({-1, -3, -4, -3, -1, -3, 0, 6, 0, -3, -4, 6, 20, 6, -4, -3, 0, 6, 0, -3, -1, -3, -4, -3, -1}, 1)),
         0},
        {"Gauss3x3", 8, 1, [](const cv::Mat& in) {
             cv::Mat out;
             cv::GaussianBlur(in, out, {3, 3}, 0);
             return out;
         }, 1},
        {"Gauss5x5", 9, 2,
         Correlate(Kernel({2, 7, 12, 7, 2, 7, 31, 52, 31, 7, 12, 52, 127, 52, 12, 7, 31, 52, 31, 7, 2, 7, 12, 7, 2}, 571)),
         1},
        {"Hipass3x3", 10, 1, Correlate(Around(3, 8, -1, 1)), 0},
        {"Hipass5x5", 11, 2, Correlate(Around(5, 24, -1, 1)), 0},
        {"Lowpass3x3", 12, 1, [](const cv::Mat& in) {
             cv::Mat out;
             cv::blur(in, out, {3, 3});
             return out;
         }, 1},
        {"Lowpass5x5", 13, 2, [](const cv::Mat& in) {
             cv::Mat out;
             cv::blur(in, out, {5, 5});
             return out;
         }, 1},
        {"Sharpen", 14, 1, Correlate(Around(3, 16, -1, 8)), 1},
    };
}

// A region of the input and the sides on which the filter's reach narrows it.
struct RegionCase {
    const char* name;
    ROI_2D_INT roi;
    bool left, top, right, bottom;
};
const RegionCase kRegions[] = {
    {"whole image", {0, 0, kWidth, kHeight}, true, true, true, true},
    {"touching the right and bottom edges", {37, 21, kWidth - 37, kHeight - 21}, false, false, true, true},
    {"one pixel off the right and bottom edges", {200, 100, kWidth - 201, kHeight - 101}, false, false, true, true},
    {"inside", {50, 40, 100, 60}, false, false, false, false},
};

ROI_2D_INT Narrowed(const RegionCase& region, int bx, int by)
{
    ROI_2D_INT r = region.roi;
    if (region.left)
        r.x += bx, r.width -= bx;
    if (region.top)
        r.y += by, r.height -= by;
    if (region.right)
        r.width = kWidth - bx - r.x;
    if (region.bottom)
        r.height = kHeight - by - r.y;
    return r;
}

cv::Rect RectOf(const ROI_2D_INT& r) { return {r.x, r.y, r.width, r.height}; }

// The output inside the filtered rectangle against the reference, 0 in the
// rest of the input's region, and the input's region on the output again.
void ExpectFiltered(DrivenBlock& block, const RegionCase& region, const ROI_2D_INT& filtered,
                    const cv::Mat& reference, double lsb)
{
    IDatatype* output = block.Output(kOutput);
    EXPECT_TRUE(SameRoi(RoiOf(output), region.roi)) << region.name;
    const cv::Mat out = MatOf(output);
    EXPECT_LE(LargestDifference(out(RectOf(filtered)), reference(RectOf(filtered))), lsb) << region.name;
    cv::Mat strip = out(RectOf(region.roi)).clone();
    strip(cv::Rect(filtered.x - region.roi.x, filtered.y - region.roi.y, filtered.width, filtered.height)).setTo(0);
    EXPECT_EQ(cv::countNonZero(strip), 0) << region.name;
}

class FixedFilter : public ::testing::TestWithParam<FixedCase> {};

// The Sobel example: a whole 640 x 480 input is filtered in (1, 1, 638, 478);
// Gauss 5 x 5 in (2, 2, 636, 476). A region that reaches the right and bottom
// edges ends the filter's reach before them.
TEST_P(FixedFilter, FiltersTheNarrowedRegionAsOpenCvAndClearsTheBorder)
{
    const FixedCase& c = GetParam();
    for (const RegionCase& region : kRegions) {
        DrivenBlock block("image_fixed_filter");
        IDatatype* input = block.Feed(kInput, "image", "base");
        InitRandom(input, COLOR_MODEL_BW, PIXEL_MODEL_8U, kWidth, kHeight, 5);
        ASSERT_TRUE(block.SetInt("filter", c.filter));
        ASSERT_TRUE(block.Start());
        Image(input).SetRoi(region.roi);
        ASSERT_TRUE(block.Execute()) << region.name;
        EXPECT_TRUE(block.Renewed(kOutput));
        const cv::Mat reference = c.reference(MatOf(input));
        ExpectFiltered(block, region, Narrowed(region, c.reach, c.reach), reference, c.lsb);
        EXPECT_TRUE(block.messages.empty()) << block.messages.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, FixedFilter, ::testing::ValuesIn(FixedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FixedFilterExamples, TheWorkedRectangles)
{
    struct Case {
        std::int32_t filter;
        ROI_2D_INT filtered;
    };
    for (const Case& c : {Case{2, {1, 1, 638, 478}}, Case{9, {2, 2, 636, 476}}}) {
        DrivenBlock block("image_fixed_filter");
        IDatatype* input = block.Feed(kInput, "image", "base");
        InitRandom(input, COLOR_MODEL_BW, PIXEL_MODEL_8U, kWidth, kHeight, 6);
        ASSERT_TRUE(block.SetInt("filter", c.filter));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        const cv::Mat out = MatOf(block.Output(kOutput));
        const int b = c.filtered.x;
        EXPECT_EQ(c.filtered.width, kWidth - 2 * b);
        // The first and last filtered rows and columns hold results.
        EXPECT_GT(cv::countNonZero(out.row(b)), 0);
        EXPECT_GT(cv::countNonZero(out.row(kHeight - 1 - b)), 0);
        EXPECT_GT(cv::countNonZero(out.col(b)), 0);
        EXPECT_GT(cv::countNonZero(out.col(kWidth - 1 - b)), 0);
        EXPECT_EQ(cv::countNonZero(out.rowRange(0, b)) + cv::countNonZero(out.rowRange(kHeight - b, kHeight)) +
                      cv::countNonZero(out.colRange(0, b)) + cv::countNonZero(out.colRange(kWidth - b, kWidth)),
                  0);
        EXPECT_GT(cv::countNonZero(out(RectOf(c.filtered))), 0);
    }
}

struct GenericCase {
    const char* name;
    cv::Mat kernel;  // rows x columns
    std::int32_t divisor;
    int bx, by;
};
void PrintTo(const GenericCase& c, std::ostream* out) { *out << c.name; }

cv::Mat IntKernel(int rows, int columns, unsigned seed)
{
    cv::Mat k(rows, columns, CV_32F);
    cv::RNG(seed).fill(k, cv::RNG::UNIFORM, -4, 6);
    k.forEach<float>([](float& v, const int*) { v = std::floor(v); });
    return k;
}

class GenericFilter : public ::testing::TestWithParam<GenericCase> {};

// The generic filter convolves: OpenCV's correlation with the kernel turned
// by half a turn (about its centre), divided.
TEST_P(GenericFilter, ConvolvesWithTheKernelAndDivisor)
{
    const GenericCase& c = GetParam();
    DrivenBlock block("image_fixed_filter");
    IDatatype* input = block.Feed(kInput, "image", "base");
    InitRandom(input, COLOR_MODEL_BW, PIXEL_MODEL_8U, 97, 61, 7);
    ASSERT_TRUE(block.SetInt("filter", 15));
    ASSERT_TRUE(SetKernel(block, c.kernel));
    ASSERT_TRUE(block.SetInt("divisor", c.divisor));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    cv::Mat flipped, reference;
    cv::flip(c.kernel, flipped, -1);
    cv::filter2D(MatOf(input), reference, -1, flipped / float(c.divisor), {-1, -1}, 0, cv::BORDER_REPLICATE);
    const cv::Mat out = MatOf(block.Output(kOutput));
    const cv::Rect filtered(c.bx, c.by, 97 - 2 * c.bx, 61 - 2 * c.by);
    EXPECT_LE(LargestDifference(out(filtered), reference(filtered)), 1.0);
    cv::Mat border = out.clone();
    border(filtered).setTo(0);
    EXPECT_EQ(cv::countNonZero(border), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, GenericFilter,
    ::testing::Values(GenericCase{"OneByOneHasNoBorder", cv::Mat(1, 1, CV_32F, cv::Scalar(2)), 1, 0, 0},
                      GenericCase{"ThreeRowsFiveColumns", IntKernel(3, 5, 11), 7, 2, 1},
                      GenericCase{"FiveByFive", IntKernel(5, 5, 12), 9, 2, 2},
                      GenericCase{"FiveRowsOneColumn", IntKernel(5, 1, 13), 3, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GenericFilterRefusals, KernelsOfEvenOrNoSizeAreRefused)
{
    struct Case {
        int rows, columns;
        bool accepted;
    };
    DrivenBlock block("image_fixed_filter");
    for (const Case& c : {Case{4, 3, false}, Case{3, 4, false}, Case{5, 3, true}, Case{1, 1, true}, Case{3, 3, true},
                          Case{2, 2, false}})
        EXPECT_EQ(SetKernel(block, cv::Mat(c.rows, c.columns, CV_32F, cv::Scalar(1))), c.accepted)
            << c.rows << " x " << c.columns;
}

// A zero divisor on an integer image is the image operation's failure.
TEST(GenericFilterRefusals, AZeroDivisorFailsTheActivationWithTheImagesMessage)
{
    DrivenBlock block("image_fixed_filter");
    IDatatype* input = block.Feed(kInput, "image", "base");
    InitRandom(input, COLOR_MODEL_BW, PIXEL_MODEL_8U, 16, 12, 8);
    ASSERT_TRUE(block.SetInt("filter", 15));
    ASSERT_TRUE(block.Start());
    EXPECT_FALSE(block.Execute());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front().substr(0, 3), "0: ");
}

// "filter" 16 or -1 (a stored value past the combo): nothing happens.
TEST(FixedFilterValues, AValueOutsideTheComboChangesNothing)
{
    for (std::int32_t value : {16, -1}) {
        DrivenBlock block("image_fixed_filter");
        IDatatype* input = block.Feed(kInput, "image", "base");
        InitRandom(input, COLOR_MODEL_BW, PIXEL_MODEL_8U, 32, 24, 9);
        ASSERT_TRUE(block.Start());
        const cv::Mat before = MatOf(block.Output(kOutput)).clone();
        block.Renewed(kOutput);
        ForceInt(block, "filter", value);
        EXPECT_TRUE(block.Execute());
        EXPECT_FALSE(block.Renewed(kOutput));
        EXPECT_TRUE(SameSamples(MatOf(block.Output(kOutput)), before));
    }
}

// Every image class the input carries comes out: a 16-bit signed and a float
// colour image, the output of the input's format.
TEST(FixedFilterFormats, OtherPixelModelsAndColoursKeepTheirFormat)
{
    for (std::int32_t pixelModel : {PIXEL_MODEL_16S, PIXEL_MODEL_32F}) {
        DrivenBlock block("image_fixed_filter");
        IDatatype* input = block.Feed(kInput, "image", "base");
        InitRandom(input, COLOR_MODEL_BGR, pixelModel, 45, 33, 10);
        ASSERT_TRUE(block.SetInt("filter", 12));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        IImage& output = Image(block.Output(kOutput));
        EXPECT_EQ(output.GetColorModel(), COLOR_MODEL_BGR);
        EXPECT_EQ(output.GetPixelModel(), pixelModel);
        cv::Mat reference;
        cv::blur(MatOf(input), reference, {3, 3});
        const cv::Rect filtered(1, 1, 43, 31);
        EXPECT_LE(LargestDifference(MatOf(block.Output(kOutput))(filtered), reference(filtered)),
                  pixelModel == PIXEL_MODEL_32F ? 1e-5 : 1.0);
    }
}

// ---- Median Filter -----------------------------------------------------------------------

// The median of each pixel's mask, with plain loops, inside the image.
template <class T>
void PlainMedianOf(const cv::Mat& in, cv::Mat& out, int mw, int mh)
{
    const int ax = mw / 2, ay = mh / 2, channels = in.channels();
    std::vector<T> values;
    for (int y = ay; y < in.rows - (mh - 1 - ay); ++y)
        for (int x = ax; x < in.cols - (mw - 1 - ax); ++x)
            for (int c = 0; c < channels; ++c) {
                values.clear();
                for (int j = -ay; j < mh - ay; ++j)
                    for (int i = -ax; i < mw - ax; ++i)
                        values.push_back(in.ptr<T>(y + j)[(x + i) * channels + c]);
                std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
                out.ptr<T>(y)[x * channels + c] = values[values.size() / 2];
            }
}
cv::Mat PlainMedian(const cv::Mat& in, int mw, int mh)
{
    cv::Mat out = cv::Mat::zeros(in.size(), in.type());
    switch (in.depth()) {
    case CV_8U: PlainMedianOf<std::uint8_t>(in, out, mw, mh); break;
    case CV_16U: PlainMedianOf<std::uint16_t>(in, out, mw, mh); break;
    default: PlainMedianOf<std::int16_t>(in, out, mw, mh); break;
    }
    return out;
}

struct MedianCase {
    const char* name;
    std::int32_t colorModel, pixelModel;
    int mw, mh;
    bool opencv;  // medianBlur has this one (square masks of 3 and 5)
};
void PrintTo(const MedianCase& c, std::ostream* out) { *out << c.name; }

class MedianFilter : public ::testing::TestWithParam<MedianCase> {};

TEST_P(MedianFilter, GivesTheMedianOfTheMaskInsideTheImage)
{
    const MedianCase& c = GetParam();
    DrivenBlock block("image_median_filter");
    IDatatype* input = block.Feed(kInput, "image", "base");
    InitRandom(input, c.colorModel, c.pixelModel, 53, 31, 21);
    ASSERT_TRUE(SetMask(block, c.mw, c.mh));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    const cv::Mat in = MatOf(input), out = MatOf(block.Output(kOutput));
    // The image's median keeps its mask one pixel further from the right and
    // bottom edges than it needs to.
    const cv::Rect inside(c.mw / 2, c.mh / 2, 53 - c.mw, 31 - c.mh);
    cv::Mat reference = PlainMedian(in, c.mw, c.mh);
    EXPECT_TRUE(SameSamples(out(inside), reference(inside)));
    if (c.opencv) {
        cv::medianBlur(in, reference, c.mw);
        EXPECT_TRUE(SameSamples(out(inside), reference(inside)));
    }
    EXPECT_TRUE(SameRoi(RoiOf(block.Output(kOutput)), {0, 0, 53, 31}));
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
}

INSTANTIATE_TEST_SUITE_P(
    Masks, MedianFilter,
    ::testing::Values(MedianCase{"Bw8Bit3x3", COLOR_MODEL_BW, PIXEL_MODEL_8U, 3, 3, true},
                      MedianCase{"Bw8Bit5x5", COLOR_MODEL_BW, PIXEL_MODEL_8U, 5, 5, true},
                      MedianCase{"Bgr8Bit3x3", COLOR_MODEL_BGR, PIXEL_MODEL_8U, 3, 3, true},
                      MedianCase{"HorizontalFiveByOne", COLOR_MODEL_BW, PIXEL_MODEL_8U, 5, 1, false},
                      MedianCase{"ThreeByFive", COLOR_MODEL_BW, PIXEL_MODEL_8U, 3, 5, false},
                      MedianCase{"Bw16BitUnsigned5x5", COLOR_MODEL_BW, PIXEL_MODEL_16U, 5, 5, true},
                      MedianCase{"Bw16BitSigned3x3", COLOR_MODEL_BW, PIXEL_MODEL_16S, 3, 3, false},
                      MedianCase{"Bw16BitSigned7x3", COLOR_MODEL_BW, PIXEL_MODEL_16S, 7, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The strip along the border that the median leaves out keeps the input's
// pixels (it was a black frame, and an image three rows high came out all
// black), and a BGRA image keeps its alpha.
TEST(MedianFilterExamples, TheBorderAndAlphaAreTheInputs)
{
    struct Case {
        const char* name;
        std::int32_t colorModel;
        int width, height;
    };
    for (const Case& c : {Case{"BGRA", COLOR_MODEL_BGRA, 29, 17}, Case{"wide BW", COLOR_MODEL_BW, 16385, 3},
                          Case{"BGR", COLOR_MODEL_BGR, 31, 5}}) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("image_median_filter");
        IDatatype* input = block.Feed(kInput, "image", "base");
        InitRandom(input, c.colorModel, PIXEL_MODEL_8U, c.width, c.height, 44);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        const cv::Mat in = MatOf(input), out = MatOf(block.Output(kOutput));
        const cv::Mat reference = PlainMedian(in, 3, 3);
        const int channels = in.channels();
        std::size_t wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int k = 0; k < channels; ++k) {
                    // Filtered: columns 1 to W - 3 and rows 1 to H - 3.
                    const bool filtered = x >= 1 && x <= c.width - 3 && y >= 1 && y <= c.height - 3;
                    const int expected = k == 3 || !filtered ? in.ptr<std::uint8_t>(y)[x * channels + k]
                                                             : reference.ptr<std::uint8_t>(y)[x * channels + k];
                    if (out.ptr<std::uint8_t>(y)[x * channels + k] != expected && wrong++ < 3)
                        ADD_FAILURE() << "(" << x << ", " << y << ") channel " << k << ": "
                                      << int(out.ptr<std::uint8_t>(y)[x * channels + k]) << " against " << expected;
                }
        EXPECT_EQ(wrong, 0u);
    }
}

// One white pixel on black goes with the default 3 x 3 mask; a horizontal
// line one pixel high stays with the 5 x 1 mask (anchor (2, 0)).
TEST(MedianFilterExamples, AWhiteDotGoesAndA5x1MaskKeepsAHorizontalLine)
{
    struct Case {
        int mw, mh;
        bool line;  // a line along row 10, else a dot at (10, 10)
        int expected;
    };
    for (const Case& c : {Case{3, 3, false, 0}, Case{3, 3, true, 0}, Case{5, 1, true, 255}, Case{5, 1, false, 0}}) {
        DrivenBlock block("image_median_filter");
        IDatatype* input = block.Feed(kInput, "image", "base");
        input->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 24, 20).get());
        cv::Mat in = MatOf(input);
        in.setTo(0);
        if (c.line)
            in.row(10).setTo(255);
        else
            in.at<std::uint8_t>(10, 10) = 255;
        if (c.mw != 3 || c.mh != 3) {
            ASSERT_TRUE(SetMask(block, c.mw, c.mh));
        }
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(MatOf(block.Output(kOutput)).at<std::uint8_t>(10, 10), c.expected) << c.mw << "x" << c.mh;
    }
}

TEST(MedianFilterMask, AnEvenMaskIsRefusedWhileRunningAndFailsTheNextInit)
{
    DrivenBlock block("image_median_filter");
    IDatatype* input = block.Feed(kInput, "image", "base");
    InitRandom(input, COLOR_MODEL_BW, PIXEL_MODEL_8U, 20, 16, 22);
    ASSERT_TRUE(block.Start());
    SetRunning(block, true);
    EXPECT_FALSE(SetMask(block, 4, 3));
    EXPECT_FALSE(SetMask(block, 0, 3));
    ASSERT_TRUE(block.Execute());
    // A change that holds takes effect with its anchor at the next activation.
    EXPECT_TRUE(SetMask(block, 5, 1));
    ASSERT_TRUE(block.Execute());
    const cv::Mat reference = PlainMedian(MatOf(input), 5, 1);
    EXPECT_TRUE(SameSamples(MatOf(block.Output(kOutput))(cv::Rect(2, 0, 15, 15)), reference(cv::Rect(2, 0, 15, 15))));
    SetRunning(block, false);
    block.Finish();

    DrivenBlock editing("image_median_filter");
    InitRandom(editing.Feed(kInput, "image", "base"), COLOR_MODEL_BW, PIXEL_MODEL_8U, 20, 16, 23);
    EXPECT_TRUE(SetMask(editing, 4, 3));
    EXPECT_FALSE(editing.Start());
    ASSERT_FALSE(editing.messages.empty());
    EXPECT_EQ(editing.messages.front(), "0: The mask or the anchor are invalid");
}

TEST(MedianFilterFormats, AFloatImageIsRefusedAtInit)
{
    DrivenBlock block("image_median_filter");
    InitRandom(block.Feed(kInput, "image", "base"), COLOR_MODEL_BW, PIXEL_MODEL_32F, 20, 16, 24);
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages.front(), "0: Pixel Modelnot supported.\n");
}

// ---- Morphological Operation -------------------------------------------------------------

const cv::Mat kCross = cv::getStructuringElement(cv::MORPH_CROSS, {3, 3});

struct MorphologyCase {
    const char* name;
    std::int32_t op;
    int opencv;  // the morphologyEx operation
};
void PrintTo(const MorphologyCase& c, std::ostream* out) { *out << c.name; }

class Morphology : public ::testing::TestWithParam<std::tuple<MorphologyCase, int, std::int32_t>> {};

// The datatype's erosion and dilation leave the outer ring of the region as
// it was, where OpenCV's take neutral values outside: each step carries the
// difference one pixel in, so the two agree from (steps + 1) pixels in.
TEST_P(Morphology, AgreesWithOpenCvAwayFromTheBorder)
{
    const auto& [c, n, pixelModel] = GetParam();
    DrivenBlock block("image-morphological-op");
    IDatatype* input = block.Feed(kInput, "image", "base");
    InitRandom(input, COLOR_MODEL_BW, pixelModel, 71, 43, 31);
    const cv::Mat source = MatOf(input).clone();
    ASSERT_TRUE(block.SetInt("op-type", c.op));
    ASSERT_TRUE(block.SetInt("iteractions", n));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(block.Output(kOutput), input);
    cv::Mat reference;
    cv::morphologyEx(source, reference, c.opencv, kCross, {-1, -1}, n, cv::BORDER_REPLICATE);
    const bool compound = c.op >= 2;
    const int margin = (compound ? 2 * n : n) + 1;
    const cv::Rect inside(margin, margin, 71 - 2 * margin, 43 - 2 * margin);
    EXPECT_EQ(LargestDifference(MatOf(input)(inside), reference(inside)), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Operators, Morphology,
    ::testing::Combine(::testing::Values(MorphologyCase{"Erode", 0, cv::MORPH_ERODE},
                                         MorphologyCase{"Dilate", 1, cv::MORPH_DILATE},
                                         MorphologyCase{"Open", 2, cv::MORPH_OPEN},
                                         MorphologyCase{"Close", 3, cv::MORPH_CLOSE},
                                         MorphologyCase{"Gradient", 4, cv::MORPH_GRADIENT},
                                         MorphologyCase{"TopHat", 5, cv::MORPH_TOPHAT},
                                         MorphologyCase{"BlackHat", 6, cv::MORPH_BLACKHAT}),
                       ::testing::Values(1, 3), ::testing::Values(PIXEL_MODEL_8U, PIXEL_MODEL_32F)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "Times" + std::to_string(std::get<1>(info.param)) +
               (std::get<2>(info.param) == PIXEL_MODEL_8U ? "Bits8" : "Float");
    });

// Zero iterations: the first four leave the image, the others make it black.
TEST(MorphologyExamples, ZeroIterations)
{
    for (std::int32_t op = 0; op < 7; ++op) {
        DrivenBlock block("image-morphological-op");
        IDatatype* input = block.Feed(kInput, "image", "base");
        InitRandom(input, COLOR_MODEL_BW, PIXEL_MODEL_8U, 30, 20, 32);
        const cv::Mat source = MatOf(input).clone();
        ASSERT_TRUE(block.SetInt("op-type", op));
        ASSERT_TRUE(block.SetInt("iteractions", 0));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        if (op < 4)
            EXPECT_TRUE(SameSamples(MatOf(input), source)) << op;
        else
            EXPECT_EQ(cv::countNonZero(MatOf(input)), 0) << op;
    }
}

// Two erosions are two of the image datatype's erosions, the border included.
TEST(MorphologyExamples, TwoErosionsAreTwoOfTheImagesErosions)
{
    DrivenBlock block("image-morphological-op");
    IDatatype* input = block.Feed(kInput, "image", "base");
    InitRandom(input, COLOR_MODEL_BW, PIXEL_MODEL_8U, 40, 30, 33);
    Held<IDatatype> twice(Services().CreateDatatype("base", "image"));
    twice->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 40, 30).get());
    MatOf(input).copyTo(MatOf(twice.get()));
    Image(twice.get()).Erode();
    Image(twice.get()).Erode();
    ASSERT_TRUE(block.SetInt("iteractions", 2));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(SameSamples(MatOf(input), MatOf(twice.get())));
}

TEST(MorphologyExamples, AnOperatorChangedWhileRunningTakesEffectAtTheNextExecution)
{
    DrivenBlock block("image-morphological-op");
    IDatatype* input = block.Feed(kInput, "image", "base");
    InitRandom(input, COLOR_MODEL_BW, PIXEL_MODEL_8U, 30, 20, 34);
    ASSERT_TRUE(block.Start());
    SetRunning(block, true);
    ASSERT_TRUE(block.Execute());  // erode
    ASSERT_TRUE(block.SetInt("op-type", 4));
    cv::Mat pixels = MatOf(input);
    cv::randu(pixels, 0, 256);
    const cv::Mat source = pixels.clone();
    ASSERT_TRUE(block.Execute());
    cv::Mat reference;
    cv::morphologyEx(source, reference, cv::MORPH_GRADIENT, kCross);
    const cv::Rect inside(3, 3, 24, 14);
    EXPECT_EQ(LargestDifference(MatOf(input)(inside), reference(inside)), 0.0);
    SetRunning(block, false);
}

TEST(MorphologyExamples, AColourOrSixteenBitImageIsRefused)
{
    struct Case {
        std::int32_t colorModel, pixelModel;
    };
    for (const Case& c : {Case{COLOR_MODEL_BGR, PIXEL_MODEL_8U}, Case{COLOR_MODEL_BW, PIXEL_MODEL_16U},
                          Case{COLOR_MODEL_BW, PIXEL_MODEL_16S}}) {
        DrivenBlock block("image-morphological-op");
        InitRandom(block.Feed(kInput, "image", "base"), c.colorModel, c.pixelModel, 10, 10, 36);
        EXPECT_FALSE(block.Start());
        ASSERT_FALSE(block.messages.empty());
        EXPECT_EQ(block.messages.front(),
                  "3: \r\nUnsupported image format for Morphological operation: only Black and White color model and "
                  "8 bit or floating point pixel models are supported.");
    }
}

// A bright dot smaller than the cross on a dark ground stays in the top hat;
// a dark dot on a bright ground gives its depth in the black hat.
TEST(MorphologyExamples, HatsKeepTheSpots)
{
    struct Case {
        std::int32_t op;
        int ground, spot, expected;
    };
    for (const Case& c : {Case{5, 20, 220, 200}, Case{6, 230, 30, 200}}) {
        DrivenBlock block("image-morphological-op");
        IDatatype* input = block.Feed(kInput, "image", "base");
        input->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 16, 16).get());
        MatOf(input).setTo(c.ground);
        MatOf(input).at<std::uint8_t>(8, 8) = std::uint8_t(c.spot);
        ASSERT_TRUE(block.SetInt("op-type", c.op));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        const cv::Mat out = MatOf(input);
        EXPECT_EQ(out.at<std::uint8_t>(8, 8), c.expected);
        EXPECT_EQ(cv::countNonZero(out), 1);
    }
}

// ---- Canny Edge Detector -----------------------------------------------------------------

constexpr const char* kCannyInput = "input_image";
constexpr const char* kCannyOutput = "output_image";

// OpenCV's Canny on the same derivatives (3 x 3 Sobel, edge pixels repeated)
// with the Euclidean gradient norm.
cv::Mat OpenCvCanny(const cv::Mat& in, double low, double high)
{
    cv::Mat dx, dy, edges;
    cv::Sobel(in, dx, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE | cv::BORDER_ISOLATED);
    cv::Sobel(in, dy, CV_16S, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE | cv::BORDER_ISOLATED);
    cv::Canny(dx, dy, edges, low, high, true);
    return edges;
}

IDatatype* FeedSquare(DrivenBlock& block, int width, int height)
{
    IDatatype* input = block.Feed(kCannyInput, "image", "base");
    input->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, width, height).get());
    cv::Mat in = MatOf(input);
    in.setTo(0);
    in(cv::Rect(20, 15, 20, 20)).setTo(255);
    return input;
}

TEST(CannyExamples, AWhiteSquareGivesItsOutlineOnePixelWide)
{
    DrivenBlock block("canny_edge_detector");
    IDatatype* input = FeedSquare(block, 64, 48);
    ASSERT_TRUE(block.SetInt("Low", 50));
    ASSERT_TRUE(block.SetInt("High", 150));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed(kCannyOutput));
    const cv::Mat edges = MatOf(block.Output(kCannyOutput));
    EXPECT_TRUE(SameSamples(edges, OpenCvCanny(MatOf(input), 50, 150)));
    // An outline one pixel wide: two edge pixels on each row and column
    // across the square away from its corners, none a pixel or more away.
    for (int i = 18; i < 32; ++i) {
        EXPECT_EQ(cv::countNonZero(edges.row(i)), 2) << i;
        EXPECT_EQ(cv::countNonZero(edges.col(i + 5)), 2) << i;
    }
    cv::Mat away = edges.clone();
    away(cv::Rect(18, 13, 24, 24)).setTo(0);
    EXPECT_EQ(cv::countNonZero(away), 0);
    EXPECT_EQ(cv::countNonZero(edges(cv::Rect(22, 17, 16, 16))), 0);
    EXPECT_TRUE(block.messages.empty()) << block.messages.front();
}

TEST(CannyExamples, ARandomPictureGivesOpenCvsEdges)
{
    DrivenBlock block("canny_edge_detector");
    IDatatype* input = block.Feed(kCannyInput, "image", "base");
    InitRandom(input, COLOR_MODEL_BW, PIXEL_MODEL_8U, kWidth, kHeight, 41);
    cv::GaussianBlur(MatOf(input), MatOf(input), {7, 7}, 2.0);
    ASSERT_TRUE(block.SetInt("Low", 20));
    ASSERT_TRUE(block.SetInt("High", 60));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    const cv::Mat edges = MatOf(block.Output(kCannyOutput));
    EXPECT_GT(cv::countNonZero(edges), 1000);
    EXPECT_TRUE(SameSamples(edges, OpenCvCanny(MatOf(input), 20, 60)));
}

TEST(CannyExamples, EqualThresholdsAreReportedAndTheOutputKept)
{
    DrivenBlock block("canny_edge_detector");
    FeedSquare(block, 64, 48);
    ASSERT_TRUE(block.SetInt("Low", 100));
    ASSERT_TRUE(block.SetInt("High", 100));
    ASSERT_TRUE(block.Start());
    block.Renewed(kCannyOutput);
    EXPECT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed(kCannyOutput));
    EXPECT_EQ(cv::countNonZero(MatOf(block.Output(kCannyOutput))), 0);
    ASSERT_EQ(block.messages.size(), 1u);
    EXPECT_EQ(block.messages.front(), "3: Low threshold must be lower than high threshold\n");
}

TEST(CannyExamples, AColourOrSixteenBitImageIsRefusedAtInit)
{
    struct Case {
        std::int32_t colorModel, pixelModel;
        const char* message;
    };
    for (const Case& c : {Case{COLOR_MODEL_BGR, PIXEL_MODEL_8U, "3: Image must be a BW color model\n"},
                          Case{COLOR_MODEL_BW, PIXEL_MODEL_16U, "3: Image must have 8 bits unsigned pixels\n"},
                          Case{COLOR_MODEL_BW, PIXEL_MODEL_32F, "3: Image must have 8 bits unsigned pixels\n"}}) {
        DrivenBlock block("canny_edge_detector");
        InitRandom(block.Feed(kCannyInput, "image", "base"), c.colorModel, c.pixelModel, 10, 10, 42);
        EXPECT_FALSE(block.Start());
        ASSERT_FALSE(block.messages.empty());
        EXPECT_EQ(block.messages.front(), c.message);
    }
}

// Edges inside the input's region only, the output's region set to it; a
// later, larger frame has the work images and the output made at its size.
TEST(CannyExamples, EdgesStayInTheRegionAndALargerFrameIsTakenWhole)
{
    DrivenBlock block("canny_edge_detector");
    IDatatype* input = FeedSquare(block, 64, 48);
    ASSERT_TRUE(block.SetInt("Low", 50));
    ASSERT_TRUE(block.SetInt("High", 150));
    ASSERT_TRUE(block.Start());
    const ROI_2D_INT roi{10, 10, 25, 20};
    Image(input).SetRoi(roi);
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(SameRoi(RoiOf(block.Output(kCannyOutput)), roi));
    const cv::Mat edges = MatOf(block.Output(kCannyOutput));
    const cv::Rect rect(10, 10, 25, 20);
    EXPECT_TRUE(SameSamples(edges(rect), OpenCvCanny(MatOf(input)(rect), 50, 150)));
    EXPECT_GT(cv::countNonZero(edges(rect)), 0);
    cv::Mat outside = edges.clone();
    outside(rect).setTo(0);
    EXPECT_EQ(cv::countNonZero(outside), 0);

    input->Done();
    input->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 160, 120).get());
    MatOf(input).setTo(0);
    MatOf(input)(cv::Rect(100, 80, 30, 20)).setTo(255);
    ASSERT_TRUE(block.Execute());
    IImage& output = Image(block.Output(kCannyOutput));
    EXPECT_EQ(output.GetWidth(), 160);
    EXPECT_EQ(output.GetHeight(), 120);
    EXPECT_TRUE(SameSamples(MatOf(block.Output(kCannyOutput)), OpenCvCanny(MatOf(input), 50, 150)));
}

}  // namespace filters_test

namespace filters_test {

// Frames smaller than the filters' masks, and a region of no pixels: every
// block runs without reading or writing outside its images.
TEST(FilterSizes, TinyFramesAndEmptyRegionsPassThroughEveryBlock)
{
    struct Block {
        const char* classID;
        const char* input;
        std::function<void(DrivenBlock&)> set;
    };
    const Block blocks[] = {
        {"image_fixed_filter", kInput, [](DrivenBlock& b) { b.SetInt("filter", 9); }},
        {"image_fixed_filter", kInput, [](DrivenBlock& b) { b.SetInt("filter", 2); }},
        {"image_median_filter", kInput, [](DrivenBlock& b) { SetMask(b, 5, 5); }},
        {"image-morphological-op", kInput, [](DrivenBlock& b) { b.SetInt("op-type", 6); }},
        {"canny_edge_detector", "input_image", [](DrivenBlock& b) {
             b.SetInt("Low", 10);
             b.SetInt("High", 20);
         }},
    };
    struct Frame {
        int width, height;
        ROI_2D_INT roi;
    };
    for (const Block& block : blocks)
        for (const Frame& frame : {Frame{1, 1, {0, 0, 1, 1}}, Frame{2, 3, {0, 0, 2, 3}}, Frame{4, 1, {0, 0, 4, 1}},
                                   Frame{9, 7, {3, 2, 0, 0}}}) {
            DrivenBlock b(block.classID);
            IDatatype* input = b.Feed(block.input, "image", "base");
            InitRandom(input, COLOR_MODEL_BW, PIXEL_MODEL_8U, frame.width, frame.height, 51);
            block.set(b);
            ASSERT_TRUE(b.Start()) << block.classID;
            Image(input).SetRoi(frame.roi);
            EXPECT_TRUE(b.Execute()) << block.classID << " " << frame.width << " x " << frame.height;
        }
}

// A negative threshold is refused by the Canny stage: the activation fails
// with the primitives' error text.
TEST(CannyExamples, ANegativeLowThresholdFailsTheActivation)
{
    DrivenBlock block("canny_edge_detector");
    FeedSquare(block, 64, 48);
    ASSERT_TRUE(block.SetInt("Low", -5));
    ASSERT_TRUE(block.SetInt("High", 100));
    ASSERT_TRUE(block.Start());
    EXPECT_FALSE(block.Execute());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_NE(block.messages.back().find("Ipp library returned an error."), std::string::npos) << block.messages.back();
}

}  // namespace filters_test

namespace filters_test {

// A user kernel of NaN, infinite and huge coefficients on 8-bit and float
// frames: the activation runs (integer images take the coefficients cut to
// 32-bit integers) and the border stays cleared.
TEST(GenericFilterRefusals, NanInfiniteAndHugeCoefficientsAreTakenWithoutFault)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const cv::Mat kernel = (cv::Mat_<double>(3, 3) << nan, inf, -inf, 1e12, -1e12, 3, 2147483647.0, -2147483648.0, 1);
    for (std::int32_t pixelModel : {PIXEL_MODEL_8U, PIXEL_MODEL_16S, PIXEL_MODEL_32F}) {
        DrivenBlock block("image_fixed_filter");
        IDatatype* input = block.Feed(kInput, "image", "base");
        InitRandom(input, COLOR_MODEL_BW, pixelModel, 40, 30, 61);
        ASSERT_TRUE(block.SetInt("filter", 15));
        ASSERT_TRUE(SetKernel(block, kernel));
        ASSERT_TRUE(block.SetInt("divisor", 7));
        ASSERT_TRUE(block.Start());
        EXPECT_TRUE(block.Execute()) << pixelModel;
        cv::Mat border = MatOf(block.Output(kOutput)).clone();
        border(cv::Rect(1, 1, 38, 28)).setTo(0);
        EXPECT_EQ(cv::countNonZero(border), 0) << pixelModel;
    }
}

}  // namespace filters_test
