// OpticalFlow: the three dense flows on a smooth texture drawn by the test
// and moved by whole pixels, and the block made by the kernel from the
// module: its regions, declined cases, the two modes, its refusals.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/opencv/dense_flow/dense_flow.h"
#include "catalogs/opencv/image_headers.h"
#include "catalogs/opencv/testing/opencv_images.h"
#include "qev/ISize2D.h"
#include "sdk/testing/run_state.h"

namespace optical_flow_test {

using namespace Qev;
using namespace Qev::testing;
namespace flow = Qev::opencv::dense_flow;

constexpr const char* kClass = "image_optical_flow";
constexpr const char* kInput1 = "input_video_stream1";
constexpr const char* kInput2 = "input_video_stream2";
constexpr const char* kDx = "output_video_stream_dx";
constexpr const char* kDy = "output_video_stream_dy";

enum Algorithm : std::int32_t { kHS = 0, kBM = 1, kLK = 2 };

// A smooth 8-bit texture: blurred noise stretched over 0 .. 255.
cv::Mat Texture(cv::Size size, unsigned seed = 3)
{
    cv::Mat noise(size, CV_32F);
    cv::RNG random(seed);
    random.fill(noise, cv::RNG::UNIFORM, 0.0, 1.0);
    cv::GaussianBlur(noise, noise, {0, 0}, 3.0);
    cv::normalize(noise, noise, 0.0, 255.0, cv::NORM_MINMAX);
    cv::Mat texture;
    noise.convertTo(texture, CV_8U);
    return texture;
}

// Two views of the texture: B shows at (x + sx, y + sy) what A shows at (x, y).
struct Pair {
    cv::Mat a, b;
};
Pair Moved(cv::Size size, int sx, int sy)
{
    const cv::Mat texture = Texture({size.width + 20, size.height + 20});
    return {texture(cv::Rect(10, 10, size.width, size.height)).clone(),
            texture(cv::Rect(10 - sx, 10 - sy, size.width, size.height)).clone()};
}

cv::Scalar InteriorMean(const cv::Mat& field, int margin)
{
    return cv::mean(field(cv::Rect(margin, margin, field.cols - 2 * margin, field.rows - 2 * margin)));
}

struct Flow {
    cv::Mat dx, dy;
};
Flow FlowOf(Algorithm algorithm, const cv::Mat& a, const cv::Mat& b)
{
    Flow f;
    if (algorithm == kBM) {
        const cv::Size block(4, 4);
        f.dx.create(a.rows - block.height, a.cols - block.width, CV_32F);
        f.dy.create(f.dx.size(), CV_32F);
        flow::BlockMatching(a, b, block, {1, 1}, {3, 3}, f.dx, f.dy);
    } else {
        f.dx.create(a.size(), CV_32F);
        f.dy.create(a.size(), CV_32F);
        if (algorithm == kHS)
            flow::HornSchunck(a, b, flow::HornSchunckSettings{}, f.dx, f.dy);
        else
            flow::LucasKanade(a, b, {15, 15}, f.dx, f.dy);
    }
    return f;
}

struct ShiftCase {
    int sx, sy;
};

// ---- The algorithms ----------------------------------------------------------------

TEST(DenseFlow, EachAlgorithmFindsAWholePixelShiftOfASmoothTexture)
{
    for (const ShiftCase shift : {ShiftCase{1, 0}, ShiftCase{0, 2}}) {
        const Pair pair = Moved({96, 80}, shift.sx, shift.sy);
        for (const Algorithm algorithm : {kHS, kBM, kLK}) {
            SCOPED_TRACE(::testing::Message() << "algorithm " << algorithm << ", shift " << shift.sx << ", "
                                              << shift.sy);
            const Flow f = FlowOf(algorithm, pair.a, pair.b);
            const double u = InteriorMean(f.dx, 10)[0];
            const double v = InteriorMean(f.dy, 10)[0];
            if (algorithm == kHS) {
                // Three rounds from a zero field: the direction, at least half
                // the way.
                const double along = shift.sx != 0 ? u : v;
                const double across = shift.sx != 0 ? v : u;
                const double wanted = shift.sx + shift.sy;
                EXPECT_GE(along, wanted / 2.0);
                EXPECT_LE(along, wanted + 0.25);
                EXPECT_LT(std::abs(across), 0.25);
            } else {
                EXPECT_NEAR(u, shift.sx, 0.25);
                EXPECT_NEAR(v, shift.sy, 0.25);
            }
        }
    }
}

TEST(DenseFlow, FloatPicturesOfTheSameValuesGiveTheSameFlow)
{
    const Pair pair = Moved({64, 48}, 1, 0);
    cv::Mat fa, fb;
    pair.a.convertTo(fa, CV_32F);
    pair.b.convertTo(fb, CV_32F);
    for (const Algorithm algorithm : {kHS, kBM, kLK}) {
        SCOPED_TRACE(algorithm);
        const Flow bytes = FlowOf(algorithm, pair.a, pair.b);
        const Flow floats = FlowOf(algorithm, fa, fb);
        EXPECT_TRUE(SameSamples(bytes.dx, floats.dx));
        EXPECT_TRUE(SameSamples(bytes.dy, floats.dy));
    }
}

TEST(DenseFlow, AFlatPictureHasNoFlowAndNoNaN)
{
    const cv::Mat flat(40, 40, CV_8U, cv::Scalar(128));
    for (const Algorithm algorithm : {kHS, kBM, kLK}) {
        SCOPED_TRACE(algorithm);
        const Flow f = FlowOf(algorithm, flat, flat);
        EXPECT_TRUE(cv::checkRange(f.dx) && cv::checkRange(f.dy));
        EXPECT_EQ(cv::countNonZero(f.dx), 0);
        EXPECT_EQ(cv::countNonZero(f.dy), 0);
    }
    // One straight edge: a window that sees it alone has no displacement of
    // its own across it, not a division by nothing.
    cv::Mat edge = cv::Mat::zeros(40, 40, CV_8U);
    edge(cv::Rect(20, 0, 20, 40)).setTo(200);
    cv::Mat moved = cv::Mat::zeros(40, 40, CV_8U);
    moved(cv::Rect(21, 0, 19, 40)).setTo(200);
    const Flow f = FlowOf(kLK, edge, moved);
    EXPECT_TRUE(cv::checkRange(f.dx) && cv::checkRange(f.dy));
    EXPECT_EQ(cv::countNonZero(f.dy), 0);
}

TEST(DenseFlow, SizesTheAlgorithmsCannotWorkWithAreErrors)
{
    const cv::Mat a(20, 20, CV_8U, cv::Scalar(0));
    cv::Mat dx(20, 20, CV_32F), dy(20, 20, CV_32F);
    EXPECT_THROW(flow::LucasKanade(a, a, {8, 8}, dx, dy), flow::FlowError);
    EXPECT_THROW(flow::LucasKanade(a, a, {7, 4}, dx, dy), flow::FlowError);
    EXPECT_NO_THROW(flow::LucasKanade(a, a, {7, 1}, dx, dy));
    const cv::Mat other(20, 21, CV_8U, cv::Scalar(0));
    EXPECT_THROW(flow::HornSchunck(a, other, {}, dx, dy), flow::FlowError);
    const cv::Mat colour(20, 20, CV_8UC3);
    EXPECT_THROW(flow::HornSchunck(colour, colour, {}, dx, dy), flow::FlowError);
    cv::Mat small(19, 19, CV_32F);
    EXPECT_THROW(flow::LucasKanade(a, a, {7, 7}, small, small), flow::FlowError);
    EXPECT_THROW(flow::BlockMatching(a, a, {4, 4}, {1, 1}, {1, 1}, dx, dy), flow::FlowError);
}

// A reach far beyond the pictures looks only where a block fits.
TEST(DenseFlow, BlockMatchingWithAHugeReachEndsAtOnce)
{
    const Pair pair = Moved({40, 32}, 1, 0);
    cv::Mat dx(28, 36, CV_32F), dy(28, 36, CV_32F);
    flow::BlockMatching(pair.a, pair.b, {4, 4}, {1, 1}, {1 << 30, 1 << 30}, dx, dy);
    EXPECT_NEAR(InteriorMean(dx, 6)[0], 1.0, 0.25);
}

// Of equal sums, the smaller displacement: a flat picture matches everywhere.
TEST(DenseFlow, BlockMatchingKeepsTheSmallerDisplacementOfEqualSums)
{
    cv::Mat a(12, 12, CV_8U, cv::Scalar(7));
    cv::Mat dx(8, 8, CV_32F, cv::Scalar(9)), dy(8, 8, CV_32F, cv::Scalar(9));
    flow::BlockMatching(a, a, {4, 4}, {1, 1}, {3, 3}, dx, dy);
    EXPECT_EQ(cv::countNonZero(dx), 0);
    EXPECT_EQ(cv::countNonZero(dy), 0);
}

// ---- The block ---------------------------------------------------------------------

IImage& FeedFrame(DrivenBlock& block, const char* input, std::int32_t width, std::int32_t height,
                  std::int32_t colorModel = COLOR_MODEL_BW, std::int32_t pixelModel = PIXEL_MODEL_8U)
{
    IDatatype* image = block.Feed(input, "image", "base");
    image->Init(ImageInfo(colorModel, pixelModel, width, height).get());
    return Image(image);
}

void Write(IImage& image, const cv::Mat& picture)
{
    cv::Mat pixels = MatOf(&image);
    if (pixels.type() == picture.type())
        picture.copyTo(pixels);
    else
        picture.convertTo(pixels, pixels.type());
}

bool SetSize(DrivenBlock& block, const char* id, std::int32_t width, std::int32_t height)
{
    return block.SetValue(id, "size2d_int", nullptr,
                          [&](IDatatype* d) { dynamic_cast<ISize2DInt&>(*d).SetValue(width, height); }, "base");
}

opencv::PixelRegion RegionOf(IDatatype* image) { return opencv::RegionOfInterest(Image(image)); }

// A block of the algorithm in sequential mode, run on two frames of the
// size (the pair moved by the shift), the region set on both; Execute's
// answer for the second frame. The outputs are dirtied after Start, so that
// what the block clears shows.
struct SequentialRun {
    explicit SequentialRun(Algorithm algorithm) : block(kClass) { EXPECT_TRUE(block.SetInt("algorithm", algorithm)); }
    bool Run(cv::Size size, int sx, int sy, const ROI_2D_INT* region = nullptr)
    {
        IImage& input = FeedFrame(block, kInput1, size.width, size.height);
        pair = Moved(size, sx, sy);
        Write(input, pair.a);
        if (region)
            input.SetRoi(*region);
        if (!block.Start())
            return false;
        MatOf(block.Output(kDx)).setTo(5.0);
        MatOf(block.Output(kDy)).setTo(5.0);
        if (!block.Execute())
            return false;
        Write(input, pair.b);
        if (region)
            input.SetRoi(*region);
        return block.Execute();
    }
    DrivenBlock block;
    Pair pair;
};

bool AllZero(IDatatype* image)
{
    cv::Mat whole = MatOf(image);
    return cv::countNonZero(whole) == 0;
}

TEST(OpticalFlow, ThePinsWithTheModulesTexts)
{
    DrivenBlock block(kClass);
    EXPECT_EQ(InputIDs(block.Block()), std::vector<std::string>{kInput1});
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{kDx, kDy}));
    EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem(kDx)->GetName(), "Dx");
    EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem(kDy)->GetDescription(),
                 "Output image with the vertical component of the optical flow");
    EXPECT_STREQ(Pins(block.Block()).GetParameters()->GetItem("win_size")->GetName(), "[LK] Window Size");
    const std::string algorithm = Pins(block.Block()).GetParameters()->GetItem("algorithm")->GetDescription();
    EXPECT_EQ(algorithm.rfind("Specifies which algorithm to use to compute the Optical Flow.\r\n", 0), 0u);
    EXPECT_NE(algorithm.find("\r\nBlock Matching: Calculates the optical flow for two images by using the block "
                             "matching method\r\n"),
              std::string::npos);
    EXPECT_TRUE(Pins(block.Block()).GetInputs()->GetItem(kInput1)->IsReadWrite());
}

