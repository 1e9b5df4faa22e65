// CircularHoughTransform: the steps of the fixed-radius search on pictures
// and accumulators made by the test, and the block made by the kernel from
// the module, on rings drawn by the test, with both methods, its
// intermediate output and its refused values.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogs/opencv/hough_fixed_radius.h"
#include "catalogs/opencv/testing/opencv_images.h"
#include "qev/IMatrix.h"
#include "sdk/testing/run_state.h"

namespace circular_hough_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::opencv::hough;

constexpr const char* kClass = "circular_hough_transform";
constexpr const char* kInput = "input_image";
constexpr const char* kMatrix = "output_matrix";
constexpr const char* kImage = "output_image";
constexpr const char* kIntermediate = "output_image_intermediate";

// ---- The steps of the fixed-radius search ---------------------------------------------

TEST(HoughOffsets, TheStepsAroundSmallCirclesAreTheCeilingsOfTheirSinesAndCosines)
{
    // R = 1: eight angles of 45 degrees; at 90 degrees the cosine's rounding
    // error (6e-17) still rounds up to 1, so (1, 1) comes twice in a row and
    // is kept once; the last step repeats the first, not the one before it.
    EXPECT_EQ(CircleOffsets(1),
              (std::vector<Offset>{{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {0, 0}, {0, -1}, {1, 0}}));
    // R = 2: sixteen angles of 22.5 degrees, (1, 2) at 67.5 and 90 degrees.
    EXPECT_EQ(CircleOffsets(2), (std::vector<Offset>{{2, 0},
                                                      {2, 1},
                                                      {2, 2},
                                                      {1, 2},
                                                      {0, 2},
                                                      {-1, 2},
                                                      {-1, 1},
                                                      {-2, 1},
                                                      {-1, 0},
                                                      {-1, -1},
                                                      {0, -1},
                                                      {0, -2},
                                                      {1, -1},
                                                      {2, -1},
                                                      {2, 0}}));
    EXPECT_TRUE(CircleOffsets(0).empty());
    EXPECT_TRUE(CircleOffsets(-3).empty());
}

std::int32_t TotalVotes(const Accumulator& accumulator)
{
    std::int32_t total = 0;
    for (std::uint8_t cell : accumulator.cells)
        total += cell;
    return total;
}

TEST(HoughAccumulator, AnEdgePixelAtTheCornerVotesOnlyInside)
{
    cv::Mat edges = cv::Mat::zeros(5, 5, CV_8UC1);
    edges.at<std::uint8_t>(0, 0) = 255;
    const Accumulator votes = AccumulateCircle(edges, CircleOffsets(1));
    // (1, 0) is in the list twice; (-1, 1) and (0, -1) fall outside.
    EXPECT_EQ(votes.At(0, 1), 2);
    EXPECT_EQ(votes.At(1, 1), 1);
    EXPECT_EQ(votes.At(1, 0), 1);
    EXPECT_EQ(votes.At(0, 0), 1);
    EXPECT_EQ(TotalVotes(votes), 5);
}

TEST(HoughAccumulator, OnlyPixelsOfFullStrengthVote)
{
    cv::Mat edges = cv::Mat::zeros(9, 9, CV_8UC1);
    edges.at<std::uint8_t>(4, 4) = 254;
    edges.at<std::uint8_t>(2, 2) = 1;
    EXPECT_EQ(TotalVotes(AccumulateCircle(edges, CircleOffsets(2))), 0);
}

// The rows are scanned up to their step: a byte past the width votes for the
// cells inside the width that its steps reach.
TEST(HoughAccumulator, BytesPastTheWidthUpToTheRowStepVoteInside)
{
    cv::Mat rows = cv::Mat::zeros(12, 16, CV_8UC1);
    cv::Mat edges = rows(cv::Rect(0, 0, 8, 12));
    ASSERT_EQ(edges.step[0], 16u);
    rows.at<std::uint8_t>(6, 10) = 255;
    const std::vector<Offset> offsets = CircleOffsets(3);
    std::int32_t inside = 0;
    for (const Offset& o : offsets)
        if (10 + o.dx < 8)
            ++inside;
    ASSERT_GT(inside, 0);
    const Accumulator votes = AccumulateCircle(edges, offsets);
    EXPECT_EQ(votes.step, 16u);
    EXPECT_EQ(TotalVotes(votes), inside);
    EXPECT_EQ(votes.At(7, 6), 1);  // the step (0, -3)
}

// Every pixel of a ring of the circle's steps, turned about the centre, votes
// for the centre once for each step: more than 255 votes wrap.
TEST(HoughAccumulator, ACellWrapsAfter255Votes)
{
    constexpr std::int32_t radius = 50;
    const std::vector<Offset> offsets = CircleOffsets(radius);
    ASSERT_GT(offsets.size(), 256u);
    cv::Mat edges = cv::Mat::zeros(128, 128, CV_8UC1);
    for (const Offset& o : offsets)
        edges.at<std::uint8_t>(64 - o.dy, 64 - o.dx) = 255;
    const Accumulator votes = AccumulateCircle(edges, offsets);
    EXPECT_EQ(votes.At(64, 64), offsets.size() % 256);
}

TEST(HoughAccumulator, AStopAskedEndsTheScan)
{
    cv::Mat edges(32, 32, CV_8UC1, cv::Scalar(255));
    int asked = 0;
    const Accumulator votes = AccumulateCircle(edges, CircleOffsets(2), [&] { return ++asked > 3; });
    EXPECT_EQ(asked, 4);
    for (std::int32_t x = 0; x < 32; ++x)
        EXPECT_EQ(votes.At(x, 31), 0);
}

struct Cell {
    std::int32_t x, y;
    std::uint8_t votes;
};

Accumulator AccumulatorOf(std::int32_t width, std::int32_t height, const std::vector<Cell>& cells)
{
    Accumulator accumulator{width, height, static_cast<std::size_t>(width),
                            std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), 0)};
    for (const Cell& c : cells)
        accumulator.cells[static_cast<std::size_t>(c.y * width + c.x)] = c.votes;
    return accumulator;
}

