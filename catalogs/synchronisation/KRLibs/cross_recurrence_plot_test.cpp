// The cross-recurrence engine: the two-series rule, its setters and their
// failures, and random pairs of series against the matrices scipy's cdist
// gives for them (reference/, written by make_reference_matrices.py).
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "catalogs/synchronisation/KRLibs/cross_recurrence_plot.h"
#include "catalogs/synchronisation/KRLibs/recurrence_test_support.h"

namespace cross_recurrence_plot_test {

using KRLibs::CKRCrossRecurrencePlot;
using namespace KRLibs::testing;

std::vector<std::string> CrossPlot(const std::vector<double>& first, const std::vector<double>& second,
                                   std::int32_t channels, double epsilon, double order)
{
    CKRCrossRecurrencePlot engine;
    const auto rows = static_cast<std::int32_t>(first.size()) / channels;
    const auto columns = static_cast<std::int32_t>(second.size()) / channels;
    engine.SetSize(rows, columns);
    engine.SetNumChannels(channels);
    engine.SetEpsilon(epsilon);
    engine.SetOrder(order);
    return Rows(engine(first.data(), second.data()), rows, columns);
}

struct CrossCase {
    const char* name;
    std::vector<double> first;
    std::vector<double> second;
    std::int32_t channels;
    double epsilon;
    double order;
    std::vector<std::string> rows;
};

TEST(CrossRecurrencePlot, TheRecurrenceRuleBetweenTwoSeries)
{
    const CrossCase cases[] = {
        {"0 2 against 0 1 5", {0, 2}, {0, 1, 5}, 1, 1.5, 2, {"110", "010"}},
        {"a distance equal to epsilon", {0, 2}, {0, 1, 5}, 1, 1.0, 2, {"100", "000"}},
        {"(0, 0) against (3, 4): order 1", {0, 0}, {3, 4}, 2, 7.0001, 1, {"1"}},
        {"(0, 0) against (3, 4): order 2 at 5", {0, 0}, {3, 4}, 2, 5, 2, {"0"}},
        {"(0, 0) against (3, 4): maximum norm", {0, 0}, {3, 4}, 2, 4.0001, -1, {"1"}},
    };
    for (const CrossCase& c : cases)
        EXPECT_EQ(CrossPlot(c.first, c.second, c.channels, c.epsilon, c.order), c.rows) << c.name;
}

TEST(CrossRecurrencePlot, OneThresholdPerRowOfTheFirstSeries)
{
    CKRCrossRecurrencePlot engine;
    engine.SetSize(2, 3);
    engine.SetNumChannels(1);
    engine.SetEpsilon(100);
    const double thresholds[] = {0, 2};
    engine.SetMultipleEpsilon(thresholds);
    engine.SetUseMultipleEpsilons(true);
    const double first[] = {0, 2};
    const double second[] = {0, 1, 5};
    EXPECT_EQ(Rows(engine(first, second), 2, 3), (std::vector<std::string>{"000", "010"}));
}

TEST(CrossRecurrencePlot, SettersRefuseWhatTheEngineCannotUseAndChangeNothing)
{
    CKRCrossRecurrencePlot engine;
    const std::string positive =
        "CKRCrossRecurrencePlot::SetSize -- The number of rows and columns must be a positive number.\n";
    EXPECT_EQ(ThrownText([&] { engine.SetSize(0, 3); }), positive);
    EXPECT_EQ(ThrownText([&] { engine.SetSize(3, -1); }), positive);
    EXPECT_EQ(engine(nullptr, nullptr), nullptr);
    engine.SetSize(4, 6);
    const double thresholds[] = {1, 2, 3, 4};
    engine.SetMultipleEpsilon(thresholds);
    EXPECT_EQ(ThrownText([&] { engine.SetSize(1 << 29, 1); }),
              "CKRCrossRecurrencePlot::SetSize -- The number of rows is too big. Cannot allocate memory.\n");
    EXPECT_EQ(ThrownText([&] { engine.SetSize(2, 1 << 28); }),
              "CKRCrossRecurrencePlot::SetSize -- The size is too big. Cannot allocate memory.\n");
    EXPECT_EQ(engine.GetNumRows(), 4);
    EXPECT_EQ(engine.GetNumColumns(), 6);
    EXPECT_EQ(ThrownText([&] { engine.SetNumChannels(0); }),
              "CKRCrossRecurrencePlot::SetNumChannels -- The number of channels must be a positive number.\n");
    EXPECT_EQ(ThrownText([&] { engine.SetEpsilon(-1); }),
              "CKRCrossRecurrencePlot::SetEpsilon -- Epsilon should not be a negative number.\n");
    const double negative[] = {1, -2, 3, 4};
    EXPECT_EQ(ThrownText([&] { engine.SetMultipleEpsilon(negative); }),
              "CKRCrossRecurrencePlot::SetMultipleEpsilon -- Epsilon should not be a negative number.\n");
    EXPECT_EQ(std::vector<double>(engine.GetMultipleEpsilon(), engine.GetMultipleEpsilon() + 4),
              (std::vector<double>{1, 2, 3, 4}));
    // A new size keeps the thresholds of the rows it shares.
    engine.SetSize(2, 2);
    EXPECT_EQ(std::vector<double>(engine.GetMultipleEpsilon(), engine.GetMultipleEpsilon() + 2),
              (std::vector<double>{1, 2}));
}

TEST(CrossRecurrencePlot, RandomPairsGiveTheMatricesOfScipysCdist)
{
    const Series first = ReadSeries("first_series.txt");
    const Series second = ReadSeries("second_series.txt");
    ASSERT_EQ(first.channels, second.channels);
    for (const ReferenceCase& c : kReferenceOrders) {
        const std::string file = std::string("cross_") + c.file;
        const std::vector<std::string> expected = ReadRows(file);
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(first.count)) << file;
        EXPECT_EQ(CrossPlot(first.samples, second.samples, first.channels, kReferenceEpsilon, c.order), expected)
            << file;
    }
}

}  // namespace cross_recurrence_plot_test
