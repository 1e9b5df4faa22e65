// ImageMorphologicOperatorOpenCV made by the kernel from the module: worked
// examples on a white square, every operator, shape, size and iteration count
// beside OpenCV's own operator on the region alone, the parameters read at
// every execution, and the refused sizes and formats.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/opencv/testing/opencv_images.h"
#include "qev/IMatrix.h"
#include "qev/ISize2D.h"
#include "sdk/block_limits.h"
#include "sdk/testing/run_state.h"

namespace morphology_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kStream = "video_stream";
constexpr const char* kOperator = "operator_type";
constexpr const char* kShape = "structuring_element_shape";
constexpr const char* kSize = "structuring_element_size";
constexpr const char* kIterations = "num_iter";

bool SetSize(DrivenBlock& block, std::int32_t width, std::int32_t height)
{
    return block.SetValue(kSize, "size2d_int", nullptr,
                          [&](IDatatype* d) { dynamic_cast<ISize2DInt&>(*d).SetValue(width, height); }, "base");
}

// A black picture with one white rectangle.
void DrawWhite(IImage& image, const cv::Rect& rect)
{
    cv::Mat pixels = MatOf(&image);
    pixels.setTo(cv::Scalar::all(0));
    pixels(rect).setTo(cv::Scalar::all(255));
}

cv::Rect WhiteOf(IImage& image) { return cv::boundingRect(MatOf(&image)); }

struct SquareCase {
    const char* name;
    std::int32_t op, shape, width, height, iterations;
    cv::Rect white;  // the white pixels' bounding rectangle after the block
    int count;       // and their number
};
void PrintTo(const SquareCase& c, std::ostream* out) { *out << c.name; }

class WhiteSquare : public ::testing::TestWithParam<SquareCase> {};

// A 10 x 10 white square in the middle of a 20 x 20 black picture.
TEST_P(WhiteSquare, BecomesTheWorkedExample)
{
    const SquareCase& c = GetParam();
    DrivenBlock block("opencv_image_morphologic");
    IImage& image = FeedImage(block, kStream, COLOR_MODEL_BW, PIXEL_MODEL_8U, 20, 20);
    DrawWhite(image, {5, 5, 10, 10});
    ASSERT_TRUE(block.SetInt(kOperator, c.op));
    ASSERT_TRUE(block.SetInt(kShape, c.shape));
    ASSERT_TRUE(SetSize(block, c.width, c.height));
    ASSERT_TRUE(block.SetInt(kIterations, c.iterations));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(block.Output(kStream), &image);
    EXPECT_TRUE(block.Renewed(kStream));
    EXPECT_EQ(WhiteOf(image), c.white);
    EXPECT_EQ(cv::countNonZero(MatOf(&image)), c.count);
}

