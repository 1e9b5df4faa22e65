// The motion blocks of the imaging module, made by the kernel library and
// driven through their Execute (what a patch pays per frame), beside OpenCV
// on the same frames, at 640 x 480 and 1920 x 1080:
//   fg_histogram, fg_gaussian: Foreground Detection with the histogram and
//     the Gaussian mixture model, beside cv::createBackgroundSubtractorMOG2
//     (default settings but the history, 100 as the block's Window), on a
//     300-frame sequence of 8-bit grey frames: a still background with
//     uniform noise crossed by a bright square; the frames run in turn;
//   pfinder: PFinder (update mode Background) beside the same float model in
//     OpenCV: cv::absdiff, cv::compare against k sqrt(V), and
//     cv::accumulateWeighted of the frame and of the squared deviation over
//     the background pixels, the variance floored with cv::max;
//   videogram_h, videogram_v: VideoGram of BGR frames, horizontal and
//     vertical, beside cv::reduce to per-line sums, the per-channel largest
//     sum (cv::minMaxLoc) and the scaled line written into the videogram.
// Names: motion/<operation>/<size>/<threads>/<block|opencv>; threads "1"
// runs OpenCV on one thread (cv::setNumThreads(1)), "all" on all of them.
// The block's Gaussian model is OpenCV's and follows the setting. The
// module's primitives (the histogram model, PFinder's pass and image
// operations) take their thread count from the environment when the module
// loads, as a host gives it: run the "1" rows without QEV_PRIMITIVE_THREADS
// and the "all" rows with QEV_PRIMITIVE_THREADS=0 (a block row whose setting
// does not match is skipped). The videogram runs on one thread in both.
//
// Each frame of the sequence is written into the input while the timer is
// paused, on both sides.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/background_segm.hpp>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/imaging/frame_benches.h"
#include "common/primitives/core.h"
#include "catalogs/imaging/channels/testing/channel_images.h"

