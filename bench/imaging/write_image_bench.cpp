// The write image block of the imaging module, made by the kernel library and
// driven through its Execute (one file written per frame, what a patch pays),
// beside OpenCV's imwrite of the same frame on one thread, as PNG and JPEG
// files, for BGR frames of 640 x 480 and 1920 x 1080 pixels.
// Names: write_image/<png|jpeg>/<size>/<block|opencv>.
//
// The image datatype writes with the file library's defaults, which the
// baseline is given too: PNG at zlib's default compression (6), JPEG at
// quality 75. Before timing, both files are read back by imread: the PNG
// frames must equal the frame, the JPEG frames lie within the mean difference
// reported (mean_difference of each against the frame).
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/imaging/image_file_bench.h"
#include "qev/IImage.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/testing/catalog_kernel.h"

namespace write_image_bench {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::bench;

constexpr int kPngCompression = 6;
constexpr int kJpegQuality = 75;

constexpr FileKind kKinds[] = {{"png", ".png", 0}, {"jpeg", ".jpg", 8}};

// The block on the kernel with a frame of the size on its input: a smooth
// picture with grain.
class WriterRun {
public:
    WriterRun(const std::string& path, FrameSize size)
    {
        block.SetString("path", path);
        m_input = block.Feed("input", "image", "base");
        Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "image"));
        auto& fields = dynamic_cast<IImageInitInfo&>(*info.get());
        fields.SetColorModel(COLOR_MODEL_BGR);
        fields.SetPixelModel(PIXEL_MODEL_8U);
        fields.SetWidth(size.width);
        fields.SetHeight(size.height);
        m_input->Init(info.get());
        auto& image = dynamic_cast<IImage&>(*m_input);
        auto* bytes = static_cast<std::uint8_t*>(dynamic_cast<IMemoryBuffer&>(*m_input).GetBuffer());
        DrawGrainedPicture(bytes, image.GetStep(), size);
        frame = cv::Mat(size.height, size.width, CV_8UC3, bytes, static_cast<std::size_t>(image.GetStep()));
        started = block.Start();
    }
    void Write()
    {
        Renew(m_input);
        block.Execute();
    }

    DrivenBlock block{"write_image"};
    cv::Mat frame;
    bool started = false;

private:
    IDatatype* m_input = nullptr;
};

std::vector<int> Parameters(const FileKind& kind)
{
    return std::string(kind.name) == "png" ? std::vector<int>{cv::IMWRITE_PNG_COMPRESSION, kPngCompression}
                                           : std::vector<int>{cv::IMWRITE_JPEG_QUALITY, kJpegQuality};
}

// The mean difference of the file's samples from the frame's (-1 when the
// file does not hold a frame of its size).
double MeanDifference(const std::string& path, const cv::Mat& frame)
{
    const cv::Mat read = cv::imread(path, cv::IMREAD_COLOR);
    if (read.size() != frame.size() || read.type() != frame.type())
        return -1;
    cv::Mat difference;
    cv::absdiff(read, frame, difference);
    const cv::Scalar mean = cv::mean(difference);
    return (mean[0] + mean[1] + mean[2]) / 3;
}

std::string PathOf(const FileKind& kind, FrameSize size, const char* who)
{
    return BenchFolder() / (std::string(who) + "_" + std::to_string(size.width) + "x" + std::to_string(size.height) +
                       kind.extension);
}

void BlockBench(benchmark::State& state, FileKind kind, FrameSize size)
{
    cv::setNumThreads(1);
    const std::string path = PathOf(kind, size, "block");
    WriterRun run(path, size);
    if (!run.started) {
        state.SkipWithError("the block did not start");
        return;
    }
    run.Write();
    const double difference = MeanDifference(path, run.frame);
    if (difference < 0 || difference > kind.tolerance || !run.block.messages.empty()) {
        state.SkipWithError(("the block's file is " + std::to_string(difference) + " from the frame").c_str());
        return;
    }
    for (auto _ : state)
        run.Write();
    state.counters["mean_difference"] = difference;
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void OpenCvBench(benchmark::State& state, FileKind kind, FrameSize size)
{
    cv::setNumThreads(1);
    const std::string path = PathOf(kind, size, "opencv");
    WriterRun run(PathOf(kind, size, "unused"), size);
    const cv::Mat frame = run.frame.clone();
    const std::vector<int> parameters = Parameters(kind);
    cv::imwrite(path, frame, parameters);
    const double difference = MeanDifference(path, frame);
    if (difference < 0 || difference > kind.tolerance) {
        state.SkipWithError(("imwrite's file is " + std::to_string(difference) + " from the frame").c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(cv::imwrite(path, frame, parameters));
    state.counters["mean_difference"] = difference;
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

const bool kRegistered = RegisterFileBenches("write_image", kKinds, BlockBench, OpenCvBench);

}  // namespace write_image_bench

BENCHMARK_MAIN();
