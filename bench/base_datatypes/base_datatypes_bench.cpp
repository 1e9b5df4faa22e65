// Image operations through the image datatype (its checks, dispatch and ROI
// handling included) beside OpenCV doing the same work on 640 × 480 and
// 1920 × 1080 frames of 8 bits and, for the conversions and filters, of 16
// bits and float; and the buffer copy beside memcpy. Each case first compares
// its result with OpenCV's where both compute the same values (and reports the
// largest difference as "maxdiff" where the coefficients differ on purpose).
// Every case runs on one thread and on eight: the image's primitives on the
// worker pool (prim::set_num_threads), OpenCV on its own (cv::setNumThreads).
//
// Names: <operation>/<image|opencv|memcpy>/<width>x<height>/threads:<n>;
// <operation>/memcpy_bands/... is memcpy moving the bytes of that operation
// in its bands of rows on its threads (see BandedMemcpy);
// <operation>/image_fresh/... is ours on a fresh frame at every call (see
// FreshFrames), <operation>/memcpy_fresh/... the memcpy of the bands on a
// fresh pair of buffers at every call.

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "catalogs/base_datatypes/testing/image_fixture.h"
#include "common/primitives/core.h"

namespace {

using namespace Qev;
using Qev::testing::ImageServices;

// The frame size of the cases being registered (each case keeps its own).
int kWidth = 640;
int kHeight = 480;
constexpr int kThreads[] = {1, 8};

ImageServices& Services()
{
    static ImageServices services;
    return services;
}

counted<CImageImpl> NewImage(std::int32_t model, int width = kWidth, int height = kHeight,
                             std::int32_t pixelModel = PIXEL_MODEL_8U)
{
    return Services().NewImage(model, pixelModel, width, height);
}

// The image's buffer as an OpenCV matrix of its layout.
cv::Mat Mat(CImageImpl& image)
{
    const CImageInitInfoImpl& layout = image.GetLayoutInitInfo();
    const std::int32_t pixelModel = image.GetPixelModel();
    const int depth = pixelModel == PIXEL_MODEL_8U    ? CV_8U
                      : pixelModel == PIXEL_MODEL_16U ? CV_16U
                      : pixelModel == PIXEL_MODEL_16S ? CV_16S
                                                      : CV_32F;
    return cv::Mat(layout.GetHeight(), layout.GetWidth(), CV_MAKETYPE(depth, image.GetElementChannels()),
                   image.GetBuffer(), static_cast<std::size_t>(image.GetStep()));
}

// Uniform over the pixel model's range (float: 0..1).
void Noise(CImageImpl& image, unsigned seed)
{
    cv::Mat m = Mat(image);
    cv::RNG rng(seed);
    const double high = m.depth() == CV_8U ? 256 : m.depth() == CV_16U ? 65536 : m.depth() == CV_16S ? 32768 : 1;
    rng.fill(m, cv::RNG::UNIFORM, m.depth() == CV_16S ? -32768 : 0, high);
}

// The largest difference in samples (float: in 1/65535).
int MaxDiff(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat d;
    cv::absdiff(a, b, d);
    double largest = 0;
    cv::minMaxLoc(d.reshape(1), nullptr, &largest);
    return static_cast<int>(std::ceil(a.depth() == CV_32F ? largest * 65535.0 : largest));
}

// A case: the call to time, the largest difference from OpenCV's result (-1:
// not compared) and the largest one allowed (-1: reported only).
struct Case {
    std::function<void()> run;
    int difference = -1;
    int allowed = -1;
};
using Maker = std::function<Case()>;

void Add(const std::string& name, Maker make, double bytesPerPixel)
{
    const int width = kWidth, height = kHeight;
    for (int threads : kThreads) {
        const std::string full =
            name + "/" + std::to_string(width) + "x" + std::to_string(height) + "/threads:" + std::to_string(threads);
        benchmark::RegisterBenchmark(full.c_str(), [=](benchmark::State& state) {
            kWidth = width;
            kHeight = height;
            cv::setNumThreads(threads);
            prim::set_num_threads(threads);
            Case c = make();
            if (c.allowed >= 0 && c.difference > c.allowed) {
                state.SkipWithError(("differs from OpenCV by " + std::to_string(c.difference)).c_str());
                return;
            }
            for (auto _ : state)
                c.run();
            if (c.difference >= 0)
                state.counters["maxdiff"] = c.difference;
            state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * width * height * bytesPerPixel));
        })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime()
            ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    }
}

