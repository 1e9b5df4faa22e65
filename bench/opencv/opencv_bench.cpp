// The OpenCV module's filter blocks, made by the kernel library and driven
// through their Execute (what a patch pays per frame), beside the bare
// OpenCV call on the same 640 x 480 frame:
//   blur3: ImageBlur, 3 x 3, grey (cv::blur with the edges repeated);
//   erode3: ImageMorphologicOperatorOpenCV, erosion by the 3 x 3 rectangle,
//     grey (cv::erode);
//   bayer_bg: OpenCVBayerToRGB, type 0 (cv::cvtColor, COLOR_BayerBG2BGR);
//   haar: HaarCascadeDetection with the tests' square cascade (scale 1.2,
//     2 neighbours) on a black frame with six bright squares, its mask and
//     list beside cv::CascadeClassifier::detectMultiScale with the same
//     settings;
//   good_features: BestPointsToTrack asked for 10 corners of a smooth
//     texture on black (its request fired outside the timing) beside
//     cv::goodFeaturesToTrack;
//   lk_tracker: LukasKanade following 10 points through two frames of that
//     texture moved 2 pixels back and forth (the frame copied into its input
//     outside the timing; 3 levels, a 5 x 5 window) beside
//     cv::buildOpticalFlowPyramid and cv::calcOpticalFlowPyrLK on the same
//     frames;
//   lk_pyramid: LukasKanadeTracker following the same 10 points through the
//     same frames over the primitives' pyramid (rate 2, 3 levels, the 5-tap
//     box kernel) and flow (window 5, 5 iterations) beside OpenCV's Gaussian
//     pyramid and flow with 3 levels and a 5 x 5 window;
//   avi_mjpg: AviWriter writing a BGR frame of a colour texture to an AVI
//     file with the custom code MJPG at 25 frames a second beside a bare
//     cv::VideoWriter::write of the same frame to another file (200 frames
//     each, so that the files stay small).
// Names: opencv/<operation>/<1|all>/<block|opencv>: OpenCV on one thread
// (cv::setNumThreads(1)) or on all, for the block's calls and the bare ones
// alike. The blur and the erosion work in place, on both sides, each call on
// the last one's result. Before timing, the block's output is compared with
// OpenCV's on the same frame: a case that differs is skipped with an error.
// The run's context gives the configuration OpenCV was built in
// ("opencv_configuration", Release for the distribution's library); the
// warning of a DEBUG library that the run prints is the benchmark library's
// own (the distribution builds it without NDEBUG), not OpenCV's.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <opencv2/video/tracking.hpp>
#include <opencv2/videoio.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "catalogs/opencv/testing/square_cascade.h"
#include "catalogs/opencv/testing/tracking_scenes.h"
#include "common/files/test_folder.h"
#include "qev/ISize2D.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/image_mats.h"

namespace opencv_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;

struct Operation {
    const char* name;
    const char* classID;
    const char* input;
    const char* output;
    // The bare call: from the frame into the result (which may be the frame).
    std::function<void(const cv::Mat&, cv::Mat&)> opencv;
    bool inPlace;
};

const Operation kOperations[] = {
    {"blur3", "opencv_image_blur", "InputImage", "OutputImage",
     [](const cv::Mat& in, cv::Mat& out) { cv::blur(in, out, {3, 3}, {-1, -1}, cv::BORDER_REPLICATE); }, true},
    {"erode3", "opencv_image_morphologic", "video_stream", "video_stream",
     [](const cv::Mat& in, cv::Mat& out) {
         static const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
         cv::erode(in, out, element);
     },
     true},
    {"bayer_bg", "opencv_bayer_to_rgb", "input_image", "input_image",
     [](const cv::Mat& in, cv::Mat& out) { cv::cvtColor(in, out, cv::COLOR_BayerBG2BGR); }, false},
};

void SetThreads(bool all) { cv::setNumThreads(all ? cv::getNumberOfCPUs() : 1); }

// A smooth grey frame with edges: a blurred random frame.
void FillFrame(IDatatype* image)
{
    InitRandom(image, COLOR_MODEL_BW, PIXEL_MODEL_8U, kWidth, kHeight, 7);
    cv::Mat pixels = MatOf(image);
    cv::GaussianBlur(pixels, pixels, {5, 5}, 1.5);
}

void Count(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * kWidth * kHeight); }