TEST(OpticalFlow, TheSecondInputComesWithStereoModeWhileNotInitialised)
{
    DrivenBlock block(kClass);
    ASSERT_TRUE(block.SetInt("of_type", 1));
    EXPECT_EQ(InputIDs(block.Block()), (std::vector<std::string>{kInput1, kInput2}));
    EXPECT_EQ(block.signatureChanges, 1);
    EXPECT_TRUE(Pins(block.Block()).GetInputs()->GetItem(kInput2)->IsReadWrite());
    ASSERT_TRUE(block.SetInt("of_type", 0));
    EXPECT_EQ(InputIDs(block.Block()), std::vector<std::string>{kInput1});
    EXPECT_EQ(block.signatureChanges, 2);
}

struct WorkedCase {
    const char* name;
    Algorithm algorithm;
    cv::Size picture;
    ROI_2D_INT region;  // width 0: none
    cv::Size size;      // the algorithm's size parameter
    opencv::PixelRegion outputRegion;
    bool declined;
};

TEST(OpticalFlow, TheWorkedCases)
{
    const WorkedCase cases[] = {
        {"BM 4 x 4 on 320 x 240", kBM, {320, 240}, {0, 0, 0, 0}, {4, 4}, {2, 2, 316, 236}, false},
        {"BM on a region 1 pixel wide", kBM, {40, 30}, {10, 5, 1, 20}, {4, 4}, {10, 7, 1, 16}, true},
        {"HS on a region 1 pixel wide", kHS, {40, 30}, {10, 5, 1, 20}, {0, 0}, {10, 5, 1, 20}, true},
        {"HS on a region", kHS, {40, 30}, {4, 3, 30, 20}, {0, 0}, {4, 3, 30, 20}, false},
        {"LK 0 x 7", kLK, {40, 30}, {0, 0, 0, 0}, {0, 7}, {0, 0, 40, 30}, true},
        {"LK 21 x 21", kLK, {40, 30}, {0, 0, 0, 0}, {21, 21}, {0, 0, 40, 30}, false},
    };
    for (const WorkedCase& c : cases) {
        SCOPED_TRACE(c.name);
        SequentialRun run(c.algorithm);
        if (c.algorithm == kBM) {
            ASSERT_TRUE(SetSize(run.block, "template_size", c.size.width, c.size.height));
            ASSERT_TRUE(SetSize(run.block, "search_area_size", 1, 1));
        } else if (c.algorithm == kLK) {
            ASSERT_TRUE(SetSize(run.block, "win_size", c.size.width, c.size.height));
        }
        ASSERT_TRUE(run.Run(c.picture, 1, 0, c.region.width ? &c.region : nullptr))
            << ::testing::PrintToString(run.block.messages);
        EXPECT_EQ(RegionOf(run.block.Output(kDx)), c.outputRegion);
        EXPECT_EQ(RegionOf(run.block.Output(kDy)), c.outputRegion);
        EXPECT_EQ(AllZero(run.block.Output(kDx)) && AllZero(run.block.Output(kDy)), c.declined);
        if (c.algorithm == kLK && !c.declined) {
            // The window used is 15 x 15.
            cv::Mat dx(c.picture, CV_32F), dy(c.picture, CV_32F);
            flow::LucasKanade(run.pair.a, run.pair.b, {15, 15}, dx, dy);
            EXPECT_TRUE(SameSamples(MatOf(run.block.Output(kDx)), dx));
            EXPECT_TRUE(SameSamples(MatOf(run.block.Output(kDy)), dy));
        }
        EXPECT_TRUE(run.block.messages.empty()) << ::testing::PrintToString(run.block.messages);
    }
}

