// RR(epsilon, tau) and the CPR index: the tables of small curves, and random
// series against the rates and the correlations that scipy and numpy gave
// for them (KRLibs/reference/, written by make_reference_matrices.py).
#include <gtest/gtest.h>

#include <vector>

#include "catalogs/synchronisation/KRLibs/recurrence_test_support.h"
#include "catalogs/synchronisation/recurrence_rates.h"

namespace recurrence_rates_test {

using namespace KRLibs::testing;
using Qev::synchronisation::CprIndex;
using Qev::synchronisation::RecurrenceRate;

double Rate(const std::vector<double>& samples, std::int32_t tau, double epsilon)
{
    const double* channel = samples.data();
    return RecurrenceRate(&channel, 1, static_cast<std::int32_t>(samples.size()), tau, epsilon);
}

TEST(RecurrenceRates, TheFractionOfNearPairsTauApart)
{
    const std::vector<double> alternating = {0, 1, 0, 1, 0, 1};
    EXPECT_EQ(Rate(alternating, 1, 0.5), 0.0);
    EXPECT_EQ(Rate(alternating, 2, 0.5), 1.0);
    EXPECT_EQ(Rate(alternating, 3, 0.5), 0.0);
    // A distance equal to epsilon counts.
    EXPECT_EQ(Rate(alternating, 1, 1.0), 1.0);
    EXPECT_EQ(Rate({0, 1, 3}, 1, 1.0), 0.5);
    EXPECT_EQ(Rate({0, 1, 3}, 3, 1.0), 0.0);  // no pair
}

TEST(RecurrenceRates, TheCprIndexIsThePearsonCorrelationAndZeroForAConstantCurve)
{
    const double up[] = {1, 2, 3};
    const double down[] = {3, 2, 1};
    const double flat[] = {2, 2, 2};
    EXPECT_DOUBLE_EQ(CprIndex(up, up, 3), 1.0);
    EXPECT_DOUBLE_EQ(CprIndex(up, down, 3), -1.0);
    EXPECT_EQ(CprIndex(up, flat, 3), 0.0);
    EXPECT_EQ(CprIndex(up, down, 0), 0.0);
}

TEST(RecurrenceRates, RandomSeriesGiveTheRatesAndCorrelationsOfScipyAndNumpy)
{
    const Series first = ReadSeries("first_series.txt");
    const Series second = ReadSeries("second_series.txt");
    const auto channels = [](const Series& s, std::int32_t count) {
        std::vector<const double*> pointers;
        for (std::int32_t c = 0; c < count; ++c)
            pointers.push_back(s.samples.data() + static_cast<std::size_t>(c) * s.count);
        return pointers;
    };
    const std::vector<const double*> curves[] = {channels(first, 3), channels(first, 1), channels(second, 3)};
    const std::int32_t counts[] = {first.count, first.count, second.count};
    const Series rates = ReadSeries("recurrence_rates.txt");  // one curve per column here
    ASSERT_EQ(rates.count, 3);
    ASSERT_EQ(rates.channels, 10);
    std::vector<std::vector<double>> computed(3);
    for (std::int32_t k = 0; k < 3; ++k)
        for (std::int32_t tau = 1; tau <= 10; ++tau) {
            computed[k].push_back(RecurrenceRate(curves[k].data(), static_cast<std::int32_t>(curves[k].size()),
                                                 counts[k], tau, kReferenceEpsilon));
            EXPECT_DOUBLE_EQ(computed[k].back(), rates.samples[static_cast<std::size_t>((tau - 1) * 3 + k)])
                << "curve " << k << " tau " << tau;
        }
    const Series cpr = ReadSeries("cpr_matrix.txt");
    ASSERT_EQ(cpr.count, 3);
    for (std::int32_t i = 0; i < 3; ++i)
        for (std::int32_t j = 0; j < 3; ++j) {
            const double c = i == j ? 1.0 : std::max(0.0, CprIndex(computed[i].data(), computed[j].data(), 10));
            EXPECT_NEAR(c, cpr.samples[static_cast<std::size_t>(j * 3 + i)], 1e-12) << i << ", " << j;
        }
}

}  // namespace recurrence_rates_test
