// FaceDetection: its drawing of the detections with a detector of the test's
// own, and the block made by the kernel from the module with OpenCV's cascade
// classifier: the refusals of Init, colour and grey pictures with the test's
// cascade, the file name read at Init only.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <cstdint>
#include <fstream>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/opencv/face_detection.h"
#include "catalogs/opencv/testing/opencv_images.h"
#include "catalogs/opencv/testing/square_cascade.h"
#include "sdk/testing/run_state.h"

namespace face_detection_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::opencv;

constexpr const char* kInput = "InputImage";
constexpr const char* kOutput = "OutputImage";
constexpr const char* kFileName = "HaarCascadeXMLFileName";
// What the block base adds when Init answers false.
constexpr const char* kInitFailed = "3: Block base::FaceDetection: error in method Init\n";

class ScriptedDetector final : public IObjectDetector {
public:
    bool Load(const std::string&) override { return loaded = true; }
    bool IsLoaded() const override { return loaded; }
    void Forget() override { loaded = false; }
    void Detect(const cv::Mat&, const DetectionSettings& settings, std::vector<cv::Rect>& found) override
    {
        last = settings;
        found = rects;
    }
    bool loaded = true;
    std::vector<cv::Rect> rects;
    DetectionSettings last{};
};

// Drawn with two corners: (10, 20) to (40, 60), both included, one pixel more
// each way than the Haar block's mask of the same detection.
TEST(FaceDrawing, ADetectionIsFilledFromItsCornerToTheOppositeOneIncluded)
{
    for (const int type : {CV_8UC1, CV_8UC3}) {
        SCOPED_TRACE(type);
        ScriptedDetector detector;
        detector.rects = {{10, 20, 30, 40}};
        const cv::Mat input(240, 320, type, cv::Scalar::all(0));
        cv::Mat output(240, 320, type, cv::Scalar::all(7));
        const void* pixels = output.data;
        std::vector<cv::Rect> found;
        cv::Mat work;
        DetectAndDraw(detector, input, output, {1.2, 2, 1}, found, work);
        EXPECT_EQ(output.data, pixels);
        cv::Mat expected(240, 320, type, cv::Scalar::all(0));
        expected(cv::Rect(10, 20, 31, 41)).setTo(cv::Scalar::all(255));
        EXPECT_TRUE(SameSamples(output, expected));
    }
}

TEST(FaceDrawing, WithoutACascadeTheOutputKeepsItsPixels)
{
    ScriptedDetector detector;
    detector.loaded = false;
    detector.rects = {{10, 20, 30, 40}};
    const cv::Mat input(48, 64, CV_8UC1, cv::Scalar::all(0));
    cv::Mat output(48, 64, CV_8UC1, cv::Scalar::all(7));
    std::vector<cv::Rect> found;
    cv::Mat work;
    DetectAndDraw(detector, input, output, {1.2, 2, 1}, found, work);
    EXPECT_EQ(cv::countNonZero(output != 7), 0);
}

// A scale up to 1.1 is used as 1.1 (a stored 1.05, say); the others as they are.
TEST(FaceDrawing, TheScaleIsAtLeastOnePointOne)
{
    const struct {
        double set, used;
    } cases[] = {{1.05, 1.1}, {1.1, 1.1}, {0.5, 1.1}, {1.3, 1.3}};
    for (const auto& c : cases) {
        ScriptedDetector detector;
        const cv::Mat input(8, 8, CV_8UC1, cv::Scalar::all(0));
        cv::Mat output(8, 8, CV_8UC1);
        std::vector<cv::Rect> found;
        cv::Mat work;
        DetectAndDraw(detector, input, output, {c.set, 3, 0}, found, work);
        EXPECT_EQ(detector.last.scale, c.used) << c.set;
        EXPECT_EQ(detector.last.minNeighbours, 3);
        EXPECT_EQ(detector.last.flags, 0);
    }
}