TEST(OpticalFlow, AnEvenWindowIsTheAlgorithmsErrorReportedByTheBlockBase)
{
    SequentialRun run(kLK);
    ASSERT_TRUE(SetSize(run.block, "win_size", 8, 8));
    EXPECT_FALSE(run.Run({40, 30}, 1, 0));
    bool told = false;
    for (const std::string& message : run.block.messages)
        told = told || message.find("Lucas-Kanade: the window must have odd sides, not 8 x 8") != std::string::npos;
    EXPECT_TRUE(told) << ::testing::PrintToString(run.block.messages);
}

TEST(OpticalFlow, AnUnknownAlgorithmLeavesBothOutputsZero)
{
    SequentialRun run(kHS);
    dynamic_cast<IInt&>(*Pins(run.block.Block()).GetParameters()->GetItem("algorithm")->GetDatatype()).SetValue(7);
    ASSERT_TRUE(run.Run({40, 30}, 1, 0));
    EXPECT_TRUE(AllZero(run.block.Output(kDx)) && AllZero(run.block.Output(kDy)));
}

// The first run keeps the frame; the second gives the flow from frame 1 to
// frame 2 with frame 2's times. The frames are exchanged through the input,
// which holds after each run what the block held before: the blank frame of
// Init after the second run, frame 1 after the third.
TEST(OpticalFlow, SequentialModeGoesFromThePreviousFrameToTheCurrentOne)
{
    DrivenBlock block(kClass);
    ASSERT_TRUE(block.SetInt("algorithm", kLK));
    const Pair pair = Moved({48, 40}, 1, 0);
    IImage& input = FeedFrame(block, kInput1, 48, 40);
    Write(input, pair.a);
    ASSERT_TRUE(block.Start());
    Renew(&input);
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed(kDx));
    EXPECT_FALSE(block.Renewed(kDy));

    Write(input, pair.b);
    const TIME second = Renew(&input);
    input.SetDuration(40);
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed(kDx));
    EXPECT_EQ(block.Output(kDx)->GetCreationTime(), second);
    EXPECT_EQ(block.Output(kDy)->GetCreationTime(), second);
    EXPECT_EQ(block.Output(kDy)->GetDuration(), 40);
    cv::Mat dx(40, 48, CV_32F), dy(40, 48, CV_32F);
    flow::LucasKanade(pair.a, pair.b, {7, 7}, dx, dy);
    EXPECT_TRUE(SameSamples(MatOf(block.Output(kDx)), dx));
    EXPECT_EQ(cv::countNonZero(MatOf(&input)), 0);

    const cv::Mat third = Moved({48, 40}, 2, 0).b;
    Write(input, third);
    Renew(&input);
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(SameSamples(MatOf(&input), pair.a));
    flow::LucasKanade(pair.b, third, {7, 7}, dx, dy);
    EXPECT_TRUE(SameSamples(MatOf(block.Output(kDx)), dx));
}

