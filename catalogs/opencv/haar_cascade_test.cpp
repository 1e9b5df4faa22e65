// HaarCascadeDetection: what it makes of the detections (the mask and the
// list, with and without a region) with a detector of the test's own, and the
// block made by the kernel from the module with OpenCV's cascade classifier:
// a cascade written by the test finding two bright squares, Debian's
// frontal face cascade loading, the reload rules while running, the outputs
// without a cascade, and the corrected stored values.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "catalogs/opencv/haar_cascade.h"
#include "catalogs/opencv/testing/opencv_images.h"
#include "catalogs/opencv/testing/square_cascade.h"
#include "qev/IInitInfos.h"
#include "qev/IList.h"
#include "qev/IShapes2D.h"
#include "sdk/testing/parameter_events.h"
#include "sdk/testing/run_state.h"

namespace haar_cascade_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::opencv;

constexpr const char* kInput = "haarcascadeinputimage";
constexpr const char* kMask = "haarcascadeoutputimage";
constexpr const char* kList = "haarcascadeoutputlist";
constexpr const char* kPath = "haarcascadeclassifierpath";

struct Box {
    double x, y, width, height;
};

std::vector<Box> BoxesOf(IDatatype* value)
{
    auto& list = dynamic_cast<IList&>(*value);
    std::vector<Box> boxes;
    const Held<IList::iterator> end(list.End());
    for (const Held<IList::iterator> at(list.Begin()); !at->IsEqual(end.get()); at->Next()) {
        Box box{};
        dynamic_cast<IRectangle2DDouble&>(*at->Get()).GetRectangle(&box.x, &box.y, &box.width, &box.height);
        boxes.push_back(box);
    }
    return boxes;
}

// ---- What the block makes of the detections, with a detector of the test's own -------

class ScriptedDetector final : public IObjectDetector {
public:
    bool Load(const std::string&) override { return true; }
    bool IsLoaded() const override { return true; }
    void Forget() override {}
    void Detect(const cv::Mat& image, const DetectionSettings& settings, std::vector<cv::Rect>& found) override
    {
        seen = image.size();
        last = settings;
        ++calls;
        found = rects;
    }
    std::vector<cv::Rect> rects;
    cv::Size seen;
    DetectionSettings last{};
    int calls = 0;
};

struct Outputs {
    Held<IDatatype> input, mask, list, prototype;
};

Outputs MakeOutputs(std::int32_t width, std::int32_t height)
{
    Outputs o{Held<IDatatype>(Services().CreateDatatype("base", "image")),
              Held<IDatatype>(Services().CreateDatatype("base", "image")),
              Held<IDatatype>(Services().CreateDatatype("kernel", "list")),
              Held<IDatatype>(Services().CreateDatatype("base", "rectangle_2d_double"))};
    o.input->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, width, height).get());
    o.mask->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, width, height).get());
    MatOf(o.mask.get()).setTo(0);
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("kernel", "list"));
    dynamic_cast<IListInitInfo&>(*info.get()).SetCatalogID("base");
    dynamic_cast<IListInitInfo&>(*info.get()).SetClassID("rectangle_2d_double");
    o.list->Init(info.get());
    return o;
}

struct DetectionCase {
    const char* name;
    ROI_2D_INT region;  // width 0: none set
    std::vector<cv::Rect> detections;
    std::vector<Box> listed;
    cv::Size seen;  // what the detector was given
};
void PrintTo(const DetectionCase& c, std::ostream* out) { *out << c.name; }

class Detections : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(Detections, AreListedInWholeImageFractionsAndFilledInTheMask)
{
    const DetectionCase& c = GetParam();
    Outputs o = MakeOutputs(320, 240);
    if (c.region.width != 0)
        Image(o.input.get()).SetRoi(c.region);
    ScriptedDetector detector;
    detector.rects = c.detections;
    std::vector<cv::Rect> found;
    ASSERT_TRUE(DetectObjects(detector, Image(o.input.get()), Image(o.mask.get()), dynamic_cast<IList&>(*o.list.get()),
                              dynamic_cast<IRectangle2DDouble&>(*o.prototype.get()), {320, 240}, {1.2, 2, 1}, found));
    EXPECT_EQ(detector.seen, c.seen);
    const std::vector<Box> boxes = BoxesOf(o.list.get());
    ASSERT_EQ(boxes.size(), c.listed.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_DOUBLE_EQ(boxes[i].x, c.listed[i].x) << i;
        EXPECT_DOUBLE_EQ(boxes[i].y, c.listed[i].y) << i;
        EXPECT_DOUBLE_EQ(boxes[i].width, c.listed[i].width) << i;
        EXPECT_DOUBLE_EQ(boxes[i].height, c.listed[i].height) << i;
    }
    // Each detection filled at its place in the region, corners included,
    // nothing else.
    cv::Mat expected = cv::Mat::zeros(240, 320, CV_8U);
    for (const cv::Rect& r : c.detections)
        expected(r).setTo(255);
    EXPECT_TRUE(SameSamples(MatOf(o.mask.get()), expected));
}

