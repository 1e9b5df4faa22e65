// Six kernels of the catalogue on the CPU reference device (one thread, row
// by row) beside the same OpenCV call with one thread: the scalar add, the
// GT threshold, BGR (RGB) to grey, a 3 x 3 convolution with repeated edges, a
// mirror about the vertical axis and the linear resize to half size and to
// 7 / 10 of the size, on 640 x 480 and 1920 x 1080 images of 8-bit BGR and
// float RGB. Each pair first checks that both give the same image (8 bits:
// within 1 where the two round a tie differently; float: within 1e-5); the
// "exact" counter says whether they agree to the last bit.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "catalogs/cuda/kernels/arithmetic_operation.h"
#include "catalogs/cuda/kernels/convert.h"
#include "catalogs/cuda/kernels/filtering.h"
#include "catalogs/cuda/kernels/mirror.h"
#include "catalogs/cuda/kernels/resize.h"
#include "catalogs/cuda/kernels/scalar_arithmetic_op.h"
#include "catalogs/cuda/kernels/threshold_op.h"
#include "libs/cuda_runtime/cuda_runtime.h"

namespace {

namespace rt = Qev::cuda_runtime;
using u8 = unsigned char;

const int kSettings[3] = {32, 8, 1};
const cv::Size kSizes[] = {{640, 480}, {1920, 1080}};
const float kSmooth[9] = {0.0625f, 0.125f, 0.0625f, 0.125f, 0.25f, 0.125f, 0.0625f, 0.125f, 0.0625f};

// The CPU reference device for the life of the benchmark program.
rt::IBackend& Device()
{
    static const std::unique_ptr<rt::IBackend> backend = rt::MakeCpuReferenceBackend();
    static const rt::ScopedBackend scoped(*backend);
    return *backend;
}

cv::Mat RandomImage(cv::Size size, int type)
{
    cv::Mat image(size, type);
    cv::RNG random(248);
    if (CV_MAT_DEPTH(type) == CV_8U)
        random.fill(image, cv::RNG::UNIFORM, 0, 256);
    else
        random.fill(image, cv::RNG::UNIFORM, 0.0, 1.0);
    return image;
}

// One operation both ways: into dst from src (src may be changed in place).
struct Operation {
    std::function<void(cv::Mat& dst, const cv::Mat& src)> kernel;
    std::function<void(cv::Mat& dst, const cv::Mat& src)> opencv;
    std::function<cv::Mat(const cv::Mat& src)> makeDst;
};

template <class T>
constexpr int kType = std::is_same_v<T, u8> ? CV_8UC3 : CV_32FC3;

template <class T>
T* At(cv::Mat& m)
{
    return m.ptr<T>();
}
template <class T>
const T* At(const cv::Mat& m)
{
    return m.ptr<T>();
}
int Pitch(const cv::Mat& m) { return static_cast<int>(m.step); }

template <class T>
Operation Make(const std::string& name)
{
    const auto same = [](const cv::Mat& src) { return src.clone(); };
    const T value = std::is_same_v<T, u8> ? T(76) : T(0.3f);
    const T threshold = std::is_same_v<T, u8> ? T(128) : T(0.5f);
    if (name == "AddDouble")
        return {[=](cv::Mat& d, const cv::Mat&) {
                    cuda::scalar_arithmetic_op_add<3, T>(kSettings, At<T>(d), Pitch(d), value, d.cols, d.rows);
                },
                [=](cv::Mat& d, const cv::Mat&) { cv::add(d, cv::Scalar::all(double(value)), d); }, same};
    if (name == "Threshold")
        return {[=](cv::Mat& d, const cv::Mat&) {
                    cuda::threshold_op_GT<3, T>(kSettings, At<T>(d), Pitch(d), threshold, threshold, d.cols, d.rows);
                },
                [=](cv::Mat& d, const cv::Mat&) { cv::threshold(d, d, double(threshold), 0, cv::THRESH_TRUNC); },
                same};
    if (name == "ToGrey")
        return {[=](cv::Mat& d, const cv::Mat& s) {
                    if constexpr (std::is_same_v<T, u8>)
                        cuda::convert_bgr_to_bw<T>(kSettings, At<T>(d), Pitch(d), At<T>(s), Pitch(s), s.cols, s.rows);
                    else
                        cuda::convert_rgb_to_bw<T>(kSettings, At<T>(d), Pitch(d), At<T>(s), Pitch(s), s.cols, s.rows);
                },
                [=](cv::Mat& d, const cv::Mat& s) {
                    cv::cvtColor(s, d, std::is_same_v<T, u8> ? cv::COLOR_BGR2GRAY : cv::COLOR_RGB2GRAY);
                },
                [](const cv::Mat& s) { return cv::Mat(s.size(), CV_MAKETYPE(s.depth(), 1), cv::Scalar::all(0)); }};
    if (name == "Convolution3x3")
        return {[=](cv::Mat& d, const cv::Mat& s) {
                    cuda::filtering_convolution<3, T>(kSettings, At<T>(d), Pitch(d), At<T>(s), Pitch(s), kSmooth, 3,
                                                      3, s.cols, s.rows, 0, 0, s.cols, s.rows, 1.0f);
                },
                [=](cv::Mat& d, const cv::Mat& s) {
                    const cv::Mat k(3, 3, CV_32F, const_cast<float*>(kSmooth));
                    cv::filter2D(s, d, -1, k, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
                },
                same};
    if (name == "Mirror")
        return {[=](cv::Mat& d, const cv::Mat& s) {
                    cuda::mirror_vertical_axis<3, T>(kSettings, At<T>(d), Pitch(d), At<T>(s), Pitch(s), s.cols,
                                                     s.rows);
                },
                [=](cv::Mat& d, const cv::Mat& s) { cv::flip(s, d, 1); }, same};
    const auto resize = [=](cv::Mat& d, const cv::Mat& s) {
        cuda::resize_linear<3, T>(kSettings, At<T>(d), Pitch(d), d.cols, d.rows, At<T>(s), Pitch(s), s.cols, s.rows);
    };
    const auto opencvResize = [=](cv::Mat& d, const cv::Mat& s) {
        cv::resize(s, d, d.size(), 0, 0, cv::INTER_LINEAR);
    };
    if (name == "ResizeOdd")
        return {resize, opencvResize, [](const cv::Mat& s) {
                    return cv::Mat(cv::Size(s.cols * 7 / 10, s.rows * 7 / 10), s.type(), cv::Scalar::all(0));
                }};
    return {[=](cv::Mat& d, const cv::Mat& s) {
                cuda::resize_linear<3, T>(kSettings, At<T>(d), Pitch(d), d.cols, d.rows, At<T>(s), Pitch(s), s.cols,
                                          s.rows);
            },
            [=](cv::Mat& d, const cv::Mat& s) { cv::resize(s, d, d.size(), 0, 0, cv::INTER_LINEAR); },
            [](const cv::Mat& s) { return cv::Mat(s.size() / 2, s.type(), cv::Scalar::all(0)); }};
}

// "" when the two results agree.
std::string Disagreement(const cv::Mat& a, const cv::Mat& b)
{
    const double tolerance = a.depth() == CV_8U ? 1.0 : 1e-5;
    const double worst = cv::norm(a, b, cv::NORM_INF);
    if (worst > tolerance)
        return "the kernel and OpenCV differ by " + std::to_string(worst);
    return "";
}

template <class T>
void Run(benchmark::State& state, const std::string& name, bool opencv)
{
    Device();
    cv::setNumThreads(1);
    const cv::Size size = kSizes[state.range(0)];
    const Operation operation = Make<T>(name);
    const cv::Mat source = RandomImage(size, kType<T>);
    {
        cv::Mat mine = operation.makeDst(source), theirs = operation.makeDst(source);
        operation.kernel(mine, source);
        operation.opencv(theirs, source);
        const std::string disagreement = Disagreement(mine, theirs);
        if (!disagreement.empty()) {
            state.SkipWithError(disagreement.c_str());
            return;
        }
        state.counters["exact"] = cv::norm(mine, theirs, cv::NORM_INF) == 0 ? 1 : 0;
    }
    cv::Mat dst = operation.makeDst(source);
    for (auto _ : state) {
        if (opencv)
            operation.opencv(dst, source);
        else
            operation.kernel(dst, source);
        benchmark::DoNotOptimize(dst.data);
    }
    state.SetItemsProcessed(state.iterations());
}

#define QEV_PAIR(NAME)                                                                                    \
    void BM_##NAME##_Kernel8uBGR(benchmark::State& s) { Run<u8>(s, #NAME, false); }                       \
    void BM_##NAME##_OpenCV8uBGR(benchmark::State& s) { Run<u8>(s, #NAME, true); }                        \
    void BM_##NAME##_Kernel32fRGB(benchmark::State& s) { Run<float>(s, #NAME, false); }                   \
    void BM_##NAME##_OpenCV32fRGB(benchmark::State& s) { Run<float>(s, #NAME, true); }                    \
    BENCHMARK(BM_##NAME##_Kernel8uBGR)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);                    \
    BENCHMARK(BM_##NAME##_OpenCV8uBGR)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);                    \
    BENCHMARK(BM_##NAME##_Kernel32fRGB)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);                   \
    BENCHMARK(BM_##NAME##_OpenCV32fRGB)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)

QEV_PAIR(AddDouble);
QEV_PAIR(Threshold);
QEV_PAIR(ToGrey);
QEV_PAIR(Convolution3x3);
QEV_PAIR(Mirror);
QEV_PAIR(Resize);
// The 8-bit resize at an odd ratio (the float kernel's taps are its own,
// within 2e-4 of OpenCV's there).
void BM_ResizeOdd_Kernel8uBGR(benchmark::State& s) { Run<u8>(s, "ResizeOdd", false); }
void BM_ResizeOdd_OpenCV8uBGR(benchmark::State& s) { Run<u8>(s, "ResizeOdd", true); }
BENCHMARK(BM_ResizeOdd_Kernel8uBGR)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResizeOdd_OpenCV8uBGR)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