TEST(OpticalFlow, StereoModeGoesFromInputTwoToInputOne)
{
    DrivenBlock block(kClass);
    ASSERT_TRUE(block.SetInt("of_type", 1));
    ASSERT_TRUE(block.SetInt("algorithm", kBM));
    ASSERT_TRUE(SetSize(block, "search_area_size", 2, -3));
    const Pair pair = Moved({40, 32}, 1, 0);
    IImage& first = FeedFrame(block, kInput1, 40, 32);
    IImage& second = FeedFrame(block, kInput2, 40, 32);
    Write(first, pair.b);
    Write(second, pair.a);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    const TIME made = Renew(&first);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(block.Output(kDx)->GetCreationTime(), made);
    const cv::Mat dx = MatOf(block.Output(kDx))(cv::Rect(2, 2, 36, 28));
    const cv::Mat dy = MatOf(block.Output(kDy))(cv::Rect(2, 2, 36, 28));
    // The search reaches no row up or down (a negative size counts as 0).
    EXPECT_EQ(cv::countNonZero(dy), 0);
    EXPECT_NEAR(InteriorMean(dx, 4)[0], 1.0, 0.05);
}

TEST(OpticalFlow, StereoInputsOfDifferentSizesFailTheCheckWithBothInitInfos)
{
    DrivenBlock block(kClass);
    ASSERT_TRUE(block.SetInt("of_type", 1));
    IImage& first = FeedFrame(block, kInput1, 40, 32);
    IImage& second = FeedFrame(block, kInput2, 40, 30);
    EXPECT_FALSE(block.Start());
    const auto text = [](IDatatype* image) {
        char* serialised = image->GetInitInfo()->SerializeAsText();
        std::string copy = serialised;
        image->GetInitInfo()->FreeSerializeText(serialised);
        return copy;
    };
    const std::string expected = "3: Input images have different init info. Input 1 is initialized as: " +
                                 text(&first) + ", whereas input 2 is initialized as " + text(&second) + " ";
    EXPECT_NE(text(&first), text(&second));
    EXPECT_TRUE(Posted(block, 3, expected.substr(3))) << ::testing::PrintToString(block.messages);
}

