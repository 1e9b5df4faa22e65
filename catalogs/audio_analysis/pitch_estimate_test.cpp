// The pitch estimate driven through its hooks on mono buffers of 1024 samples
// at 44100 Hz: the traces of Init and its refusals, the lag range shown by
// pairs of impulses, a 441 Hz sine, silence, estimates on the limits, limits
// that no domain allows (as a stored patch may hold them), and harmonic tones
// in noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "catalogs/base/audio/audio_test_buffers.h"
#include "qev/IScalarDatatypes.h"

namespace pitch_estimate_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kPitch = "pitch_estimate";
constexpr double kRate = 44100.0;
constexpr std::size_t kSamples = 1024;

double Output(DrivenBlock& block) { return dynamic_cast<IDouble&>(*block.Output("output_scalar")).GetValue(); }

// The estimates of the buffers, one Execute each, after Init on the first.
std::vector<double> Estimates(DrivenBlock& block, const std::vector<std::vector<double>>& buffers)
{
    IDatatype* input = block.Feed("input_buffer", "audio_buffer", "base");
    Fill(input, kRate, {buffers.front()});
    EXPECT_TRUE(block.Start());
    std::vector<double> estimates;
    for (const auto& buffer : buffers) {
        Fill(input, kRate, {buffer});
        EXPECT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("output_scalar"));
        estimates.push_back(Output(block));
    }
    return estimates;
}

double Estimate(DrivenBlock& block, const std::vector<double>& buffer) { return Estimates(block, {buffer}).back(); }

std::vector<double> Sine(double frequency, std::size_t n, std::size_t first = 0)
{
    std::vector<double> samples(n);
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = std::sin(2.0 * M_PI * frequency * static_cast<double>(first + i) / kRate);
    return samples;
}

// A parameter value set on its datatype, past the domain.
void Store(DrivenBlock& block, const char* id, double value)
{
    dynamic_cast<IDouble&>(*Pins(block.Block()).GetParameters()->GetItem(id)->GetDatatype()).SetValue(value);
}

TEST(PitchEstimate, InitTracesTheWindow)
{
    DrivenBlock block(kPitch);
    Fill(block.Feed("input_buffer", "audio_buffer", "base"), kRate, {std::vector<double>(kSamples, 0.0)});
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(block.messages, (std::vector<std::string>{"1: \nWindow Size=1024\t",
                                                        "1: Hop Size=1024 (23.219955 msec),\t",
                                                        "1: Overlap percentage: 0.000000 \n"}));
}