// One operation: ours on images, theirs on matrices of the same buffers, and
// how to compare (the whole output, or a region of it). Every timed call
// holds the images whose buffers it reads.
struct PixelModels {
    std::int32_t from = PIXEL_MODEL_8U, to = PIXEL_MODEL_8U;
};

void Pair(const std::string& name, std::int32_t fromModel, std::int32_t toModel,
          std::function<void(CImageImpl& from, CImageImpl& to)> ours,
          std::function<void(const cv::Mat& from, cv::Mat& to)> theirs, int allowed, double bytesPerPixel,
          cv::Rect compared = {}, int toWidth = kWidth, int toHeight = kHeight, PixelModels pixels = {})
{
    Add(name + "/image", [=] {
        auto from = std::make_shared<counted<CImageImpl>>(NewImage(fromModel, kWidth, kHeight, pixels.from));
        auto to = std::make_shared<counted<CImageImpl>>(NewImage(toModel, toWidth, toHeight, pixels.to));
        Noise(**from, 1);
        ours(**from, **to);
        cv::Mat reference;
        theirs(Mat(**from), reference);
        const cv::Mat mine = Mat(**to);
        const cv::Rect area = compared.area() ? compared : cv::Rect(0, 0, mine.cols, mine.rows);
        Case c{[=] { ours(**from, **to); }, MaxDiff(mine(area), reference(area)), allowed};
        return c;
    }, bytesPerPixel);
    Add(name + "/opencv", [=] {
        auto from = std::make_shared<counted<CImageImpl>>(NewImage(fromModel, kWidth, kHeight, pixels.from));
        auto out = std::make_shared<cv::Mat>();
        Noise(**from, 1);
        const cv::Mat in = Mat(**from);
        return Case{[=] { (void)from; theirs(in, *out); }};
    }, bytesPerPixel);
}

// Ours on a fresh frame at every call, as from a camera or a decoder: the
// call takes the next of kFreshFrames pairs of images, last touched
// kFreshFrames - 1 calls before, so that (more bytes than the caches hold
// lying between) its frame comes from memory, not from the caches of the
// threads that had its rows at the call before. Not compared: the pairs are
// the same work as the "/image" case's.
constexpr int kFreshFrames = 12;

void FreshFrames(const std::string& name, std::int32_t fromModel, std::int32_t toModel,
                 std::function<void(CImageImpl& from, CImageImpl& to)> ours, double bytesPerPixel, PixelModels pixels)
{
    Add(name + "/image_fresh", [=] {
        using Frames = std::vector<std::pair<counted<CImageImpl>, counted<CImageImpl>>>;
        auto frames = std::make_shared<Frames>();
        for (int i = 0; i < kFreshFrames; ++i) {
            frames->emplace_back(NewImage(fromModel, kWidth, kHeight, pixels.from),
                                 NewImage(toModel, kWidth, kHeight, pixels.to));
            Noise(*frames->back().first, static_cast<unsigned>(i + 1));
            ours(*frames->back().first, *frames->back().second);
        }
        auto next = std::make_shared<std::size_t>(0);
        return Case{[=] {
            auto& [from, to] = (*frames)[*next];
            ours(*from, *to);
            *next = (*next + 1) % frames->size();
        }};
    }, bytesPerPixel);
}