void BlockBench(benchmark::State& state, const Operation* op, bool all)
{
    SetThreads(all);
    DrivenBlock block(op->classID);
    IDatatype* input = block.Feed(op->input, "image", "base");
    FillFrame(input);
    const cv::Mat frame = MatOf(input).clone();
    if (!block.Start() || !block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    cv::Mat expected;
    op->opencv(frame, expected);
    if (!SameSamples(MatOf(block.Output(op->output)), expected)) {
        state.SkipWithError("the block's output differs from OpenCV's");
        return;
    }
    for (auto _ : state)
        block.Execute();
    Count(state);
}

void OpenCVBench(benchmark::State& state, const Operation* op, bool all)
{
    SetThreads(all);
    Held<IDatatype> image(Services().CreateDatatype("base", "image"));
    FillFrame(image.get());
    cv::Mat frame = MatOf(image.get());
    cv::Mat result;
    op->opencv(frame, result);
    for (auto _ : state) {
        if (op->inPlace)
            op->opencv(frame, frame);
        else
            op->opencv(frame, result);
        benchmark::DoNotOptimize(frame.data);
        benchmark::DoNotOptimize(result.data);
    }
    Count(state);
}

// ---- Detection ----------------------------------------------------------------------

const tqc::testing::TestFolder& Folder()
{
    static const tqc::testing::TestFolder folder;
    return folder;
}
const std::string& Cascade()
{
    static const std::string path = WriteSquareCascade(Folder().Path());
    return path;
}

void DrawSquares(IDatatype* image)
{
    image->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, kWidth, kHeight).get());
    cv::Mat pixels = MatOf(image);
    pixels.setTo(0);
    for (int i = 0; i < 6; ++i)
        pixels(cv::Rect(40 + 90 * (i % 3), 60 + 200 * (i / 3), kCascadeSquare, kCascadeSquare)).setTo(255);
}

void HaarBlockBench(benchmark::State& state, bool all)
{
    SetThreads(all);
    DrivenBlock block("haarcascade");
    DrawSquares(block.Feed("haarcascadeinputimage", "image", "base"));
    block.SetString("haarcascadeclassifierpath", Cascade());
    if (!block.Start() || !block.Execute() || !block.messages.empty()) {
        state.SkipWithError("the block did not run");
        return;
    }
    for (auto _ : state)
        block.Execute();
    Count(state);
}

void HaarOpenCVBench(benchmark::State& state, bool all)
{
    SetThreads(all);
    Held<IDatatype> image(Services().CreateDatatype("base", "image"));
    DrawSquares(image.get());
    const cv::Mat frame = MatOf(image.get());
    cv::CascadeClassifier classifier(Cascade());
    std::vector<cv::Rect> found;
    for (auto _ : state) {
        classifier.detectMultiScale(frame, found, 1.2, 2, 1, cv::Size(), cv::Size());
        benchmark::DoNotOptimize(found.data());
    }
    if (found.size() != 6)
        state.SkipWithError("OpenCV did not find the six squares");
    Count(state);
}

// ---- Tracking ------------------------------------------------------------------------

const cv::Size kFrameSize{kWidth, kHeight};

// A 400 x 300 textured patch on black in the middle of the frame, moved
// 2 pixels right in every second frame: no point leaves it.
cv::Mat TrackingFrame(int k)
{
    static const cv::Mat texture = Texture({400, 300}, 3);
    cv::Mat frame = cv::Mat::zeros(kFrameSize, CV_8U);
    texture.copyTo(frame(cv::Rect(120 + 2 * (k % 2), 90, 400, 300)));
    return frame;
}

void GoodFeaturesBlockBench(benchmark::State& state, bool all)
{
    SetThreads(all);
    DrivenBlock block("Good_Features");
    IDatatype* image = block.Feed("input_image", "image", "base");
    image->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, kWidth, kHeight).get());
    Show(image, TrackingFrame(0));
    if (!block.Start()) {
        state.SkipWithError("the block did not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        block.FireTrigger("load");
        state.ResumeTiming();
        block.Execute();
    }
    if (PointsOf(block.Output("output_geometric_labeled_set")).size() != 10)
        state.SkipWithError("the block did not find 10 corners");
    Count(state);
}

void GoodFeaturesOpenCVBench(benchmark::State& state, bool all)
{
    SetThreads(all);
    const cv::Mat frame = TrackingFrame(0);
    std::vector<cv::Point2f> corners;
    for (auto _ : state) {
        cv::goodFeaturesToTrack(frame, corners, 10, 0.01, 10.0, cv::noArray(), 3, false, 0.04);
        benchmark::DoNotOptimize(corners.data());
    }
    Count(state);
}

