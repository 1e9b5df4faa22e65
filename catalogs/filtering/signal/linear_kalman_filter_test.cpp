// The linear Kalman filter block made by the kernel and driven through its
// hooks: the sizes its dimensions give its matrices and outputs, resizing,
// the steps it makes (against OpenCV's Kalman filter over a noisy
// constant-velocity track, with and without a control vector) and the steps
// it refuses, which leave its state and outputs as they were.
#include <gtest/gtest.h>

#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "qev/IMatrix.h"
#include "sdk/testing/catalog_kernel.h"

namespace linear_kalman_filter_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kMeasure = "input_measure_vector";
constexpr const char* kControl = "input_control_vector";
const char* const kMatrixIDs[] = {"system_matrix",
                                  "measure_matrix",
                                  "control_matrix",
                                  "state_noise_covariance_matrix",
                                  "measure_noise_covariance_matrix",
                                  "initial_state_vector",
                                  "initial_state_covariance_matrix"};
const char* const kOutputIDs[] = {"estimated_state_vector", "estimated_measure_vector", "error_covariance_matrix",
                                  "gain_matrix", "residual_vector"};

IMatrix<double>& Cells(IDatatype* datatype) { return dynamic_cast<IMatrix<double>&>(*datatype); }

struct Size {
    std::int32_t rows;
    std::int32_t cols;
    bool operator==(const Size&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Size& s) { return out << s.rows << " x " << s.cols; }
Size SizeOf(IDatatype* datatype) { return {Cells(datatype).GetRows(), Cells(datatype).GetCols()}; }

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "[" + line + "]";
    return text;
}

std::vector<double> Values(IDatatype* datatype)
{
    const IMatrix<double>& m = Cells(datatype);
    return {m.GetData(), m.GetData() + m.GetRows() * m.GetCols()};
}

struct Filter {
    DrivenBlock block{"linear_kalman_filter"};