INSTANTIATE_TEST_SUITE_P(
    In320x240, Detections,
    ::testing::Values(
        // The worked example: filled from (10, 20) to (39, 59).
        DetectionCase{"one", {0, 0, 0, 0}, {{10, 20, 30, 40}}, {{0.03125, 20 / 240.0, 0.09375, 40 / 240.0}}, {320, 240}},
        DetectionCase{"two in their order",
                      {0, 0, 0, 0},
                      {{100, 0, 5, 5}, {0, 200, 40, 40}},
                      {{100 / 320.0, 0, 5 / 320.0, 5 / 240.0}, {0, 200 / 240.0, 40 / 320.0, 40 / 240.0}},
                      {320, 240}},
        // In the region's coordinates in the mask, the whole image's in the list.
        DetectionCase{"in a region",
                      {100, 50, 120, 100},
                      {{10, 20, 30, 40}},
                      {{110 / 320.0, 70 / 240.0, 30 / 320.0, 40 / 240.0}},
                      {120, 100}},
        DetectionCase{"none", {0, 0, 0, 0}, {}, {}, {320, 240}}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(HaarDetections, AnInputRegionOfNoWidthDetectsNothing)
{
    Outputs o = MakeOutputs(64, 48);
    Image(o.input.get()).SetRoi(ROI_2D_INT{10, 10, 0, 20});
    ScriptedDetector detector;
    detector.rects = {{1, 1, 5, 5}};
    std::vector<cv::Rect> found;
    EXPECT_FALSE(DetectObjects(detector, Image(o.input.get()), Image(o.mask.get()),
                               dynamic_cast<IList&>(*o.list.get()), dynamic_cast<IRectangle2DDouble&>(*o.prototype.get()),
                               {64, 48}, {1.2, 2, 1}, found));
    EXPECT_EQ(detector.calls, 0);
    EXPECT_TRUE(BoxesOf(o.list.get()).empty());
    EXPECT_EQ(cv::countNonZero(MatOf(o.mask.get())), 0);
}

TEST(HaarDetections, TheFourSwitchesAreTheOlderFormatsFlags)
{
    EXPECT_EQ(DetectionFlags(false, false, false, false), 0);
    EXPECT_EQ(DetectionFlags(true, false, false, false), 1);
    EXPECT_EQ(DetectionFlags(false, true, false, false), 2);
    EXPECT_EQ(DetectionFlags(false, false, true, false), 4);
    EXPECT_EQ(DetectionFlags(false, false, false, true), 8);
    EXPECT_EQ(DetectionFlags(true, true, true, true), 15);
}

// ---- The block, with OpenCV's cascade classifier -------------------------------------

// A black 320 x 240 picture with two white squares of the cascade's size.
const cv::Rect kSquares[] = {{60, 50, kCascadeSquare, kCascadeSquare}, {200, 150, kCascadeSquare, kCascadeSquare}};

IImage& FeedSquares(DrivenBlock& block)
{
    IImage& image = FeedImage(block, kInput, COLOR_MODEL_BW, PIXEL_MODEL_8U, 320, 240);
    MatOf(&image).setTo(0);
    for (const cv::Rect& square : kSquares)
        MatOf(&image)(square).setTo(255);
    return image;
}

// Both squares found, each once: a rectangle of 24 to 30 pixels a side whose
// centre lies within 2 pixels of the square's (the detector groups the
// windows of several scales and places about the square), filled in the mask.
void ExpectTheSquaresFound(DrivenBlock& block)
{
    const std::vector<Box> boxes = BoxesOf(block.Output(kList));
    ASSERT_EQ(boxes.size(), 2u);
    cv::Mat expected = cv::Mat::zeros(240, 320, CV_8U);
    for (const cv::Rect& square : kSquares) {
        const double cx = square.x + square.width / 2.0;
        const double cy = square.y + square.height / 2.0;
        int matches = 0;
        for (const Box& box : boxes) {
            const cv::Rect pixels(static_cast<int>(std::lround(box.x * 320)), static_cast<int>(std::lround(box.y * 240)),
                                  static_cast<int>(std::lround(box.width * 320)),
                                  static_cast<int>(std::lround(box.height * 240)));
            if (std::abs(pixels.x + pixels.width / 2.0 - cx) <= 2 && std::abs(pixels.y + pixels.height / 2.0 - cy) <= 2) {
                ++matches;
                EXPECT_GE(pixels.width, kCascadeWindow);
                EXPECT_LE(pixels.width, 30);
                expected(pixels).setTo(255);
            }
        }
        EXPECT_EQ(matches, 1) << "square at " << square;
    }
    EXPECT_TRUE(SameSamples(MatOf(block.Output(kMask)), expected));
}

class HaarBlock : public ::testing::Test {
protected:
    const tqc::testing::TestFolder folder;
    const std::string cascade = WriteSquareCascade(folder.Path());
};

TEST_F(HaarBlock, TheTestsCascadeFindsTheTwoSquares)
{
    DrivenBlock block("haarcascade");
    FeedSquares(block);
    ASSERT_TRUE(block.SetString(kPath, cascade));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
    IImage& mask = Image(block.Output(kMask));
    EXPECT_EQ(mask.GetColorModel(), COLOR_MODEL_BW);
    EXPECT_EQ(mask.GetWidth(), 320);
    EXPECT_EQ(mask.GetHeight(), 240);
    ExpectTheSquaresFound(block);
    EXPECT_EQ(block.Output(kList)->GetCreationTime(), block.Clock().now);
    EXPECT_EQ(block.Output(kMask)->GetCreationTime(), block.Clock().now);
}

TEST_F(HaarBlock, DebiansFrontalFaceCascadeLoads)
{
    DrivenBlock block("haarcascade");
    FeedSquares(block);
    ASSERT_TRUE(block.SetString(kPath, std::string(QEV_OPENCV_HAARCASCADES) + "/haarcascade_frontalface_default.xml"));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
    EXPECT_TRUE(BoxesOf(block.Output(kList)).empty());
}

TEST_F(HaarBlock, AFileThatDoesNotLoadWhileRunningKeepsTheCascadeThere)
{
    const std::string text = (std::filesystem::path(folder.Path()) / "notes.txt").string();
    std::ofstream(text) << "not a cascade\n";
    const std::string fifo = (std::filesystem::path(folder.Path()) / "fifo.xml").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        {std::string(folder.Path()) + "/missing.xml", "cannot find"},
        {text, "it holds no cascade that OpenCV can read"},
        {fifo, "is not a regular file (a FIFO, a device or a socket)"},
        {std::string(folder.Path()), "is a folder, not a file"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        DrivenBlock block("haarcascade");
        FeedSquares(block);
        ASSERT_TRUE(block.SetString(kPath, cascade));
        SetRunning(block, true);
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.SetString(kPath, path));
        ASSERT_EQ(block.messages.size(), 1u);
        EXPECT_EQ(block.messages.front().rfind("3: Failed to load the Haar Classifier file " + path + ": ", 0), 0u)
            << block.messages.front();
        EXPECT_NE(block.messages.front().find(reason), std::string::npos) << block.messages.front();
        ASSERT_TRUE(block.Execute());
        ExpectTheSquaresFound(block);
    }
}

TEST_F(HaarBlock, AnEmptyNameStopsTheDetection)
{
    DrivenBlock block("haarcascade");
    FeedSquares(block);
    ASSERT_TRUE(block.SetString(kPath, cascade));
    SetRunning(block, true);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    ASSERT_EQ(BoxesOf(block.Output(kList)).size(), 2u);
    ASSERT_TRUE(block.SetString(kPath, ""));
    EXPECT_EQ(block.messages,
              std::vector<std::string>{
                  "3: An empty Haar Classifier filename has been specified. no classification will occur!\n"});
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(BoxesOf(block.Output(kList)).empty());
    EXPECT_EQ(cv::countNonZero(MatOf(block.Output(kMask))), 0);
}

// Without a cascade every execution still clears both outputs and stamps them.
TEST_F(HaarBlock, WithoutACascadeEachExecutionGivesAnEmptyListAndABlackMask)
{
    DrivenBlock block("haarcascade");
    FeedSquares(block);
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(block.messages,
              std::vector<std::string>{
                  "3: An empty Haar Classifier filename has been specified. no classification will occur!\n"});
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(block.Execute());
        EXPECT_TRUE(BoxesOf(block.Output(kList)).empty());
        EXPECT_EQ(cv::countNonZero(MatOf(block.Output(kMask))), 0);
        EXPECT_EQ(block.Output(kList)->GetCreationTime(), block.Clock().now);
        EXPECT_EQ(block.Output(kMask)->GetCreationTime(), block.Clock().now);
    }
}

