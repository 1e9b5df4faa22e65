// ImageBlur made by the kernel from the module: the box mean over the region
// beside OpenCV's blur of the region alone with the region's edge pixels
// repeated, the refused sizes and formats, and a new size while its patch
// runs, which blurs the picture again without a new one.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "catalogs/opencv/testing/opencv_images.h"
#include "qev/IBlockOperations.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "sdk/testing/run_state.h"

namespace blur_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kInput = "InputImage";
constexpr const char* kOutput = "OutputImage";
constexpr const char* kSize = "Neightborhood";
constexpr std::int32_t kWidth = 64;
constexpr std::int32_t kHeight = 48;

bool SetSize(DrivenBlock& block, std::int32_t width, std::int32_t height)
{
    return block.SetValue(kSize, "size2d_int", nullptr,
                          [&](IDatatype* d) { dynamic_cast<ISize2DInt&>(*d).SetValue(width, height); }, "base");
}

SIZE_2D_INT SizeOf(IBlock* block)
{
    return dynamic_cast<ISize2DInt&>(*Pins(block).GetParameters()->GetItem(kSize)->GetDatatype()).GetSize();
}

// OpenCV's blur of the rectangle alone, the rest of the picture as it was.
cv::Mat BlurredInside(const cv::Mat& picture, const cv::Rect& rect, const cv::Size& size, int border)
{
    cv::Mat expected = picture.clone();
    cv::Mat inside = picture(rect).clone();
    cv::blur(inside, inside, size, cv::Point(-1, -1), border);
    inside.copyTo(expected(rect));
    return expected;
}

struct RegionCase {
    const char* name;
    ROI_2D_INT roi;      // {0, 0, 0, 0}: none set
    cv::Rect blurred;    // what the block blurs
};
void PrintTo(const RegionCase& c, std::ostream* out) { *out << c.name; }

struct FormatCase {
    std::int32_t colorModel;
    std::int32_t pixelModel;
};
void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << "colour model " << c.colorModel << ", pixel model " << c.pixelModel;
}

class BlurRegions : public ::testing::TestWithParam<std::tuple<RegionCase, FormatCase>> {};

TEST_P(BlurRegions, BlurTheRegionAloneWithItsEdgesRepeated)
{
    const auto& [region, format] = GetParam();
    DrivenBlock block("opencv_image_blur");
    IImage& image = FeedImage(block, kInput, format.colorModel, format.pixelModel, kWidth, kHeight, 3);
    if (region.roi.width != 0)
        SetRegion(image, region.roi.x, region.roi.y, region.roi.width, region.roi.height);
    const cv::Mat picture = MatOf(&image).clone();
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(block.Output(kOutput), &image);
    EXPECT_TRUE(block.Renewed(kOutput));
    const cv::Mat expected = BlurredInside(picture, region.blurred, {3, 3}, cv::BORDER_REPLICATE);
    EXPECT_TRUE(SameSamples(MatOf(&image), expected));
    // The border mode matters at the region's edges: the default one gives
    // other pixels there.
    EXPECT_FALSE(SameSamples(expected, BlurredInside(picture, region.blurred, {3, 3}, cv::BORDER_REFLECT_101)));
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Regions, BlurRegions,
    ::testing::Combine(
        ::testing::Values(RegionCase{"inside", {10, 10, 20, 20}, {10, 10, 20, 20}},
                          RegionCase{"reaching past the right edge", {50, 10, 20, 20}, {0, 0, kWidth, kHeight}},
                          RegionCase{"reaching above the image", {10, -4, 20, 20}, {0, 0, kWidth, kHeight}},
                          RegionCase{"none", {0, 0, 0, 0}, {0, 0, kWidth, kHeight}}),
        ::testing::Values(FormatCase{COLOR_MODEL_BW, PIXEL_MODEL_8U}, FormatCase{COLOR_MODEL_BGR, PIXEL_MODEL_8U},
                          FormatCase{COLOR_MODEL_BGRA, PIXEL_MODEL_16U}, FormatCase{COLOR_MODEL_BW, PIXEL_MODEL_32F})),
    [](const auto& info) {
        std::string name = std::get<0>(info.param).name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name + "_" + std::to_string(std::get<1>(info.param).colorModel) + "_" +
               std::to_string(std::get<1>(info.param).pixelModel);
    });

