// The geometry blocks made by the kernel from the module: their worked
// examples as tables of cases, mirror and transpose against OpenCV's flip and
// transpose sample for sample, rotation against warpAffine (bilinear, black
// border), with regions of interest at every edge of the frame.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/IImage.h"
#include "qev/IPatch.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "catalogs/imaging/channels/testing/channel_images.h"
#include "sdk/testing/catalog_kernel.h"

namespace geometry_test {

using namespace Qev;
using namespace Qev::testing;

// ---- Images ------------------------------------------------------------------------------

struct Format {
    std::int32_t colorModel;
    std::int32_t pixelModel;
    std::int32_t width;
    std::int32_t height;
};

// The image fed to the block's input, initialised to the format.
IImage& FeedImage(DrivenBlock& block, const char* inputID, const Format& format)
{
    IDatatype* input = block.Feed(inputID, "image", "base");
    input->Init(ImageInfo(format.colorModel, format.pixelModel, format.width, format.height).get());
    return Image(input);
}

cv::Mat MatOf(IImage& image) { return Qev::testing::MatOf(&image); }

cv::Rect RectOf(const ROI_2D_INT& r) { return {r.x, r.y, r.width, r.height}; }

ROI_2D_INT RoiOf(IDatatype* image)
{
    ROI_2D_INT roi{};
    dynamic_cast<IImageRoi&>(*image).GetRoi(&roi);
    return roi;
}

void SetRoi(IDatatype* image, const ROI_2D_INT& roi) { dynamic_cast<IImageRoi&>(*image).SetRoi(roi); }

std::vector<int> Values(const ROI_2D_INT& r) { return {r.x, r.y, r.width, r.height}; }

// Random samples: 8-bit 0 .. 255, float 0 .. 1.
void Randomise(const cv::Mat& mat, unsigned seed)
{
    cv::RNG random(seed);
    if (mat.depth() == CV_32F)
        random.fill(mat, cv::RNG::UNIFORM, 0.0, 1.0);
    else
        random.fill(mat, cv::RNG::UNIFORM, 0, 256);
}

// A smooth picture (sums of slow waves per channel): bilinear resampling of
// it differs from another's only by rounding.
void Smooth(cv::Mat mat)
{
    for (int y = 0; y < mat.rows; ++y)
        for (int x = 0; x < mat.cols; ++x)
            for (int c = 0; c < mat.channels(); ++c) {
                const double v = 0.5 + 0.25 * std::sin(0.05 * x + c) + 0.25 * std::cos(0.037 * y - c);
                if (mat.depth() == CV_32F)
                    mat.ptr<float>(y)[x * mat.channels() + c] = float(v);
                else
                    mat.ptr<std::uint8_t>(y)[x * mat.channels() + c] = cv::saturate_cast<std::uint8_t>(255 * v);
            }
}

double MaxDifference(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat da, db;
    a.convertTo(da, CV_64F);
    b.convertTo(db, CV_64F);
    return cv::norm(da, db, cv::NORM_INF);
}

bool AllZero(const cv::Mat& mat) { return cv::countNonZero(mat.reshape(1)) == 0; }

bool HasParameter(DrivenBlock& block, const char* id) { return Pins(block.Block()).GetParameters()->Contains(id); }

template <class T>
T& ParameterOf(IBlock* block, const char* id)
{
    return dynamic_cast<T&>(*Pins(block).GetParameters()->GetItem(id)->GetDatatype());
}

bool SetPointDouble(DrivenBlock& block, const char* id, double x, double y)
{
    return block.SetValue(
        id, "point_2d_double", nullptr, [&](IDatatype* d) { dynamic_cast<IPoint2DDouble&>(*d).SetPoint(x, y); },
        "base");
}
bool SetPointInt(DrivenBlock& block, const char* id, std::int32_t x, std::int32_t y)
{
    return block.SetValue(
        id, "point_2d_int", nullptr, [&](IDatatype* d) { dynamic_cast<IPoint2DInt&>(*d).SetPoint(x, y); }, "base");
}

// The regions of interest of a 64 x 48 frame at every edge and corner, one
// pixel wide or high, the whole frame and one inside.
std::vector<ROI_2D_INT> EdgeRois(std::int32_t w, std::int32_t h)
{
    return {{0, 0, w, h},          {0, 0, 17, h},      {w - 17, 0, 17, h}, {0, 0, w, 9},
            {0, h - 9, w, 9},      {0, 0, 1, 1},       {w - 1, h - 1, 1, 1}, {w - 1, 0, 1, h},
            {0, h - 1, w, 1},      {w - 20, h - 13, 20, 13}, {5, 7, 31, 22}};
}

const Format kFrames[] = {{COLOR_MODEL_BW, PIXEL_MODEL_8U, 64, 48},
                          {COLOR_MODEL_BGR, PIXEL_MODEL_8U, 64, 48},
                          {COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 63, 47},
                          {COLOR_MODEL_BW, PIXEL_MODEL_32F, 61, 48},
                          {COLOR_MODEL_RGB, PIXEL_MODEL_32F, 64, 45}};

// ---- Image Mirror ------------------------------------------------------------------------

TEST(ImageMirror, FlipsTheTwoByTwoImageAboutEachAxisInPlace)
{
    const struct {
        std::int32_t axis;
        std::vector<std::uint8_t> expected;  // [a b; c d] = [1 2; 3 4] row by row
    } cases[] = {{0, {3, 4, 1, 2}}, {1, {2, 1, 4, 3}}, {2, {4, 3, 2, 1}}};
    for (const auto& c : cases) {
        DrivenBlock block("image_mirror");
        IImage& image = FeedImage(block, "input_video_stream", {COLOR_MODEL_BW, PIXEL_MODEL_8U, 2, 2});
        const std::uint8_t abcd[] = {1, 2, 3, 4};
        for (int i = 0; i < 4; ++i)
            MatOf(image).at<std::uint8_t>(i / 2, i % 2) = abcd[i];
        ASSERT_TRUE(block.SetInt("axis", c.axis));
        ASSERT_TRUE(block.Start());
        const TIME before = image.GetCreationTime();
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.Output("output_video_stream"), &image);
        std::vector<std::uint8_t> got;
        for (int i = 0; i < 4; ++i)
            got.push_back(MatOf(image).at<std::uint8_t>(i / 2, i % 2));
        EXPECT_EQ(got, c.expected) << "axis " << c.axis;
        EXPECT_EQ(image.GetCreationTime(), before);
        block.Finish();
    }
}