struct FormatCase {
    std::int32_t colorModel, pixelModel;
    const char* text;  // null: accepted
};

TEST(OpticalFlow, InitTakesGreyPicturesOfBytesOrFloats)
{
    const FormatCase cases[] = {
        {COLOR_MODEL_BW, PIXEL_MODEL_8U, nullptr},
        {COLOR_MODEL_BW, PIXEL_MODEL_32F, nullptr},
        {COLOR_MODEL_BGR, PIXEL_MODEL_8U, "Color model must be BW"},
        {COLOR_MODEL_BW, PIXEL_MODEL_16U, "Pixel model must be 8u or float"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.colorModel << " " << c.pixelModel);
        DrivenBlock block(kClass);
        FeedFrame(block, kInput1, 32, 24, c.colorModel, c.pixelModel);
        EXPECT_EQ(block.Start(), c.text == nullptr);
        if (c.text) {
            EXPECT_TRUE(Posted(block, 3, c.text)) << ::testing::PrintToString(block.messages);
        } else {
            EXPECT_EQ(Image(block.Output(kDx)).GetPixelModel(), PIXEL_MODEL_32F);
            EXPECT_EQ(Image(block.Output(kDx)).GetWidth(), 32);
        }
    }
}

// A float input of the values of an 8-bit one gives the 8-bit one's flow.
TEST(OpticalFlow, FloatFramesGiveTheFlowOfTheirBytes)
{
    std::vector<cv::Mat> flows;
    for (const std::int32_t pixelModel : {PIXEL_MODEL_8U, PIXEL_MODEL_32F}) {
        DrivenBlock block(kClass);
        ASSERT_TRUE(block.SetInt("algorithm", kLK));
        const Pair pair = Moved({40, 32}, 0, 2);
        IImage& input = FeedFrame(block, kInput1, 40, 32, COLOR_MODEL_BW, pixelModel);
        Write(input, pair.a);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        Write(input, pair.b);
        ASSERT_TRUE(block.Execute());
        flows.push_back(MatOf(block.Output(kDy)).clone());
    }
    EXPECT_TRUE(SameSamples(flows[0], flows[1]));
}

