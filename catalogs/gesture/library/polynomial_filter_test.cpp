// The polynomial filter over real temporal data of the base datatypes: its
// coefficients, the settings it refuses, the zero history, constants and
// cubic streams, and every output of both modes against a least-squares
// cubic fitted per window by an independent solver.
#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "catalogs/base_datatypes/media/temporal_data.h"
#include "catalogs/base_datatypes/testing/media_fixture.h"
#include "catalogs/gesture/library/polynomial_filter.h"

namespace Qev {
namespace {

class PolynomialFilterTest : public ::testing::Test {
protected:
    // A temporal data of `channels` channels of `samples` samples.
    IStaticTimeSeries* NewSeries(std::int32_t samples, std::int32_t channels = 1)
    {
        counted<CTemporalDataInitInfoImpl> info = m_services.NewInitInfo<CTemporalDataInitInfoImpl>("temporal_data");
        info->SetChannels(channels);
        info->SetSamplesPerChannel(samples);
        info->SetSamplingRate(100.0);
        info->SetRange(-1e12, 1e12);
        counted<CTemporalDataImpl> data = m_services.New<CTemporalDataImpl>("temporal_data");
        data->Init(info.get());
        m_series.push_back(data);
        return data.get();
    }

    testing::MediaServices m_services;
    std::vector<counted<CTemporalDataImpl>> m_series;
};

// Feeds a stream to a filter set up on `series` and collects, per Apply, the
// values it wrote over the series' samples. Sliding: every Apply sees the
// last S stream samples up to the next one (zeros before the stream starts);
// block: every Apply brings the next S samples.
std::vector<std::vector<double>> Filtered(CPolynomialFilter& filter, IStaticTimeSeries& series, bool sliding,
                                          const std::vector<double>& stream)
{
    const int s = series.GetNumSamples();
    std::vector<std::vector<double>> outputs;
    const std::size_t applies = sliding ? stream.size() : stream.size() / static_cast<std::size_t>(s);
    for (std::size_t a = 0; a < applies; ++a) {
        double* x = series.GetChannelData(0);
        for (int k = 0; k < s; ++k) {
            const std::int64_t index = sliding ? static_cast<std::int64_t>(a) - (s - 1) + k
                                               : static_cast<std::int64_t>(a) * s + k;
            x[k] = index < 0 ? 0.0 : stream[static_cast<std::size_t>(index)];
        }
        filter.Apply();
        outputs.emplace_back(x, x + s);
    }
    return outputs;
}

int Factorial(int d)
{
    return d <= 1 ? 1 : d * Factorial(d - 1);
}

TEST_F(PolynomialFilterTest, FiveNodesGiveTheFourColumnsOfTheCubic)
{
    std::vector<double> matrix;
    ASSERT_TRUE(CPolynomialFilter::BuildCoefficients(5, matrix));
    ASSERT_EQ(matrix.size(), 20u);
    const double columns[4][5] = {{-3.0 / 35, 12.0 / 35, 17.0 / 35, 12.0 / 35, -3.0 / 35},
                                  {1.0 / 12, -8.0 / 12, 0.0, 8.0 / 12, -1.0 / 12},
                                  {2.0 / 14, -1.0 / 14, -2.0 / 14, -1.0 / 14, 2.0 / 14},
                                  {-1.0 / 12, 2.0 / 12, 0.0, -2.0 / 12, 1.0 / 12}};
    for (int j = 0; j < 4; ++j)
        for (int r = 0; r < 5; ++r)
            EXPECT_NEAR(matrix[static_cast<std::size_t>(r) * 4 + j], columns[j][r], 1e-15) << "row " << r << " col " << j;
}

TEST_F(PolynomialFilterTest, RefusesWindowsDelaysAndOrdersItCannotServeBeforeSizingAnything)
{
    struct Case {
        int window, delay, derivative;
        bool sliding, accepted;
    };
    const Case cases[] = {
        {5, 0, 0, true, true},    {4, 0, 0, true, false},   {6, 0, 0, true, false},   {3, 0, 0, true, false},
        {1, 0, 0, true, false},   {0, 0, 0, false, false},  {15, 8, 1, true, true},   {15, 9, 1, true, false},
        {15, 8, 3, false, true},  {15, 9, 3, false, false}, {15, -1, 0, true, false}, {-7, 0, 0, true, false},
        {-2147483647, 0, 0, true, false}, {7, 0, 4, true, false}, {7, 0, -1, false, false}, {7, 4, 3, true, true},
    };
    IStaticTimeSeries* series = NewSeries(3);
    for (const Case& c : cases) {
        CPolynomialFilter filter;
        EXPECT_EQ(filter.Setup(series, c.window, c.delay, c.sliding, c.derivative), c.accepted)
            << c.window << " " << c.delay << " " << c.derivative;
        EXPECT_EQ(filter.IsReady(), c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(filter.Coefficients().empty()) << "nothing built for a refused window " << c.window;
            // A refused filter leaves the series as it was.
            series->GetChannelData(0)[0] = 4.0;
            filter.Apply();
            EXPECT_EQ(series->GetChannelData(0)[0], 4.0);
        }
    }
    CPolynomialFilter filter;
    EXPECT_FALSE(filter.Setup(nullptr, 5, 0, true, 0));
    // A refused Setup after an accepted one leaves the filter empty.
    ASSERT_TRUE(filter.Setup(series, 5, 0, true, 0));
    EXPECT_FALSE(filter.Setup(series, 6, 0, true, 0));
    EXPECT_FALSE(filter.IsReady());
}

TEST_F(PolynomialFilterTest, TheHistoriesAreZeroAfterSetupAndSizedByTheModeAndTheSamples)
{
    struct Case {
        int samples, window;
        bool sliding;
        int blocks, length;
    };
    const Case cases[] = {
        {1, 15, true, 15, 31},  {20, 15, true, 0, 35},   {4, 15, true, 3, 31},
        {1, 15, false, 16, 32}, {20, 15, false, 1, 55}, {4, 5, false, 2, 17},
    };
    for (const Case& c : cases) {
        IStaticTimeSeries* series = NewSeries(c.samples, 2);
        CPolynomialFilter filter;
        ASSERT_TRUE(filter.Setup(series, c.window, 2, c.sliding, 1));
        EXPECT_EQ(filter.BlockCount(), c.blocks) << c.samples << " " << c.window << " " << c.sliding;
        EXPECT_EQ(filter.HistoryLength(), c.length);
        for (int channel = 0; channel < 2; ++channel) {
            const double* history = filter.History(channel);
            ASSERT_NE(history, nullptr);
            EXPECT_TRUE(std::all_of(history, history + c.length, [](double v) { return v == 0.0; }));
        }
        EXPECT_EQ(filter.History(2), nullptr);
        // A new Setup after some Applies starts from zero again.
        std::fill(series->GetChannelData(0), series->GetChannelData(0) + c.samples, 3.0);
        filter.Apply();
        ASSERT_TRUE(filter.Setup(series, c.window, 2, c.sliding, 1));
        EXPECT_TRUE(std::all_of(filter.History(0), filter.History(0) + c.length, [](double v) { return v == 0.0; }));
        filter.Clear();
        EXPECT_FALSE(filter.IsReady());
        EXPECT_EQ(filter.History(0), nullptr);
    }
}

TEST_F(PolynomialFilterTest, AConstantGivesItselfAndZeroDerivativesOnceTheHistoryHoldsOnlyIt)
{
    for (const bool sliding : {true, false}) {
        for (int d = 0; d <= 3; ++d) {
            IStaticTimeSeries* series = NewSeries(4);
            CPolynomialFilter filter;
            ASSERT_TRUE(filter.Setup(series, 9, 3, sliding, d));
            const std::vector<std::vector<double>> outputs =
                Filtered(filter, *series, sliding, std::vector<double>(200, 2.5));
            // The first outputs mix the constant with the zero history.
            EXPECT_NE(outputs.front().back(), d == 0 ? 2.5 : 0.0) << sliding << " " << d;
            for (double v : outputs.back())
                EXPECT_NEAR(v, d == 0 ? 2.5 : 0.0, 1e-12) << sliding << " " << d;
        }
    }
}

TEST_F(PolynomialFilterTest, ACubicStreamGivesSixForTheThirdDerivativeAndSixTForTheSecond)
{
    // Sliding with the delay H (nothing repeated) and block mode with any
    // delay, whose windows end before the newest sample: the fit is exact.
    struct Case {
        bool sliding;
        int samples, window, delay;
    };
    const Case cases[] = {{true, 1, 15, 8}, {true, 20, 15, 8}, {false, 5, 7, 4}, {false, 3, 11, 6}};
    std::vector<double> stream;
    for (int t = 0; t < 120; ++t)
        stream.push_back(static_cast<double>(t) * t * t);
    for (const Case& c : cases) {
        for (const int d : {2, 3}) {
            IStaticTimeSeries* series = NewSeries(c.samples);
            CPolynomialFilter filter;
            ASSERT_TRUE(filter.Setup(series, c.window, c.delay, c.sliding, d));
            const std::vector<std::vector<double>> outputs = Filtered(filter, *series, c.sliding, stream);
            const std::size_t a = outputs.size() - 1;
            const int newest = c.sliding ? static_cast<int>(a) : static_cast<int>(a) * c.samples + c.samples - 1;
            for (int k = 0; k < c.samples; ++k) {
                const int t = newest - (c.samples - 1) + k - c.delay;  // the sample evaluated
                EXPECT_NEAR(outputs[a][static_cast<std::size_t>(k)], d == 3 ? 6.0 : 6.0 * t, 1e-6 * t * t * t)
                    << c.sliding << " S " << c.samples << " N " << c.window << " d " << d << " k " << k;
            }
        }
    }
}

TEST_F(PolynomialFilterTest, SlidingWithTheDelayHReadsNothingOfTheNewestSample)
{
    IStaticTimeSeries* a = NewSeries(6);
    IStaticTimeSeries* b = NewSeries(6);
    CPolynomialFilter first, second;
    ASSERT_TRUE(first.Setup(a, 11, 6, true, 1));
    ASSERT_TRUE(second.Setup(b, 11, 6, true, 1));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> stream(60);
    for (double& v : stream)
        v = value(random);
    std::vector<double> other = stream;
    other.back() = 1000.0;
    EXPECT_EQ(Filtered(first, *a, true, stream).back(), Filtered(second, *b, true, other).back());
}

// The least-squares cubic through the N window samples of the extended
// stream (zeros before it, its newest sample repeated after it), by a QR
// decomposition; d! times its coefficient of t^d.
double FittedDerivative(const std::vector<double>& stream, std::int64_t newest, std::int64_t centre, int window,
                        int d)
{
    const int middle = (window - 1) / 2;
    Eigen::MatrixXd design(window, 4);
    Eigen::VectorXd values(window);
    for (int r = 0; r < window; ++r) {
        const double t = r - middle;
        for (int j = 0; j < 4; ++j)
            design(r, j) = std::pow(t, j);
        const std::int64_t index = std::min(centre - middle + r, newest);
        values(r) = index < 0 ? 0.0 : stream[static_cast<std::size_t>(index)];
    }
    const Eigen::VectorXd cubic = design.householderQr().solve(values);
    return Factorial(d) * cubic(d);
}

TEST_F(PolynomialFilterTest, EveryOutputIsTheLeastSquaresCubicOfItsWindowInBothModes)
{
    struct Case {
        bool sliding;
        int samples, window, delay;
    };
    const Case cases[] = {{true, 1, 15, 8}, {true, 1, 15, 0}, {true, 20, 15, 8}, {true, 4, 5, 1},
                          {true, 30, 21, 11}, {false, 1, 15, 8}, {false, 20, 15, 8}, {false, 7, 9, 0},
                          {false, 3, 15, 2}};
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> stream(300);
    for (double& v : stream)
        v = value(random);
    for (const Case& c : cases) {
        for (int d = 0; d <= 3; ++d) {
            IStaticTimeSeries* series = NewSeries(c.samples);
            CPolynomialFilter filter;
            ASSERT_TRUE(filter.Setup(series, c.window, c.delay, c.sliding, d));
            const std::vector<std::vector<double>> outputs = Filtered(filter, *series, c.sliding, stream);
            double worst = 0.0;
            for (std::size_t a = 0; a < outputs.size(); ++a) {
                const std::int64_t newest = c.sliding ? static_cast<std::int64_t>(a)
                                                      : static_cast<std::int64_t>(a) * c.samples + c.samples - 1;
                for (int k = 0; k < c.samples; ++k) {
                    const std::int64_t centre = newest - (c.samples - 1) + k - c.delay;
                    const double expected = FittedDerivative(stream, newest, centre, c.window, d);
                    worst = std::max(worst, std::fabs(outputs[a][static_cast<std::size_t>(k)] - expected));
                }
            }
            EXPECT_LT(worst, 1e-9) << c.sliding << " S " << c.samples << " N " << c.window << " D " << c.delay
                                   << " d " << d;
        }
    }
}

}  // namespace
}  // namespace Qev
