// The signal generators' tables and their continuous reading.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "catalogs/base_math/generators/signal_generators.h"

namespace signal_generators_test {

using namespace KRLibs;

template <class G>
std::vector<double> TableOf(int sampling, int signal, double offset, double amplitude, double phase = 0)
{
    G g;
    g.SetSamplingFrequency(sampling);
    g.SetSignalFrequency(signal);
    g.SetOffset(offset);
    g.SetAmplitude(amplitude);
    g.SetPhase(phase);
    g.InitTable();
    g.Compute();
    return g.Table();
}

TEST(SignalGenerators, TheWorkedTables)
{
    const std::vector<double> sine = TableOf<CKRSignalGeneratorSine>(44100, 440, 0, 1);
    ASSERT_EQ(sine.size(), 100u);
    EXPECT_EQ(sine[0], 0.0);
    EXPECT_EQ(sine[25], std::sin(0.5 * 3.1415926535));
    EXPECT_EQ(TableOf<CKRSignalGeneratorCosine>(44100, 440, 1, 2)[0], 3.0);
    // Square n = 5, triangle n = 8, sawtooth n = 5 (the middle keeps 0), zero.
    EXPECT_EQ(TableOf<CKRSignalGeneratorSquare>(10, 2, 1, 2), (std::vector<double>{3, 3, -1, -1, -1}));
    EXPECT_EQ(TableOf<CKRSignalGeneratorTriangle>(16, 2, 1, 2), (std::vector<double>{1, 2, 3, 2, 1, -1, -1, 1}));
    EXPECT_EQ(TableOf<CKRSignalGeneratorSawtooth>(10, 2, 1, 2), (std::vector<double>{1, 2, 0, 0, 1}));
    EXPECT_EQ(TableOf<CKRSignalGeneratorZero>(10, 2, 3, 2), (std::vector<double>(5, 3.0)));
    EXPECT_EQ(TableOf<CKRSignalGeneratorConstant>(10, 2, 3, 2), (std::vector<double>(5, 5.0)));
    // A positive phase delays the sine by that many samples.
    EXPECT_NEAR(TableOf<CKRSignalGeneratorSine>(100, 1, 0, 1, 10)[10], 0.0, 1e-15);
    // Cycles too short for a rise hold the offset (no division by zero).
    EXPECT_EQ(TableOf<CKRSignalGeneratorTriangle>(3, 1, 2, 5), (std::vector<double>{2, 2, 2}));
    EXPECT_EQ(TableOf<CKRSignalGeneratorSawtooth>(1, 1, 2, 5), (std::vector<double>{0}));
}

TEST(SignalGenerators, ReadsContinueTheWaveformAndARecomputeKeepsThePosition)
{
    CKRSignalGeneratorSine g;
    g.SetSamplingFrequency(44100);
    g.SetSignalFrequency(440);
    g.SetAmplitude(1);
    g.InitTable();
    g.Compute();
    const std::vector<double> table = g.Table();
    std::vector<double> first(4096), second(4096);
    g.GetSamples(first.data(), 4096);
    g.GetSamples(second.data(), 4096);
    for (int k = 0; k < 8192; ++k)
        EXPECT_EQ(k < 4096 ? first[k] : second[k - 4096], table[k % 100]) << k;
    EXPECT_EQ(g.readPosition, 92);
    g.SetAmplitude(2);
    g.Compute();
    double next = 0;
    g.GetSamples(&next, 1);
    EXPECT_EQ(next, 2 * table[92]);
    g.InitTable();
    EXPECT_EQ(g.readPosition, 0);
}

}  // namespace signal_generators_test