struct MaximaCase {
    const char* name;
    std::vector<Cell> cells;
    std::int32_t count;
    std::int32_t distance;
    std::vector<Candidate> expected;
};

TEST(HoughMaxima, TheStrongestCellsApartByTheDistance)
{
    const MaximaCase cases[] = {
        {"closer than the distance: the stronger takes the weaker's place", {{10, 10, 5}, {12, 10, 9}}, 3, 5,
         {{12, 10, 9}, {0, 0, 0}, {0, 0, 0}}},
        {"the stronger first: the weaker never enters", {{12, 10, 9}, {10, 12, 5}}, 3, 5,
         {{12, 10, 9}, {0, 0, 0}, {0, 0, 0}}},
        {"equal votes: the upper one stays", {{20, 10, 7}, {18, 12, 7}}, 2, 5, {{20, 10, 7}, {0, 0, 0}}},
        {"equal votes on a row: the left one stays", {{10, 10, 7}, {13, 10, 7}}, 2, 5, {{10, 10, 7}, {0, 0, 0}}},
        {"exactly at the distance: still too close", {{10, 10, 4}, {13, 14, 6}}, 2, 5, {{13, 14, 6}, {0, 0, 0}}},
        {"one cell clearing two: the place of the last cleared", {{10, 10, 3}, {16, 10, 4}, {13, 12, 9}}, 3, 5,
         {{0, 0, 0}, {13, 12, 9}, {0, 0, 0}}},
        {"far apart: both stay", {{10, 10, 4}, {30, 30, 6}}, 3, 5, {{10, 10, 4}, {30, 30, 6}, {0, 0, 0}}},
        // A full list: a stronger cell takes the place of the first weakest.
        {"a full list", {{10, 10, 4}, {30, 10, 3}, {10, 30, 3}, {30, 30, 8}}, 3, 5,
         {{10, 10, 4}, {30, 30, 8}, {10, 30, 3}}},
        {"weaker than the weakest of a full list", {{10, 10, 4}, {30, 10, 5}, {10, 30, 2}}, 2, 5,
         {{10, 10, 4}, {30, 10, 5}}},
    };
    for (const MaximaCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindCircleMaxima(AccumulatorOf(40, 40, c.cells), c.count, c.distance), c.expected);
    }
}