// The bytes a conversion reads and writes, moved by memcpy alone, in the
// bands of rows and on the threads the conversion splits its frame over
// (prim::for_rows with the conversion's least band height): each source row
// is copied into its destination row, over and over along the longer of the
// two, so a call reads every source byte and writes every destination byte
// (what repeats comes from the first-level cache). How these rows scale from
// one thread to eight is what the memory leaves to the conversion's. With
// fresh, each call takes the next of kFreshFrames pairs of buffers, as the
// "/image_fresh" case does: what the memory leaves to a conversion of frames
// that come from it.
void BandedMemcpy(const std::string& name, int fromPixelBytes, int toPixelBytes, int minRows, double bytesPerPixel,
                  bool fresh = false)
{
    Add(name + (fresh ? "/memcpy_fresh" : "/memcpy_bands"), [=] {
        const std::size_t fromRow = std::size_t(kWidth) * fromPixelBytes, toRow = std::size_t(kWidth) * toPixelBytes;
        const int width = kWidth, height = kHeight;
        using Buffers = std::vector<std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>>;
        auto buffers = std::make_shared<Buffers>();
        for (int i = 0; i < (fresh ? kFreshFrames : 1); ++i)
            buffers->emplace_back(std::vector<std::uint8_t>(fromRow * height, 7),
                                  std::vector<std::uint8_t>(toRow * height, 0));
        auto next = std::make_shared<std::size_t>(0);
        return Case{[=] {
            const std::vector<std::uint8_t>& from = (*buffers)[*next].first;
            std::vector<std::uint8_t>& to = (*buffers)[*next].second;
            *next = (*next + 1) % buffers->size();
            prim::for_rows(
                height, minRows,
                [&](int y0, int y1) {
                    for (int y = y0; y < y1; ++y) {
                        const std::uint8_t* s = from.data() + fromRow * y;
                        std::uint8_t* d = to.data() + toRow * y;
                        if (toRow >= fromRow)
                            for (std::size_t at = 0; at < toRow; at += fromRow)
                                std::memcpy(d + at, s, std::min(fromRow, toRow - at));
                        else
                            for (std::size_t at = 0; at < fromRow; at += toRow)
                                std::memcpy(d, s + at, std::min(toRow, fromRow - at));
                    }
                },
                width);
            benchmark::ClobberMemory();
        }};
    }, bytesPerPixel);
}

