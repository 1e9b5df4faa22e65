// The recurrence engine: the tables of small series, its setters and their
// failures, and random series against the matrices scipy's cdist gives for
// them (reference/, written by make_reference_matrices.py).
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "catalogs/synchronisation/KRLibs/recurrence_plot.h"
#include "catalogs/synchronisation/KRLibs/recurrence_test_support.h"

namespace recurrence_plot_test {

using KRLibs::CKRRecurrencePlot;
using namespace KRLibs::testing;

// An engine for `channels` channels of samples (channel after channel).
std::vector<std::string> Plot(const std::vector<double>& samples, std::int32_t channels, double epsilon, double order)
{
    CKRRecurrencePlot engine;
    const auto n = static_cast<std::int32_t>(samples.size()) / channels;
    engine.SetSize(n);
    engine.SetNumChannels(channels);
    engine.SetEpsilon(epsilon);
    engine.SetOrder(order);
    return Rows(engine(samples.data()), n, n);
}

struct PlotCase {
    const char* name;
    std::vector<double> samples;
    std::int32_t channels;
    double epsilon;
    double order;
    std::vector<std::string> rows;
};

TEST(RecurrencePlot, TheRecurrenceRuleOnSmallSeries)
{
    const PlotCase cases[] = {
        {"one sample", {7}, 1, 0.5, 2, {"1"}},
        {"epsilon 0", {7}, 1, 0.0, 2, {"0"}},
        {"0 1 3, epsilon 1.5", {0, 1, 3}, 1, 1.5, 2, {"110", "110", "001"}},
        {"a distance equal to epsilon", {0, 1, 3}, 1, 1.0, 2, {"100", "010", "001"}},
        {"epsilon 0 everywhere", {0, 1, 3}, 1, 0.0, 2, {"000", "000", "000"}},
        // (0, 0) and (3, 4), channel after channel: distances 5, 7, 4.
        {"order 2 below 5", {0, 3, 0, 4}, 2, 5.0, 2, {"10", "01"}},
        {"order 2 above 5", {0, 3, 0, 4}, 2, 5.0001, 2, {"11", "11"}},
        {"order 1 at 7", {0, 3, 0, 4}, 2, 7.0, 1, {"10", "01"}},
        {"order 1 above 7", {0, 3, 0, 4}, 2, 7.0001, 1, {"11", "11"}},
        {"order 0 at 4", {0, 3, 0, 4}, 2, 4.0, 0, {"10", "01"}},
        {"order 0 above 4", {0, 3, 0, 4}, 2, 4.0001, 0, {"11", "11"}},
        {"negative order above 4", {0, 3, 0, 4}, 2, 4.0001, -2, {"11", "11"}},
        {"negative order at 4", {0, 3, 0, 4}, 2, 4.0, -2, {"10", "01"}},
        {"NaN sample", {0, std::numeric_limits<double>::quiet_NaN()}, 1, 1.0, 2, {"10", "00"}},
    };
    for (const PlotCase& c : cases)
        EXPECT_EQ(Plot(c.samples, c.channels, c.epsilon, c.order), c.rows) << c.name;
}

TEST(RecurrencePlot, OneThresholdPerRowChosenByTheRow)
{
    CKRRecurrencePlot engine;
    engine.SetSize(3);
    engine.SetNumChannels(1);
    engine.SetOrder(2);
    engine.SetEpsilon(10);
    const double thresholds[] = {1.5, 0, 2.5};
    engine.SetMultipleEpsilon(thresholds);
    engine.SetUseMultipleEpsilons(true);
    const double samples[] = {0, 1, 3};
    EXPECT_EQ(Rows(engine(samples), 3, 3), (std::vector<std::string>{"110", "000", "011"}));
    engine.SetUseMultipleEpsilons(false);
    EXPECT_EQ(Rows(engine(samples), 3, 3), (std::vector<std::string>{"111", "111", "111"}));
}

TEST(RecurrencePlot, SettersRefuseWhatTheEngineCannotUseAndChangeNothing)
{
    CKRRecurrencePlot engine;
    const std::string positive = "CKRRecurrencePlot::SetSize -- The size must be a positive number.\n";
    const std::string tooBig = "CKRRecurrencePlot::SetSize -- The size is too big. Cannot allocate memory.\n";
    EXPECT_EQ(ThrownText([&] { engine.SetSize(0); }), positive);
    EXPECT_EQ(ThrownText([&] { engine.SetSize(-3); }), positive);
    EXPECT_EQ(engine(nullptr), nullptr);  // nothing to compute before a size
    engine.SetSize(4);
    // 23171^2 is the first square of at least 2^29 entries.
    EXPECT_EQ(ThrownText([&] { engine.SetSize(23171); }), tooBig);
    EXPECT_EQ(ThrownText([&] { engine.SetSize(std::numeric_limits<std::int32_t>::max()); }), tooBig);
    EXPECT_EQ(engine.GetSize(), 4);

    EXPECT_EQ(ThrownText([&] { engine.SetEpsilon(-0.1); }),
              "CKRRecurrencePlot::SetEpsilon -- Epsilon should not be a negative number.\n");
    engine.SetEpsilon(0);
    EXPECT_EQ(engine.GetEpsilon(), 0);
    EXPECT_NE(ThrownText([&] { engine.SetNumChannels(0); }), "");
    EXPECT_EQ(engine.GetNumChannels(), 0);

    const double good[] = {1, 2, 3, 4};
    engine.SetMultipleEpsilon(good);
    const double bad[] = {1, 2, -0.5, 4};
    EXPECT_EQ(ThrownText([&] { engine.SetMultipleEpsilon(bad); }),
              "CKRRecurrencePlot::SetMultipleEpsilon -- Epsilon should not be a negative number.\n");
    EXPECT_EQ(std::vector<double>(engine.GetMultipleEpsilon(), engine.GetMultipleEpsilon() + 4),
              (std::vector<double>{1, 2, 3, 4}));
}

TEST(RecurrencePlot, ANewSizeKeepsTheThresholdsItShares)
{
    CKRRecurrencePlot engine;
    engine.SetSize(50);
    std::vector<double> thresholds(50);
    for (int k = 0; k < 50; ++k)
        thresholds[k] = k + 1;
    engine.SetMultipleEpsilon(thresholds.data());
    engine.SetSize(100);
    const double* grown = engine.GetMultipleEpsilon();
    EXPECT_EQ(std::vector<double>(grown, grown + 50), thresholds);
    EXPECT_EQ(std::vector<double>(grown + 50, grown + 100), std::vector<double>(50, 0.0));
    engine.SetSize(20);
    EXPECT_EQ(std::vector<double>(engine.GetMultipleEpsilon(), engine.GetMultipleEpsilon() + 20),
              std::vector<double>(thresholds.begin(), thresholds.begin() + 20));
}

TEST(RecurrencePlot, TheUnitStepAndThePNormFunctors)
{
    KRLibs::CKRHeaviside_T step;
    EXPECT_EQ(step(0.1), 1.0);
    EXPECT_EQ(step(0.0), 0.0);
    EXPECT_EQ(step(-0.0), 0.0);
    EXPECT_EQ(step(-1.0), 0.0);
    EXPECT_EQ(step(std::numeric_limits<double>::quiet_NaN()), 0.0);
    const double values[] = {3, -4};
    const KRLibs::CKRGeometricPoint_T<double> point(2, values);
    EXPECT_EQ(KRLibs::CKRPNorm_T(1)(point), 7);
    EXPECT_EQ(KRLibs::CKRPNorm_T(0)(point), 4);
    EXPECT_EQ(point.GetNormOrder(), 2);  // the functor works on a copy
}

// ---- Against scipy ---------------------------------------------------------------

TEST(RecurrencePlot, RandomSeriesGiveTheMatricesOfScipysCdist)
{
    const Series series = ReadSeries("first_series.txt");
    ASSERT_EQ(series.count, 40);
    ASSERT_EQ(series.channels, 3);
    for (const ReferenceCase& c : kReferenceOrders) {
        const std::vector<std::string> expected = ReadRows(c.file);
        ASSERT_EQ(expected.size(), 40u) << c.file;
        EXPECT_EQ(Plot(series.samples, series.channels, kReferenceEpsilon, c.order), expected) << c.file;
    }
}

}  // namespace recurrence_plot_test