TEST(HoughMaxima, NormalisedToTheStrongestAndTheWeakMarked)
{
    std::vector<Candidate> list = {{5, 5, 40}, {20, 5, 20}, {5, 20, 13}, {0, 0, 0}};
    NormalizeVotes(list);
    EXPECT_EQ(list, (std::vector<Candidate>{{5, 5, 255}, {20, 5, 127}, {5, 20, 82}, {0, 0, 0}}));
    RejectWeakCircles(list, 100);
    EXPECT_EQ(list, (std::vector<Candidate>{{5, 5, 255}, {20, 5, 127}, {-1, -1, 82}, {-1, -1, 0}}));
    std::vector<Candidate> empty = {{0, 0, 0}};
    NormalizeVotes(empty);
    EXPECT_EQ(empty[0].votes, 0);
}

// A full white ring and, apart from it, a third of one: the weaker's
// normalised vote is far below 255, so a threshold between them drops it.
TEST(HoughSearch, AThresholdAboveAWeakCirclesVoteDropsIt)
{
    cv::Mat picture = cv::Mat::zeros(80, 120, CV_8UC1);
    cv::circle(picture, {30, 40}, 12, cv::Scalar(255), 1, cv::LINE_8);
    cv::ellipse(picture, {90, 40}, {12, 12}, 0.0, 0.0, 120.0, cv::Scalar(255), 1, cv::LINE_8);
    const auto search = [&](std::int32_t threshold) {
        cv::Mat copy = picture.clone();
        cv::GaussianBlur(copy, copy, {3, 3}, 0.0, 0.0, cv::BORDER_REPLICATE);
        return HoughCirclesFixedRadius(copy, 12, 30, 100, threshold, 4);
    };
    const std::vector<cv::Vec3f> all = search(60);
    ASSERT_EQ(all.size(), 2u);
    const std::vector<cv::Vec3f> strong = search(200);
    ASSERT_EQ(strong.size(), 1u);
    EXPECT_NEAR(strong[0][0], 30.0, 1.0);
    EXPECT_NEAR(strong[0][1], 40.0, 1.0);
    EXPECT_EQ(strong[0][2], 12.0f);
}

// ---- The block -----------------------------------------------------------------------

constexpr std::int32_t kWidth = 96;
constexpr std::int32_t kHeight = 80;

IImage& FeedPicture(DrivenBlock& block, const std::function<void(cv::Mat&)>& draw,
                    std::int32_t colorModel = COLOR_MODEL_BW)
{
    IDatatype* image = block.Feed(kInput, "image", "base");
    image->Init(ImageInfo(colorModel, PIXEL_MODEL_8U, kWidth, kHeight).get());
    cv::Mat pixels = MatOf(image);
    pixels.setTo(cv::Scalar::all(0));
    draw(pixels);
    return Image(image);
}

std::vector<std::vector<std::int32_t>> RowsOf(IDatatype* matrix)
{
    auto& values = dynamic_cast<IMatrix<std::int32_t>&>(*matrix);
    std::vector<std::vector<std::int32_t>> rows(static_cast<std::size_t>(values.GetRows()));
    for (std::int32_t r = 0; r < values.GetRows(); ++r)
        for (std::int32_t c = 0; c < values.GetCols(); ++c)
            rows[static_cast<std::size_t>(r)].push_back(values.GetValue(r, c));
    return rows;
}

// The colour image the block draws for the circles of the matrix.
cv::Mat Drawn(const std::vector<std::vector<std::int32_t>>& rows, std::size_t circles)
{
    cv::Mat expected = cv::Mat::zeros(kHeight, kWidth, CV_8UC3);
    for (std::size_t i = 0; i < circles; ++i) {
        const cv::Point centre(rows[i][0], rows[i][1]);
        cv::circle(expected, centre, 3, cv::Scalar(0, 255, 0), cv::FILLED, cv::LINE_8);
        cv::circle(expected, centre, rows[i][2], cv::Scalar(0, 0, 255), 3, cv::LINE_8);
    }
    return expected;
}