TEST(ImageMirror, BothAxesTwiceRestoreTheImage)
{
    DrivenBlock block("image_mirror");
    IImage& image = FeedImage(block, "input_video_stream", {COLOR_MODEL_BGR, PIXEL_MODEL_8U, 37, 21});
    Randomise(MatOf(image), 3);
    const cv::Mat original = MatOf(image).clone();
    ASSERT_TRUE(block.SetInt("axis", 2));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_GT(MaxDifference(MatOf(image), original), 0.0);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(MaxDifference(MatOf(image), original), 0.0);
}

// Only the region of interest is mirrored, exactly as OpenCV's flip mirrors it;
// the rest of the frame keeps its samples.
TEST(ImageMirror, MirrorsTheRegionAsFlipDoes)
{
    for (const Format& format : kFrames)
        for (const ROI_2D_INT& roi : EdgeRois(format.width, format.height))
            for (std::int32_t axis = 0; axis < 3; ++axis) {
                SCOPED_TRACE(::testing::Message() << format.colorModel << "/" << format.pixelModel << " roi "
                                                  << roi.x << "," << roi.y << "," << roi.width << "," << roi.height
                                                  << " axis " << axis);
                DrivenBlock block("image_mirror");
                IImage& image = FeedImage(block, "input_video_stream", format);
                Randomise(MatOf(image), unsigned(roi.x * 7 + roi.width + axis));
                cv::Mat expected = MatOf(image).clone();
                const cv::Rect r = RectOf(roi) & cv::Rect(0, 0, format.width, format.height);
                cv::Mat region = expected(r).clone();
                // flip: 0 about the horizontal axis, 1 about the vertical one, -1 both.
                cv::flip(region, expected(r), axis == 0 ? 0 : axis == 1 ? 1 : -1);
                SetRoi(&image, roi);
                ASSERT_TRUE(block.SetInt("axis", axis));
                ASSERT_TRUE(block.Start());
                ASSERT_TRUE(block.Execute());
                EXPECT_EQ(MaxDifference(MatOf(image), expected), 0.0);
                EXPECT_EQ(Values(RoiOf(&image)), Values({r.x, r.y, r.width, r.height}));
            }
}

// ---- Image Transpose ---------------------------------------------------------------------

TEST(ImageTranspose, ExchangesTheSizeThePixelsAndTheRegion)
{
    const struct {
        Format input;
        ROI_2D_INT roi;  // width 0: none set
        std::vector<int> outputRoi;
    } cases[] = {
        {{COLOR_MODEL_BGR, PIXEL_MODEL_8U, 640, 480}, {0, 0, 0, 0}, {0, 0, 480, 640}},
        {{COLOR_MODEL_BGR, PIXEL_MODEL_8U, 640, 480}, {10, 20, 100, 50}, {20, 10, 50, 100}},
        {{COLOR_MODEL_BW, PIXEL_MODEL_8U, 64, 64}, {0, 0, 0, 0}, {0, 0, 64, 64}},
        {{COLOR_MODEL_BW, PIXEL_MODEL_32F, 33, 20}, {30, 15, 10, 10}, {15, 30, 5, 3}},
    };
    for (const auto& c : cases) {
        DrivenBlock block("image_transpose");
        IImage& input = FeedImage(block, "input_video_stream", c.input);
        Randomise(MatOf(input), 5);
        const int channels = input.GetChannelCount();
        if (c.roi.width > 0)
            SetRoi(&input, c.roi);
        input.SetPresentationTime(1234);
        input.SetDuration(40);
        ASSERT_TRUE(block.Start());
        Renew(&input);
        ASSERT_TRUE(block.Execute());
        IImage& output = Image(block.Output("output_video_stream"));
        EXPECT_EQ(output.GetWidth(), c.input.height);
        EXPECT_EQ(output.GetHeight(), c.input.width);
        EXPECT_EQ(output.GetColorModel(), c.input.colorModel);
        EXPECT_EQ(output.GetPixelModel(), c.input.pixelModel);
        EXPECT_EQ(Values(RoiOf(&output)), c.outputRoi);
        EXPECT_EQ(output.GetCreationTime(), input.GetCreationTime());
        EXPECT_EQ(output.GetPresentationTime(), 1234);
        EXPECT_EQ(output.GetDuration(), 40);
        // Pixel (10, 20) of the input is pixel (20, 10) of the output.
        const ROI_2D_INT in = RoiOf(&input);
        const int x = in.x + std::min(10, in.width - 1), y = in.y + std::min(20, in.height - 1);
        for (int k = 0; k < channels; ++k)
            EXPECT_EQ(output.GetPixel(x, y, k), input.GetPixel(y, x, k)) << x << "," << y;
        block.Finish();
    }
}