void TrackerBlockBench(benchmark::State& state, bool all)
{
    SetThreads(all);
    DrivenBlock block("LKTracker");
    const LinkedOutput link(block, "output_point_list");
    IDatatype* image = block.Feed("input_video_stream", "image", "base");
    image->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, kWidth, kHeight).get());
    const cv::Mat frames[] = {TrackingFrame(0), TrackingFrame(1)};
    Show(image, frames[0]);
    if (!block.Start() || !block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    int k = 1;
    for (auto _ : state) {
        state.PauseTiming();
        Show(image, frames[k++ % 2]);
        state.ResumeTiming();
        block.Execute();
    }
    for (const LabelledPoint& p : PointsOf(block.Output("output_point_list")))
        if (p.weight != 1.0)
            state.SkipWithError("the block lost a point");
    Count(state);
}

void TrackerOpenCVBench(benchmark::State& state, bool all)
{
    SetThreads(all);
    const cv::Mat frames[] = {TrackingFrame(0), TrackingFrame(1)};
    std::vector<cv::Point2f> points[2];
    cv::goodFeaturesToTrack(frames[0], points[0], 10, 0.01, 10.0, cv::noArray(), 3, false, 0.04);
    std::vector<cv::Mat> pyramids[2];
    const cv::Size window(5, 5);
    cv::buildOpticalFlowPyramid(frames[0], pyramids[0], window, 3);
    std::vector<std::uint8_t> status;
    std::vector<float> errors;
    const cv::TermCriteria criteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 10, 0.1);
    int k = 1;
    for (auto _ : state) {
        const int now = k % 2, before = 1 - now;
        cv::buildOpticalFlowPyramid(frames[now], pyramids[now], window, 3);
        cv::calcOpticalFlowPyrLK(pyramids[before], pyramids[now], points[before], points[now], status, errors, window,
                                 3, criteria);
        benchmark::DoNotOptimize(points[now].data());
        ++k;
    }
    Count(state);
}

// A labelled set of the first frame's 10 corners, as fractions.
Held<IDatatype> CornerSet()
{
    std::vector<cv::Point2f> corners;
    cv::goodFeaturesToTrack(TrackingFrame(0), corners, 10, 0.01, 10.0, cv::noArray(), 3, false, 0.04);
    Held<IDatatype> set(Services().CreateDatatype("base", "geometric_labelled_set_2d_double"));
    set->Init(nullptr);
    Held<IDatatype> point(Services().CreateDatatype("base", "point_2d_double"));
    point->Init(nullptr);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        dynamic_cast<IPoint2DDouble&>(*point.get()).SetPoint(corners[i].x / kWidth, corners[i].y / kHeight);
        const Held<ILabelledSet::iterator_type> added(
            dynamic_cast<ILabelledSet&>(*set.get()).AddItem(("Label " + std::to_string(i)).c_str(), point.get()));
    }
    Renew(set.get());
    return set;
}

void PyramidTrackerBlockBench(benchmark::State& state, bool all)
{
    SetThreads(all);
    DrivenBlock block("Lukas_Kanade_Tracker");
    IDatatype* image = block.Feed("input_image", "image", "base");
    image->Init(ImageInfo(COLOR_MODEL_BW, PIXEL_MODEL_8U, kWidth, kHeight).get());
    block.SetInt("level", 3);
    block.SetInt("window_size", 5);
    block.SetDouble("max_distance", 100.0);
    const cv::Mat frames[] = {TrackingFrame(0), TrackingFrame(1)};
    Show(image, frames[0]);
    if (!block.Start()) {
        state.SkipWithError("the block did not start");
        return;
    }
    // The set arrives once the block runs, as a new value.
    const Held<IDatatype> set = CornerSet();
    Pins(block.Block()).GetInputs()->GetItem("input_geometric_labeled_set")->SetDatatype(set.get());
    if (!block.Execute()) {
        state.SkipWithError("the block did not run");
        return;
    }
    int k = 1;
    for (auto _ : state) {
        state.PauseTiming();
        Show(image, frames[k++ % 2]);
        state.ResumeTiming();
        block.Execute();
    }
    if (!block.messages.empty() || PointsOf(block.Output("output_geometric_labeled_set")).size() != 10)
        state.SkipWithError("the block did not follow the points");
    Count(state);
}

