// The read image block of the imaging module, made by the kernel library and
// driven through its Execute with the cache off (each activation decodes the
// file, what a patch pays per new path), beside OpenCV's imread of the same
// file into a BGR frame, on one thread, for PNG and JPEG files of 640 x 480
// and 1920 x 1080 pixels.
// Names: read_image/<png|jpeg>/<size>/<block|opencv>.
//
// The files are written by OpenCV (PNG at its default compression, JPEG at
// its default quality) from a smooth picture with grain. Before timing, the
// block's output is compared with imread's frame: equal for PNG; for JPEG the
// mean difference of the samples must stay within 3 and is reported with the
// largest one (the image datatype decodes JPEG with the file library's
// default, fast settings, imread with the accurate ones: the grain's sharp
// edges differ most).
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/imaging/image_file_bench.h"
#include "qev/IImage.h"
#include "qev/IMemoryBuffer.h"
#include "qev/ISize2D.h"
#include "sdk/testing/catalog_kernel.h"

namespace read_image_bench {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::bench;

constexpr FileKind kKinds[] = {{"png", ".png", 0}, {"jpeg", ".jpg", 3}};

// The file of that kind and size, written once.
std::string PictureFile(const FileKind& kind, FrameSize size)
{
    const std::string path =
        BenchFolder() / ("picture_" + std::to_string(size.width) + "x" + std::to_string(size.height) + kind.extension);
    if (std::filesystem::exists(path))
        return path;
    cv::Mat picture(size.height, size.width, CV_8UC3);
    DrawGrainedPicture(picture.data, static_cast<std::ptrdiff_t>(picture.step), size);
    cv::imwrite(path, picture);
    return path;
}

// The block on the kernel, its output of the file's size, the path on its input.
class ReaderRun {
public:
    ReaderRun(const std::string& path, FrameSize size)
    {
        Held<IDatatype> value(Services().CreateDatatype("base", "size2d_int"));
        dynamic_cast<ISize2DInt&>(*value.get()).SetValue(size.width, size.height);
        block.Operations().SetParameterValue(Pins(block.Block()).GetParameters()->GetItem("size"), value.get());
        block.SetBool("cache_image", false);
        block.FeedString("path", path);
        m_path = Pins(block.Block()).GetInputs()->GetItem("path")->GetDatatype();
        started = block.Start();
    }
    // One activation with the path as a new value: one decode.
    void Read()
    {
        Renew(m_path);
        block.Execute();
    }
    cv::Mat Output() const
    {
        auto& image = dynamic_cast<IImage&>(*block.Output("output"));
        return cv::Mat(image.GetHeight(), image.GetWidth(), CV_8UC3, dynamic_cast<IMemoryBuffer&>(image).GetBuffer(),
                       static_cast<std::size_t>(image.GetStep()));
    }

    DrivenBlock block{"read_image"};
    bool started = false;

private:
    IDatatype* m_path = nullptr;
};

// The largest and the mean difference of two frames' samples (-1 when
// their sizes differ).
struct Difference {
    int largest = -1;
    double mean = 0;
};
Difference Compare(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type())
        return {};
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    double largest = 0;
    cv::minMaxLoc(difference.reshape(1), nullptr, &largest);
    const cv::Scalar mean = cv::mean(difference);
    return {static_cast<int>(largest), (mean[0] + mean[1] + mean[2]) / 3};
}

void BlockBench(benchmark::State& state, FileKind kind, FrameSize size)
{
    cv::setNumThreads(1);
    const std::string path = PictureFile(kind, size);
    ReaderRun run(path, size);
    if (!run.started) {
        state.SkipWithError("the block did not start");
        return;
    }
    run.Read();
    const Difference difference = Compare(run.Output(), cv::imread(path, cv::IMREAD_COLOR));
    if (difference.largest < 0 || difference.mean > kind.tolerance || !run.block.messages.empty()) {
        state.SkipWithError(("the block's frame is " + std::to_string(difference.mean) + " from imread's").c_str());
        return;
    }
    for (auto _ : state)
        run.Read();
    state.counters["max_difference"] = difference.largest;
    state.counters["mean_difference"] = difference.mean;
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

void OpenCvBench(benchmark::State& state, FileKind kind, FrameSize size)
{
    cv::setNumThreads(1);
    const std::string path = PictureFile(kind, size);
    for (auto _ : state) {
        cv::Mat frame = cv::imread(path, cv::IMREAD_COLOR);
        benchmark::DoNotOptimize(frame.data);
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

const bool kRegistered = RegisterFileBenches("read_image", kKinds, BlockBench, OpenCvBench);

}  // namespace read_image_bench

BENCHMARK_MAIN();