TEST(ImageTranspose, TransposesTheRegionAsOpenCVDoes)
{
    for (const Format& format : kFrames)
        for (const ROI_2D_INT& roi : EdgeRois(format.width, format.height)) {
            SCOPED_TRACE(::testing::Message() << format.colorModel << "/" << format.pixelModel << " roi " << roi.x
                                              << "," << roi.y << "," << roi.width << "," << roi.height);
            DrivenBlock block("image_transpose");
            IImage& input = FeedImage(block, "input_video_stream", format);
            Randomise(MatOf(input), unsigned(roi.y * 5 + roi.height));
            SetRoi(&input, roi);
            ASSERT_TRUE(block.Start());
            ASSERT_TRUE(block.Execute());
            IImage& output = Image(block.Output("output_video_stream"));
            const ROI_2D_INT in = RoiOf(&input), out = RoiOf(&output);
            EXPECT_EQ(Values(out), Values({in.y, in.x, in.height, in.width}));
            cv::Mat expected;
            cv::transpose(MatOf(input)(RectOf(in)), expected);
            EXPECT_EQ(MaxDifference(MatOf(output)(RectOf(out)), expected), 0.0);
        }
}

TEST(ImageTranspose, AnInputWithoutAnImageFormatFailsInit)
{
    DrivenBlock block("image_transpose");
    block.Feed("input_video_stream", "image", "base");
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages[0].substr(0, 3), "0: ");
}

// ---- Image Rotate ------------------------------------------------------------------------

// The rotation block with its output read by an image converter in a patch,
// so that the output is linked.
class LinkedRotate {
public:
    explicit LinkedRotate(bool linked = true)
    {
        m_patch.Patch().AddBlock(block.Block(), "rotate");
        if (linked) {
            IBlock* reader = m_patch.Add("base", "image_converter", "reader");
            m_patch.Link(block.Block(), "output_video_stream", reader, "input");
        }
    }
    IImage& Feed(const Format& format) { return FeedImage(block, "input_video_stream", format); }
    IImage& Output() const { return Image(block.Output("output_video_stream")); }

    DrivenBlock block{"image_rotate"};

private:
    RunningPatch m_patch;
};

// The same rotation by OpenCV: positive angles counter-clockwise as seen on
// screen, bilinear, black where no pixel of the source region lands; the
// output is written within the region only (the output's region is the
// input's), black around it.
cv::Mat WarpAffine(const cv::Mat& source, const cv::Rect& region, double angle, cv::Point2f centre)
{
    cv::Mat only = cv::Mat::zeros(source.size(), source.type());
    source(region).copyTo(only(region));
    cv::Mat turned;
    cv::warpAffine(only, turned, cv::getRotationMatrix2D(centre, angle, 1.0), source.size(), cv::INTER_LINEAR,
                   cv::BORDER_CONSTANT, cv::Scalar::all(0));
    cv::Mat within = cv::Mat::zeros(source.size(), source.type());
    turned(region).copyTo(within(region));
    return within;
}

// A single bright pixel right of the centre goes above it at +90 degrees
// (counter-clockwise on screen) and below it at -90.
TEST(ImageRotate, APositiveAngleTurnsCounterClockwiseOnScreen)
{
    const struct {
        double angle;
        int x, y;  // where the pixel at (centre + (10, 0)) lands
    } cases[] = {{90.0, 32, 14}, {-90.0, 32, 34}, {180.0, 22, 24}, {0.0, 42, 24}};
    for (const auto& c : cases) {
        LinkedRotate rotate;
        IImage& input = rotate.Feed({COLOR_MODEL_BW, PIXEL_MODEL_8U, 64, 48});
        MatOf(input).at<std::uint8_t>(24, 42) = 200;
        ASSERT_TRUE(rotate.block.SetDouble("angle", c.angle));
        ASSERT_TRUE(SetPointDouble(rotate.block, "center_rotation", 0.5, 0.5));
        ASSERT_TRUE(rotate.block.Start());
        ASSERT_TRUE(rotate.block.Execute());
        const cv::Mat out = MatOf(rotate.Output());
        cv::Point at;
        double peak = 0;
        cv::minMaxLoc(out, nullptr, &peak, nullptr, &at);
        EXPECT_EQ(at, cv::Point(c.x, c.y)) << c.angle;
        EXPECT_NEAR(peak, 200, 1) << c.angle;
        rotate.block.Finish();
    }
}