TEST_F(HaarBlock, AnInputRegionOfNoWidthReturnsWithNothingStamped)
{
    DrivenBlock block("haarcascade");
    IImage& image = FeedSquares(block);
    ASSERT_TRUE(block.SetString(kPath, cascade));
    ASSERT_TRUE(block.Start());
    image.SetRoi(ROI_2D_INT{10, 10, 0, 50});
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed(kList));
    EXPECT_FALSE(block.Renewed(kMask));
}

// The domains refuse what is below them; values stored below them are put
// right at Init, and the parameter says so.
TEST_F(HaarBlock, AScaleBelowOnePointZeroZeroOneIsOnePointZeroZeroOne)
{
    DrivenBlock block("haarcascade");
    FeedSquares(block);
    EXPECT_FALSE(block.SetDouble("haarcascadescalefactor", 1.0));
    EXPECT_FALSE(block.SetInt("haarcascademinneighbors", -1));
    auto* scale = dynamic_cast<IDouble*>(Pins(block.Block()).GetParameters()->GetItem("haarcascadescalefactor")->GetDatatype());
    auto* neighbours =
        dynamic_cast<IInt*>(Pins(block.Block()).GetParameters()->GetItem("haarcascademinneighbors")->GetDatatype());
    EXPECT_EQ(scale->GetValue(), 1.2);
    EXPECT_EQ(neighbours->GetValue(), 2);
    scale->SetValue(1.0);
    neighbours->SetValue(-3);
    ParameterEvents events(block.Block());
    ASSERT_TRUE(block.SetString(kPath, cascade));
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(scale->GetValue(), 1.001);
    EXPECT_EQ(neighbours->GetValue(), 0);
    EXPECT_EQ(events.Count("haarcascadescalefactor"), 1);
    EXPECT_EQ(events.IntValues("haarcascademinneighbors"), std::vector<std::int32_t>{0});
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(BoxesOf(block.Output(kList)).empty());
}