void Conversions()
{
    // BGR to YUV: the same 3 × 3 matrix work; the chroma weights differ, so only
    // the luma is compared.
    Add("bgr_to_yuv/image", [] {
        auto from = std::make_shared<counted<CImageImpl>>(NewImage(COLOR_MODEL_BGR));
        auto to = std::make_shared<counted<CImageImpl>>(NewImage(COLOR_MODEL_YUV));
        Noise(**from, 1);
        (*to)->ConvertColorModel(from->get());
        cv::Mat reference, luma[3], ours[3];
        cv::cvtColor(Mat(**from), reference, cv::COLOR_BGR2YUV);
        cv::split(reference, luma);
        cv::split(Mat(**to), ours);
        return Case{[=] { (*to)->ConvertColorModel(from->get()); }, MaxDiff(ours[0], luma[0]), 1};
    }, 3);
    Add("bgr_to_yuv/opencv", [] {
        auto from = std::make_shared<counted<CImageImpl>>(NewImage(COLOR_MODEL_BGR));
        auto out = std::make_shared<cv::Mat>();
        Noise(**from, 1);
        const cv::Mat in = Mat(**from);
        return Case{[=] { (void)from; cv::cvtColor(in, *out, cv::COLOR_BGR2YUV); }};
    }, 3);
    // Packed and planar YUV to RGB: full-range YUV here, studio-range in OpenCV (reported).
    Pair("yuyv_to_rgb", COLOR_MODEL_YUYV, COLOR_MODEL_RGB, [](CImageImpl& f, CImageImpl& t) { t.ConvertColorModel(&f); },
         [](const cv::Mat& f, cv::Mat& t) { cv::cvtColor(f.reshape(2), t, cv::COLOR_YUV2RGB_YUYV); }, -1, 2);
    Add("i420_to_bgr/image", [] {
        auto from = std::make_shared<counted<CImageImpl>>(NewImage(COLOR_MODEL_I420));
        auto to = std::make_shared<counted<CImageImpl>>(NewImage(COLOR_MODEL_BGR));
        Noise(**from, 1);
        return Case{[=] { (*to)->ConvertColorModel(from->get()); }};
    }, 1.5);
    Add("i420_to_bgr/opencv", [] {
        auto planes = std::make_shared<cv::Mat>(kHeight * 3 / 2, kWidth, CV_8UC1);
        cv::RNG(1).fill(*planes, cv::RNG::UNIFORM, 0, 256);
        auto out = std::make_shared<cv::Mat>();
        return Case{[=] { cv::cvtColor(*planes, *out, cv::COLOR_YUV2BGR_I420); }};
    }, 1.5);
    Pair("resize_linear_half_C3", COLOR_MODEL_RGB, COLOR_MODEL_RGB,
         [](CImageImpl& f, CImageImpl& t) {
             t.Resize(&f, {0, 0, kWidth, kHeight}, {0, 0, kWidth / 2, kHeight / 2}, INTERPOLATION_LINEAR);
         },
         [](const cv::Mat& f, cv::Mat& t) { cv::resize(f, t, {kWidth / 2, kHeight / 2}, 0, 0, cv::INTER_LINEAR); }, 1,
         3, {}, kWidth / 2, kHeight / 2);
    // 16-bit and float: pixel models (x / 65535 and back, rounded), grey
    // (OpenCV's fixed-point weights: within 2) and a channel swap.
    const PixelModels toFloat{PIXEL_MODEL_16U, PIXEL_MODEL_32F}, toWide{PIXEL_MODEL_32F, PIXEL_MODEL_16U};
    const auto pixelModel = [](CImageImpl& f, CImageImpl& t) { t.ConvertPixelModel(&f, ALGORITHM_AUTOMATIC); };
    const auto colorModel = [](CImageImpl& f, CImageImpl& t) { t.ConvertColorModel(&f); };
    Pair("convert_16u_to_32f_C3", COLOR_MODEL_RGB, COLOR_MODEL_RGB, pixelModel,
         [](const cv::Mat& f, cv::Mat& t) { f.convertTo(t, CV_32F, 1.0 / 65535.0); }, 1, 6, {}, kWidth, kHeight,
         toFloat);
    FreshFrames("convert_16u_to_32f_C3", COLOR_MODEL_RGB, COLOR_MODEL_RGB, pixelModel, 6, toFloat);
    // The depth conversions' bands are of 32 rows or more, the channel swap's of 64.
    BandedMemcpy("convert_16u_to_32f_C3", 6, 12, 32, 6);
    BandedMemcpy("convert_16u_to_32f_C3", 6, 12, 32, 6, true);
    Pair("convert_32f_to_16u_C3", COLOR_MODEL_RGB, COLOR_MODEL_RGB, pixelModel,
         [](const cv::Mat& f, cv::Mat& t) { f.convertTo(t, CV_16U, 65535.0); }, 1, 12, {}, kWidth, kHeight, toWide);
    FreshFrames("convert_32f_to_16u_C3", COLOR_MODEL_RGB, COLOR_MODEL_RGB, pixelModel, 12, toWide);
    BandedMemcpy("convert_32f_to_16u_C3", 12, 6, 32, 12);
    BandedMemcpy("convert_32f_to_16u_C3", 12, 6, 32, 12, true);
    Pair("rgb_to_gray_16u", COLOR_MODEL_RGB, COLOR_MODEL_BW, [](CImageImpl& f, CImageImpl& t) { t.ConvertColorModel(&f); },
         [](const cv::Mat& f, cv::Mat& t) { cv::cvtColor(f, t, cv::COLOR_RGB2GRAY); }, 2, 6, {}, kWidth, kHeight,
         {PIXEL_MODEL_16U, PIXEL_MODEL_16U});
    Pair("rgb_to_bgr_32f", COLOR_MODEL_RGB, COLOR_MODEL_BGR, colorModel,
         [](const cv::Mat& f, cv::Mat& t) { cv::cvtColor(f, t, cv::COLOR_RGB2BGR); }, 0, 12, {}, kWidth, kHeight,
         {PIXEL_MODEL_32F, PIXEL_MODEL_32F});
    FreshFrames("rgb_to_bgr_32f", COLOR_MODEL_RGB, COLOR_MODEL_BGR, colorModel, 12, {PIXEL_MODEL_32F, PIXEL_MODEL_32F});
    BandedMemcpy("rgb_to_bgr_32f", 12, 12, 64, 12);
    BandedMemcpy("rgb_to_bgr_32f", 12, 12, 64, 12, true);
    // The image's buffer from a caller's buffer.
    Add("copy_from_buffer_C3/image", [] {
        auto to = std::make_shared<counted<CImageImpl>>(NewImage(COLOR_MODEL_RGB));
        auto from = std::make_shared<std::vector<std::uint8_t>>(std::size_t(kWidth) * kHeight * 3, 7);
        return Case{[=] { (*to)->CopyFromBuffer(from->data(), kWidth * 3); }};
    }, 3);
    Add("copy_from_buffer_C3/memcpy", [] {
        auto to = std::make_shared<std::vector<std::uint8_t>>(std::size_t(kWidth) * kHeight * 3);
        auto from = std::make_shared<std::vector<std::uint8_t>>(std::size_t(kWidth) * kHeight * 3, 7);
        return Case{[=] { std::memcpy(to->data(), from->data(), from->size()); }};
    }, 3);
}