TEST(CircularHough, ThePinsAndParametersInOrder)
{
    DrivenBlock block(kClass);
    EXPECT_EQ(InputIDs(block.Block()), std::vector<std::string>{kInput});
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{kMatrix, kImage}));
    auto* parameters = Pins(block.Block()).GetParameters();
    const std::vector<std::string> expected = {"param_method",    "resolution",     "min_distance",
                                               "canny_threshold", "accumulator_threshold", "minimum_radius",
                                               "maximum_radius",  "maximum_circles", "show_image"};
    ASSERT_EQ(parameters->GetCount(), static_cast<std::int32_t>(expected.size()));
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
        EXPECT_EQ(parameters->GetAt(i)->GetID(), expected[static_cast<std::size_t>(i)]);
    EXPECT_EQ(block.GetInt("param_method"), 0);
    EXPECT_EQ(block.GetInt("canny_threshold"), 100);
    EXPECT_EQ(block.GetInt("maximum_circles"), 10);
}

TEST(CircularHough, ShowingTheIntermediateImageAddsAndRemovesItsOutputAtOnce)
{
    DrivenBlock block(kClass);
    ASSERT_TRUE(block.SetBool("show_image", true));
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{kMatrix, kImage, kIntermediate}));
    EXPECT_EQ(block.signatureChanges, 1);
    ASSERT_TRUE(block.SetBool("show_image", false));
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{kMatrix, kImage}));
    EXPECT_EQ(block.signatureChanges, 2);
}

// A stored block with its intermediate image shown keeps the output, and a
// loaded block adds and removes it as a new one does.
TEST(CircularHough, AStoredBlockShowingItsIntermediateImageKeepsItsOutput)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* shown = patch.Add("base", kClass, "shown");
    ASSERT_TRUE(SetBool(shown, "show_image", true));
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "hough.qevx");
    IBlock* again = Labelled(*loaded.get(), "shown");
    ASSERT_TRUE(again);
    EXPECT_EQ(OutputIDs(again), (std::vector<std::string>{kMatrix, kImage, kIntermediate}));
    ASSERT_TRUE(SetBool(again, "show_image", false));
    EXPECT_EQ(OutputIDs(again), (std::vector<std::string>{kMatrix, kImage}));
}

// One white ring of radius 12: the fixed-radius search finds its centre, at
// the strongest vote, whatever the threshold; the other rows stay zero and
// the image is black but for the dot and the ring.
TEST(CircularHough, TheFixedRadiusSearchFindsOneRing)
{
    for (const std::int32_t threshold : {1, 128, 255}) {
        SCOPED_TRACE(threshold);
        DrivenBlock block(kClass);
        FeedPicture(block, [](cv::Mat& m) { cv::circle(m, {40, 36}, 12, cv::Scalar(255), 1, cv::LINE_8); });
        ASSERT_TRUE(block.SetInt("maximum_radius", 12));
        ASSERT_TRUE(block.SetInt("min_distance", 40));
        ASSERT_TRUE(block.SetInt("accumulator_threshold", threshold));
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed(kMatrix));
        EXPECT_TRUE(block.Renewed(kImage));
        const auto rows = RowsOf(block.Output(kMatrix));
        ASSERT_EQ(rows.size(), 10u);
        EXPECT_NEAR(rows[0][0], 40, 1);
        EXPECT_NEAR(rows[0][1], 36, 1);
        EXPECT_EQ(rows[0][2], 12);
        for (std::size_t i = 1; i < rows.size(); ++i)
            EXPECT_EQ(rows[i], (std::vector<std::int32_t>{0, 0, 0})) << i;
        EXPECT_TRUE(SameSamples(MatOf(block.Output(kImage)), Drawn(rows, 1)));
        EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
    }
}