// ---- Writing ----------------------------------------------------------------------

constexpr int kWrittenFrames = 200;

cv::Mat ColourFrame()
{
    cv::Mat planes[] = {Texture({kWidth, kHeight}, 11), Texture({kWidth, kHeight}, 12), Texture({kWidth, kHeight}, 13)};
    cv::Mat frame;
    cv::merge(planes, 3, frame);
    return frame;
}

void AviBlockBench(benchmark::State& state, bool all)
{
    SetThreads(all);
    const std::string path = (std::filesystem::path(Folder().Path()) / "block.avi").string();
    {
        DrivenBlock block("opencv_avi_writer");
        IDatatype* image = block.Feed("input_image", "image", "base");
        image->Init(ImageInfo(COLOR_MODEL_BGR, PIXEL_MODEL_8U, kWidth, kHeight).get());
        Show(image, ColourFrame());
        block.SetString("fourcc", "MJPG");
        block.SetString("name_file", path);
        if (!block.Start() || !block.messages.empty()) {
            state.SkipWithError("the block did not open its file");
            return;
        }
        for (auto _ : state)
            block.Execute();
        block.Finish();
    }
    std::filesystem::remove(path);
    Count(state);
}

void AviOpenCVBench(benchmark::State& state, bool all)
{
    SetThreads(all);
    const std::string path = (std::filesystem::path(Folder().Path()) / "opencv.avi").string();
    const cv::Mat frame = ColourFrame();
    {
        cv::VideoWriter writer(path, cv::CAP_FFMPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25.0,
                               frame.size(), true);
        if (!writer.isOpened()) {
            state.SkipWithError("no writer");
            return;
        }
        for (auto _ : state)
            writer.write(frame);
    }
    std::filesystem::remove(path);
    Count(state);
}

bool Register()
{
    for (const bool all : {false, true}) {
        const std::string name = std::string("opencv/avi_mjpg/") + (all ? "all" : "1");
        benchmark::RegisterBenchmark((name + "/block").c_str(), AviBlockBench, all)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(kWrittenFrames)
            ->UseRealTime();
        benchmark::RegisterBenchmark((name + "/opencv").c_str(), AviOpenCVBench, all)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(kWrittenFrames)
            ->UseRealTime();
    }
    for (const bool all : {false, true}) {
        const std::string suffix = all ? "/all" : "/1";
        using Bench = void (*)(benchmark::State&, bool);
        for (const auto& [name, block, opencv] :
             {std::tuple<const char*, Bench, Bench>{"good_features", GoodFeaturesBlockBench, GoodFeaturesOpenCVBench},
              std::tuple<const char*, Bench, Bench>{"lk_tracker", TrackerBlockBench, TrackerOpenCVBench},
              std::tuple<const char*, Bench, Bench>{"lk_pyramid", PyramidTrackerBlockBench, TrackerOpenCVBench}}) {
            benchmark::RegisterBenchmark((std::string("opencv/") + name + suffix + "/block").c_str(), block, all)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark((std::string("opencv/") + name + suffix + "/opencv").c_str(), opencv, all)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        }
    }
    for (const bool all : {false, true}) {
        const std::string name = std::string("opencv/haar/") + (all ? "all" : "1");
        benchmark::RegisterBenchmark((name + "/block").c_str(), HaarBlockBench, all)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((name + "/opencv").c_str(), HaarOpenCVBench, all)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    for (const bool all : {false, true})
        for (const Operation& op : kOperations) {
            const std::string name = std::string("opencv/") + op.name + "/" + (all ? "all" : "1");
            benchmark::RegisterBenchmark((name + "/block").c_str(), BlockBench, &op, all)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark((name + "/opencv").c_str(), OpenCVBench, &op, all)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        }
    return true;
}

// The "Configuration:" line of OpenCV's build information.
std::string OpenCVConfiguration()
{
    const std::string info = cv::getBuildInformation();
    const std::string key = "Configuration:";
    const std::size_t at = info.find(key);
    if (at == std::string::npos)
        return "unknown";
    std::size_t start = info.find_first_not_of(' ', at + key.size());
    const std::size_t end = info.find('\n', start);
    return start == std::string::npos ? "unknown" : info.substr(start, end - start);
}

const bool kRegistered = [] {
    benchmark::AddCustomContext("opencv_configuration", OpenCVConfiguration());
    return Register();
}();

}  // namespace opencv_bench
BENCHMARK_MAIN();