void Filters()
{
    // Edges repeated on both sides: every pixel compares.
    const auto gauss3x3 = [](CImageImpl& f, CImageImpl& t) { t.FilterGauss3x3(&f); };
    Pair("gauss_3x3_C3", COLOR_MODEL_RGB, COLOR_MODEL_RGB, gauss3x3,
         [](const cv::Mat& f, cv::Mat& t) { cv::GaussianBlur(f, t, {3, 3}, 0, 0, cv::BORDER_REPLICATE); }, 1, 3);
    FreshFrames("gauss_3x3_C3", COLOR_MODEL_RGB, COLOR_MODEL_RGB, gauss3x3, 3, {});
    // The image's 5 × 5 Gauss kernel is (2 7 12 7 2) / 30 in each direction, OpenCV's
    // the sampled Gaussian of its size: the same work, the difference reported.
    Pair("gauss_5x5_C3", COLOR_MODEL_RGB, COLOR_MODEL_RGB, [](CImageImpl& f, CImageImpl& t) { t.FilterGauss5x5(&f); },
         [](const cv::Mat& f, cv::Mat& t) { cv::GaussianBlur(f, t, {5, 5}, 0, 0, cv::BORDER_REPLICATE); }, -1, 3);
    // The median narrows its ROI (the first row and column, the last two stay): the inside compares.
    Pair("median_3x3_C3", COLOR_MODEL_RGB, COLOR_MODEL_RGB,
         [](CImageImpl& f, CImageImpl& t) {
             const SIZE_2D_INT mask{3, 3};
             const POINT_2D_INT anchor{1, 1};
             t.FilterMedian(&f, &mask, &anchor);
         },
         [](const cv::Mat& f, cv::Mat& t) { cv::medianBlur(f, t, 3); }, 0, 3, {1, 1, kWidth - 3, kHeight - 3});
    // 16 bits and float (float differences in 1/65535).
    const PixelModels floats{PIXEL_MODEL_32F, PIXEL_MODEL_32F}, wide{PIXEL_MODEL_16U, PIXEL_MODEL_16U};
    Pair("gauss_3x3_32f_C3", COLOR_MODEL_RGB, COLOR_MODEL_RGB, gauss3x3,
         [](const cv::Mat& f, cv::Mat& t) { cv::GaussianBlur(f, t, {3, 3}, 0, 0, cv::BORDER_REPLICATE); }, 1, 12, {},
         kWidth, kHeight, floats);
    FreshFrames("gauss_3x3_32f_C3", COLOR_MODEL_RGB, COLOR_MODEL_RGB, gauss3x3, 12, floats);
    Pair("gauss_3x3_16u_C1", COLOR_MODEL_BW, COLOR_MODEL_BW, [](CImageImpl& f, CImageImpl& t) { t.FilterGauss3x3(&f); },
         [](const cv::Mat& f, cv::Mat& t) { cv::GaussianBlur(f, t, {3, 3}, 0, 0, cv::BORDER_REPLICATE); }, 1, 2, {},
         kWidth, kHeight, wide);
    Pair("median_3x3_32f_C1", COLOR_MODEL_BW, COLOR_MODEL_BW,
         [](CImageImpl& f, CImageImpl& t) {
             const SIZE_2D_INT mask{3, 3};
             const POINT_2D_INT anchor{1, 1};
             t.FilterMedian(&f, &mask, &anchor);
         },
         [](const cv::Mat& f, cv::Mat& t) { cv::medianBlur(f, t, 3); }, 0, 4, {1, 1, kWidth - 3, kHeight - 3}, kWidth,
         kHeight, floats);
}