// A colour picture is made grey first; with its intermediate image shown,
// the block shows the edges that it searched.
TEST(CircularHough, TheIntermediateImageShowsTheEdgesOfTheFixedRadiusSearch)
{
    DrivenBlock block(kClass);
    IImage& input = FeedPicture(
        block, [](cv::Mat& m) { cv::circle(m, {50, 40}, 15, cv::Scalar(200, 220, 240), 1, cv::LINE_8); },
        COLOR_MODEL_BGR);
    const cv::Mat picture = MatOf(&input).clone();
    ASSERT_TRUE(block.SetInt("maximum_radius", 15));
    ASSERT_TRUE(block.SetInt("min_distance", 40));
    ASSERT_TRUE(block.SetBool("show_image", true));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed(kIntermediate));
    IImage& shown = Image(block.Output(kIntermediate));
    EXPECT_EQ(shown.GetColorModel(), COLOR_MODEL_BW);
    EXPECT_EQ(Image(block.Output(kImage)).GetColorModel(), COLOR_MODEL_BGR);
    cv::Mat grey;
    cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    cv::GaussianBlur(grey, grey, {3, 3}, 0.0, 0.0, cv::BORDER_REPLICATE);
    cv::Mat edges;
    cv::Canny(grey, edges, 50, 100, 3);
    // The image datatype's grey weights may differ from OpenCV's by a unit,
    // which moves an edge pixel now and then.
    cv::Mat differing;
    cv::compare(MatOf(block.Output(kIntermediate)), edges, differing, cv::CMP_NE);
    EXPECT_LT(cv::countNonZero(differing), cv::countNonZero(edges) / 20);
    EXPECT_GT(cv::countNonZero(edges), 100);
    const auto rows = RowsOf(block.Output(kMatrix));
    EXPECT_NEAR(rows[0][0], 50, 1);
    EXPECT_NEAR(rows[0][1], 40, 1);
}

TEST(CircularHough, TheGradientMethodFindsThreeRings)
{
    DrivenBlock block(kClass);
    IDatatype* image = block.Feed(kInput, "image", "base");
    image->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 200, 160).get());
    cv::Mat pixels = MatOf(image);
    pixels.setTo(cv::Scalar(0));
    const cv::Vec3i rings[] = {{40, 40, 10}, {120, 50, 20}, {80, 115, 30}};
    for (const cv::Vec3i& r : rings)
        cv::circle(pixels, {r[0], r[1]}, r[2], cv::Scalar(255), 1, cv::LINE_8);
    ASSERT_TRUE(block.SetInt("param_method", 1));
    ASSERT_TRUE(block.SetInt("min_distance", 20));
    ASSERT_TRUE(block.SetInt("accumulator_threshold", 20));
    ASSERT_TRUE(block.SetInt("maximum_radius", 40));
    ASSERT_TRUE(block.SetInt("minimum_radius", 5));
    ASSERT_TRUE(block.SetBool("show_image", true));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    ASSERT_TRUE(block.Execute());
    const auto rows = RowsOf(block.Output(kMatrix));
    for (const cv::Vec3i& r : rings) {
        SCOPED_TRACE(::testing::Message() << r);
        bool found = false;
        for (const auto& row : rows)
            found = found || (std::abs(row[0] - r[0]) <= 2 && std::abs(row[1] - r[1]) <= 2 &&
                              std::abs(row[2] - r[2]) <= 2);
        EXPECT_TRUE(found) << ::testing::PrintToString(rows);
    }
    // The intermediate image is the blurred grey picture.
    cv::Mat blurred;
    cv::GaussianBlur(MatOf(image), blurred, {3, 3}, 0.0, 0.0, cv::BORDER_REPLICATE);
    EXPECT_TRUE(SameSamples(MatOf(block.Output(kIntermediate)), blurred));
}

TEST(CircularHough, ABlankPictureGivesZeroRowsAndABlackImage)
{
    for (const std::int32_t method : {0, 1}) {
        SCOPED_TRACE(method);
        DrivenBlock block(kClass);
        IImage& input = FeedPicture(block, [](cv::Mat&) {});
        ASSERT_TRUE(block.SetInt("param_method", method));
        ASSERT_TRUE(block.SetInt("maximum_radius", 20));
        ASSERT_TRUE(block.Start());
        // A picture of a previous run's colours does not stay on the output.
        MatOf(block.Output(kImage)).setTo(cv::Scalar::all(90));
        ASSERT_TRUE(block.Execute());
        for (const auto& row : RowsOf(block.Output(kMatrix)))
            EXPECT_EQ(row, (std::vector<std::int32_t>{0, 0, 0}));
        EXPECT_EQ(cv::countNonZero(MatOf(block.Output(kImage)).reshape(1)), 0);
        EXPECT_EQ(Image(block.Output(kImage)).GetWidth(), input.GetWidth());
    }
}