TEST(HaarBlockSignature, ItsParametersAndTheirDefaults)
{
    DrivenBlock block("haarcascade");
    auto* parameters = Pins(block.Block()).GetParameters();
    const std::vector<std::string> ids = {
        "haarcascadeclassifierpath",   "haarcascademinneighbors", "haarcascadescalefactor",
        "haarcascadedocannypruning",   "haarcascadescaleimage",   "haarcascadefindbiggestobject",
        "haarcascadedoroughsearch",
    };
    std::vector<std::string> declared;
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
        if (const std::string id = parameters->GetAt(i)->GetID(); id.rfind("kernel::", 0) != 0)
            declared.push_back(id);
    EXPECT_EQ(declared, ids);
    EXPECT_EQ(std::string(parameters->GetItem("haarcascadescalefactor")->GetDescription()),
              "The factor by which the search window is scaled between the subsequent scans, for example, 1.1 "
              "means increasing window by 10%%.");
    EXPECT_EQ(block.GetInt("haarcascademinneighbors"), 2);
    const auto flag = [&](const char* id) {
        return dynamic_cast<IBool&>(*parameters->GetItem(id)->GetDatatype()).GetValue();
    };
    EXPECT_TRUE(flag("haarcascadedocannypruning"));
    EXPECT_FALSE(flag("haarcascadescaleimage"));
    EXPECT_FALSE(flag("haarcascadefindbiggestobject"));
    EXPECT_FALSE(flag("haarcascadedoroughsearch"));
    EXPECT_EQ(InputIDs(block.Block()), std::vector<std::string>{kInput});
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{kMask, kList}));
}

}  // namespace haar_cascade_test
