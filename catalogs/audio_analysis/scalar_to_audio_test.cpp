// The scalar-to-audio block driven through its hooks at 44100 Hz with frames
// of 441 samples: the ramp of "None", the AM and FM frames against their
// closed forms (the phase is the sum of its increments taken modulo 6.283),
// two blocks with phases of their own, the state kept across a new Init,
// values that make no frame, and the domains of the rate and frame size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "catalogs/base/audio/audio_test_buffers.h"
#include "qev/IScalarDatatypes.h"

namespace scalar_to_audio_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kClass = "scalar_to_audio_conversion";
constexpr double kRate = 44100.0;
constexpr int kFrame = 441;
constexpr double kTurn = 6.283;

struct Generator {
    explicit Generator(std::int32_t modulation, double carrier = 1500.0)
    {
        EXPECT_TRUE(block.SetInt("Modulation_type", modulation));
        EXPECT_TRUE(block.SetDouble("Carrier_freq", carrier));
        input = &dynamic_cast<IDouble&>(*block.Feed("input_scalar", "double"));
        EXPECT_TRUE(block.Start());
    }
    std::vector<double> Frame(double value)
    {
        input->SetValue(value);
        EXPECT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("output_buffer"));
        return Read(block.Output("output_buffer"))[0];
    }

    DrivenBlock block{kClass};
    IDouble* input = nullptr;
};

// The phase increments of one frame in closed form: the value and carrier
// ramp linearly from (a0, f0) to (a1, f1) over t = i / (F - 1), and the
// increment of sample i is (a_i f_i r + f_i) 6.283 / fs, r 0.5 for FM and 0
// for AM. The running sum after sample j, from the polynomial sums of t and t^2.
double PhaseSum(double a0, double a1, double f0, double f1, double r, int j)
{
    const double n = kFrame - 1.0;
    const double s0 = j + 1.0;
    const double s1 = j * (j + 1.0) / 2.0 / n;
    const double s2 = j * (j + 1.0) * (2.0 * j + 1.0) / 6.0 / (n * n);
    const double da = a1 - a0, df = f1 - f0;
    // a f = a0 f0 + (a0 df + da f0) t + da df t^2
    const double product = a0 * f0 * s0 + (a0 * df + da * f0) * s1 + da * df * s2;
    const double carrier = f0 * s0 + df * s1;
    return (r * product + carrier) * kTurn / kRate;
}

// The frames of a modulated generator fed the values in turn, against cos of
// the increments' total modulo 6.283 (times the ramped value with AM).
void ExpectClosedForm(std::int32_t modulation, const std::vector<double>& values, double carrier)
{
    Generator g(modulation, carrier);
    const double r = modulation == 1 ? 0.0 : 0.5;
    const bool amplitude = modulation != 2;
    double total = 0.0, a0 = 0.0, f0 = 0.0;
    for (std::size_t k = 0; k < values.size(); ++k) {
        const std::vector<double> frame = g.Frame(values[k]);
        ASSERT_EQ(frame.size(), static_cast<std::size_t>(kFrame));
        for (int j = 0; j < kFrame; ++j) {
            const double phase = std::fmod(total + PhaseSum(a0, values[k], f0, carrier, r, j), kTurn);
            const double a = a0 + (values[k] - a0) * j / (kFrame - 1.0);
            ASSERT_NEAR(frame[static_cast<std::size_t>(j)], (amplitude ? a : 1.0) * std::cos(phase), 1e-9)
                << "frame " << k << " sample " << j;
        }
        total += PhaseSum(a0, values[k], f0, carrier, r, kFrame - 1);
        a0 = values[k];
        f0 = carrier;
    }
}

TEST(ScalarToAudio, InitMakesMonoFramesOfTheRateAndSize)
{
    Generator g(0);
    const auto& out = dynamic_cast<IStaticTimeSeries&>(*g.block.Output("output_buffer"));
    EXPECT_EQ(out.GetSamplingRate(), kRate);
    EXPECT_EQ(out.GetNumSamples(), kFrame);
    EXPECT_EQ(out.GetNumChannels(), 1);
}

// "None": 0 -> 1 rises over the frame from 0 (sample 0) to 1 (sample 440);
// 1 again gives a constant frame.
TEST(ScalarToAudio, NoneRampsFromThePreviousValue)
{
    Generator g(0);
    const std::vector<double> ramp = g.Frame(1.0);
    for (int i = 0; i < kFrame; ++i)
        EXPECT_NEAR(ramp[static_cast<std::size_t>(i)], i / 440.0, 1e-15) << i;
    EXPECT_EQ(ramp.front(), 0.0);
    EXPECT_EQ(ramp.back(), 1.0);
    EXPECT_EQ(g.Frame(1.0), std::vector<double>(kFrame, 1.0));
}

struct ModulationCase {
    const char* name;
    std::int32_t modulation;
    std::vector<double> values;
};
void PrintTo(const ModulationCase& c, std::ostream* out) { *out << c.name; }

