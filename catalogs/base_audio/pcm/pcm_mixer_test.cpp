// PCMAudioMixer driven through its hooks on PCM buffers the kernel makes:
// constant mixes, the smoothed ramp from silence and across a constant phase,
// the limits of the format, the checks of Init and the exported gains.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "catalogs/base_audio/pcm/pcm_test_buffers.h"
#include "catalogs/base_audio/testing/matrix_parameters.h"
#include "qev/IMatrix.h"

namespace pcm_mixer_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::testing::pcm;

bool SetMatrix(DrivenBlock& block, const Matrix& rows)
{
    return Qev::testing::SetMatrix(block, "pan_pot_matrix", rows);
}

bool HasMessage(const DrivenBlock& block, const std::string& message)
{
    return std::find(block.messages.begin(), block.messages.end(), message) != block.messages.end();
}

Matrix Values(IDatatype* matrix)
{
    auto& cells = dynamic_cast<IMatrix<double>&>(*matrix);
    Matrix rows(static_cast<std::size_t>(cells.GetRows()));
    for (std::int32_t r = 0; r < cells.GetRows(); ++r)
        for (std::int32_t c = 0; c < cells.GetCols(); ++c)
            rows[static_cast<std::size_t>(r)].push_back(cells.GetValue(r, c));
    return rows;
}

struct Format {
    const char* name;
    std::int32_t code;
    double step;  // the smallest step of a sample
};
void PrintTo(const Format& f, std::ostream* out) { *out << f.name; }

class PCMMixerFormats : public ::testing::TestWithParam<Format> {};

// Stereo frames of (0.5, -0.25), `frames` long.
std::vector<double> Steady(std::int32_t frames)
{
    std::vector<double> samples;
    for (std::int32_t f = 0; f < frames; ++f)
        samples.insert(samples.end(), {0.5, -0.25});
    return samples;
}

// The defaults (identity, constant) give the input back.
TEST_P(PCMMixerFormats, TheDefaultsGiveTheInputBack)
{
    DrivenBlock block("pcm_mixer");
    IPCMAudioBuffer* input = FeedPCM(block, "input", 44100, 2, 64, GetParam().code);
    SetSamples(*input, {0.5, -0.25, 0.125, 0.75, -1.0, 0.0});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Samples(block.Output("output")), Samples(input));
    EXPECT_TRUE(block.Renewed("output"));
    block.Finish();
}

// Smoothed, the gains rise from 0 by "up_step" per frame, each moved before
// the frame that uses it: at 0.01 the identity is reached at frame 99. A
// constant phase then leaves the ramp where it stood, and a later smoothed
// phase goes on from there.
TEST_P(PCMMixerFormats, TheSmoothedRampStartsSilentAndContinuesAcrossAConstantPhase)
{
    const Format format = GetParam();
    DrivenBlock block("pcm_mixer");
    constexpr std::int32_t kFrames = 150;
    IPCMAudioBuffer* input = FeedPCM(block, "input", 44100, 2, kFrames, format.code);
    SetSamples(*input, Steady(kFrames));
    ASSERT_TRUE(block.SetInt("mode", 1));
    ASSERT_TRUE(block.SetDouble("down_step", 0.02));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    std::vector<double> out = Samples(block.Output("output"));
    for (std::int32_t f = 0; f < kFrames; ++f) {
        const double gain = std::min(0.01 * (f + 1), 1.0);
        ASSERT_NEAR(out[2 * f], 0.5 * gain, format.step) << f;
        ASSERT_NEAR(out[2 * f + 1], -0.25 * gain, format.step) << f;
    }
    // Down to 0.5 and 0.25 by 0.02 a frame: reached after 25 frames.
    ASSERT_TRUE(SetMatrix(block, {{0.5, 0.0}, {0.0, 0.5}}));
    ASSERT_TRUE(block.Execute());
    out = Samples(block.Output("output"));
    EXPECT_NEAR(out[0], 0.5 * 0.98, format.step);
    EXPECT_NEAR(out[2 * 24], 0.25, format.step);
    EXPECT_NEAR(out[2 * 149], 0.25, format.step);
    // Constant: the matrix itself; the ramp state stays at 0.5.
    ASSERT_TRUE(SetMatrix(block, {{1.0, 0.0}, {0.0, 1.0}}));
    ASSERT_TRUE(block.SetInt("mode", 0));
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Samples(block.Output("output")), Samples(input));
    ASSERT_TRUE(block.SetInt("mode", 1));
    ASSERT_TRUE(block.Execute());
    out = Samples(block.Output("output"));
    EXPECT_NEAR(out[0], 0.5 * 0.51, format.step);
    EXPECT_NEAR(out[2 * 48], 0.5 * 0.99, format.step);
    EXPECT_NEAR(out[2 * 49], 0.5, format.step);
    block.Finish();
}