// Against warpAffine about (trunc(W cx), trunc(H cy)), the region of interest
// rotated onto black: samples within two steps of 255 for 8-bit frames (5e-4
// for float ones: warpAffine places its taps at 1/32 pixel), but on the rim
// of the rotated region, where the two differ in how far a source pixel
// reaches.
TEST(ImageRotate, RotatesAboutTheNormalisedCentreAsWarpAffineDoes)
{
    const struct {
        double cx, cy, angle;
    } turns[] = {{0.5, 0.5, 30.0}, {0.0, 0.0, 30.0}, {0.5, 0.5, -45.0}, {0.25, 0.75, 12.5}, {1.0, 1.0, 200.0}};
    const Format formats[] = {{COLOR_MODEL_BGR, PIXEL_MODEL_8U, 640, 480},
                              {COLOR_MODEL_BW, PIXEL_MODEL_8U, 64, 48},
                              {COLOR_MODEL_RGB, PIXEL_MODEL_32F, 64, 48}};
    for (const Format& format : formats)
        for (const auto& t : turns)
            for (const ROI_2D_INT& roi : EdgeRois(format.width, format.height)) {
                if (format.width == 640 && roi.width != 640)
                    continue;
                SCOPED_TRACE(::testing::Message() << format.colorModel << " " << format.width << " centre " << t.cx
                                                  << "," << t.cy << " angle " << t.angle << " roi " << roi.x << ","
                                                  << roi.y << "," << roi.width << "," << roi.height);
                LinkedRotate rotate;
                IImage& input = rotate.Feed(format);
                Smooth(MatOf(input));
                SetRoi(&input, roi);
                ASSERT_TRUE(rotate.block.SetDouble("angle", t.angle));
                ASSERT_TRUE(SetPointDouble(rotate.block, "center_rotation", t.cx, t.cy));
                ASSERT_TRUE(rotate.block.Start());
                ASSERT_TRUE(rotate.block.Execute());
                IImage& output = rotate.Output();
                EXPECT_EQ(Values(RoiOf(&output)), Values(RoiOf(&input)));
                const cv::Point2f centre(float(std::trunc(format.width * t.cx)),
                                         float(std::trunc(format.height * t.cy)));
                const cv::Rect region = RectOf(RoiOf(&input));
                const cv::Mat expected = WarpAffine(MatOf(input), region, t.angle, centre);
                // The rim: where some of a pixel's bilinear taps fall inside
                // the region and some outside (the region's mask turned
                // bilinearly is neither 0 nor full there).
                cv::Mat mask = cv::Mat::zeros(format.height, format.width, CV_8U);
                mask(region).setTo(255);
                cv::Mat turned;
                cv::warpAffine(mask, turned, cv::getRotationMatrix2D(centre, t.angle, 1.0), mask.size(),
                               cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
                cv::Mat rim = (turned != 0) & (turned != 255);
                // (and the pixels next to it, which warpAffine's taps at
                // 1/32 pixel may see on the other side of the border)
                cv::dilate(rim, rim, cv::Mat());
                const cv::Mat compared = rim == 0;
                cv::Mat difference;
                cv::absdiff(MatOf(output), expected, difference);
                cv::Mat largest;
                cv::reduce(difference.reshape(1, format.height * format.width), largest, 1, cv::REDUCE_MAX);
                const cv::Mat far =
                    largest.reshape(1, format.height) > (format.pixelModel == PIXEL_MODEL_32F ? 5e-4 : 2.0);
                EXPECT_EQ(cv::countNonZero(far & compared), 0);
                rotate.block.Finish();
            }
}

TEST(ImageRotate, AnAngleOfZeroCopiesTheRegionOntoBlack)
{
    LinkedRotate rotate;
    IImage& input = rotate.Feed({COLOR_MODEL_BGR, PIXEL_MODEL_8U, 64, 48});
    Randomise(MatOf(input), 9);
    ASSERT_TRUE(rotate.block.SetDouble("angle", 30.0));
    ASSERT_TRUE(rotate.block.Start());
    ASSERT_TRUE(rotate.block.Execute());
    ASSERT_FALSE(AllZero(MatOf(rotate.Output())));
    ASSERT_TRUE(rotate.block.SetDouble("angle", 0.0));
    SetRoi(&input, {10, 5, 20, 30});
    Renew(&input);
    ASSERT_TRUE(rotate.block.Execute());
    cv::Mat expected = cv::Mat::zeros(48, 64, CV_8UC3);
    MatOf(input)(cv::Rect(10, 5, 20, 30)).copyTo(expected(cv::Rect(10, 5, 20, 30)));
    EXPECT_EQ(MaxDifference(MatOf(rotate.Output()), expected), 0.0);
    EXPECT_EQ(rotate.Output().GetCreationTime(), input.GetCreationTime());
}

TEST(ImageRotate, AnUnlinkedOutputKeepsItsContentsAndTimes)
{
    LinkedRotate rotate(false);
    IImage& input = rotate.Feed({COLOR_MODEL_BW, PIXEL_MODEL_8U, 32, 16});
    Randomise(MatOf(input), 4);
    ASSERT_TRUE(rotate.block.Start());
    IImage& output = rotate.Output();
    MatOf(output).setTo(77);
    const TIME before = output.GetCreationTime();
    Renew(&input);
    ASSERT_TRUE(rotate.block.Execute());
    EXPECT_EQ(cv::countNonZero(MatOf(output) != 77), 0);
    EXPECT_EQ(output.GetCreationTime(), before);
}

TEST(ImageRotate, RefusesTheModelsItDoesNotTurn)
{
    const struct {
        Format format;
        const char* message;
    } cases[] = {{{COLOR_MODEL_BGRA, PIXEL_MODEL_8U, 16, 8}, "0: Color model Not Supported"},
                 {{COLOR_MODEL_YUYV, PIXEL_MODEL_8U, 16, 8}, "0: Color model Not Supported"},
                 {{COLOR_MODEL_BW, PIXEL_MODEL_16U, 16, 8}, "0: Pixel model Not Supported"},
                 {{COLOR_MODEL_BGR, PIXEL_MODEL_16S, 16, 8}, "0: Pixel model Not Supported"}};
    for (const auto& c : cases) {
        LinkedRotate rotate;
        rotate.Feed(c.format);
        EXPECT_FALSE(rotate.block.Start());
        ASSERT_FALSE(rotate.block.messages.empty());
        EXPECT_EQ(rotate.block.messages[0], c.message);
    }
}

// ---- Set ROI -----------------------------------------------------------------------------

bool SetIntRoi(DrivenBlock& block, const ROI_2D_INT& r, bool null = false)
{
    return block.SetValue(
        "int_roi", "roi2d_int", nullptr,
        [&](IDatatype* d) {
            auto& roi = dynamic_cast<IRoi2DInt&>(*d);
            roi.SetValue(r);
            roi.SetNull(null);
        },
        "base");
}
bool SetDoubleRoi(DrivenBlock& block, const ROI_2D_DOUBLE& r, bool null = false)
{
    return block.SetValue(
        "double_roi", "roi2d_double", nullptr,
        [&](IDatatype* d) {
            auto& roi = dynamic_cast<IRoi2DDouble&>(*d);
            roi.SetValue(r);
            roi.SetNull(null);
        },
        "base");
}

TEST(SetRoi, SetsTheRegionOfTheInputItself)
{
    const struct {
        const char* name;
        std::int32_t type;
        ROI_2D_INT ints;
        ROI_2D_DOUBLE doubles;
        bool null;
        std::vector<int> expected;
    } cases[] = {
        {"normalised", 1, {}, {0.25, 0.25, 0.5, 0.5}, false, {160, 120, 320, 240}},
        {"normalised, truncated", 1, {}, {0.1, 0.3, 0.33, 0.33}, false, {64, 144, 211, 158}},
        {"pixels", 0, {10, 20, 100, 50}, {}, false, {10, 20, 100, 50}},
        {"pixels past the image", 0, {600, 400, 100, 100}, {}, false, {600, 400, 40, 80}},
        {"normalised past the image", 1, {}, {0.75, 0.5, 0.5, 1.0}, false, {480, 240, 160, 240}},
        {"null pixels", 0, {10, 20, 100, 50}, {}, true, {0, 0, 640, 480}},
        {"null fractions", 1, {}, {0.25, 0.25, 0.5, 0.5}, true, {0, 0, 640, 480}},
    };
    for (const auto& c : cases) {
        DrivenBlock block("image_set_roi");
        IImage& image = FeedImage(block, "input_video_stream", {COLOR_MODEL_BGR, PIXEL_MODEL_8U, 640, 480});
        Randomise(MatOf(image), 1);
        const cv::Mat before = MatOf(image).clone();
        SetRoi(&image, {1, 2, 3, 4});
        ASSERT_TRUE(block.SetInt("coordinates_type", c.type));
        ASSERT_TRUE(c.type == 0 ? SetIntRoi(block, c.ints, c.null) : SetDoubleRoi(block, c.doubles, c.null));
        ASSERT_TRUE(block.Start());
        const TIME time = image.GetCreationTime();
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.Output("output_video_stream"), &image);
        EXPECT_EQ(Values(RoiOf(&image)), c.expected) << c.name;
        EXPECT_EQ(image.GetCreationTime(), time);
        EXPECT_EQ(MaxDifference(MatOf(image), before), 0.0);
        EXPECT_TRUE(block.messages.empty()) << c.name;
        block.Finish();
    }
}