namespace motion_bench {

using namespace Qev;
using namespace Qev::testing;
using bench::FrameSize;

enum class Kind { Histogram, Gaussian, PFinder, VideogramH, VideogramV };

struct OpInfo {
    const char* name;
    Kind kind;
};

const OpInfo kOps[] = {
    {"fg_histogram", Kind::Histogram}, {"fg_gaussian", Kind::Gaussian},    {"pfinder", Kind::PFinder},
    {"videogram_h", Kind::VideogramH}, {"videogram_v", Kind::VideogramV},
};

constexpr int kFrames = 300;
constexpr int kNoiseFrames = 8;
constexpr int kHistory = 100;

// The sequence: background frames with their own noise, the square drawn on
// frame i at its place of that frame.
class Sequence {
public:
    Sequence(FrameSize size, int type) : m_size(size)
    {
        cv::RNG random(113);
        for (int i = 0; i < kNoiseFrames; ++i) {
            m_noise.emplace_back(size.height, size.width, type);
            random.fill(m_noise.back(), cv::RNG::UNIFORM, 96, 105);
        }
    }
    void Frame(int i, cv::Mat& into) const
    {
        m_noise[static_cast<std::size_t>(i % kNoiseFrames)].copyTo(into);
        const int side = m_size.height / 5;
        const int x = (i * (m_size.width - side)) / kFrames;
        into(cv::Rect(x, m_size.height / 3, side, side)) += cv::Scalar::all(120);
    }

private:
    FrameSize m_size;
    std::vector<cv::Mat> m_noise;
};

bool IsVideogram(Kind kind) { return kind == Kind::VideogramH || kind == Kind::VideogramV; }

int TypeOf(Kind kind) { return IsVideogram(kind) ? CV_8UC3 : CV_8UC1; }

const char* ClassOf(Kind kind)
{
    switch (kind) {
    case Kind::Histogram:
    case Kind::Gaussian: return "Foreground_Detection";
    case Kind::PFinder: return "pfinder";
    default: return "video_gram";
    }
}

const char* InputOf(Kind kind)
{
    switch (kind) {
    case Kind::Histogram:
    case Kind::Gaussian: return "input_image";
    case Kind::PFinder: return "input";
    default: return "video_image";
    }
}

// Untimed for each frame: the next frame of the sequence into the input.
template <class F>
void TimeSequence(benchmark::State& state, FrameSize size, const Sequence& sequence, cv::Mat& input, F&& run)
{
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sequence.Frame(i, input);
        i = (i + 1) % kFrames;
        state.ResumeTiming();
        run();
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void BlockBench(benchmark::State& state, OpInfo info, FrameSize size, bool allThreads)
{
    bench::SetOpenCvThreads(allThreads);
    if ((prim::threads_from_setting(std::getenv(prim::kThreadsVariable)) > 1) != allThreads) {
        state.SkipWithError(allThreads ? "all threads: run with QEV_PRIMITIVE_THREADS=0"
                                       : "one thread: run without QEV_PRIMITIVE_THREADS");
        return;
    }
    DrivenBlock block(ClassOf(info.kind));
    IDatatype* input = block.Feed(InputOf(info.kind), "image", "base");
    input->Init(ImageInfo(IsVideogram(info.kind) ? COLOR_MODEL_BGR : COLOR_MODEL_BW, PIXEL_MODEL_8U, size.width,
                          size.height)
                    .get());
    const Sequence sequence(size, TypeOf(info.kind));
    cv::Mat frame = MatOf(input);
    sequence.Frame(0, frame);
    switch (info.kind) {
    case Kind::Gaussian: block.SetInt("method", 1); break;
    case Kind::VideogramV: block.SetInt("mode", 1); break;
    default: break;
    }
    if (!block.Start()) {
        state.SkipWithError("the block did not start");
        return;
    }
    TimeSequence(state, size, sequence, frame, [&] {
        Renew(input);
        block.Execute();
    });
    if (!block.messages.empty())
        state.SkipWithError(block.messages.front().c_str());
}

// The PFinder model of the block's defaults in OpenCV's operations.
class OpenCvPFinder {
public:
    static constexpr double kAlpha = 0.01;
    static constexpr double kThreshold = 2.5;
    static constexpr double kMinimumVariance = 0.01;

    void Run(const cv::Mat& frame)
    {
        frame.convertTo(m_frame, CV_32F);
        if (m_background.empty()) {
            m_frame.copyTo(m_background);
            m_variance.create(frame.size(), CV_32F);
            m_variance.setTo(kMinimumVariance);
        }
        cv::sqrt(m_variance, m_threshold);
        m_threshold *= kThreshold;
        cv::absdiff(m_frame, m_background, m_difference);
        cv::compare(m_difference, m_threshold, mask, cv::CMP_GT);
        cv::bitwise_not(mask, m_backgroundPixels);
        cv::subtract(m_frame, m_background, m_deviation);
        cv::multiply(m_deviation, m_deviation, m_deviation);
        cv::accumulateWeighted(m_frame, m_background, kAlpha, m_backgroundPixels);
        cv::accumulateWeighted(m_deviation, m_variance, kAlpha, m_backgroundPixels);
        cv::max(m_variance, kMinimumVariance, m_variance);
    }

    cv::Mat mask;

private:
    cv::Mat m_frame, m_background, m_variance, m_threshold, m_difference, m_backgroundPixels, m_deviation;
};

// One videogram line in OpenCV's reduction, written at the next column
// (horizontal) or row (vertical) of the videogram.
class OpenCvVideogram {
public:
    OpenCvVideogram(bool vertical, FrameSize size, int length) : m_vertical(vertical)
    {
        gram = vertical ? cv::Mat(length, size.width, CV_8UC3, cv::Scalar::all(0))
                        : cv::Mat(size.height, length, CV_8UC3, cv::Scalar::all(0));
    }
    void Run(const cv::Mat& frame)
    {
        cv::reduce(frame, m_sums, m_vertical ? 0 : 1, cv::REDUCE_SUM, CV_32S);
        cv::split(m_sums, m_channels);
        double largest[3];
        for (int c = 0; c < 3; ++c) {
            cv::minMaxLoc(m_channels[c], nullptr, &largest[c]);
            m_channels[c].convertTo(m_channels[c], CV_8U, 255.0 / (largest[c] > 0 ? largest[c] : 1.0));
        }
        cv::merge(m_channels, 3, m_line);
        const int lines = m_vertical ? gram.rows : gram.cols;
        if (m_vertical)
            m_line.copyTo(gram.row(m_position));
        else
            m_line.copyTo(gram.col(m_position));
        m_position = (m_position + 1) % lines;
    }

    cv::Mat gram;

private:
    bool m_vertical;
    int m_position = 0;
    cv::Mat m_sums, m_line, m_channels[3];
};

void OpenCvBench(benchmark::State& state, OpInfo info, FrameSize size, bool allThreads)
{
    bench::SetOpenCvThreads(allThreads);
    const Sequence sequence(size, TypeOf(info.kind));
    cv::Mat frame(size.height, size.width, TypeOf(info.kind));
    sequence.Frame(0, frame);
    switch (info.kind) {
    case Kind::Histogram:
    case Kind::Gaussian: {
        cv::Ptr<cv::BackgroundSubtractorMOG2> mog = cv::createBackgroundSubtractorMOG2(kHistory, 16, false);
        cv::Mat mask, background;
        mog->apply(frame, mask, 1.0);
        TimeSequence(state, size, sequence, frame, [&] {
            mog->apply(frame, mask);
            mog->getBackgroundImage(background);
            benchmark::DoNotOptimize(mask.data);
        });
        break;
    }
    case Kind::PFinder: {
        OpenCvPFinder model;
        model.Run(frame);
        TimeSequence(state, size, sequence, frame, [&] {
            model.Run(frame);
            benchmark::DoNotOptimize(model.mask.data);
        });
        break;
    }
    default: {
        OpenCvVideogram videogram(info.kind == Kind::VideogramV, size, 500);
        TimeSequence(state, size, sequence, frame, [&] {
            videogram.Run(frame);
            benchmark::DoNotOptimize(videogram.gram.data);
        });
        break;
    }
    }
}

const bool kRegistered = bench::RegisterFrameBenches<OpInfo>("motion", kOps, BlockBench, OpenCvBench);

}  // namespace motion_bench
