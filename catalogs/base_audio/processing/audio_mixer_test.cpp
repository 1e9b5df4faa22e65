// AudioMixer driven through its hooks: constant mixes through matrices of
// several shapes, the smoothed ramps and their restart, the zero-column
// refusal, the times of the output, and the module's texts it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base/audio/audio_test_buffers.h"
#include "catalogs/base_audio/base_audio_messages.h"
#include "catalogs/base_audio/testing/matrix_parameters.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"

namespace audio_mixer_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kInput = "input_audio_stream";
constexpr const char* kOutput = "output_sample";

bool SetMatrix(DrivenBlock& block, const Matrix& rows)
{
    return Qev::testing::SetMatrix(block, "matrix-mixing", rows);
}

bool HasMessage(const DrivenBlock& block, const std::string& message)
{
    return std::find(block.messages.begin(), block.messages.end(), message) != block.messages.end();
}

struct MixCase {
    const char* name;
    Matrix matrix;  // empty: the default
    Channels input;
    Channels output;
};

class AudioMixerConstant : public ::testing::TestWithParam<MixCase> {};

TEST_P(AudioMixerConstant, EachOutputChannelIsTheWeightedSumOfTheInputs)
{
    const MixCase& c = GetParam();
    DrivenBlock block("mixing_channel");
    if (!c.matrix.empty()) {
        ASSERT_TRUE(SetMatrix(block, c.matrix));
    }
    Fill(block.Feed(kInput, "audio_buffer", "base"), 44100.0, c.input);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Read(block.Output(kOutput)), c.output);
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Matrices, AudioMixerConstant,
    ::testing::Values(MixCase{"identityOnStereo", {}, {{0.5, -0.25}, {0.125, 1.0}}, {{0.5, -0.25}, {0.125, 1.0}}},
                      MixCase{"identityOnMono", {}, {{0.5, -0.25}}, {{0.5, -0.25}, {0.0, 0.0}}},
                      MixCase{"averageOfStereo", {{0.5}, {0.5}}, {{0.5, -0.25}, {0.25, 1.0}}, {{0.375, 0.375}}},
                      MixCase{"thirdRowPlaysNoPart",
                              {{1.0, 0.5}, {0.25, 2.0}, {100.0, 100.0}},
                              {{0.5, 1.0}, {1.0, -0.5}},
                              {{0.75, 0.875}, {2.25, -0.5}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioMixer, AMatrixWithoutColumnsFailsInit)
{
    DrivenBlock block("mixing_channel");
    ASSERT_TRUE(SetMatrix(block, {{}, {}}));
    Fill(block.Feed(kInput, "audio_buffer", "base"), 44100.0, {{0.5, 0.5}, {0.5, 0.5}});
    EXPECT_FALSE(block.Start());
    EXPECT_TRUE(HasMessage(block, "3: Mixing without column is not supported.\n"))
        << ::testing::PrintToString(block.messages);
    block.Finish();
}

// A mono input of ones through a 1 x 1 matrix: what the output holds is the
// gain applied at each sample.
class SmoothedMix {
public:
    explicit SmoothedMix(double gain, double up = 0.01, double down = 0.01)
    {
        EXPECT_TRUE(SetMatrix(block, {{gain}}));
        EXPECT_TRUE(block.SetInt("mode", 1));
        EXPECT_TRUE(block.SetDouble("up_step", up));
        EXPECT_TRUE(block.SetDouble("down_step", down));
        Fill(block.Feed(kInput, "audio_buffer", "base"), 44100.0, {std::vector<double>(kSamples, 1.0)});
        EXPECT_TRUE(block.Start());
    }
    ~SmoothedMix() { block.Finish(); }

    std::vector<double> Gains()
    {
        EXPECT_TRUE(block.Execute());
        return Read(block.Output(kOutput))[0];
    }

    static constexpr std::size_t kSamples = 150;
    DrivenBlock block{"mixing_channel"};
};

// From 0 to 1 with up step 0.01: the gain reaches 1 at the 100th sample and
// stays exactly there, in this buffer and the next.
TEST(AudioMixer, SmoothedRampsUpByTheStepAndReachesTheMatrixExactly)
{
    SmoothedMix mix(0.0);
    ASSERT_TRUE(SetMatrix(mix.block, {{1.0}}));
    const std::vector<double> gains = mix.Gains();
    for (std::size_t n = 0; n < 98; ++n)
        ASSERT_NEAR(gains[n], 0.01 * static_cast<double>(n + 1), 1e-12) << n;
    EXPECT_LT(gains[98], 1.0);
    for (std::size_t n = 99; n < SmoothedMix::kSamples; ++n)
        ASSERT_EQ(gains[n], 1.0) << n;
    EXPECT_EQ(mix.Gains(), std::vector<double>(SmoothedMix::kSamples, 1.0));
}

struct StepCase {
    const char* name;
    double from;
    double to;
    double up;
    double down;
    double gain;  // kept all along
};

class AudioMixerZeroStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(AudioMixerZeroStep, AZeroStepHoldsTheGainInItsDirection)
{
    const StepCase& c = GetParam();
    SmoothedMix mix(c.from, c.up, c.down);
    ASSERT_TRUE(SetMatrix(mix.block, {{c.to}}));
    EXPECT_EQ(mix.Gains(), std::vector<double>(SmoothedMix::kSamples, c.gain));
}

INSTANTIATE_TEST_SUITE_P(Steps, AudioMixerZeroStep,
                         ::testing::Values(StepCase{"upStepZero", 0.0, 1.0, 0.0, 0.01, 0.0},
                                           StepCase{"downStepZero", 1.0, 0.0, 0.01, 0.0, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Smoothed, Constant, Smoothed: the second smoothed run starts from the
// matrix, not from where the first ramp had got.
TEST(AudioMixer, LeavingSmoothedDropsTheRamp)
{
    SmoothedMix mix(0.0, 0.001, 0.001);
    ASSERT_TRUE(SetMatrix(mix.block, {{1.0}}));
    EXPECT_NEAR(mix.Gains().back(), 0.15, 1e-12);
    ASSERT_TRUE(mix.block.SetInt("mode", 0));
    EXPECT_EQ(mix.Gains(), std::vector<double>(SmoothedMix::kSamples, 1.0));
    ASSERT_TRUE(mix.block.SetInt("mode", 1));
    EXPECT_EQ(mix.Gains(), std::vector<double>(SmoothedMix::kSamples, 1.0));
    // Staying in Smoothed keeps the ramp's state from buffer to buffer.
    ASSERT_TRUE(SetMatrix(mix.block, {{0.0}}));
    EXPECT_NEAR(mix.Gains().back(), 1.0 - 0.15, 1e-12);
    EXPECT_NEAR(mix.Gains().front(), 1.0 - 0.151, 1e-12);
}

TEST(AudioMixer, TheOutputKeepsTheInputsTimesButTheCreationTime)
{
    DrivenBlock block("mixing_channel");
    IDatatype* input = block.Feed(kInput, "audio_buffer", "base");
    Fill(input, 48000.0, {{0.5}, {0.5}});
    ASSERT_TRUE(block.Start());
    input->SetCreationTime(-5);
    input->SetPresentationTime(1000);
    input->SetMediaTime(2000);
    input->SetDuration(3000);
    input->SetMediaDuration(4000);
    ASSERT_TRUE(block.Execute());
    IDatatype* output = block.Output(kOutput);
    EXPECT_EQ(output->GetCreationTime(), 1);
    EXPECT_EQ(output->GetPresentationTime(), 1000);
    EXPECT_EQ(output->GetMediaTime(), 2000);
    EXPECT_EQ(output->GetDuration(), 3000);
    EXPECT_EQ(output->GetMediaDuration(), 4000);
    block.Finish();
}

TEST(AudioMixer, ItsPinsShowTheModulesTexts)
{
    DrivenBlock block("mixing_channel");
    auto& pins = Pins(block.Block());
    EXPECT_STREQ(pins.GetParameters()->GetItem("matrix-mixing")->GetName(), "Mixing channles matrix");
    EXPECT_STREQ(pins.GetParameters()->GetItem("mode")->GetDescription(),
                 "Specifies whether the mixing is done using the smoothing factors (UpStep,  downStep) or using a "
                 "constant matrix");
    EXPECT_STREQ(pins.GetInputs()->GetItem(kInput)->GetName(), "Audio Buffer");
    EXPECT_STREQ(pins.GetOutputs()->GetItem(kOutput)->GetName(), "Output audio buffer");
    auto& matrix = dynamic_cast<IMatrix<double>&>(*pins.GetParameters()->GetItem("matrix-mixing")->GetDatatype());
    EXPECT_EQ(matrix.GetRows(), 2);
    EXPECT_EQ(matrix.GetCols(), 2);
    EXPECT_EQ(matrix.GetValue(0, 0), 1.0);
    EXPECT_EQ(matrix.GetValue(0, 1), 0.0);
    EXPECT_EQ(matrix.GetValue(1, 1), 1.0);
}

struct TextCase {
    unsigned id;
    const char* english;
    const char* italian;
};

TEST(BaseAudioStrings, EachTextHasItsEnglishAndItalian)
{
    const TextCase texts[] = {
        {1511, "Mixing channles matrix", "Matrice di miscelazione canali"},
        {1512, "Mixing channles matrix", "Matrice di miscelazione dei canali"},
        {1513, "Mixing without column is not supported.\n", "La matrice di miscelazione non puo' avere 0 colonne.\n"},
        {1514, "Audio Buffer", "Buffer Audio"},
        {1540, "Output audio buffer", "Buffer audio d'uscita"},
        {1541, "Output audio buffer",
         "Buffer audio d'uscita con i canali che contengono i buffer (mono) in ingresso miscelati"},
    };
    for (const TextCase& text : texts) {
        SCOPED_TRACE(text.id);
        ASSERT_NE(base_audio::LookUpBaseAudioMessage(text.id, 1033), nullptr);
        EXPECT_STREQ(base_audio::LookUpBaseAudioMessage(text.id, 1033), text.english);
        ASSERT_NE(base_audio::LookUpBaseAudioMessage(text.id, 1040), nullptr);
        EXPECT_STREQ(base_audio::LookUpBaseAudioMessage(text.id, 1040), text.italian);
    }
    EXPECT_EQ(base_audio::LookUpBaseAudioMessage(1515, 1033), nullptr);
}

}  // namespace audio_mixer_test