// A stored block whose template size is not editable while running is of an
// older layout: it declares its signature afresh (with the stored values).
// A stored stereo block keeps its second input.
TEST(OpticalFlow, StoredSignaturesOfAnOlderLayoutAreDeclaredAfresh)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* older = patch.Add("base", kClass, "older");
    IBlock* stereo = patch.Add("base", kClass, "stereo");
    ASSERT_TRUE(SetInt(older, "algorithm", kLK));
    ASSERT_TRUE(SetInt(stereo, "of_type", 1));
    const std::string flag = "id=\"template_size\" name=\"[BM] Template Size\" run-time=\"";
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "flow.qevx", [&](std::string text) {
        const std::size_t first = text.find(flag);
        EXPECT_NE(first, std::string::npos);
        if (first != std::string::npos)
            text[first + flag.size()] = '0';
        return text;
    });
    IBlock* olderAgain = Labelled(*loaded.get(), "older");
    IBlock* stereoAgain = Labelled(*loaded.get(), "stereo");
    ASSERT_TRUE(olderAgain && stereoAgain);
    EXPECT_TRUE(Pins(olderAgain).GetParameters()->GetItem("template_size")->IsRunTime());
    EXPECT_EQ(ParameterInt(olderAgain, "algorithm"), kLK);  // the stored values stay
    EXPECT_EQ(InputIDs(stereoAgain), (std::vector<std::string>{kInput1, kInput2}));
    EXPECT_EQ(ParameterInt(stereoAgain, "of_type"), 1);
}

}  // namespace optical_flow_test