struct SizeCase {
    std::int32_t width, height;
    bool accepted;
};

TEST(Blur, EvenSizesAreRefusedAndTheOldSizeStays)
{
    const SizeCase cases[] = {{4, 3, false}, {3, 4, false}, {0, 3, false}, {5, 3, true}, {1, 7, true}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        DrivenBlock block("opencv_image_blur");
        EXPECT_EQ(SetSize(block, c.width, c.height), c.accepted);
        const SIZE_2D_INT size = SizeOf(block.Block());
        EXPECT_EQ(size.width, c.accepted ? c.width : 3);
        EXPECT_EQ(size.height, c.accepted ? c.height : 3);
        if (c.accepted)
            EXPECT_TRUE(block.messages.empty());
        else
            EXPECT_EQ(block.messages, std::vector<std::string>{"2: Neightbour area size must be odd.\r\n"});
    }
    // An odd size that is not positive, which OpenCV refuses at every
    // execution, is refused with why.
    for (const auto& [width, height] : {std::pair{-3, 3}, std::pair{3, -1}}) {
        SCOPED_TRACE(::testing::Message() << width << " x " << height);
        DrivenBlock block("opencv_image_blur");
        EXPECT_FALSE(SetSize(block, width, height));
        EXPECT_EQ(SizeOf(block.Block()).width, 3);
        ASSERT_EQ(block.messages.size(), 1u);
        EXPECT_NE(block.messages[0].find("is refused (its sides must be odd and positive)"), std::string::npos)
            << block.messages[0];
    }
}

// A size set before Init is the one Init reads.
TEST(Blur, TheSizeSetBeforeTheRunIsUsed)
{
    DrivenBlock block("opencv_image_blur");
    IImage& image = FeedImage(block, kInput, COLOR_MODEL_BW, PIXEL_MODEL_8U, kWidth, kHeight);
    ASSERT_TRUE(SetSize(block, 5, 3));
    const cv::Mat picture = MatOf(&image).clone();
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(SameSamples(MatOf(&image), BlurredInside(picture, {0, 0, kWidth, kHeight}, {5, 3}, cv::BORDER_REPLICATE)));
}

struct RefusalCase {
    std::int32_t colorModel;
    std::int32_t pixelModel;
    std::vector<std::string> messages;
};

TEST(Blur, InitRefusesThePlanarColourModelsAndSignedSixteenBits)
{
    const RefusalCase cases[] = {
        {COLOR_MODEL_I420, PIXEL_MODEL_8U, {"3: Unsupported color space : I420\r\n"}},
        {COLOR_MODEL_YV12, PIXEL_MODEL_8U, {"3: Unsupported color space : YV12\r\n"}},
        {COLOR_MODEL_BW, PIXEL_MODEL_16S, {"3: Unsupported pixel model : signed 16bit\r\n"}},
        {COLOR_MODEL_I420, PIXEL_MODEL_16S,
         {"3: Unsupported color space : I420\r\n", "3: Unsupported pixel model : signed 16bit\r\n"}},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.colorModel << " " << c.pixelModel);
        DrivenBlock block("opencv_image_blur");
        FeedImage(block, kInput, c.colorModel, c.pixelModel, kWidth, kHeight);
        EXPECT_FALSE(block.Start());
        std::vector<std::string> own;
        for (const std::string& message : block.messages)
            if (message.rfind("3: Unsupported", 0) == 0)
                own.push_back(message);
        EXPECT_EQ(own, c.messages);
    }
}

TEST(Blur, AnInputThatIsNoImageIsAnInvalidCastAtDebugLevel)
{
    DrivenBlock block("opencv_image_blur");
    block.Feed(kInput, "int");
    EXPECT_FALSE(block.Start());
    EXPECT_TRUE(Posted(block, 0, "Invalid type cast.\n")) << ::testing::PrintToString(block.messages);
}