void Pointwise()
{
    // In place on both sides: the same work every time once the first call has run.
    const auto inPlace = [](const std::string& name, std::function<void(CImageImpl&)> ours,
                            std::function<void(cv::Mat&)> theirs) {
        Add(name + "/image", [=] {
            auto image = std::make_shared<counted<CImageImpl>>(NewImage(COLOR_MODEL_RGB));
            Noise(**image, 2);
            cv::Mat reference = Mat(**image).clone();
            ours(**image);
            theirs(reference);
            return Case{[=] { ours(**image); }, MaxDiff(Mat(**image), reference), 0};
        }, 3);
        Add(name + "/opencv", [=] {
            auto image = std::make_shared<counted<CImageImpl>>(NewImage(COLOR_MODEL_RGB));
            Noise(**image, 2);
            auto m = std::make_shared<cv::Mat>(Mat(**image));
            return Case{[=] { (void)image; theirs(*m); }};
        }, 3);
    };
    inPlace("threshold_C3", [](CImageImpl& i) { i.ThresholdAboveInt(128, 128); },
            [](cv::Mat& m) { cv::threshold(m, m, 128, 255, cv::THRESH_TRUNC); });
    inPlace("add_constant_C3", [](CImageImpl& i) { i.AddInt(20); }, [](cv::Mat& m) { cv::add(m, cv::Scalar::all(20), m); });
    Add("add_image_C3/image", [] {
        auto a = std::make_shared<counted<CImageImpl>>(NewImage(COLOR_MODEL_RGB));
        auto b = std::make_shared<counted<CImageImpl>>(NewImage(COLOR_MODEL_RGB));
        Noise(**a, 3);
        Noise(**b, 4);
        cv::Mat reference;
        cv::add(Mat(**a), Mat(**b), reference);
        (*a)->Add(b->get());
        return Case{[=] { (*a)->Add(b->get()); }, MaxDiff(Mat(**a), reference), 0};
    }, 6);
    Add("add_image_C3/opencv", [] {
        auto a = std::make_shared<counted<CImageImpl>>(NewImage(COLOR_MODEL_RGB));
        auto b = std::make_shared<counted<CImageImpl>>(NewImage(COLOR_MODEL_RGB));
        Noise(**a, 3);
        Noise(**b, 4);
        auto ma = std::make_shared<cv::Mat>(Mat(**a));
        auto mb = std::make_shared<cv::Mat>(Mat(**b));
        return Case{[=] { (void)a, (void)b; cv::add(*ma, *mb, *ma); }};
    }, 6);
}

void Statistics()
{
    const auto grey = [](const std::string& name, std::function<double(CImageImpl&)> ours,
                         std::function<double(const cv::Mat&)> theirs) {
        Add(name + "/image", [=] {
            auto image = std::make_shared<counted<CImageImpl>>(NewImage(COLOR_MODEL_BW));
            Noise(**image, 5);
            const int difference = std::abs(ours(**image) - theirs(Mat(**image))) < 1e-3 ? 0 : 1;
            return Case{[=] { benchmark::DoNotOptimize(ours(**image)); }, difference, 0};
        }, 1);
        Add(name + "/opencv", [=] {
            auto image = std::make_shared<counted<CImageImpl>>(NewImage(COLOR_MODEL_BW));
            Noise(**image, 5);
            const cv::Mat m = Mat(**image);
            return Case{[=] { (void)image; benchmark::DoNotOptimize(theirs(m)); }};
        }, 1);
    };
    grey("min_max_C1",
         [](CImageImpl& i) {
             double low = 0, high = 0;
             i.GetMinMax(&low, &high);
             return low * 255.0 + high * 255.0 * 1000.0;
         },
         [](const cv::Mat& m) {
             double low = 0, high = 0;
             cv::minMaxLoc(m, &low, &high);
             return low + high * 1000.0;
         });
    grey("mean_stddev_C1",
         [](CImageImpl& i) {
             double mean = 0, deviation = 0;
             i.GetMeanStdDev(&mean, &deviation);
             return mean * 255.0 + deviation * 255.0 * 1000.0;
         },
         [](const cv::Mat& m) {
             cv::Scalar mean, deviation;
             cv::meanStdDev(m, mean, deviation);
             return mean[0] + deviation[0] * 1000.0;
         });
}

}  // namespace

int main(int argc, char** argv)
{
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{1920, 1080}}) {
        kWidth = width;
        kHeight = height;
        Conversions();
        Filters();
        Pointwise();
        Statistics();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
