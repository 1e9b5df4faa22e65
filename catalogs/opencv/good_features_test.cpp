// BestPointsToTrack made by the kernel from the module, on a 320 x 240
// picture of ten white squares: requests and their labels, the two output
// kinds, a blob's silhouette (and blobs reaching out of the image), and the
// refusals of Init.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/opencv/testing/tracking_scenes.h"
#include "sdk/testing/run_state.h"

namespace good_features_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kInput = "input_image";
constexpr const char* kBlob = "input_blob";
constexpr const char* kOutput = "output_geometric_labeled_set";

// The distance in pixels from the point to the nearest corner pixel of a
// square (a square's corner pixels are its first and last rows and columns).
double ToNearestCorner(double x, double y, const std::vector<cv::Rect>& squares)
{
    double nearest = 1e9;
    for (const cv::Rect& s : squares)
        for (const int cx : {s.x, s.x + s.width - 1})
            for (const int cy : {s.y, s.y + s.height - 1})
                nearest = std::min(nearest, std::hypot(x - cx, y - cy));
    return nearest;
}

class GoodFeatures : public ::testing::Test {
protected:
    void StartOn(const cv::Mat& frame, std::int32_t outputType = 0)
    {
        image = &FeedImage(block, kInput, COLOR_MODEL_BW, PIXEL_MODEL_8U, 320, 240);
        Show(image, frame);
        ASSERT_TRUE(block.SetInt("output_type", outputType));
        SetRunning(block, true);
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
    }
    std::vector<LabelledPoint> Request()
    {
        EXPECT_TRUE(block.FireTrigger("load"));
        EXPECT_TRUE(block.Execute());
        return PointsOf(block.Output(kOutput));
    }

    DrivenBlock block{"Good_Features"};
    IImage* image = nullptr;
    const std::vector<cv::Rect> squares = TenSquares();
};

TEST_F(GoodFeatures, WithoutARequestTheOutputIsLeftAsItWas)
{
    StartOn(DrawSquares(squares));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(block.Execute());
        EXPECT_FALSE(block.Renewed(kOutput));
        EXPECT_TRUE(PointsOf(block.Output(kOutput)).empty());
    }
}

// At most ten corners, each at a square's corner, ten pixels apart at
// least, in [0, 1) as fractions of the picture's size; labelled in the
// order found, and the next request's labels go on from there.
TEST_F(GoodFeatures, ARequestListsTheStrongestCornersAndTheNextOneCountsOn)
{
    StartOn(DrawSquares(squares));
    const std::vector<LabelledPoint> first = Request();
    EXPECT_TRUE(block.Renewed(kOutput));
    EXPECT_EQ(block.Output(kOutput)->GetCreationTime(), block.Clock().now);
    ASSERT_EQ(first.size(), 10u);
    for (std::size_t i = 0; i < first.size(); ++i) {
        const LabelledPoint& p = first[i];
        EXPECT_GE(p.x, 0.0);
        EXPECT_LT(p.x, 1.0);
        EXPECT_GE(p.y, 0.0);
        EXPECT_LT(p.y, 1.0);
        EXPECT_LE(ToNearestCorner(p.x * 320, p.y * 240, squares), 1.5) << p.label;
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GE(std::hypot((p.x - first[j].x) * 320, (p.y - first[j].y) * 240), 10.0);
    }
    std::vector<std::string> labels;
    for (const LabelledPoint& p : Request())
        labels.push_back(p.label);
    // The set keeps them in the bytes' order of their labels.
    EXPECT_EQ(labels, (std::vector<std::string>{"Label 10", "Label 11", "Label 12", "Label 13", "Label 14",
                                                "Label 15", "Label 16", "Label 17", "Label 18", "Label 19"}));
}

// Corners are found on whole pixels: the int output holds the pixel
// indices of the double output's points.
TEST_F(GoodFeatures, TheIntOutputHoldsPixelIndices)
{
    DrivenBlock doubles("Good_Features");
    Show(&FeedImage(doubles, kInput, COLOR_MODEL_BW, PIXEL_MODEL_8U, 320, 240), DrawSquares(squares));
    ASSERT_TRUE(doubles.Start());
    ASSERT_TRUE(doubles.FireTrigger("load"));
    ASSERT_TRUE(doubles.Execute());
    StartOn(DrawSquares(squares), 1);
    const std::vector<LabelledPoint> ints = Request();
    const std::vector<LabelledPoint> reals = PointsOf(doubles.Output(kOutput));
    ASSERT_EQ(ints.size(), reals.size());
    for (std::size_t i = 0; i < ints.size(); ++i) {
        EXPECT_EQ(ints[i].label, reals[i].label);
        // The double output's fractions are worked out in single precision.
        EXPECT_EQ(ints[i].x, std::lround(reals[i].x * 320)) << ints[i].label;
        EXPECT_EQ(ints[i].y, std::lround(reals[i].y * 240)) << ints[i].label;
    }
}