// ---- In a patch run by the engine ----------------------------------------------------

bool SetSizeOf(IBlock* block, std::int32_t width, std::int32_t height)
{
    Held<IDatatype> size(Services().CreateDatatype("base", "size2d_int"));
    dynamic_cast<ISize2DInt&>(*size.get()).SetValue(width, height);
    return dynamic_cast<IBlockOperations&>(*block).SetParameterValue(Pins(block).GetParameters()->GetItem(kSize),
                                                                     size.get());
}

IBlock* AddGreyPicture(RunningPatch& patch, IBlock* matrix, const char* label)
{
    IBlock* picture = patch.Add("base", "MatrixDisplay", label);
    EXPECT_TRUE(SetInt(picture, "Width", kWidth));
    EXPECT_TRUE(SetInt(picture, "Height", kHeight));
    EXPECT_TRUE(SetInt(picture, "color_model", COLOR_MODEL_BW));
    EXPECT_TRUE(SetInt(picture, "Mode", 2));  // the values on V
    EXPECT_TRUE(SetParameter(picture, "S", "double", [](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(0.0); }));
    patch.Link(matrix, "output", picture, "InputMatrix");
    return picture;
}

IDatatype* Picture(IBlock* block) { return Pins(block).GetOutputs()->GetItem("OutputImage")->GetDatatype(); }

// A picture made once from a matrix, blurred 3 x 3; a size of 5 x 3 set while
// the patch runs blurs it again with no new picture. The engine keeps the
// input of a block that is also activated on request, and gives it again at
// each execution: the picture as it came is blurred 5 x 3. A second picture
// of the same matrix is the reference.
TEST(BlurPatch, ANewSizeWhileRunningBlursThePictureAgain)
{
    RunningPatch patch;
    IBlock* matrix = patch.Add("kernel", "doublematrix_generator", "matrix");
    ASSERT_TRUE(SetParameter(matrix, "value", "double-matrix", [&](IDatatype* d) {
        d->Init(MatrixInitInfo("double-matrix", kHeight, kWidth).get());
        auto& values = dynamic_cast<IMatrix<double>&>(*d);
        cv::RNG random(11);
        for (std::int32_t r = 0; r < kHeight; ++r)
            for (std::int32_t c = 0; c < kWidth; ++c)
                values.SetValue(r, c, random.uniform(0.0, 1.0));
    }));
    IBlock* reference = AddGreyPicture(patch, matrix, "reference");
    IBlock* blurred = AddGreyPicture(patch, matrix, "blurred");
    IBlock* blur = patch.Add("base", "opencv_image_blur", "blur");
    patch.Link(blurred, "OutputImage", blur, kInput);
    ASSERT_TRUE(patch.Start());

    const auto stamped = [](IBlock* block) {
        IDatatype* picture = Picture(block);
        return picture && picture->GetCreationTime() != 0;
    };
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return stamped(reference) && stamped(blur); }));
    const cv::Mat original = MatOf(Picture(reference)).clone();
    const cv::Mat once = BlurredInside(original, {0, 0, kWidth, kHeight}, {3, 3}, cv::BORDER_REPLICATE);
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return SameSamples(MatOf(Picture(blur)), once); }));
    const TIME first = Picture(blur)->GetCreationTime();

    const TIME made = Picture(reference)->GetCreationTime();
    ASSERT_TRUE(SetSizeOf(blur, 5, 3));
    const cv::Mat again = BlurredInside(original, {0, 0, kWidth, kHeight}, {5, 3}, cv::BORDER_REPLICATE);
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return Picture(blur)->GetCreationTime() != first; }));
    patch.Halt();
    EXPECT_TRUE(SameSamples(MatOf(Picture(blur)), again));
    EXPECT_EQ(Picture(reference)->GetCreationTime(), made);
    EXPECT_TRUE(SameSamples(MatOf(Picture(reference)), original));
    patch.Stop();
}

}  // namespace blur_test