TEST(SetRoi, ChangingTheCoordinatesTypeReplacesTheRectangleByAFreshOne)
{
    DrivenBlock block("image_set_roi");
    EXPECT_EQ(block.GetInt("coordinates_type"), 1);
    EXPECT_TRUE(HasParameter(block, "double_roi"));
    EXPECT_FALSE(HasParameter(block, "int_roi"));
    ASSERT_TRUE(SetDoubleRoi(block, {0.25, 0.25, 0.5, 0.5}));
    ASSERT_TRUE(block.SetInt("coordinates_type", 0));
    EXPECT_FALSE(HasParameter(block, "double_roi"));
    ASSERT_TRUE(HasParameter(block, "int_roi"));
    EXPECT_TRUE(ParameterOf<IRoi2DInt>(block.Block(), "int_roi").IsNull());
    EXPECT_EQ(block.signatureChanges, 1);
    ASSERT_TRUE(SetIntRoi(block, {1, 2, 3, 4}));
    ASSERT_TRUE(block.SetInt("coordinates_type", 1));
    ASSERT_TRUE(HasParameter(block, "double_roi"));
    EXPECT_TRUE(ParameterOf<IRoi2DDouble>(block.Block(), "double_roi").IsNull());
}

// A patch saved with the Set ROI block, its stored signature changed first,
// then loaded again.
Held<IPatch> StoredAndLoaded(const char* classID, const std::function<void(IBlock*)>& change)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add("base", classID, "block");
    change(block);
    return SavedAndLoaded(patch.Patch(), folder / "stored.qevx");
}

TEST(SetRoi, TheOlderFormWithNullRoiLoadsWithFloatingPointCoordinates)
{
    // A stored integer form passes as it is.
    Held<IPatch> current =
        StoredAndLoaded("image_set_roi", [](IBlock* b) { ASSERT_TRUE(SetInt(b, "coordinates_type", 0)); });
    IBlock* kept = Labelled(*current.get(), "block");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(ParameterInt(kept, "coordinates_type"), 0);
    EXPECT_TRUE(Pins(kept).GetParameters()->Contains("int_roi"));

    // The older form: an integer rectangle and null_roi, no coordinates type.
    Held<IPatch> older = StoredAndLoaded("image_set_roi", [](IBlock* b) {
        ASSERT_TRUE(SetInt(b, "coordinates_type", 0));
        ASSERT_NE(Pins(b).RemoveParameter("coordinates_type"), nullptr);
        ASSERT_NE(Pins(b).AddParameterEx("null_roi", "null_roi", "", "kernel", "bool", "", "", nullptr, 0), nullptr);
    });
    IBlock* rebuilt = Labelled(*older.get(), "block");
    ASSERT_NE(rebuilt, nullptr);
    auto* parameters = Pins(rebuilt).GetParameters();
    EXPECT_FALSE(parameters->Contains("null_roi"));
    EXPECT_FALSE(parameters->Contains("int_roi"));
    EXPECT_TRUE(parameters->Contains("double_roi"));
    EXPECT_EQ(ParameterInt(rebuilt, "coordinates_type"), 1);
}

// ---- Move Image ROI ----------------------------------------------------------------------

struct MoveCase {
    const char* name;
    std::int32_t type;
    double x, y;
    std::int32_t mode;
    std::vector<int> expected;  // the output's region; the copy's rectangle
};

void SetPosition(DrivenBlock& block, std::int32_t type, double x, double y)
{
    ASSERT_TRUE(block.SetInt("ReferencePositionType", type));
    switch (type) {
    case 0:
        ASSERT_TRUE(block.SetInt("PositionX", std::int32_t(x)));
        ASSERT_TRUE(block.SetInt("PositionY", std::int32_t(y)));
        break;
    case 1:
        ASSERT_TRUE(block.SetDouble("PositionX", x));
        ASSERT_TRUE(block.SetDouble("PositionY", y));
        break;
    case 2: ASSERT_TRUE(SetPointInt(block, "Position", std::int32_t(x), std::int32_t(y))); break;
    default: ASSERT_TRUE(SetPointDouble(block, "Position", x, y)); break;
    }
}