class ScalarToAudioModulation : public ::testing::TestWithParam<ModulationCase> {};

TEST_P(ScalarToAudioModulation, FramesFollowTheClosedForm)
{
    const ModulationCase& c = GetParam();
    ExpectClosedForm(c.modulation, c.values, 1500.0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ScalarToAudioModulation,
    ::testing::Values(
        // 0.5 cos of a phase that grows by 1500 x 6.283 / 44100 a sample once
        // the carrier has ramped up, wrapped at 6.283 (not 2 pi: the
        // samples would differ by far more than the tolerance).
        ModulationCase{"amConstantHalf", 1, {0.5, 0.5, 0.5, 0.5}},
        // A pure carrier at 0; with 1 the phase grows 1.5 times as fast.
        ModulationCase{"fmAtZero", 2, {0.0, 0.0, 0.0}}, ModulationCase{"fmAtOne", 2, {0.0, 1.0, 1.0, 1.0}},
        ModulationCase{"amAndFm", 3, {0.5, -0.75, 1.0, 0.25}}),
    [](const auto& info) { return std::string(info.param.name); });

// The wrap is at 6.283: after the phase has passed it once, a 2 pi wrap would
// put the samples 0.0001853 rad (and growing) apart.
TEST(ScalarToAudio, ThePhaseWrapsAt6283NotTwoPi)
{
    Generator g(1);
    g.Frame(1.0);
    const std::vector<double> frame = g.Frame(1.0);
    // The phase at the end of the first frame: 220.5 increments of the full carrier.
    const double increment = 1500.0 * kTurn / kRate;
    double largest = 0.0;
    for (int j = 0; j < kFrame; ++j) {
        const double unwrapped = 220.5 * increment + (j + 1) * increment;
        largest = std::max(largest, std::fabs(frame[static_cast<std::size_t>(j)] - std::cos(unwrapped)));
    }
    EXPECT_GT(largest, 1e-5);
}

// Each block keeps its own phase: a block's frames are the same with another
// block run between them.
TEST(ScalarToAudio, TwoBlocksKeepIndependentPhases)
{
    Generator alone(1, 1500.0);
    const std::vector<double> first = alone.Frame(0.5);
    const std::vector<double> second = alone.Frame(0.5);
    Generator a(1, 1500.0), b(1, 440.0);
    EXPECT_EQ(a.Frame(0.5), first);
    b.Frame(0.9);
    b.Frame(0.1);
    EXPECT_EQ(a.Frame(0.5), second);
}

// The previous value, carrier and phase survive Done and a new Init.
TEST(ScalarToAudio, TheStateCarriesOverANewInit)
{
    Generator g(0);
    g.Frame(0.8);
    g.block.Finish();
    ASSERT_TRUE(g.block.Start());
    const std::vector<double> frame = g.Frame(0.0);
    EXPECT_EQ(frame.front(), 0.8);
    EXPECT_EQ(frame.back(), 0.0);
}

// A value that is no finite number makes no frame, with a warning; the next
// frame ramps from the last finite value.
TEST(ScalarToAudio, NonFiniteValuesMakeNoFrame)
{
    Generator g(3);
    g.Frame(0.5);
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        g.block.messages.clear();
        g.input->SetValue(bad);
        EXPECT_TRUE(g.block.Execute());
        EXPECT_FALSE(g.block.Renewed("output_buffer"));
        ASSERT_EQ(g.block.messages.size(), 1u);
        EXPECT_EQ(g.block.messages[0].rfind("2: Input value", 0), 0u) << g.block.messages[0];
    }
    Generator plain(3);
    plain.Frame(0.5);
    EXPECT_EQ(g.Frame(0.25), plain.Frame(0.25));
    // A value so large that the FM increment overflows: the phase starts
    // again instead of staying NaN.
    const std::vector<double> huge = g.Frame(1e308);
    for (const double x : g.Frame(0.5))
        EXPECT_TRUE(std::isfinite(x));
    (void)huge;
}

struct DomainCase {
    const char* id;
    std::int32_t value;
    bool accepted;
};

class ScalarToAudioDomains : public ::testing::TestWithParam<DomainCase> {};

TEST_P(ScalarToAudioDomains, OutsideValuesAreRefused)
{
    const DomainCase& c = GetParam();
    DrivenBlock block(kClass);
    EXPECT_EQ(block.SetInt(c.id, c.value), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Limits, ScalarToAudioDomains,
                         ::testing::Values(DomainCase{"Frame_size", 159, false}, DomainCase{"Frame_size", 160, true},
                                           DomainCase{"Frame_size", 48000, true},
                                           DomainCase{"Frame_size", 48001, false},
                                           DomainCase{"Sampling_rate", 15999, false},
                                           DomainCase{"Sampling_rate", 16000, true},
                                           DomainCase{"Sampling_rate", 48000, true},
                                           DomainCase{"Sampling_rate", 48001, false}),
                         [](const auto& info) {
                             return std::string(info.param.id) + "_" + std::to_string(info.param.value);
                         });

}  // namespace scalar_to_audio_test
