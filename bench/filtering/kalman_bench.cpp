// 10^5 steps of a linear Kalman filter on a noisy constant-velocity track in
// the plane (state n = 4, measure m = 2), three ways in one run: the
// "linear_kalman_filter" block made by the kernel and executed through its
// hooks (its matrices read from and written to the kernel's datatypes each
// step), the filter step that the block runs, on the catalog's own matrices,
// and OpenCV's cv::KalmanFilter (predict, then correct) on the same model and
// measures. Each case reports steps per second (items_per_second).
#include <benchmark/benchmark.h>
#include <opencv2/video/tracking.hpp>

#include <random>
#include <vector>

#include "catalogs/filtering/matrix/tq_matrix.h"
#include "catalogs/filtering/signal/linear_kalman_step.h"
#include "qev/IMatrix.h"
#include "sdk/testing/catalog_kernel.h"

namespace kalman_bench {

using namespace Qev;
using namespace Qev::filtering;

constexpr int kSteps = 100'000;

const std::vector<double> kA = {1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1};
const std::vector<double> kH = {1, 0, 0, 0, 0, 1, 0, 0};
const std::vector<double> kQ = {1e-4, 0, 0, 0, 0, 1e-4, 0, 0, 0, 0, 1e-5, 0, 0, 0, 0, 1e-5};
const std::vector<double> kR = {0.01, 0, 0, 0.01};
const std::vector<double> kP0 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The measures, x and y of each step.
const std::vector<double>& Track()
{
    static const std::vector<double> track = [] {
        std::vector<double> values;
        std::mt19937_64 random(4);
        std::normal_distribution<double> noise(0.0, 0.1);
        for (int k = 0; k < kSteps; ++k) {
            values.push_back(0.01 * k + noise(random));
            values.push_back(-0.005 * k + noise(random));
        }
        return values;
    }();
    return track;
}

IMatrix<double>& Cells(IDatatype* datatype) { return dynamic_cast<IMatrix<double>&>(*datatype); }

void BM_KalmanBlock(benchmark::State& state)
{
    using namespace Qev::testing;
    DrivenBlock block("linear_kalman_filter");
    block.SetInt("state_dimension", 4);
    const auto set = [&](const char* id, int rows, int cols, const std::vector<double>& values) {
        block.SetValue(id, "double-matrix", MatrixInitInfo("double-matrix", rows, cols).get(),
                       [&](IDatatype* d) { Cells(d).SetData(values.data()); });
    };
    set("system_matrix", 4, 4, kA);
    set("measure_matrix", 2, 4, kH);
    set("state_noise_covariance_matrix", 4, 4, kQ);
    set("measure_noise_covariance_matrix", 2, 2, kR);
    set("initial_state_covariance_matrix", 4, 4, kP0);
    IMatrix<double>& z = Cells(block.FeedMatrix("input_measure_vector", "double-matrix", 2, 1));
    if (!block.Start()) {
        state.SkipWithError("the block does not start");
        return;
    }
    const std::vector<double>& track = Track();
    std::size_t k = 0;
    for (auto _ : state) {
        z.SetData(&track[2 * k]);
        if (!block.Execute()) {
            state.SkipWithError("a step failed");
            break;
        }
        k = (k + 1) % kSteps;
    }
    benchmark::DoNotOptimize(Cells(block.Output("estimated_state_vector")).GetData()[0]);
    block.Finish();
    state.SetItemsProcessed(state.iterations());
}

void BM_KalmanStep(benchmark::State& state)
{
    const CTQMatrix A(4, 4, kA.data()), H(2, 4, kH.data()), Q(4, 4, kQ.data()), R(2, 2, kR.data());
    CTQVector x(4);
    CTQMatrix P(4, 4, kP0.data());
    const std::vector<double>& track = Track();
    std::size_t k = 0;
    for (auto _ : state) {
        const CTQVector z(2, &track[2 * k]);
        KalmanStepResult next = LinearKalmanStep({A, H, Q, R, nullptr}, x, P, z);
        x = std::move(next.state);
        P = std::move(next.covariance);
        k = (k + 1) % kSteps;
    }
    benchmark::DoNotOptimize(x(0));
    state.SetItemsProcessed(state.iterations());
}

void BM_OpenCvKalman(benchmark::State& state)
{
    cv::KalmanFilter kf(4, 2, 0, CV_64F);
    kf.transitionMatrix = cv::Mat(4, 4, CV_64F, const_cast<double*>(kA.data())).clone();
    kf.measurementMatrix = cv::Mat(2, 4, CV_64F, const_cast<double*>(kH.data())).clone();
    kf.processNoiseCov = cv::Mat(4, 4, CV_64F, const_cast<double*>(kQ.data())).clone();
    kf.measurementNoiseCov = cv::Mat(2, 2, CV_64F, const_cast<double*>(kR.data())).clone();
    kf.errorCovPost = cv::Mat(4, 4, CV_64F, const_cast<double*>(kP0.data())).clone();
    kf.statePost = cv::Mat::zeros(4, 1, CV_64F);
    const std::vector<double>& track = Track();
    std::size_t k = 0;
    for (auto _ : state) {
        const cv::Mat z(2, 1, CV_64F, const_cast<double*>(&track[2 * k]));
        kf.predict();
        kf.correct(z);
        k = (k + 1) % kSteps;
    }
    benchmark::DoNotOptimize(kf.statePost.at<double>(0));
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_KalmanBlock)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KalmanStep)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCvKalman)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

}  // namespace kalman_bench

BENCHMARK_MAIN();