// Input 640 x 480 with region (100, 100, 50, 40): where its copy goes.
TEST(MoveImageRoi, PlacesTheRegionsReferencePointAtThePosition)
{
    const MoveCase cases[] = {
        {"centre", 2, 320, 240, 0, {295, 220, 50, 40}},
        {"top left", 2, 320, 240, 1, {320, 240, 50, 40}},
        {"bottom left", 2, 320, 240, 2, {320, 200, 50, 40}},
        {"top right", 2, 320, 240, 3, {270, 240, 50, 40}},
        {"bottom right", 2, 320, 240, 4, {270, 200, 50, 40}},
        {"separate ints", 0, 320, 240, 0, {295, 220, 50, 40}},
        {"separate fractions, rounded", 1, 0.5, 0.5, 1, {320, 240, 50, 40}},
        {"point fractions, truncated", 3, 0.5, 0.5, 1, {320, 240, 50, 40}},
        {"0.9999 rounded is past the image", 1, 0.9999, 0.0, 1, {}},
        {"0.9999 truncated is the last column", 3, 0.9999, 0.0, 1, {639, 0, 1, 40}},
        {"clamped at the top left", 2, 10, 5, 0, {0, 0, 35, 25}},
        {"clamped at the bottom right", 2, 630, 470, 1, {630, 470, 10, 10}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("move_image_roi");
        IImage& input = FeedImage(block, "InputImage", {COLOR_MODEL_BGR, PIXEL_MODEL_8U, 640, 480});
        Smooth(MatOf(input));
        SetRoi(&input, {100, 100, 50, 40});
        SetPosition(block, c.type, c.x, c.y);
        ASSERT_TRUE(block.SetInt("Mode", c.mode));
        ASSERT_TRUE(block.Start());
        IImage& output = Image(block.Output("OutputImage"));
        MatOf(output).setTo(99);
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("OutputImage"));
        const ROI_2D_INT out = RoiOf(&output);
        if (c.expected.empty()) {
            EXPECT_TRUE(out.width < 1 || out.height < 1) << Values(out)[0] << "," << Values(out)[1];
            EXPECT_EQ(cv::countNonZero(MatOf(output).reshape(1) != 99), 0);
            continue;
        }
        EXPECT_EQ(Values(out), c.expected);
        // The whole source region, resized onto the part of the rectangle in
        // the image (a plain copy where that is all of it).
        cv::Mat expected;
        cv::resize(MatOf(input)(cv::Rect(100, 100, 50, 40)), expected, cv::Size(out.width, out.height), 0, 0,
                   cv::INTER_LINEAR);
        EXPECT_LE(MaxDifference(MatOf(output)(RectOf(out)), expected), out.width == 50 && out.height == 40 ? 0 : 1);
    }
}

TEST(MoveImageRoi, WithoutTheOutputRegionTheBackgroundSurroundsTheCopy)
{
    DrivenBlock block("move_image_roi");
    IImage& input = FeedImage(block, "InputImage", {COLOR_MODEL_BGR, PIXEL_MODEL_8U, 64, 48});
    Randomise(MatOf(input), 2);
    SetRoi(&input, {4, 6, 10, 8});
    SetPosition(block, 2, 32, 24);
    ASSERT_TRUE(block.SetBool("SetOutputROI", false));
    ASSERT_TRUE(block.SetValue("BgColor", "rgbcolor", nullptr, [](IDatatype* d) {
        const RGB_COLOR_VALUE colour{1.0, 0.5, 0.0};
        dynamic_cast<IRGBColor&>(*d).SetValue(&colour);
    }));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    IImage& output = Image(block.Output("OutputImage"));
    EXPECT_EQ(Values(RoiOf(&output)), (std::vector<int>{0, 0, 64, 48}));
    // BGR samples of the colour (red 255, green 127, blue 0).
    cv::Mat expected(48, 64, CV_8UC3, cv::Scalar(0, 127, 255));
    MatOf(input)(cv::Rect(4, 6, 10, 8)).copyTo(expected(cv::Rect(27, 20, 10, 8)));
    EXPECT_EQ(MaxDifference(MatOf(output), expected), 0.0);
}

TEST(MoveImageRoi, TheDefaultsCentreTheRegionOnTheTopLeftCornerClamped)
{
    DrivenBlock block("move_image_roi");
    EXPECT_EQ(block.GetInt("Mode"), 0);
    EXPECT_EQ(block.GetInt("ReferencePositionType"), 3);
    ASSERT_TRUE(HasParameter(block, "Position"));
    EXPECT_FALSE(HasParameter(block, "PositionX"));
    IImage& input = FeedImage(block, "InputImage", {COLOR_MODEL_BW, PIXEL_MODEL_8U, 64, 48});
    Smooth(MatOf(input));
    SetRoi(&input, {20, 10, 20, 10});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Values(RoiOf(block.Output("OutputImage"))), (std::vector<int>{0, 0, 10, 5}));
}