struct RefusalCase {
    const char* parameter;
    std::int32_t value;
    bool running;
    const char* text;
};

TEST(CircularHough, ValuesBeyondThePictureOrCrossedRadiiAreRefused)
{
    const RefusalCase cases[] = {
        {"maximum_radius", 0, false, nullptr},  // below the domain: the kernel refuses it
        {"minimum_radius", 5, false, "\nThe minimum radius should be smaller than the maximum radius\n"},
        {"min_distance", 97, true,
         "\nThe minimum distance between two circles should be smaller than the largest dimension of the image.\n"},
        {"minimum_radius", 97, true, "\nThe minimum radius should be smaller than the largest dimension of the image.\n"},
        {"maximum_radius", 97, true,
         "\nThe maximum radius should be smaller than the largest dimension of the image.\n"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.parameter << " " << c.value);
        DrivenBlock block(kClass);
        FeedPicture(block, [](cv::Mat&) {});
        const std::int32_t old = block.GetInt(c.parameter);
        if (c.running) {
            ASSERT_TRUE(block.Start());
            SetRunning(block, true);
        }
        EXPECT_FALSE(block.SetInt(c.parameter, c.value));
        EXPECT_EQ(block.GetInt(c.parameter), old);
        if (c.text) {
            EXPECT_TRUE(Posted(block, 3, c.text)) << ::testing::PrintToString(block.messages);
        }
    }
    // Crossed radii in the editor, and the side itself while running.
    DrivenBlock edited(kClass);
    ASSERT_TRUE(edited.SetInt("maximum_radius", 20));
    ASSERT_TRUE(edited.SetInt("minimum_radius", 10));
    EXPECT_FALSE(edited.SetInt("maximum_radius", 9));
    EXPECT_EQ(edited.messages,
              std::vector<std::string>{"3: \nThe maximum radius should be greater than the minimum radius.\n"});
    EXPECT_EQ(edited.GetInt("maximum_radius"), 20);
    EXPECT_TRUE(edited.SetInt("maximum_radius", 10));

    DrivenBlock running(kClass);
    FeedPicture(running, [](cv::Mat&) {});
    ASSERT_TRUE(running.Start());
    SetRunning(running, true);
    EXPECT_TRUE(running.SetInt("min_distance", kWidth));
    EXPECT_TRUE(running.SetInt("maximum_radius", kWidth));
}

// Radii far beyond the picture, set while the patch is edited, end at once
// with no circle.
TEST(CircularHough, RadiiFarBeyondThePictureFindNothingQuickly)
{
    for (const std::int32_t method : {0, 1}) {
        SCOPED_TRACE(method);
        DrivenBlock block(kClass);
        FeedPicture(block, [](cv::Mat& m) { cv::circle(m, {40, 36}, 12, cv::Scalar(255), 1, cv::LINE_8); });
        ASSERT_TRUE(block.SetInt("param_method", method));
        ASSERT_TRUE(block.SetInt("maximum_radius", 1 << 30));
        ASSERT_TRUE(block.SetInt("minimum_radius", (1 << 30) - 1));
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute()) << ::testing::PrintToString(block.messages);
        for (const auto& row : RowsOf(block.Output(kMatrix)))
            EXPECT_EQ(row, (std::vector<std::int32_t>{0, 0, 0}));
    }
    EXPECT_THROW(CircleOffsets(kLargestRadius + 1), std::invalid_argument);
}

TEST(CircularHough, AnInputWithoutInitInfoIsAnInvalidCastAtDebugLevel)
{
    DrivenBlock block(kClass);
    block.Feed(kInput, "int");
    EXPECT_FALSE(block.Start());
    EXPECT_TRUE(Posted(block, 0, "Invalid type cast.\n")) << ::testing::PrintToString(block.messages);
}

}  // namespace circular_hough_test
