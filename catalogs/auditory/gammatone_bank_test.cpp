// The built-in banks: every value of the stored 64-band table against the
// design's formulas (centre frequency, bandwidth, the A, B and G terms), to
// seven significant digits; the 32-band bank's rows; the combo texts; the
// sections a row gives.
#include "catalogs/auditory/gammatone_bank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace gammatone_bank_test {

using namespace Qev::auditory;
using Complex = std::complex<double>;

// The design of channel i (1 to 64): its centre frequency and its row, A0/G,
// A11/G, A12/G, A13/G, A14/G, A2, B0, B1, B2, G, unrounded.
struct Design {
    double centre;
    CoefficientRow row;
};

Design Designed(int i)
{
    constexpr double pi = std::numbers::pi;
    const double fs = kDesignRate, t = 1.0 / fs, top = fs / 2.0, q = kEarQ * kMinBandwidth;
    const double cf = -q + std::exp(i * (std::log(kLowestCentre + q) - std::log(top + q)) / kDesignBands) * (top + q);
    const double erb = cf / kEarQ + kMinBandwidth;
    const double b = 1.019 * 2.0 * pi * erb;
    const double c = std::cos(2.0 * pi * cf * t), s = std::sin(2.0 * pi * cf * t), e = std::exp(b * t);
    const double plus = std::sqrt(3.0 + std::pow(2.0, 1.5)), minus = std::sqrt(3.0 - std::pow(2.0, 1.5));
    const double a0 = t, a2 = 0.0, b0 = 1.0, b1 = -2.0 * c / e, b2 = std::exp(-2.0 * b * t);
    const double a11 = -(2.0 * t * c / e + 2.0 * plus * t * s / e) / 2.0;
    const double a12 = -(2.0 * t * c / e - 2.0 * plus * t * s / e) / 2.0;
    const double a13 = -(2.0 * t * c / e + 2.0 * minus * t * s / e) / 2.0;
    const double a14 = -(2.0 * t * c / e - 2.0 * minus * t * s / e) / 2.0;
    const Complex j(0.0, 1.0);
    const Complex e4 = std::exp(4.0 * j * pi * cf * t);
    const auto p = [&](double sk) {
        return -2.0 * e4 * t + 2.0 * std::exp(-b * t + 2.0 * j * pi * cf * t) * t * (c + sk);
    };
    const Complex d = -2.0 * std::exp(-2.0 * b * t) - 2.0 * e4 + 2.0 * (1.0 + e4) * std::exp(-b * t);
    const double g = std::abs(p(-minus * s) * p(minus * s) * p(-plus * s) * p(plus * s) / std::pow(d, 4));
    return {cf, {a0 / g, a11 / g, a12 / g, a13 / g, a14 / g, a2, b0, b1, b2, g}};
}

// Whether the stored value is the designed one rounded to seven significant
// digits: within half a unit of the seventh digit (and a whisker for the
// last bit of the functions).
bool SevenDigits(double stored, double designed)
{
    if (designed == 0.0)
        return stored == 0.0;
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(designed))) - 6.0);
    return std::fabs(stored - designed) <= 0.5 * unit * (1.0 + 1e-9);
}

TEST(GammatoneBank, EveryStoredValueIsItsFormulaToSevenDigits)
{
    for (int i = 1; i <= kDesignBands; ++i) {
        const Design design = Designed(i);
        const CoefficientRow& stored = kGammatone64[static_cast<std::size_t>(i - 1)];
        for (std::size_t k = 0; k < kCoefficients; ++k)
            EXPECT_TRUE(SevenDigits(stored[k], design.row[k]))
                << "row " << i - 1 << " column " << k << ": " << stored[k] << " for " << design.row[k];
    }
    // Highest frequency first: about 10420.6 Hz down to 100 Hz.
    EXPECT_NEAR(Designed(1).centre, 10420.6, 0.05);
    EXPECT_NEAR(Designed(kDesignBands).centre, 100.0, 1e-9);
}

TEST(GammatoneBank, TheBuiltInBanksAndTheirItems)
{
    EXPECT_EQ(BankItemText(kBuiltInBanks[0]), "Gammatone - bands: 64");
    EXPECT_EQ(BankItemText(kBuiltInBanks[1]), "Gammatone - bands: 32");
    const std::vector<CoefficientRow> all = BankRows(kBuiltInBanks[0]);
    const std::vector<CoefficientRow> half = BankRows(kBuiltInBanks[1]);
    ASSERT_EQ(all.size(), 64u);
    ASSERT_EQ(half.size(), 32u);
    for (std::size_t r = 0; r < 32; ++r)
        EXPECT_EQ(half[r], kGammatone64[2 * r]) << r;
}

// The first section's numerator is the stored A0/G, A11/G, A2; the others G
// times the stored A0/G, A1k/G, A2; every denominator B0, B1, B2.
TEST(GammatoneBank, ARowGivesFourSections)
{
    const CoefficientRow row = {2.0, 3.0, 5.0, 7.0, 11.0, 13.0, 1.0, 17.0, 19.0, 0.5};
    const std::array<double, 24> expected = {2.0, 3.0, 13.0, 1.0, 17.0, 19.0, 1.0, 2.5, 6.5,  1.0, 17.0, 19.0,
                                             1.0, 3.5, 6.5,  1.0, 17.0, 19.0, 1.0, 5.5, 6.5, 1.0, 17.0, 19.0};
    EXPECT_EQ(SectionTaps(row), expected);
}

}  // namespace gammatone_bank_test