    IDatatype* Parameter(const char* id) { return Pins(block.Block()).GetParameters()->GetItem(id)->GetDatatype(); }
    bool Set(const char* id, std::int32_t rows, std::int32_t cols, const std::vector<double>& values)
    {
        return block.SetValue(id, "double-matrix", MatrixInitInfo("double-matrix", rows, cols).get(),
                              [&](IDatatype* d) { Cells(d).SetData(values.data()); });
    }
    // The model of the identity example: A = I, Q = 0, H picks the first two
    // components, R = 0, P0 = I, x0 = (5, 6, 7).
    void IdentityModel()
    {
        ASSERT_TRUE(Set("system_matrix", 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
        ASSERT_TRUE(Set("measure_matrix", 2, 3, {1, 0, 0, 0, 1, 0}));
        ASSERT_TRUE(Set("initial_state_covariance_matrix", 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
        ASSERT_TRUE(Set("initial_state_vector", 3, 1, {5, 6, 7}));
    }
    // The identity model with noise: Q = I / 2, R = I.
    void NoisyIdentityModel()
    {
        IdentityModel();
        ASSERT_TRUE(Set("state_noise_covariance_matrix", 3, 3, {0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5}));
        ASSERT_TRUE(Set("measure_noise_covariance_matrix", 2, 2, {1, 0, 0, 1}));
    }
    IMatrix<double>& Measure(std::int32_t rows = 2, std::int32_t cols = 1)
    {
        return Cells(block.FeedMatrix(kMeasure, "double-matrix", rows, cols));
    }
    std::vector<double> Output(const char* id) { return Values(block.Output(id)); }
    std::vector<std::vector<double>> Outputs()
    {
        std::vector<std::vector<double>> all;
        for (const char* id : kOutputIDs)
            all.push_back(Output(id));
        return all;
    }
};

TEST(LinearKalmanFilterBlock, ItsDefaultDimensionsSizeItsMatricesAndItsOutputs)
{
    Filter f;
    EXPECT_EQ(f.block.GetInt("state_dimension"), 3);
    EXPECT_EQ(f.block.GetInt("measure_dimension"), 2);
    EXPECT_EQ(f.block.GetInt("control_dimension"), 1);
    const Size parameters[] = {{3, 3}, {2, 3}, {3, 1}, {3, 3}, {2, 2}, {3, 1}, {3, 3}};
    for (std::size_t i = 0; i < std::size(kMatrixIDs); ++i) {
        EXPECT_EQ(SizeOf(f.Parameter(kMatrixIDs[i])), parameters[i]) << kMatrixIDs[i];
        auto* pin = Pins(f.block.Block()).GetParameters()->GetItem(kMatrixIDs[i]);
        EXPECT_FALSE(pin->IsDesignTimeInitInfo());
        EXPECT_FALSE(pin->IsRunTimeInitInfo());
    }
    EXPECT_FALSE(Pins(f.block.Block()).GetParameters()->GetItem("state_dimension")->IsRunTime());
    f.Measure();
    ASSERT_TRUE(f.block.Start());
    const Size outputs[] = {{3, 1}, {2, 1}, {3, 3}, {3, 2}, {2, 1}};
    for (std::size_t i = 0; i < std::size(kOutputIDs); ++i)
        EXPECT_EQ(SizeOf(f.block.Output(kOutputIDs[i])), outputs[i]) << kOutputIDs[i];
    f.block.Finish();
}

TEST(LinearKalmanFilterBlock, ADimensionChangeKeepsTheTopLeftValuesAndFiresTheSignatureChange)
{
    Filter f;
    ASSERT_TRUE(f.Set("system_matrix", 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_TRUE(f.Set("measure_matrix", 2, 3, {1, 2, 3, 4, 5, 6}));
    int changes = f.block.signatureChanges;
    ASSERT_TRUE(f.block.SetInt("state_dimension", 4));
    EXPECT_EQ(f.block.signatureChanges, changes + 1);
    EXPECT_EQ(Values(f.Parameter("system_matrix")),
              (std::vector<double>{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Values(f.Parameter("measure_matrix")), (std::vector<double>{1, 2, 3, 0, 4, 5, 6, 0}));
    EXPECT_EQ(SizeOf(f.Parameter("initial_state_vector")), (Size{4, 1}));
    EXPECT_EQ(SizeOf(f.Parameter("control_matrix")), (Size{4, 1}));
    ASSERT_TRUE(f.block.SetInt("state_dimension", 2));
    EXPECT_EQ(Values(f.Parameter("system_matrix")), (std::vector<double>{1, 2, 4, 5}));
    ASSERT_TRUE(f.block.SetInt("measure_dimension", 1));
    EXPECT_EQ(Values(f.Parameter("measure_matrix")), (std::vector<double>{1, 2}));
    EXPECT_EQ(SizeOf(f.Parameter("measure_noise_covariance_matrix")), (Size{1, 1}));
    ASSERT_TRUE(f.block.SetInt("control_dimension", 3));
    EXPECT_EQ(SizeOf(f.Parameter("control_matrix")), (Size{2, 3}));
    // The same value again: no matrix changes, the event still fires.
    changes = f.block.signatureChanges;
    ASSERT_TRUE(f.block.SetInt("state_dimension", 2));
    EXPECT_EQ(f.block.signatureChanges, changes + 1);
    EXPECT_EQ(Values(f.Parameter("system_matrix")), (std::vector<double>{1, 2, 4, 5}));
}

// Dimensions below 1 and matrices of another size than their dimensions give
// are refused; the matrices stay as they were.
TEST(LinearKalmanFilterBlock, DimensionsBelowOneAndMatricesOfAnotherSizeAreRefused)
{
    Filter f;
    ASSERT_TRUE(f.Set("system_matrix", 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (const std::int32_t bad : {0, -1}) {
        EXPECT_FALSE(f.block.SetInt("state_dimension", bad));
        EXPECT_FALSE(f.block.SetInt("measure_dimension", bad));
        EXPECT_FALSE(f.block.SetInt("control_dimension", bad));
    }
    EXPECT_EQ(f.block.GetInt("state_dimension"), 3);
    EXPECT_FALSE(f.Set("system_matrix", 2, 2, {1, 0, 0, 1}));
    EXPECT_FALSE(f.Set("initial_state_vector", 1, 3, {1, 2, 3}));
    EXPECT_EQ(Values(f.Parameter("system_matrix")), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(SizeOf(f.Parameter("initial_state_vector")), (Size{3, 1}));
}

// A dimension past the largest side of the matrices is refused when set; one
// that a patch file written without its bound holds leaves them as they
// were, and the block then refuses to start, naming the first matrix that
// does not fit.
TEST(LinearKalmanFilterBlock, ADimensionTooLargeForItsMatricesFailsInitWithTheMatrixNamed)
{
    Filter f;
    EXPECT_FALSE(f.block.SetInt("state_dimension", 1'000'000));
    f.block.HoldInt("state_dimension", 1'000'000);
    EXPECT_EQ(SizeOf(f.Parameter("system_matrix")), (Size{3, 3}));
    f.Measure();
    f.block.messages.clear();
    EXPECT_FALSE(f.block.Start());
    ASSERT_FALSE(f.block.messages.empty()) << Joined(f.block.messages);
    EXPECT_EQ(f.block.messages.front(),
              "3: The parameter system_matrix is a 3 x 3 matrix, its dimensions ask for 1000000 x 1000000.\n");
    f.block.Finish();
}

// A stored block comes back with its dimensions and matrices, and its
// matrices still follow its dimensions.
TEST(LinearKalmanFilterBlock, AStoredBlockKeepsItsMatricesAndResizesThemAfterLoading)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* kalman = patch.Add("base", "linear_kalman_filter", "kalman");
    ASSERT_TRUE(SetInt(kalman, "state_dimension", 2));
    ASSERT_TRUE(SetParameter(kalman, "system_matrix", "double-matrix", [](IDatatype* d) {
        d->Init(MatrixInitInfo("double-matrix", 2, 2).get());
        const double values[] = {1, 0.5, 0, 1};
        Cells(d).SetData(values);
    }));
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "kalman.qevx");
    IBlock* copy = Labelled(*loaded.get(), "kalman");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ParameterInt(copy, "state_dimension"), 2);
    auto parameter = [&](const char* id) { return Pins(copy).GetParameters()->GetItem(id)->GetDatatype(); };
    EXPECT_EQ(Values(parameter("system_matrix")), (std::vector<double>{1, 0.5, 0, 1}));
    EXPECT_EQ(SizeOf(parameter("measure_matrix")), (Size{2, 2}));
    ASSERT_TRUE(SetInt(copy, "state_dimension", 3));
    EXPECT_EQ(Values(parameter("system_matrix")), (std::vector<double>{1, 0.5, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(SizeOf(parameter("initial_state_vector")), (Size{3, 1}));
}

TEST(LinearKalmanFilterBlock, CheckRefusesInputsThatAreNoColumnsOfTheirDimension)
{
    const struct {
        const char* name;
        Size measure;
        Size control;  // 0 x 0: not linked
        const char* message;
    } cases[] = {
        {"measure row", {1, 2}, {0, 0}, "0: The input measure vector must be a column vector.\n"},
        {"measure of 3", {3, 1}, {0, 0},
         "0: The size of the input measure vector does not match with the size of the measure matrix.\n"},
        {"control row", {2, 1}, {1, 2}, "0: The input control vector (if available) must be a column vector.\n"},
        {"control of 2", {2, 1}, {2, 1},
         "0: The size of the input control vector does not match with the size of the control matrix.\n"},
        {"both fit", {2, 1}, {1, 1}, nullptr},
        {"no control", {2, 1}, {0, 0}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Filter f;
        f.Measure(c.measure.rows, c.measure.cols);
        if (c.control.rows > 0)
            f.block.FeedMatrix(kControl, "double-matrix", c.control.rows, c.control.cols);
        f.block.messages.clear();
        EXPECT_EQ(f.block.Start(), c.message == nullptr);
        if (c.message) {
            ASSERT_FALSE(f.block.messages.empty());
            EXPECT_EQ(f.block.messages.front(), c.message);
        }
        f.block.Finish();
    }
}

TEST(LinearKalmanFilterBlock, WithTheIdentityModelTheFirstStepTakesTheMeasureAndKeepsTheThirdComponent)
{
    Filter f;
    f.IdentityModel();
    IMatrix<double>& z = f.Measure();
    ASSERT_TRUE(f.block.Start());
    EXPECT_EQ(f.Output("estimated_state_vector"), (std::vector<double>{0, 0, 0}));  // until the first step
    z.SetValue(0, 0, 1.5);
    z.SetValue(1, 0, -2.0);
    ASSERT_TRUE(f.block.Execute());
    EXPECT_EQ(f.Output("estimated_state_vector"), (std::vector<double>{1.5, -2.0, 7}));
    EXPECT_EQ(f.Output("estimated_measure_vector"), (std::vector<double>{5, 6}));
    EXPECT_EQ(f.Output("residual_vector"), (std::vector<double>{-3.5, -8}));
    EXPECT_EQ(f.Output("gain_matrix"), (std::vector<double>{1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(f.Output("error_covariance_matrix"), (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, 1}));
    for (const char* id : kOutputIDs)
        EXPECT_TRUE(f.block.Renewed(id)) << id;
    f.block.Finish();
    // Init starts again from x0 and P0.
    ASSERT_TRUE(f.block.Start());
    z.SetValue(0, 0, 0.0);
    ASSERT_TRUE(f.block.Execute());
    EXPECT_EQ(f.Output("estimated_measure_vector"), (std::vector<double>{5, 6}));
    f.block.Finish();
}

// Steps that cannot be made leave the state and every output as they were;
// the next good step goes on from the state before them.
TEST(LinearKalmanFilterBlock, RefusedStepsLeaveTheStateAndTheOutputsUnchanged)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::function<void(Filter&, IMatrix<double>&)> spoil;
        std::function<void(Filter&, IMatrix<double>&)> mend;
        const char* message;
    } cases[] = {
        {"H and R zero",
         [](Filter& f, IMatrix<double>&) {
             ASSERT_TRUE(f.Set("measure_matrix", 2, 3, {0, 0, 0, 0, 0, 0}));
             ASSERT_TRUE(f.Set("measure_noise_covariance_matrix", 2, 2, {0, 0, 0, 0}));
         },
         [](Filter& f, IMatrix<double>&) {
             ASSERT_TRUE(f.Set("measure_matrix", 2, 3, {1, 0, 0, 0, 1, 0}));
             ASSERT_TRUE(f.Set("measure_noise_covariance_matrix", 2, 2, {1, 0, 0, 1}));
         },
         "0: <MatrixInversion Exception>"},
        {"a NaN measure", [nan](Filter&, IMatrix<double>& z) { z.SetValue(1, 0, nan); },
         [](Filter&, IMatrix<double>& z) { z.SetValue(1, 0, 4.0); },
         "2: The input measure vector holds a value that is not finite: the step is skipped. The old values will be "
         "kept.\n"},
        {"an infinite model",
         [inf](Filter& f, IMatrix<double>&) {
             ASSERT_TRUE(f.Set("state_noise_covariance_matrix", 3, 3, {inf, 0, 0, 0, 0, 0, 0, 0, 0}));
         },
         [](Filter& f, IMatrix<double>&) {
             ASSERT_TRUE(f.Set("state_noise_covariance_matrix", 3, 3, {0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5}));
         },
         "2: The filter step gave a value that is not finite (see the model matrices): the step is skipped. The old "
         "values will be kept.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Filter f;
        Filter reference;
        f.NoisyIdentityModel();
        reference.NoisyIdentityModel();
        IMatrix<double>& z = f.Measure();
        IMatrix<double>& zr = reference.Measure();
        ASSERT_TRUE(f.block.Start());
        ASSERT_TRUE(reference.block.Start());
        z.SetValue(0, 0, 1.0);
        zr.SetValue(0, 0, 1.0);
        ASSERT_TRUE(f.block.Execute());
        ASSERT_TRUE(reference.block.Execute());
        const auto before = f.Outputs();
        for (const char* id : kOutputIDs)
            f.block.Renewed(id);
        c.spoil(f, z);
        f.block.messages.clear();
        EXPECT_FALSE(f.block.Execute());
        EXPECT_FALSE(f.block.Execute());
        // Reported once (the block base adds its own line for the failed
        // Execute).
        ASSERT_FALSE(f.block.messages.empty());
        EXPECT_EQ(f.block.messages.front(), c.message);
        EXPECT_EQ(std::count(f.block.messages.begin(), f.block.messages.end(), c.message), 1)
            << Joined(f.block.messages);
        EXPECT_EQ(f.Outputs(), before);
        for (const char* id : kOutputIDs)
            EXPECT_FALSE(f.block.Renewed(id)) << id;
        c.mend(f, z);
        z.SetValue(1, 0, 4.0);
        zr.SetValue(1, 0, 4.0);
        ASSERT_TRUE(f.block.Execute()) << Joined(f.block.messages);
        ASSERT_TRUE(reference.block.Execute());
        EXPECT_EQ(f.Outputs(), reference.Outputs());
        f.block.Finish();
        reference.block.Finish();
    }
}

TEST(LinearKalmanFilterBlock, AMeasureThatChangesItsSizeAfterCheckIsNotRead)
{
    Filter f;
    f.IdentityModel();
    IDatatype* z = f.block.FeedMatrix(kMeasure, "double-matrix", 2, 1);
    ASSERT_TRUE(f.block.Start());
    ASSERT_TRUE(f.block.Execute());
    const auto before = f.Outputs();
    z->Done();
    z->Init(MatrixInitInfo("double-matrix", 1, 1).get());
    f.block.messages.clear();
    EXPECT_FALSE(f.block.Execute());
    ASSERT_FALSE(f.block.messages.empty());
    EXPECT_EQ(f.block.messages[0],
              "3: The size of the input measure vector does not match with the size of the measure matrix.\n");
    EXPECT_EQ(f.Outputs(), before);
    f.block.Finish();
}

// ---- Against OpenCV's Kalman filter -----------------------------------------------------

cv::Mat CvOf(const std::vector<double>& values, int rows, int cols)
{
    return cv::Mat(rows, cols, CV_64F, const_cast<double*>(values.data())).clone();
}

void ExpectNear(const std::vector<double>& ours, const cv::Mat& theirs, double tolerance, const char* what)
{
    ASSERT_EQ(ours.size(), theirs.total()) << what;
    for (std::size_t i = 0; i < ours.size(); ++i)
        ASSERT_NEAR(ours[i], theirs.at<double>(static_cast<int>(i)), tolerance) << what << " element " << i;
}

// A point moving at constant velocity in the plane (state x, y, vx, vy),
// measured with Gaussian noise at every step; with a control, a known
// acceleration along x is applied (B = (0.5, 0, 1, 0)).
void CompareWithOpenCv(int steps, bool control)
{
    const std::vector<double> A = {1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::vector<double> H = {1, 0, 0, 0, 0, 1, 0, 0};
    const std::vector<double> B = {0.5, 0, 1, 0};
    const std::vector<double> Q = {1e-4, 0, 0, 0, 0, 1e-4, 0, 0, 0, 0, 1e-5, 0, 0, 0, 0, 1e-5};
    const std::vector<double> R = {0.01, 0.002, 0.002, 0.02};
    const std::vector<double> P0 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::vector<double> x0 = {0, 0, 0, 0};

    Filter f;
    ASSERT_TRUE(f.block.SetInt("state_dimension", 4));
    ASSERT_TRUE(f.Set("system_matrix", 4, 4, A));
    ASSERT_TRUE(f.Set("measure_matrix", 2, 4, H));
    ASSERT_TRUE(f.Set("control_matrix", 4, 1, B));
    ASSERT_TRUE(f.Set("state_noise_covariance_matrix", 4, 4, Q));
    ASSERT_TRUE(f.Set("measure_noise_covariance_matrix", 2, 2, R));
    ASSERT_TRUE(f.Set("initial_state_covariance_matrix", 4, 4, P0));
    ASSERT_TRUE(f.Set("initial_state_vector", 4, 1, x0));
    IMatrix<double>& z = f.Measure();
    IMatrix<double>* u = control ? &Cells(f.block.FeedMatrix(kControl, "double-matrix", 1, 1)) : nullptr;
    ASSERT_TRUE(f.block.Start());

    cv::KalmanFilter kf(4, 2, control ? 1 : 0, CV_64F);
    kf.transitionMatrix = CvOf(A, 4, 4);
    kf.measurementMatrix = CvOf(H, 2, 4);
    if (control)
        kf.controlMatrix = CvOf(B, 4, 1);
    kf.processNoiseCov = CvOf(Q, 4, 4);
    kf.measurementNoiseCov = CvOf(R, 2, 2);
    kf.errorCovPost = CvOf(P0, 4, 4);
    kf.statePost = CvOf(x0, 4, 1);

    std::mt19937_64 random(20261228);
    std::normal_distribution<double> noise(0.0, 0.1);
    double px = 0, py = 0, vx = 0.01, vy = -0.005;
    for (int k = 0; k < steps; ++k) {
        const double a = control ? 0.001 * std::sin(k * 0.01) : 0.0;
        px += vx + 0.5 * a;
        vx += a;
        py += vy;
        const double measured[] = {px + noise(random), py + noise(random)};
        z.SetValue(0, 0, measured[0]);
        z.SetValue(1, 0, measured[1]);
        cv::Mat zc(2, 1, CV_64F, const_cast<double*>(measured));
        if (control) {
            u->SetValue(0, 0, a);
            cv::Mat uc(1, 1, CV_64F, const_cast<double*>(&a));
            kf.predict(uc);
        } else {
            kf.predict();
        }
        const cv::Mat predictedMeasure = kf.measurementMatrix * kf.statePre;
        const cv::Mat residual = zc - predictedMeasure;
        kf.correct(zc);
        // OpenCV takes its gain from the transpose of S^-1 H Pp and updates
        // P as Pp - K H Pp: the rounding's asymmetric part of P grows there
        // (to about 1.5e-3 within 2000 steps of this model) unless P is kept
        // symmetric, as the filter's covariance is in exact arithmetic.
        kf.errorCovPost = 0.5 * (kf.errorCovPost + kf.errorCovPost.t());
        ASSERT_TRUE(f.block.Execute()) << "step " << k;
        SCOPED_TRACE(::testing::Message() << "step " << k);
        ExpectNear(f.Output("estimated_state_vector"), kf.statePost, 1e-9, "state");
        ExpectNear(f.Output("error_covariance_matrix"), kf.errorCovPost, 1e-9, "covariance");
        ExpectNear(f.Output("gain_matrix"), kf.gain, 1e-9, "gain");
        ExpectNear(f.Output("estimated_measure_vector"), predictedMeasure, 1e-9, "measure estimate");
        ExpectNear(f.Output("residual_vector"), residual, 1e-9, "residual");
        if (::testing::Test::HasFatalFailure())
            return;
    }
    f.block.Finish();
}

TEST(LinearKalmanFilterBlock, TenThousandStepsOfANoisyConstantVelocityTrackEqualOpenCvsFilter)
{
    CompareWithOpenCv(10'000, false);
}

TEST(LinearKalmanFilterBlock, WithAControlVectorLinkedItsStepsAddTheControlAsOpenCvsFilterDoes)
{
    CompareWithOpenCv(2'000, true);
}

}  // namespace linear_kalman_filter_test
