// The FIR design measured: the gain of a constant input, the cut-off at about
// -6 dB, the stop band of each window, the even-tap high-pass, the refusals,
// and the single-sample filter against a plain convolution.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "catalogs/base_math/scalar/fir_design.h"

namespace fir_design_test {

using namespace Qev::math;

double Decibels(double gain) { return 20.0 * std::log10(gain); }

// The largest gain from the frequency to 0.5.
double StopBandPeak(const std::vector<double>& taps, double from)
{
    double peak = 0.0;
    for (double f = from; f <= 0.5; f += 0.0005)
        peak = std::max(peak, FirGain(taps, f));
    return peak;
}

TEST(FirDesign, AConstantInputSettlesAtTheSumOfTheTapsAndStartsAtTheFirstTap)
{
    for (FirType type : {FirType::LowPass, FirType::HighPass, FirType::BandPass})
        for (bool normalise : {true, false}) {
            const FirDesign design = DesignFir(type, 0.1, 0.3, 10, FirWindow::Hamming, normalise);
            ASSERT_EQ(design.taps.size(), 10u);
            FirFilter filter(design.taps);
            const double c = 2.5;
            const double sum = std::accumulate(design.taps.begin(), design.taps.end(), 0.0);
            EXPECT_DOUBLE_EQ(filter.Push(c), c * design.taps[0]);
            double y = 0;
            for (int k = 1; k < 10; ++k)
                y = filter.Push(c);
            EXPECT_NEAR(y, c * sum, 1e-12);
            EXPECT_NEAR(filter.Push(c), c * sum, 1e-12);
        }
    // Normalised: a low-pass passes a constant at gain 1, a high-pass stops it.
    const FirDesign low = DesignFir(FirType::LowPass, 0.1, 0, 31, FirWindow::Hann, true);
    EXPECT_NEAR(std::accumulate(low.taps.begin(), low.taps.end(), 0.0), 1.0, 1e-12);
    const FirDesign high = DesignFir(FirType::HighPass, 0.1, 0, 31, FirWindow::Hann, true);
    EXPECT_LT(std::fabs(std::accumulate(high.taps.begin(), high.taps.end(), 0.0)), 0.01);
    EXPECT_NEAR(FirGain(high.taps, 0.5), 1.0, 1e-12);
}

TEST(FirDesign, TheCutOffLiesAtAboutMinusSixDecibelsAndEachWindowHasItsStopBand)
{
    const struct {
        FirWindow window;
        double stopBandBelow;  // dB, 101 taps at cut-off 0.1
        double transition;     // where the stop band starts
    } cases[] = {
        {FirWindow::Rectangular, -20.5, 0.12}, {FirWindow::Bartlett, -25.0, 0.16}, {FirWindow::Hann, -43.5, 0.14},
        {FirWindow::Hamming, -52.5, 0.14},     {FirWindow::Blackman, -73.5, 0.16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.window));
        const FirDesign design = DesignFir(FirType::LowPass, 0.1, 0, 101, c.window, true);
        ASSERT_EQ(design.taps.size(), 101u);
        EXPECT_NEAR(Decibels(FirGain(design.taps, 0.1)), -6.02, 0.5);
        EXPECT_LT(Decibels(StopBandPeak(design.taps, c.transition)), c.stopBandBelow);
        EXPECT_NEAR(FirGain(design.taps, 0.0), 1.0, 1e-12);
    }
    // The high-pass and the band-pass mirror it.
    const FirDesign high = DesignFir(FirType::HighPass, 0.1, 0, 101, FirWindow::Hamming, true);
    EXPECT_NEAR(Decibels(FirGain(high.taps, 0.1)), -6.02, 0.5);
    EXPECT_LT(Decibels(FirGain(high.taps, 0.05)), -52.5);
    const FirDesign band = DesignFir(FirType::BandPass, 0.1, 0.3, 101, FirWindow::Hamming, true);
    EXPECT_NEAR(FirGain(band.taps, 0.2), 1.0, 1e-3);
    EXPECT_NEAR(Decibels(FirGain(band.taps, 0.1)), -6.02, 0.5);
    EXPECT_NEAR(Decibels(FirGain(band.taps, 0.3)), -6.02, 0.5);
    EXPECT_LT(Decibels(FirGain(band.taps, 0.02)), -52.5);
    EXPECT_LT(Decibels(FirGain(band.taps, 0.45)), -52.5);
}

// An even-length symmetric filter stops half the sampling rate: an even
// high-pass is made one tap shorter, with a last tap of 0.
TEST(FirDesign, AnEvenTapHighPassIsTheOddOneBeforeAZeroTap)
{
    const FirDesign even = DesignFir(FirType::HighPass, 0.2, 0, 10, FirWindow::Hann, true);
    const FirDesign odd = DesignFir(FirType::HighPass, 0.2, 0, 9, FirWindow::Hann, true);
    ASSERT_EQ(even.taps.size(), 10u);
    EXPECT_EQ(even.taps.back(), 0.0);
    EXPECT_EQ(std::vector<double>(even.taps.begin(), even.taps.end() - 1), odd.taps);
    EXPECT_NEAR(FirGain(even.taps, 0.5), 1.0, 1e-12);
    // The even band-pass is symmetric as designed.
    const FirDesign band = DesignFir(FirType::BandPass, 0.1, 0.4, 10, FirWindow::Hann, false);
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(band.taps[k], band.taps[9 - k], 1e-15);
}

TEST(FirDesign, DesignsThatCannotBeMadeSayWhy)
{
    EXPECT_EQ(DesignFir(FirType::BandPass, 0.4, 0.1, 10, FirWindow::Hann, true).failure,
              "the first cut-off frequency is not lower than the second");
    EXPECT_EQ(DesignFir(FirType::BandPass, 0.2, 0.2, 10, FirWindow::Hann, true).failure,
              "the first cut-off frequency is not lower than the second");
    EXPECT_EQ(DesignFir(FirType::LowPass, 0.0, 0, 10, FirWindow::Hann, true).failure,
              "the taps cannot be normalised: the filter passes no frequency of its band");
    EXPECT_EQ(DesignFir(FirType::LowPass, NAN, 0, 10, FirWindow::Hann, true).failure,
              "a cut-off frequency lies outside 0 to 0.5");
    EXPECT_EQ(DesignFir(FirType::LowPass, 0.1, 0, 0, FirWindow::Hann, true).failure,
              "the number of taps is less than 1");
    EXPECT_TRUE(DesignFir(FirType::LowPass, 0.0, 0, 10, FirWindow::Hann, false).failure.empty());
}

TEST(FirDesign, TheFilterIsTheConvolutionAndPrimingFillsTheDelayLine)
{
    const std::vector<double> taps = DesignFir(FirType::LowPass, 0.15, 0, 13, FirWindow::Blackman, true).taps;
    std::mt19937 random(7);
    std::normal_distribution<double> noise;
    std::vector<double> x(200);
    for (double& v : x)
        v = noise(random);
    FirFilter filter(taps);
    for (std::size_t t = 0; t < x.size(); ++t) {
        double expected = 0;
        for (std::size_t k = 0; k < taps.size() && k <= t; ++k)
            expected += taps[k] * x[t - k];
        EXPECT_NEAR(filter.Push(x[t]), expected, 1e-12) << t;
    }
    filter.Prime(4.0, 1000000000);
    EXPECT_NEAR(filter.Push(4.0), 4.0, 1e-12);
    FirFilter untouched(taps);
    untouched.Prime(4.0, 0);
    EXPECT_DOUBLE_EQ(untouched.Push(1.0), taps[0]);
}

}  // namespace fir_design_test