TEST(MoveImageRoi, ChangingThePositionTypeDeclaresItsParametersAtZero)
{
    const struct {
        std::int32_t type;
        std::vector<const char*> present;
    } cases[] = {{0, {"PositionX", "PositionY"}}, {1, {"PositionX", "PositionY"}}, {2, {"Position"}},
                 {3, {"Position"}}};
    for (const auto& c : cases) {
        DrivenBlock block("move_image_roi");
        ASSERT_TRUE(SetPointDouble(block, "Position", 0.5, 0.5));
        ASSERT_TRUE(block.SetInt("ReferencePositionType", c.type));
        for (const char* id : {"PositionX", "PositionY", "Position"}) {
            const bool expected = std::find_if(c.present.begin(), c.present.end(), [&](const char* p) {
                                      return std::string(p) == id;
                                  }) != c.present.end();
            EXPECT_EQ(HasParameter(block, id), expected) << c.type << " " << id;
        }
        IDatatype* value = Pins(block.Block()).GetParameters()->GetItem(c.present[0])->GetDatatype();
        if (auto* i = dynamic_cast<IInt*>(value))
            EXPECT_EQ(i->GetValue(), 0);
        else if (auto* d = dynamic_cast<IDouble*>(value))
            EXPECT_EQ(d->GetValue(), 0.0);
        else if (auto* p = dynamic_cast<IPoint2DInt*>(value))
            EXPECT_EQ(p->GetX() + p->GetY(), 0);
        else
            EXPECT_EQ(dynamic_cast<IPoint2DDouble&>(*value).GetX(), 0.0);
    }
}

// Positions at the ends of the integer range and fractions far outside the
// image move the rectangle out of it without overflow: nothing is copied and
// the output's region is empty.
TEST(MoveImageRoi, PositionsFarOutsideCopyNothing)
{
    const struct {
        std::int32_t type;
        double x, y;
        std::int32_t mode;
    } cases[] = {{2, 2147483647.0, 2147483647.0, 1},  {2, -2147483647.0, -2147483647.0, 4},
                 {0, -2147483647.0, 10, 0},           {1, 1e300, 0.5, 0},
                 {3, -1e300, -1e300, 3},              {1, std::nan(""), 2.0, 1}};
    for (const auto& c : cases) {
        DrivenBlock block("move_image_roi");
        IImage& input = FeedImage(block, "InputImage", {COLOR_MODEL_BGR, PIXEL_MODEL_8U, 64, 48});
        SetRoi(&input, {10, 10, 20, 20});
        SetPosition(block, c.type, c.x, c.y);
        ASSERT_TRUE(block.SetInt("Mode", c.mode));
        ASSERT_TRUE(block.Start());
        IImage& output = Image(block.Output("OutputImage"));
        MatOf(output).setTo(7);
        ASSERT_TRUE(block.Execute());
        const ROI_2D_INT out = RoiOf(&output);
        EXPECT_TRUE(out.width < 1 || out.height < 1) << c.x << "," << c.y;
        EXPECT_EQ(cv::countNonZero(MatOf(output).reshape(1) != 7), 0) << c.x << "," << c.y;
    }
}

TEST(MoveImageRoi, AnInputThatWasNeverInitialisedFailsInitWithAMessage)
{
    DrivenBlock block("move_image_roi");
    block.Feed("InputImage", "image", "base");
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_EQ(block.messages[0], "3: The input image has no format: it was never initialised.\n");
}

// ---- Resize Image ------------------------------------------------------------------------