INSTANTIATE_TEST_SUITE_P(
    TenByTen, WhiteSquare,
    ::testing::Values(SquareCase{"erode 3 x 3", 0, 0, 3, 3, 1, {6, 6, 8, 8}, 64},
                      SquareCase{"erode twice", 0, 0, 3, 3, 2, {7, 7, 6, 6}, 36},
                      SquareCase{"dilate 3 x 3", 1, 0, 3, 3, 1, {4, 4, 12, 12}, 144},
                      SquareCase{"open", 2, 0, 3, 3, 1, {5, 5, 10, 10}, 100},
                      SquareCase{"gradient: a ring of two pixels", 4, 0, 3, 3, 1, {4, 4, 12, 12}, 144 - 64},
                      SquareCase{"top hat: nothing left", 5, 0, 3, 3, 1, {0, 0, 0, 0}, 0},
                      // The cross of 3 x 3 keeps the corners' neighbours of the square's corners away.
                      SquareCase{"dilate with the cross item", 1, 2, 3, 3, 1, {4, 4, 12, 12}, 144 - 4},
                      // An even element is anchored at (2, 2): one more row and column after the square than before.
                      SquareCase{"dilate 4 x 4", 1, 0, 4, 4, 1, {4, 4, 13, 13}, 169},
                      SquareCase{"erode 0 times: unchanged", 0, 0, 3, 3, 0, {5, 5, 10, 10}, 100},
                      SquareCase{"close 0 times: unchanged", 3, 0, 3, 3, 0, {5, 5, 10, 10}, 100},
                      SquareCase{"gradient 0 times: black, as OpenCV gives it", 4, 0, 3, 3, 0, {0, 0, 0, 0}, 0}),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// One block, running: each case set while it runs (every parameter is read at
// every execution), the picture given back its samples, one execution, the
// region against OpenCV's operator on a copy of the region alone with the
// element anchored at its centre, the rest of the picture unchanged. The
// regions alternate, so the work image of the gradient and the hats is made
// again for a region of another size; 37 iterations are more than the block
// gives OpenCV at a time.
TEST(Morphology, EveryOperatorShapeSizeAndCountIsOpenCVsOnTheRegion)
{
    DrivenBlock block("opencv_image_morphologic");
    IImage& image = FeedImage(block, kStream, COLOR_MODEL_BGR, PIXEL_MODEL_8U, 64, 48, 5);
    const cv::Mat picture = MatOf(&image).clone();
    SetRunning(block, true);
    ASSERT_TRUE(block.Start());
    const cv::Rect regions[] = {{10, 8, 30, 20}, {0, 0, 64, 48}, {33, 20, 17, 9}};
    const int opencvShapes[] = {cv::MORPH_RECT, cv::MORPH_ELLIPSE, cv::MORPH_CROSS};
    int n = 0;
    for (std::int32_t op = 0; op < 7; ++op)
        for (std::int32_t shape = 0; shape < 3; ++shape)
            for (const cv::Size size : {cv::Size(3, 3), cv::Size(4, 4), cv::Size(5, 3)})
                for (const std::int32_t iterations : {0, 1, 2, 37}) {
                    const cv::Rect& region = regions[n++ % 3];
                    SCOPED_TRACE(::testing::Message() << "operator " << op << " shape " << shape << " " << size
                                                      << " x" << iterations << " on " << region);
                    picture.copyTo(MatOf(&image));
                    SetRegion(image, region.x, region.y, region.width, region.height);
                    ASSERT_TRUE(block.SetInt(kOperator, op));
                    ASSERT_TRUE(block.SetInt(kShape, shape));
                    ASSERT_TRUE(SetSize(block, size.width, size.height));
                    ASSERT_TRUE(block.SetInt(kIterations, iterations));
                    ASSERT_TRUE(block.Execute());

                    cv::Mat expected = picture.clone();
                    cv::Mat inside = picture(region).clone();
                    const cv::Point anchor(size.width / 2, size.height / 2);
                    cv::morphologyEx(inside, inside, op, cv::getStructuringElement(opencvShapes[shape], size, anchor),
                                     anchor, iterations);
                    inside.copyTo(expected(region));
                    ASSERT_TRUE(SameSamples(MatOf(&image), expected));
                }
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

TEST(Morphology, TheShapeItemsAreRectangleEllipseAndCrossAndAboveTwoCross)
{
    // A single white pixel dilated by a 5 x 5 element is the element itself.
    const struct {
        std::int32_t item;
        int shape;
    } cases[] = {{0, cv::MORPH_RECT}, {1, cv::MORPH_ELLIPSE}, {2, cv::MORPH_CROSS}, {7, cv::MORPH_CROSS}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        DrivenBlock block("opencv_image_morphologic");
        IImage& image = FeedImage(block, kStream, COLOR_MODEL_BW, PIXEL_MODEL_8U, 9, 9);
        DrawWhite(image, {4, 4, 1, 1});
        ASSERT_TRUE(block.SetInt(kOperator, 1));
        ASSERT_TRUE(SetSize(block, 5, 5));
        ASSERT_TRUE(block.Start());
        // Past the combo's domain, as a stored patch may hold it.
        dynamic_cast<IInt&>(*Pins(block.Block()).GetParameters()->GetItem(kShape)->GetDatatype()).SetValue(c.item);
        ASSERT_TRUE(block.Execute());
        cv::Mat element = cv::getStructuringElement(c.shape, {5, 5}) * 255;
        EXPECT_TRUE(SameSamples(MatOf(&image)(cv::Rect(2, 2, 5, 5)), element));
    }
}

TEST(Morphology, ASizeBelowOneIsRefusedAndTheOldSizeStays)
{
    const struct {
        std::int32_t width, height;
        bool accepted;
    } cases[] = {{0, 3, false}, {3, 0, false}, {-1, -1, false}, {1, 1, true}, {4, 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        DrivenBlock block("opencv_image_morphologic");
        ASSERT_TRUE(SetSize(block, 2, 5));
        block.messages.clear();
        EXPECT_EQ(SetSize(block, c.width, c.height), c.accepted);
        const SIZE_2D_INT size =
            dynamic_cast<ISize2DInt&>(*Pins(block.Block()).GetParameters()->GetItem(kSize)->GetDatatype()).GetSize();
        EXPECT_EQ(size.width, c.accepted ? c.width : 2);
        EXPECT_EQ(size.height, c.accepted ? c.height : 5);
        if (c.accepted)
            EXPECT_TRUE(block.messages.empty());
        else
            EXPECT_EQ(block.messages,
                      std::vector<std::string>{"2: The vertical and horizontal size of structuring elementent must be "
                                               "greather than zero.\r\n"});
    }
}

TEST(Morphology, InitRefusesThePlanarColourModelsAndSignedSixteenBits)
{
    const struct {
        std::int32_t colorModel, pixelModel;
        const char* message;
    } cases[] = {{COLOR_MODEL_I420, PIXEL_MODEL_8U, "Unsupported color space : I420\r\n"},
                 {COLOR_MODEL_YV12, PIXEL_MODEL_8U, "Unsupported color space : YV12\r\n"},
                 {COLOR_MODEL_BGR, PIXEL_MODEL_16S, "Unsupported pixel model : signed 16bit\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        DrivenBlock block("opencv_image_morphologic");
        FeedImage(block, kStream, c.colorModel, c.pixelModel, 32, 16);
        EXPECT_FALSE(block.Start());
        EXPECT_TRUE(Posted(block, 3, c.message)) << ::testing::PrintToString(block.messages);
    }
}

// The block does not catch it: the block base reports the cast exception.
TEST(Morphology, AnInputThatIsNoImageFailsInitWithTheCastException)
{
    DrivenBlock block("opencv_image_morphologic");
    block.Feed(kStream, "int");
    EXPECT_FALSE(block.Start());
    ASSERT_EQ(block.messages.size(), 1u);
    EXPECT_EQ(block.messages[0].rfind("4: ", 0), 0u) << block.messages[0];
    EXPECT_NE(block.messages[0].find("in method Init; exception message is Invalid type cast.\n"), std::string::npos)
        << block.messages[0];
}

// A picture eroded the most times a block repeats an operation by a wide
// ellipse (tens of seconds of work): the engine's stop ends the execution in
// its iterations.
TEST(MorphologyPatch, AStopEndsTheIterationsOfAnExecution)
{
    constexpr std::int32_t kWidth = 640, kHeight = 480, kElement = 61;
    RunningPatch patch;
    IBlock* matrix = patch.Add("kernel", "doublematrix_generator", "matrix");
    ASSERT_TRUE(SetParameter(matrix, "value", "double-matrix", [&](IDatatype* d) {
        d->Init(MatrixInitInfo("double-matrix", kHeight, kWidth).get());
        auto& values = dynamic_cast<IMatrix<double>&>(*d);
        cv::RNG random(3);
        for (std::int32_t r = 0; r < kHeight; ++r)
            for (std::int32_t c = 0; c < kWidth; ++c)
                values.SetValue(r, c, random.uniform(0.0, 1.0));
    }));
    IBlock* picture = patch.Add("base", "MatrixDisplay", "picture");
    ASSERT_TRUE(SetInt(picture, "Width", kWidth));
    ASSERT_TRUE(SetInt(picture, "Height", kHeight));
    ASSERT_TRUE(SetInt(picture, "color_model", COLOR_MODEL_BW));
    patch.Link(matrix, "output", picture, "InputMatrix");
    IBlock* erode = patch.Add("base", "opencv_image_morphologic", "erode");
    ASSERT_TRUE(SetInt(erode, kShape, 1));
    Held<IDatatype> element(Services().CreateDatatype("base", "size2d_int"));
    dynamic_cast<ISize2DInt&>(*element.get()).SetValue(kElement, kElement);
    ASSERT_TRUE(dynamic_cast<IBlockOperations&>(*erode).SetParameterValue(Pins(erode).GetParameters()->GetItem(kSize),
                                                                           element.get()));
    ASSERT_TRUE(SetInt(erode, kIterations, limits::kMaxRepetitions));
    patch.Link(picture, "OutputImage", erode, kStream);
    // The engine's start runs the first pass, where the erosion begins: it
    // is asked to stop from here while it starts on a thread of its own.
    std::atomic<bool> started{false};
    std::jthread starting([&] { started = patch.Start(); });
    // The picture is eroded in place: once it has changed, the block is in
    // its iterations. (It is read while the engine may be making it: a read
    // that meets it half made throws, and counts as not yet.)
    IDatatype* image = nullptr;
    double first = 0;
    const auto sum = [&](double& total) {
        try {
            total = cv::sum(MatOf(image))[0];
            return true;
        } catch (...) {
            return false;
        }
    };
    const bool made = RunningPatch::WaitFor([&] {
        try {
            image = Pins(picture).GetOutputs()->GetItem("OutputImage")->GetDatatype();
            return image && image->GetCreationTime() != 0 && sum(first);
        } catch (...) {
            return false;
        }
    });
    const bool eroding = made && RunningPatch::WaitFor([&] {
        double now = first;
        return sum(now) && now != first;
    });
    const auto asked = std::chrono::steady_clock::now();
    patch.Halt();
    starting.join();
    EXPECT_TRUE(eroding);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
    patch.Stop();
}

}  // namespace morphology_test