// A 2 x 1 matrix gives a mono output of the input's format, rate and frames.
TEST_P(PCMMixerFormats, AColumnMatrixGivesAMonoOutputOfTheInputsFormat)
{
    const Format format = GetParam();
    DrivenBlock block("pcm_mixer");
    ASSERT_TRUE(SetMatrix(block, {{0.5}, {0.5}}));
    IPCMAudioBuffer* input = FeedPCM(block, "input", 48000, 2, 3, format.code);
    SetSamples(*input, {0.5, -0.25, 0.25, 0.25, -1.0, 0.5});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    IDatatype* output = block.Output("output");
    EXPECT_EQ(InfoOf(output).GetChannels(), 1);
    EXPECT_EQ(InfoOf(output).GetSampleFormat(), format.code);
    EXPECT_EQ(InfoOf(output).GetSampleRate(), 48000);
    EXPECT_EQ(InfoOf(output).GetNumberOfSamples(), 3);
    const std::vector<double> out = Samples(output);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(out[0], 0.125, format.step);
    EXPECT_NEAR(out[1], 0.25, format.step);
    EXPECT_NEAR(out[2], -0.25, format.step);
    block.Finish();
}

class PCMMixerIntegerFormats : public ::testing::TestWithParam<Format> {};

// Sums beyond full scale are limited to the integer format's range, not
// wrapped (float samples have no range to leave).
TEST_P(PCMMixerIntegerFormats, SumsBeyondTheRangeAreLimited)
{
    const Format format = GetParam();
    DrivenBlock block("pcm_mixer");
    ASSERT_TRUE(SetMatrix(block, {{1.0, -1.0}, {1.0, -1.0}}));
    IPCMAudioBuffer* input = FeedPCM(block, "input", 44100, 2, 1, format.code);
    SetSamples(*input, {0.9, 0.9});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    const std::vector<double> out = Samples(block.Output("output"));
    EXPECT_NEAR(out[0], 1.0, format.step);
    EXPECT_NEAR(out[1], -1.0, format.step);
    block.Finish();
}

// The gains apply to the stored integers: a 16-bit result may stand a few
// steps from the exact product of the normalised values.
INSTANTIATE_TEST_SUITE_P(SixteenBitAndFloat, PCMMixerFormats,
                         ::testing::Values(Format{"s16", PCM_FORMAT_16S, 8.0 / 32768.0},
                                           Format{"f32", PCM_FORMAT_32F, 1e-6}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Integers, PCMMixerIntegerFormats,
                         ::testing::Values(Format{"u8", PCM_FORMAT_8U, 1.0 / 128.0},
                                           Format{"s16", PCM_FORMAT_16S, 1.0 / 32768.0},
                                           Format{"s24", PCM_FORMAT_24S, 1.0 / 8388608.0},
                                           Format{"s32", PCM_FORMAT_32S, 1e-9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PCMAudioMixer, InitRefusesAnEmptyMatrixAndAChannelCountUnlikeItsRows)
{
    {
        DrivenBlock block("pcm_mixer");
        FeedPCM(block, "input", 44100, 1, 8, PCM_FORMAT_16S);
        EXPECT_FALSE(block.Start());
        EXPECT_TRUE(HasMessage(block, "3: The number of input channels must be equal to the number of row of the "
                                      "pan-pot matrix.\n"))
            << ::testing::PrintToString(block.messages);
        block.Finish();
    }
    {
        DrivenBlock block("pcm_mixer");
        ASSERT_TRUE(SetMatrix(block, {{}, {}}));
        FeedPCM(block, "input", 44100, 2, 8, PCM_FORMAT_16S);
        EXPECT_FALSE(block.Start());
        EXPECT_TRUE(HasMessage(block, "3: Invalid pan-pot matrix.\n")) << ::testing::PrintToString(block.messages);
        block.Finish();
    }
}

// "export_matrix" declares the output of the gains and removes it again,
// each change telling the views; the exported values are the ramp's gains,
// zeros after Init in constant mode.
TEST(PCMAudioMixer, TheExportedMatrixShowsTheRampState)
{
    DrivenBlock block("pcm_mixer");
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"output"}));
    ASSERT_TRUE(block.SetInt("export_matrix", 1));
    EXPECT_EQ(block.signatureChanges, 1);
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"output", "exported_pan_pot_matrix"}));
    ASSERT_TRUE(block.SetInt("export_matrix", 0));
    EXPECT_EQ(block.signatureChanges, 2);
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"output"}));
    ASSERT_TRUE(block.SetInt("export_matrix", 1));
    EXPECT_EQ(block.signatureChanges, 3);

    IPCMAudioBuffer* input = FeedPCM(block, "input", 44100, 2, 10, PCM_FORMAT_32F);
    SetSamples(*input, Steady(10));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Values(block.Output("exported_pan_pot_matrix")), (Matrix{{0.0, 0.0}, {0.0, 0.0}}));
    EXPECT_TRUE(block.Renewed("exported_pan_pot_matrix"));
    ASSERT_TRUE(block.SetInt("mode", 1));
    ASSERT_TRUE(block.Execute());
    const Matrix gains = Values(block.Output("exported_pan_pot_matrix"));
    EXPECT_NEAR(gains[0][0], 0.1, 1e-12);
    EXPECT_EQ(gains[0][1], 0.0);
    EXPECT_EQ(gains[1][0], 0.0);
    EXPECT_NEAR(gains[1][1], 0.1, 1e-12);
    block.Finish();
}

}  // namespace pcm_mixer_test