TEST(ResizeImage, ZoomsAboutTheCentre)
{
    const struct {
        const char* name;
        double cx, cy;
        bool keep;
        double sx, sy;
        ROI_2D_INT roi;          // width 0: none set; -1: an empty one
        cv::Rect shownSource;    // the part of the input shown ...
        cv::Rect shownOutput;    // ... and where; empty: all zero
    } cases[] = {
        {"1.0 is the identity", 0.5, 0.5, true, 1.0, 1.0, {}, {0, 0, 640, 480}, {0, 0, 640, 480}},
        {"2.0 shows the centre", 0.5, 0.5, true, 2.0, 2.0, {}, {160, 120, 320, 240}, {0, 0, 640, 480}},
        {"0.5 shrinks with zeros around", 0.5, 0.5, true, 0.5, 0.5, {}, {0, 0, 640, 480}, {160, 120, 320, 240}},
        {"centre (0, 0) by 0.5", 0.0, 0.0, true, 0.5, 0.5, {}, {0, 0, 640, 480}, {0, 0, 320, 240}},
        {"B of width 0", 0.5, 0.5, true, 0.0001, 0.0001, {}, {}, {}},
        {"an empty region", 0.5, 0.5, true, 1.0, 1.0, {10, 10, -1, 0}, {}, {}},
        {"2.0 across, 1.0 down", 0.5, 0.5, false, 2.0, 1.0, {}, {160, 0, 320, 480}, {0, 0, 640, 480}},
        {"the region limits what is shown", 0.5, 0.5, true, 1.0, 1.0, {100, 50, 200, 100}, {100, 50, 200, 100},
         {100, 50, 200, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("resize_image");
        ASSERT_TRUE(block.SetBool("param_keep_aspect_ratio", c.keep));
        ASSERT_TRUE(SetPointDouble(block, "param_center", c.cx, c.cy));
        if (c.keep) {
            ASSERT_TRUE(block.SetDouble("param_scale_factor", c.sx));
        } else {
            ASSERT_TRUE(block.SetDouble("param_horizontal_scale_factor", c.sx));
            ASSERT_TRUE(block.SetDouble("param_vertical_scale_factor", c.sy));
        }
        IImage& input = FeedImage(block, "input_image", {COLOR_MODEL_BGR, PIXEL_MODEL_8U, 640, 480});
        Smooth(MatOf(input));
        if (c.roi.width != 0 || c.roi.height != 0)
            SetRoi(&input, {c.roi.x, c.roi.y, std::max(c.roi.width, 0), c.roi.height});
        ASSERT_TRUE(block.Start());
        IImage& output = Image(block.Output("output_image"));
        MatOf(output).setTo(99);
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(Values(RoiOf(&output)), (std::vector<int>{0, 0, 640, 480}));
        EXPECT_TRUE(block.Renewed("output_image"));
        cv::Mat expected = cv::Mat::zeros(480, 640, CV_8UC3);
        if (!c.shownOutput.empty())
            cv::resize(MatOf(input)(c.shownSource), expected(c.shownOutput), c.shownOutput.size(), 0, 0,
                       cv::INTER_LINEAR);
        EXPECT_LE(MaxDifference(MatOf(output), expected), c.shownSource == c.shownOutput ? 0 : 1);
        EXPECT_TRUE(block.messages.empty());
    }
}

TEST(ResizeImage, TheRectanglesOfTheZoom)
{
    const struct {
        double cx, cy, s;
        std::vector<int> destination;  // where the picture lands
    } cases[] = {{0.0, 0.0, 0.5, {0, 0, 320, 240}},    {0.5, 0.5, 0.5, {160, 120, 320, 240}},
                 {1.0, 1.0, 0.5, {320, 240, 320, 240}}, {0.25, 0.5, 0.5, {80, 120, 320, 240}},
                 {0.5, 0.5, 2.0, {0, 0, 640, 480}},     {0.5, 0.5, 0.0001, {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        DrivenBlock block("resize_image");
        ASSERT_TRUE(SetPointDouble(block, "param_center", c.cx, c.cy));
        ASSERT_TRUE(block.SetDouble("param_scale_factor", c.s));
        IImage& input = FeedImage(block, "input_image", {COLOR_MODEL_BW, PIXEL_MODEL_8U, 640, 480});
        MatOf(input).setTo(200);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        const cv::Mat out = MatOf(Image(block.Output("output_image")));
        cv::Mat mask = out > 0;
        const cv::Rect shown = cv::boundingRect(mask);
        EXPECT_EQ((std::vector<int>{shown.x, shown.y, shown.width, shown.height}), c.destination)
            << c.cx << "," << c.cy << " x " << c.s;
    }
}

TEST(ResizeImage, SwitchingTheModeReplacesTheFactorsAtOne)
{
    DrivenBlock block("resize_image");
    EXPECT_TRUE(HasParameter(block, "param_scale_factor"));
    EXPECT_DOUBLE_EQ(ParameterOf<IDouble>(block.Block(), "param_scale_factor").GetValue(), 1.0);
    const auto& centre = ParameterOf<IPoint2DDouble>(block.Block(), "param_center");
    EXPECT_EQ(std::make_pair(centre.GetX(), centre.GetY()), std::make_pair(0.5, 0.5));
    EXPECT_FALSE(block.SetDouble("param_scale_factor", 0.0));
    EXPECT_FALSE(block.SetDouble("param_scale_factor", -1.0));
    ASSERT_TRUE(block.SetDouble("param_scale_factor", 3.0));
    ASSERT_TRUE(block.SetBool("param_keep_aspect_ratio", false));
    EXPECT_FALSE(HasParameter(block, "param_scale_factor"));
    EXPECT_DOUBLE_EQ(ParameterOf<IDouble>(block.Block(), "param_horizontal_scale_factor").GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(ParameterOf<IDouble>(block.Block(), "param_vertical_scale_factor").GetValue(), 1.0);
    EXPECT_EQ(block.signatureChanges, 1);
    ASSERT_TRUE(block.SetDouble("param_horizontal_scale_factor", 2.0));
    ASSERT_TRUE(block.SetBool("param_keep_aspect_ratio", true));
    EXPECT_FALSE(HasParameter(block, "param_horizontal_scale_factor"));
    EXPECT_DOUBLE_EQ(ParameterOf<IDouble>(block.Block(), "param_scale_factor").GetValue(), 1.0);

}

TEST(ResizeImage, WhileThePatchRunsTheModeStays)
{
    RunningPatch patch;
    IBlock* generator = patch.Add("base", "image_generator", "generator");
    IBlock* resize = patch.Add("base", "resize_image", "resize");
    patch.Link(generator, "output_video_stream", resize, "input_image");
    ASSERT_TRUE(patch.Start());
    SetParameter(resize, "param_keep_aspect_ratio", "bool", [](IDatatype* d) { dynamic_cast<IBool&>(*d).SetValue(false); });
    EXPECT_TRUE(Pins(resize).GetParameters()->Contains("param_scale_factor"));
    EXPECT_FALSE(Pins(resize).GetParameters()->Contains("param_horizontal_scale_factor"));
    patch.Stop();
}

// Factors from the tiniest to the largest double keep every rectangle within
// the image: the output is the whole image, zero where nothing is shown.
TEST(ResizeImage, ExtremeFactorsStayWithinTheImage)
{
    for (const double factor : {1e-12, 1e-6, 1e6, 1e9, 1e300}) {
        DrivenBlock block("resize_image");
        ASSERT_TRUE(block.SetDouble("param_scale_factor", factor)) << factor;
        ASSERT_TRUE(SetPointDouble(block, "param_center", 0.999, 0.001));
        IImage& input = FeedImage(block, "input_image", {COLOR_MODEL_BGR, PIXEL_MODEL_8U, 64, 48});
        MatOf(input).setTo(cv::Scalar(10, 20, 30));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        IImage& output = Image(block.Output("output_image"));
        EXPECT_EQ(Values(RoiOf(&output)), (std::vector<int>{0, 0, 64, 48})) << factor;
        cv::Mat samples = MatOf(output).reshape(1);
        EXPECT_EQ(cv::countNonZero((samples != 0) & (samples != 10) & (samples != 20) & (samples != 30)), 0)
            << factor;
        EXPECT_TRUE(block.messages.empty()) << factor;
    }
}

TEST(ResizeImage, AnInputWithoutAFormatFailsInit)
{
    DrivenBlock block("resize_image");
    block.Feed("input_image", "image", "base");
    EXPECT_FALSE(block.Start());
    ASSERT_FALSE(block.messages.empty());
    EXPECT_NE(block.messages.back().find("Invalid image width"), std::string::npos);
}

}  // namespace geometry_test