TEST_F(GoodFeatures, ARequestOnAFlatPictureEmptiesTheSetAndKeepsItsTime)
{
    StartOn(DrawSquares(squares));
    ASSERT_FALSE(Request().empty());
    const TIME made = block.Output(kOutput)->GetCreationTime();
    Show(image, cv::Mat(240, 320, CV_8U, cv::Scalar(90)));
    EXPECT_TRUE(Request().empty());
    EXPECT_EQ(block.Output(kOutput)->GetCreationTime(), made);
}

// A new output type declares the output again at once; the points keep the
// kind bound at Init until the next one.
TEST_F(GoodFeatures, ANewOutputTypeWhileRunningWaitsForTheNextInitForItsPoints)
{
    StartOn(DrawSquares(squares));
    const Held<IDatatype> bound(block.Output(kOutput));
    const int changes = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("output_type", 1));
    EXPECT_EQ(block.signatureChanges, changes + 1);
    EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem(kOutput)->GetDatatypeClass()->GetID(),
                 "geometric_labelled_set_2d_int");
    ASSERT_TRUE(block.FireTrigger("load"));
    ASSERT_TRUE(block.Execute());
    const std::vector<LabelledPoint> points = PointsOf(bound.get());
    ASSERT_FALSE(points.empty());
    EXPECT_LT(points[0].x, 1.0);
}

// The blob's silhouette covers the right half of the picture: the squares of
// the left half are black in the masked source, their corners never found.
TEST_F(GoodFeatures, WithABlobOnlyTheCornersUnderItsSilhouetteAreFound)
{
    ASSERT_TRUE(block.SetInt("input_type", 1));
    EXPECT_EQ(InputIDs(block.Block()), (std::vector<std::string>{kInput, kBlob}));
    const Held<IDatatype> blob = MakeBlob({320, 240}, 160, 0, cv::Mat(240, 160, CV_8U, cv::Scalar(255)));
    Pins(block.Block()).GetInputs()->GetItem(kBlob)->SetDatatype(blob.get());
    StartOn(DrawSquares(squares));
    const std::vector<LabelledPoint> points = Request();
    ASSERT_FALSE(points.empty());
    for (const LabelledPoint& p : points) {
        EXPECT_GE(p.x * 320, 160.0) << p.label;
        EXPECT_LE(ToNearestCorner(p.x * 320, p.y * 240, squares), 1.5) << p.label;
    }
}

// Blob rectangles from outside reaching past the picture: clipped to it,
// the part inside masks the source; one wholly outside gives a black source.
TEST_F(GoodFeatures, ABlobReachingOutOfThePictureIsClippedToIt)
{
    const struct {
        const char* name;
        int x, y, width, height;
        bool corners;
    } cases[] = {{"half outside on the right", 160, -50, 300, 400, true},
                 {"above and left of the picture", -400, -300, 100, 100, false},
                 {"past the bottom right corner", 400, 300, 50, 50, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock driven("Good_Features");
        ASSERT_TRUE(driven.SetInt("input_type", 1));
        const Held<IDatatype> blob = MakeBlob({320, 240}, c.x, c.y, cv::Mat(c.height, c.width, CV_8U, cv::Scalar(255)));
        Pins(driven.Block()).GetInputs()->GetItem(kBlob)->SetDatatype(blob.get());
        Show(&FeedImage(driven, kInput, COLOR_MODEL_BW, PIXEL_MODEL_8U, 320, 240), DrawSquares(squares));
        ASSERT_TRUE(driven.Start());
        ASSERT_TRUE(driven.FireTrigger("load"));
        ASSERT_TRUE(driven.Execute());
        const std::vector<LabelledPoint> points = PointsOf(driven.Output(kOutput));
        EXPECT_EQ(!points.empty(), c.corners);
        for (const LabelledPoint& p : points)
            EXPECT_GE(p.x * 320, 160.0) << p.label;
    }
}

// In the order the checks run: the channels, the depth. Every one-channel
// image of this system is grey, so the last check never fails here.
TEST(GoodFeaturesInit, RefusesColourAndSixteenBitPictures)
{
    const struct {
        std::int32_t colorModel, pixelModel;
        const char* message;
    } cases[] = {
        {COLOR_MODEL_BGR, PIXEL_MODEL_8U, "3: GoodFeatures::Init -- The input image must have one color channel.\n"},
        {COLOR_MODEL_BGR, PIXEL_MODEL_16U, "3: GoodFeatures::Init -- The input image must have one color channel.\n"},
        {COLOR_MODEL_BW, PIXEL_MODEL_16U, "3: GoodFeatures::Init -- The input image must have 8 bits per channel.\n"},
        {COLOR_MODEL_BW, PIXEL_MODEL_32F, "3: GoodFeatures::Init -- The input image must have 8 bits per channel.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.colorModel << " " << c.pixelModel);
        DrivenBlock block("Good_Features");
        FeedImage(block, kInput, c.colorModel, c.pixelModel, 32, 24);
        EXPECT_FALSE(block.Start());
        ASSERT_FALSE(block.messages.empty());
        EXPECT_EQ(block.messages[0], c.message);
    }
}

}  // namespace good_features_test