// ---- The block, with OpenCV's cascade classifier -------------------------------------

class FaceBlock : public ::testing::Test {
protected:
    std::filesystem::path In(const char* name) const { return std::filesystem::path(folder.Path()) / name; }

    const tqc::testing::TestFolder folder;
    const std::string cascade = WriteSquareCascade(folder.Path());
};

TEST_F(FaceBlock, InitRefusesWhatItCannotWorkWith)
{
    const std::string text = In("notes.txt").string();
    std::ofstream(text) << "not a cascade\n";
    const std::string fifo = In("fifo.xml").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = In("missing.xml").string();
    const struct {
        const char* name;
        std::int32_t colorModel, pixelModel;
        std::string fileName;
        std::string message;
    } cases[] = {
        {"an empty name", COLOR_MODEL_BW, PIXEL_MODEL_8U, "", "3: ERROR: classifier cascade filename not found\n"},
        {"a missing file", COLOR_MODEL_BW, PIXEL_MODEL_8U, missing,
         "3: ERROR: classifier cascade '" + missing + "' does not exhist\n"},
        {"a text file", COLOR_MODEL_BW, PIXEL_MODEL_8U, text,
         "3: ERROR: Could not load classifier cascade: \"" + text + "\": OpenCV reads no cascade from it\n"},
        {"a FIFO", COLOR_MODEL_BW, PIXEL_MODEL_8U, fifo,
         "3: ERROR: Could not load classifier cascade: \"" + fifo +
             "\": it is not a regular file (a FIFO, a device or a socket)\n"},
        {"a folder", COLOR_MODEL_BW, PIXEL_MODEL_8U, folder.Path(),
         "3: ERROR: Could not load classifier cascade: \"" + folder.Path() + "\": it is a folder, not a file\n"},
        {"signed 16-bit samples", COLOR_MODEL_BW, PIXEL_MODEL_16S, cascade,
         "3: Unsupported pixel model: signed 16bit.\r\n"},
        {"BGRA", COLOR_MODEL_BGRA, PIXEL_MODEL_8U, cascade,
         "3: Unsupported color model: BW and BGR only are supported.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("FaceDetection");
        FeedImage(block, kInput, c.colorModel, c.pixelModel, 64, 48);
        ASSERT_TRUE(block.SetString(kFileName, c.fileName));
        EXPECT_FALSE(block.Start());
        EXPECT_EQ(block.messages, (std::vector<std::string>{c.message, kInitFailed}));
    }
}

// Two white squares of the cascade's size on black, in grey or colour: the
// output, of the input's format, white over each detection.
TEST_F(FaceBlock, ItsOutputHasTheInputsFormatWithTheDetectionsWhite)
{
    for (const std::int32_t colorModel : {COLOR_MODEL_BW, COLOR_MODEL_BGR}) {
        SCOPED_TRACE(colorModel);
        DrivenBlock block("FaceDetection");
        IImage& image = FeedImage(block, kInput, colorModel, PIXEL_MODEL_8U, 320, 240);
        MatOf(&image).setTo(cv::Scalar::all(0));
        MatOf(&image)(cv::Rect(60, 50, kCascadeSquare, kCascadeSquare)).setTo(cv::Scalar::all(255));
        MatOf(&image)(cv::Rect(200, 150, kCascadeSquare, kCascadeSquare)).setTo(cv::Scalar::all(255));
        ASSERT_TRUE(block.SetString(kFileName, cascade));
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        ASSERT_TRUE(block.Execute());
        IImage& output = Image(block.Output(kOutput));
        EXPECT_EQ(output.GetColorModel(), colorModel);
        EXPECT_EQ(output.GetChannelCount(), colorModel == COLOR_MODEL_BW ? 1 : 3);
        EXPECT_EQ(output.GetCreationTime(), block.Clock().now);
        // The same detections as OpenCV's classifier gives on the picture,
        // each filled with its bottom right corner.
        cv::CascadeClassifier classifier(cascade);
        std::vector<cv::Rect> found;
        classifier.detectMultiScale(MatOf(&image), found, 1.1, 2, 1, cv::Size(), cv::Size());
        ASSERT_EQ(found.size(), 2u);
        cv::Mat expected(240, 320, MatOf(&image).type(), cv::Scalar::all(0));
        for (const cv::Rect& r : found)
            expected(cv::Rect(r.x, r.y, r.width + 1, r.height + 1)).setTo(cv::Scalar::all(255));
        EXPECT_TRUE(SameSamples(MatOf(&output), expected));
    }
}

// A scale past the largest scans once, at the window's size, as the largest
// does: an infinite scale took 2 GB in OpenCV's list of scales before it was
// refused, 2^31-1 the same.
TEST_F(FaceBlock, AScalePastTheLargestScansOnceAsTheLargestDoes)
{
    const auto detections = [&](double scale) {
        DrivenBlock block("FaceDetection");
        IImage& image = FeedImage(block, kInput, COLOR_MODEL_BW, PIXEL_MODEL_8U, 320, 240);
        MatOf(&image).setTo(0);
        MatOf(&image)(cv::Rect(60, 50, kCascadeSquare, kCascadeSquare)).setTo(255);
        EXPECT_TRUE(block.SetString(kFileName, cascade));
        EXPECT_TRUE(block.SetDouble("ScaleFactor", scale));
        EXPECT_TRUE(block.Start()) << ::testing::PrintToString(block.messages);
        EXPECT_TRUE(block.Execute());
        const int white = cv::countNonZero(MatOf(block.Output(kOutput)));
        block.Finish();
        return white;
    };
    const int once = detections(kLargestScale);
    EXPECT_GT(once, 0);
    for (const double scale : {std::numeric_limits<double>::infinity(), 2147483647.0, 1e300})
        EXPECT_EQ(detections(scale), once) << scale;
}

TEST_F(FaceBlock, ANewFileNameWhileRunningWaitsForTheNextInit)
{
    DrivenBlock block("FaceDetection");
    IImage& image = FeedImage(block, kInput, COLOR_MODEL_BW, PIXEL_MODEL_8U, 320, 240);
    MatOf(&image).setTo(0);
    MatOf(&image)(cv::Rect(60, 50, kCascadeSquare, kCascadeSquare)).setTo(255);
    ASSERT_TRUE(block.SetString(kFileName, cascade));
    SetRunning(block, true);
    ASSERT_TRUE(block.Start());
    const std::string missing = In("missing.xml").string();
    ASSERT_TRUE(block.SetString(kFileName, missing));
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.messages.empty());
    EXPECT_GT(cv::countNonZero(MatOf(block.Output(kOutput))), 0);
    block.Finish();
    EXPECT_FALSE(block.Start());
    EXPECT_EQ(block.messages,
              (std::vector<std::string>{"3: ERROR: classifier cascade '" + missing + "' does not exhist\n", kInitFailed}));
}

// The block's own checks in Execute are posted at Debug level: here the input
// given fewer channels than it had at Init.
TEST_F(FaceBlock, AKernelExceptionInExecuteIsPostedAtDebugLevel)
{
    DrivenBlock block("FaceDetection");
    IImage& image = FeedImage(block, kInput, COLOR_MODEL_BGR, PIXEL_MODEL_8U, 64, 48);
    ASSERT_TRUE(block.SetString(kFileName, cascade));
    ASSERT_TRUE(block.Start());
    image.Done();
    image.Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, 64, 48).get());
    EXPECT_TRUE(block.Execute());
    ASSERT_EQ(block.messages.size(), 1u);
    EXPECT_EQ(block.messages[0].rfind("0: ", 0), 0u) << block.messages[0];
}

}  // namespace face_detection_test