struct RefusalCase {
    const char* name;
    std::int32_t channels;
    std::int32_t windowSize;
    const char* error;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class PitchRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PitchRefusals, InitFailsWithTheText)
{
    const RefusalCase& c = GetParam();
    DrivenBlock block(kPitch);
    ASSERT_TRUE(block.SetInt("window_size", c.windowSize));
    Fill(block.Feed("input_buffer", "audio_buffer", "base"), kRate,
         Channels(static_cast<std::size_t>(c.channels), std::vector<double>(kSamples, 0.0)));
    EXPECT_FALSE(block.Start());
    EXPECT_NE(std::find(block.messages.begin(), block.messages.end(), std::string("3: ") + c.error),
              block.messages.end());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PitchRefusals,
    ::testing::Values(
        RefusalCase{"stereo", 2, 0, "Only mono audio allowed."},
        RefusalCase{"window512", 1, 2,
                    "Audio buffer wider than Window length. Choose longer Window or shorter audio buffer."},
        RefusalCase{"window256", 1, 1,
                    "\nAudio buffer wider than Window length. Choose longer Window or shorter audio buffer.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two impulses L samples apart: the autocorrelation is 1 at lag L and 0 at
// every lag but 0, so the estimate shows whether lag L is searched. At
// 44100 Hz between 30 and 5000 Hz the range runs from lag ceil(8.82) = 9 to
// ceil(1470) = 1470 held to 1023, less one: 1022, which is the upper neighbour
// of the last lag searched, 1021.
struct LagCase {
    std::size_t lag;
    double pitch;
};

class PitchLagRange : public ::testing::TestWithParam<LagCase> {};

TEST_P(PitchLagRange, ImpulsesApartByTheLag)
{
    const LagCase& c = GetParam();
    std::vector<double> buffer(kSamples, 0.0);
    buffer[0] = 1.0;
    buffer[c.lag] = 1.0;
    DrivenBlock block(kPitch);
    EXPECT_EQ(Estimate(block, buffer), c.pitch);
}

INSTANTIATE_TEST_SUITE_P(Lags, PitchLagRange,
                         ::testing::Values(LagCase{8, 0.0}, LagCase{9, 4900.0}, LagCase{100, 441.0},
                                           LagCase{1021, 44100.0 / 1021}, LagCase{1022, 0.0}),
                         [](const auto& info) { return "lag" + std::to_string(info.param.lag); });

TEST(PitchEstimate, A441HzSineGivesExactly441)
{
    DrivenBlock block(kPitch);
    EXPECT_EQ(Estimate(block, Sine(441.0, kSamples)), 441.0);
}

// No maximum above 0 in the range: no pitch, where fs / (N - 1) = 43.1085 Hz
// lay between the limits and was reported.
TEST(PitchEstimate, SilenceHasNoPitch)
{
    DrivenBlock block(kPitch);
    EXPECT_EQ(Estimates(block, {std::vector<double>(kSamples, 0.0), std::vector<double>(kSamples, 0.0)}),
              (std::vector<double>{0.0, 0.0}));
}

struct LimitsCase {
    const char* name;
    double minimum;
    double maximum;
    double pitch;  // of the 441 Hz sine
};
void PrintTo(const LimitsCase& c, std::ostream* out) { *out << c.name; }

class PitchLimits : public ::testing::TestWithParam<LimitsCase> {};

TEST_P(PitchLimits, A441HzSine)
{
    const LimitsCase& c = GetParam();
    DrivenBlock block(kPitch);
    Store(block, "PitchCorr_minpitch", c.minimum);
    Store(block, "PitchCorr_maxpitch", c.maximum);
    EXPECT_EQ(Estimate(block, Sine(441.0, kSamples)), c.pitch);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Values, PitchLimits,
    ::testing::Values(
        // On a limit: not strictly between them.
        LimitsCase{"maximumOnTheEstimate", 30.0, 441.0, 0.0}, LimitsCase{"minimumOnTheEstimate", 441.0, 5000.0, 0.0},
        LimitsCase{"closeAround", 430.0, 442.0, 441.0},
        // Lags from 100 to 100 - 1: none.
        LimitsCase{"tooCloseForALag", 440.9, 441.1, 0.0},
        // Outside the domains: the lags stay within 1 .. N - 1.
        LimitsCase{"minimumZero", 0.0, 5000.0, 441.0}, LimitsCase{"maximumZero", 30.0, 0.0, 0.0},
        LimitsCase{"minimumNegative", -5.0, 5000.0, 0.0}, LimitsCase{"maximumNegative", 30.0, -5.0, 0.0},
        LimitsCase{"minimumAboveMaximum", 5000.0, 30.0, 0.0}, LimitsCase{"bothNaN", kNaN, kNaN, 0.0},
        LimitsCase{"maximumInfinite", 30.0, kInfinity, 441.0}, LimitsCase{"huge", 1e300, 1e308, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Three harmonics (amplitudes 1, 1/2, 1/4) under uniform noise 20 dB below the
// tone's power, in buffers of 1024 samples and a window of 4096, every frame
// of a second that holds no more zeros estimated within 1 %, with and without
// a window. (The unnormalised autocorrelation falls off with the lag, which
// moves its peak to shorter lags: by 1/((N - P) w^2) lags for a period of P
// samples, w = 2 pi / P, which at N = 1024 puts 110 Hz 1.6 % high.)
struct ToneCase {
    double frequency;
    std::int32_t window;
};

class PitchTones : public ::testing::TestWithParam<ToneCase> {};

TEST_P(PitchTones, HarmonicToneInNoiseWithinOnePercent)
{
    const ToneCase& c = GetParam();
    constexpr std::size_t kBuffers = 43, kFilling = 3;
    std::mt19937 generator(static_cast<unsigned>(c.frequency));
    // Tone power (1 + 1/4 + 1/16) / 2; uniform noise of half-width a has a^2 / 3.
    const double noise = std::sqrt(3.0 * 0.01 * (1.0 + 0.25 + 0.0625) / 2.0);
    std::uniform_real_distribution<double> uniform(-noise, noise);
    std::vector<std::vector<double>> buffers;
    for (std::size_t k = 0; k < kBuffers; ++k) {
        std::vector<double> buffer(kSamples);
        for (std::size_t i = 0; i < kSamples; ++i) {
            const double t = static_cast<double>(k * kSamples + i) / kRate;
            buffer[i] = std::sin(2.0 * M_PI * c.frequency * t) + 0.5 * std::sin(2.0 * M_PI * 2.0 * c.frequency * t) +
                        0.25 * std::sin(2.0 * M_PI * 3.0 * c.frequency * t) + uniform(generator);
        }
        buffers.push_back(buffer);
    }
    DrivenBlock block(kPitch);
    ASSERT_TRUE(block.SetInt("window_size", 5));
    ASSERT_TRUE(block.SetInt("PitchCorr_windowtype", c.window));
    const std::vector<double> estimates = Estimates(block, buffers);
    for (std::size_t k = kFilling; k < estimates.size(); ++k)
        EXPECT_NEAR(estimates[k], c.frequency, 0.01 * c.frequency) << k;
}

INSTANTIATE_TEST_SUITE_P(Tones, PitchTones,
                         ::testing::Values(ToneCase{110.0, 0}, ToneCase{220.0, 0}, ToneCase{441.0, 0},
                                           ToneCase{1000.0, 0}, ToneCase{110.0, 4}, ToneCase{220.0, 4},
                                           ToneCase{441.0, 4}, ToneCase{1000.0, 4}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.frequency)) + "Hz" +
                                    (info.param.window ? "Hann" : "");
                         });

}  // namespace pitch_estimate_test
