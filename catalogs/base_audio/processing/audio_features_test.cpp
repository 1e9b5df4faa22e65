// AudioFeatures driven through its hooks: each feature on buffers built here,
// the first-occurrence and tie rules of the peaks, a channel the input lacks,
// the index kept when a peak gives way to the volume, and temporal data taken
// as an audio buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base/audio/audio_test_buffers.h"
#include "catalogs/base_audio/testing/combo_items.h"
#include "qev/IScalarDatatypes.h"

namespace audio_features_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kInput = "input_audio_stream";
constexpr const char* kValue = "output_value";
constexpr const char* kIndex = "output_samplendx";

enum Feature : std::int32_t { kVolume = 0, kEnergy = 1, kPositivePeak = 2, kNegativePeak = 3, kAbsolutePeak = 4 };

double Value(DrivenBlock& block) { return dynamic_cast<IDouble&>(*block.Output(kValue)).GetValue(); }
std::int32_t Index(DrivenBlock& block) { return dynamic_cast<IInt&>(*block.Output(kIndex)).GetValue(); }

struct FeatureCase {
    const char* name;
    std::int32_t feature;
    std::vector<double> samples;
    double value;
    std::int32_t index;  // -1: no index written
};

void PrintTo(const FeatureCase& c, std::ostream* out) { *out << c.name; }

class AudioFeatureValues : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(AudioFeatureValues, EachFeatureOfTheChannel)
{
    const FeatureCase& c = GetParam();
    DrivenBlock block("audio_feature");
    ASSERT_TRUE(block.SetInt("feature", c.feature));
    // The right channel is the other's negative: only channel 0 counts.
    std::vector<double> other;
    for (const double x : c.samples)
        other.push_back(-x);
    Fill(block.Feed(kInput, "audio_buffer", "base"), 44100.0, {c.samples, other});
    ASSERT_TRUE(block.Start());
    block.Renewed(kValue);
    block.Renewed(kIndex);
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed(kValue));
    EXPECT_EQ(Value(block), c.value);
    EXPECT_EQ(block.Renewed(kIndex), c.index >= 0);
    if (c.index >= 0) {
        EXPECT_EQ(Index(block), c.index);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Features, AudioFeatureValues,
    ::testing::Values(
        // N = 16 samples of -0.5: the volume |a|, the energy |a| sqrt(N).
        FeatureCase{"volumeOfAConstant", kVolume, std::vector<double>(16, -0.5), 0.5, -1},
        FeatureCase{"energyOfAConstant", kEnergy, std::vector<double>(16, -0.5), 2.0, -1},
        FeatureCase{"energyIsTheNormNotItsSquare", kEnergy, {3.0, 4.0}, 5.0, -1},
        FeatureCase{"positivePeakFirstOfEqual", kPositivePeak, {0.1, 0.9, 0.9, -1.0}, 0.9, 1},
        FeatureCase{"negativePeakKeepsItsSign", kNegativePeak, {0.2, -0.7, 0.1}, -0.7, 1},
        FeatureCase{"negativePeakFirstOfEqual", kNegativePeak, {-0.3, 0.0, -0.3}, -0.3, 0},
        // A tie goes to the positive peak; the value is always absolute.
        FeatureCase{"absolutePeakTieIsPositive", kAbsolutePeak, {0.5, -0.5}, 0.5, 0},
        FeatureCase{"absolutePeakNegativeWins", kAbsolutePeak, {0.2, -0.7}, 0.7, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioFeatures, AChannelTheInputLacksGivesNothingAndSucceeds)
{
    DrivenBlock block("audio_feature");
    ASSERT_TRUE(block.SetInt("channel", 2));
    ASSERT_TRUE(block.SetInt("feature", kAbsolutePeak));
    Fill(block.Feed(kInput, "audio_buffer", "base"), 44100.0, {{0.5, 0.1}, {0.2, 0.3}});
    ASSERT_TRUE(block.Start());
    block.Renewed(kValue);
    block.Renewed(kIndex);
    EXPECT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed(kValue));
    EXPECT_FALSE(block.Renewed(kIndex));
    // Channel 1, chosen while running, is measured.
    ASSERT_TRUE(block.SetInt("channel", 1));
    EXPECT_TRUE(block.Execute());
    EXPECT_EQ(Value(block), 0.3);
    EXPECT_EQ(Index(block), 1);
    EXPECT_TRUE(block.messages.empty()) << ::testing::PrintToString(block.messages);
}

TEST(AudioFeatures, FromAPeakToTheVolumeTheIndexKeepsItsLastValue)
{
    DrivenBlock block("audio_feature");
    ASSERT_TRUE(block.SetInt("feature", kAbsolutePeak));
    Fill(block.Feed(kInput, "audio_buffer", "base"), 44100.0, {{0.0, 0.0, -0.8, 0.6}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Index(block), 2);
    EXPECT_EQ(Value(block), 0.8);
    block.Renewed(kIndex);
    ASSERT_TRUE(block.SetInt("feature", kVolume));
    ASSERT_TRUE(block.Execute());
    EXPECT_DOUBLE_EQ(Value(block), 0.5);
    EXPECT_FALSE(block.Renewed(kIndex));
    EXPECT_EQ(Index(block), 2);
}

// Temporal data offer the same static time series: the same features come
// out as for an audio buffer of the same samples.
TEST(AudioFeatures, TemporalDataAreMeasuredLikeAnAudioBuffer)
{
    const std::vector<double> samples = {0.25, -0.75, 0.5, 0.0};
    for (const std::int32_t feature : {kVolume, kEnergy, kPositivePeak, kNegativePeak, kAbsolutePeak}) {
        SCOPED_TRACE(feature);
        DrivenBlock audio("audio_feature");
        DrivenBlock temporal("audio_feature");
        ASSERT_TRUE(audio.SetInt("feature", feature));
        ASSERT_TRUE(temporal.SetInt("feature", feature));
        Fill(audio.Feed(kInput, "audio_buffer", "base"), 100.0, {samples});
        temporal.FeedTemporalData(kInput, samples, 1);
        ASSERT_TRUE(audio.Start());
        ASSERT_TRUE(temporal.Start());
        ASSERT_TRUE(audio.Execute());
        ASSERT_TRUE(temporal.Execute());
        EXPECT_EQ(Value(temporal), Value(audio));
        EXPECT_EQ(Index(temporal), Index(audio));
    }
}

TEST(AudioFeatures, ItsPinsAndItemsShowTheModulesTexts)
{
    DrivenBlock block("audio_feature");
    auto& pins = Pins(block.Block());
    EXPECT_STREQ(pins.GetInputs()->GetItem(kInput)->GetName(), "Audio input stream");
    EXPECT_STREQ(pins.GetOutputs()->GetItem(kIndex)->GetName(), "Sample index");
    EXPECT_STREQ(pins.GetParameters()->GetItem("feature")->GetDescription(),
                 "The feature to be extracted from the audio signal");
    EXPECT_EQ(ComboItems(block, "feature"),
              (std::vector<std::string>{"Volume", "Energy", "Positive peak value and index",
                                        "Negative peak value and index", "Absolute peak value and index"}));
    EXPECT_EQ(block.GetInt("feature"), kVolume);
    EXPECT_EQ(block.GetInt("channel"), 0);
}

}  // namespace audio_features_test
