// Quantity of motion made by the kernel library and driven through its
// Execute (W = 5, threshold 10, median 3 x 3, no weight: what a patch pays
// per frame) on a 640 x 480 silhouette that moves back and forth, beside the
// same chain in OpenCV (absdiff, bitwise_and, threshold, the averaging with
// addWeighted, medianBlur), on one thread (cv::setNumThreads(1)).
// Names: quantity_of_motion/640x480/<block|opencv>.
//
// Before timing, both motion images of a whole sequence are compared; a
// difference skips the case with an error.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "catalogs/gesture/testing/blob_masks.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "sdk/testing/catalog_kernel.h"

namespace quantity_of_motion_bench {

using namespace Qev;
using namespace Qev::testing;

constexpr int kWidth = 640, kHeight = 480, kWindow = 5, kFrames = 8;

// The silhouette of frame k: a body-sized rectangle shifted by a few pixels.
cv::Mat Frame(int k)
{
    cv::Mat frame = cv::Mat::zeros(kHeight, kWidth, CV_8UC1);
    const int shift = (k % 4) * 3;
    frame(cv::Rect(200 + shift, 80, 200, 320)).setTo(255);
    frame(cv::Rect(160 + shift, 120, 40, 30)).setTo(255);
    return frame;
}

// The blob: everything any frame covers.
const cv::Rect kBlob(150, 70, 270, 340);

struct BlockRun {
    DrivenBlock block{"quantity_of_motion", "QevGP"};
    IImage* frame = nullptr;
    IBlob2D* blob = nullptr;

    BlockRun()
    {
        block.SetInt("window_lenght", kWindow);
        block.SetInt("output_qom_type", 0);
        IDatatype* input = block.Feed("input_image", "image", "base");
        Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
        auto& format = dynamic_cast<IImageInitInfo&>(*info.get());
        format.SetColorModel(COLOR_MODEL_BW);
        format.SetPixelModel(PIXEL_MODEL_8U);
        format.SetWidth(kWidth);
        format.SetHeight(kHeight);
        input->Init(info.get());
        frame = dynamic_cast<IImage*>(input);
        std::vector<std::string> rows(std::size_t(kBlob.height), std::string(std::size_t(kBlob.width), '#'));
        blob = &FeedBlobMask(block, "input_blob", rows, kBlob.x, kBlob.y, kWidth, kHeight);
        block.Start();
    }
    void Step(const cv::Mat& silhouette)
    {
        auto* pixels = static_cast<std::uint8_t*>(frame->GetBuffer());
        for (int j = 0; j < kHeight; ++j)
            std::memcpy(pixels + std::ptrdiff_t(j) * frame->GetStep(), silhouette.ptr(j), kWidth);
        Renew(frame);
        block.Execute();
    }
    cv::Mat Output() const
    {
        auto& image = dynamic_cast<IImage&>(*block.Output("output_image"));
        return cv::Mat(kHeight, kWidth, CV_8UC1, image.GetBuffer(), std::size_t(image.GetStep())).clone();
    }
};

struct OpenCvRun {
    std::deque<cv::Mat> frames, motions;
    cv::Mat mask = cv::Mat::zeros(kHeight, kWidth, CV_8UC1), output;
    OpenCvRun() { mask(kBlob).setTo(255); }
    bool Step(const cv::Mat& silhouette)
    {
        frames.push_front(silhouette.clone());
        if (int(frames.size()) > kWindow)
            frames.pop_back();
        if (int(frames.size()) < kWindow)
            return false;
        cv::Mat d;
        cv::absdiff(frames.front(), frames.back(), d);
        cv::bitwise_and(d, mask, d);
        cv::threshold(d, d, 10, 255, cv::THRESH_BINARY);
        motions.push_front(d);
        cv::Mat average;
        if (int(motions.size()) > kWindow) {
            average = motions.back();
            motions.pop_back();
        } else {
            average = cv::Mat::zeros(kHeight, kWidth, CV_8UC1);
        }
        for (const cv::Mat& x : motions)
            cv::addWeighted(x, 0.5, average, 0.5, 0.0, average);
        cv::medianBlur(average, output, 3);
        cv::bitwise_and(output, mask, output);
        return true;
    }
};

void BM_Block(benchmark::State& state)
{
    BlockRun run;
    OpenCvRun reference;
    for (int k = 0; k < kFrames * 2; ++k) {
        run.Step(Frame(k));
        if (reference.Step(Frame(k)) && cv::countNonZero(run.Output() != reference.output) != 0) {
            state.SkipWithError("the motion images differ");
            return;
        }
    }
    std::vector<cv::Mat> frames;
    for (int k = 0; k < kFrames; ++k)
        frames.push_back(Frame(k));
    int k = 0;
    for (auto _ : state)
        run.Step(frames[std::size_t(k++ % kFrames)]);
}

void BM_OpenCv(benchmark::State& state)
{
    cv::setNumThreads(1);
    OpenCvRun run;
    std::vector<cv::Mat> frames;
    for (int k = 0; k < kFrames; ++k)
        frames.push_back(Frame(k));
    int k = 0;
    for (auto _ : state)
        run.Step(frames[std::size_t(k++ % kFrames)]);
}

BENCHMARK(BM_Block)->Name("quantity_of_motion/640x480/block")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCv)->Name("quantity_of_motion/640x480/opencv")->Unit(benchmark::kMicrosecond);

}  // namespace quantity_of_motion_bench

BENCHMARK_MAIN();
