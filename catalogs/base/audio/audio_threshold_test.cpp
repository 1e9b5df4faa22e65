// The multi-channel threshold made by class id and driven through its
// hooks: crossings as a table, excerpts around them (before, after, over
// several buffers), silencing, normalising and the running sample index.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "catalogs/base/audio/audio_test_buffers.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ITemporalData.h"
#include "sdk/typed_access.h"

namespace audio_threshold_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::IsEmpty;

constexpr double kRate = 44100.0;
constexpr TIME kBufferTime = 1'000'000;

struct Threshold {
    explicit Threshold(const std::function<void(DrivenBlock&)>& setUp = nullptr)
    {
        input = block.Feed("input_audio_stream", "audio_buffer", "base");
        sample = Held<IDatatype>(Services().CreateDatatype("base", "audio_buffer"));
        Pins(block.Block()).GetOutputs()->GetItem("output_sample")->SetDatatype(sample.get());
        if (setUp)
            setUp(block);
    }
    bool Start(const Channels& first)
    {
        Fill(input, kRate, first);
        return block.Start();
    }
    // One buffer in: whether the crossing outputs and the excerpt were written.
    void Next(const Channels& buffer)
    {
        Fill(input, kRate, buffer);
        input->SetPresentationTime(presentation);
        presentation += kBufferTime;
        input->SetCreationTime(input->GetCreationTime() + 1);
        ASSERT_TRUE(block.Execute());
        crossed = block.Renewed("output_value");
        EXPECT_EQ(block.Renewed("output_samplendx"), crossed);
        EXPECT_EQ(block.Renewed("output_sample_channel"), crossed);
        excerpt = block.Renewed("output_sample");
    }
    double Value() { return dynamic_cast<IDouble&>(*block.Output("output_value")).GetValue(); }
    int Index() { return dynamic_cast<IInt&>(*block.Output("output_samplendx")).GetValue(); }
    int Channel() { return dynamic_cast<IInt&>(*block.Output("output_sample_channel")).GetValue(); }
    DrivenBlock block{"audio_threshold_multi"};
    IDatatype* input = nullptr;
    Held<IDatatype> sample;
    TIME presentation = 0;
    bool crossed = false;
    bool excerpt = false;
};

struct Crossing {
    int index, channel;
    double value;
};

TEST(MultiChannelThreshold, TheCrossingsAsATable)
{
    struct Case {
        const char* name;
        std::int32_t direction, signMode;
        Channels first, second;
        std::optional<Crossing> crossing;  // in the second buffer
    };
    const Case cases[] = {
        {"a crossing between two buffers is not seen", 0, 1, {{0, 0, 0, 0}}, {{1, 1, 1, 1}}, std::nullopt},
        {"an up crossing", 0, 1, {{0, 0, 0, 0}}, {{0, 0, 1, 1}}, Crossing{6, 0, 1.0}},
        {"equal indices: the lower channel", 0, 1, {{0, 0}, {0, 0}}, {{0, 0, 2, 0}, {0, 0, 3, 0}},
         Crossing{4, 0, 2.0}},
        {"an earlier index on a higher channel wins", 0, 1, {{0, 0}, {0, 0}}, {{0, 0, 0, 2}, {0, 3, 0, 0}},
         Crossing{3, 1, 3.0}},
        {"absolute: -0.7 after -0.2 is up, the value signed", 0, 0, {{0, 0}}, {{-0.2, -0.7, 0, 0}},
         Crossing{3, 0, -0.7}},
        {"signed: -0.7 after -0.2 crosses nothing", 0, 1, {{0, 0}}, {{-0.2, -0.7, 0, 0}}, std::nullopt},
        {"up only: a falling edge gives nothing", 1, 1, {{0, 0}}, {{1, 1, 0, 0}}, std::nullopt},
        {"down only: a falling edge", 2, 1, {{0, 0}}, {{1, 1, 0.5, 0}}, Crossing{4, 0, 0.5}},
        {"both: a falling edge", 0, 1, {{0, 0}}, {{1, 0.2, 0.2, 0}}, Crossing{3, 0, 0.2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Threshold block([&](DrivenBlock& b) {
            ASSERT_TRUE(b.SetInt("direction", c.direction));
            ASSERT_TRUE(b.SetInt("signmode", c.signMode));
            ASSERT_TRUE(b.SetInt("sample_length", 1));
        });
        ASSERT_TRUE(block.Start(c.first));
        block.Next(c.first);
        EXPECT_FALSE(block.crossed);
        block.Next(c.second);
        ASSERT_EQ(block.crossed, c.crossing.has_value());
        if (c.crossing) {
            // Counted from Init: the first buffer went in twice before.
            EXPECT_EQ(block.Index(), c.crossing->index);
            EXPECT_EQ(block.Channel(), c.crossing->channel);
            EXPECT_EQ(block.Value(), c.crossing->value);
        }
        EXPECT_THAT(block.block.messages, IsEmpty());
    }
}

// Buffers of 512 samples whose sample g (counted from Init) is g * 1e-6,
// below the threshold, but for the crossing sample, 1.
constexpr int kN = 512;
double Quiet(std::int64_t g) { return static_cast<double>(g) * 1e-6; }
Channels Buffer(int k, std::int64_t crossing)
{
    std::vector<double> samples(kN);
    for (int j = 0; j < kN; ++j) {
        const std::int64_t g = static_cast<std::int64_t>(k) * kN + j;
        samples[j] = g == crossing ? 1.0 : Quiet(g);
    }
    return {samples};
}

struct ExcerptCase {
    const char* name;
    std::int32_t offset, length;
    std::int64_t crossing;  // the sample that crosses
    int writtenWith;        // the buffer (0-based) whose activation writes the excerpt
};

TEST(MultiChannelThreshold, TheExcerptsAroundACrossing)
{
    const ExcerptCase cases[] = {
        {"100 before, 1024 long, crossing at 30 of buffer 1", -100, 1024, kN + 30, 2},
        {"200 after the crossing", 200, 1024, kN + 30, 3},
        {"from the crossing, over three buffers", 0, 1024, kN + 30, 3},
        {"short, within the crossing buffer", 0, 16, kN + 30, 1},
        {"history longer than a buffer", -700, 800, 2 * kN + 10, 2},
    };
    for (const ExcerptCase& c : cases) {
        SCOPED_TRACE(c.name);
        Threshold block([&](DrivenBlock& b) {
            ASSERT_TRUE(b.SetInt("sample_offset", c.offset));
            ASSERT_TRUE(b.SetInt("sample_length", c.length));
            ASSERT_TRUE(b.SetInt("signmode", 1));
        });
        ASSERT_TRUE(block.Start(Buffer(0, c.crossing)));
        for (int k = 0; k <= c.writtenWith; ++k) {
            block.Next(Buffer(k, c.crossing));
            EXPECT_EQ(block.crossed, k == c.crossing / kN) << k;
            ASSERT_EQ(block.excerpt, k == c.writtenWith) << k;
        }
        EXPECT_EQ(block.Index(), c.crossing);
        const Channels out = Read(block.sample.get());
        ASSERT_EQ(out[0].size(), static_cast<std::size_t>(c.length));
        const std::int64_t first = c.crossing + c.offset;
        for (int j = 0; j < c.length; ++j) {
            const std::int64_t g = first + j;
            ASSERT_EQ(out[0][j], g == c.crossing ? 1.0 : Quiet(g)) << j;
        }
        // Presented at the time of its first sample.
        const TIME crossingBuffer = (c.crossing / kN) * kBufferTime;
        const auto shift = static_cast<TIME>(std::trunc(static_cast<double>(c.crossing % kN + c.offset) * 1e7 / kRate));
        EXPECT_EQ(block.sample->GetPresentationTime(), crossingBuffer + shift);
        EXPECT_THAT(block.block.messages, IsEmpty());
    }
}

TEST(MultiChannelThreshold, SilencingAndNormalising)
{
    const std::vector<double> tail = {0, 1, 0.1, 0.1, 0.1, 1, 0.1, 0.1, 0.1, 0.1, 1, 1};
    struct Case {
        const char* name;
        std::int32_t quiet;
        bool normalize;
        std::vector<double> expected;
    };
    const double n = std::sqrt(1 + 0.03 + 1 + 0.04 + 2);
    const Case cases[] = {
        {"never silenced", 0, false, {1, 0.1, 0.1, 0.1, 1, 0.1, 0.1, 0.1, 0.1, 1, 1}},
        {"the fourth quiet sample and all after it are 0", 3, false, {1, 0.1, 0.1, 0.1, 1, 0.1, 0.1, 0.1, 0, 0, 0}},
        {"normalised to L2 norm 1", 0, true,
         {1 / n, 0.1 / n, 0.1 / n, 0.1 / n, 1 / n, 0.1 / n, 0.1 / n, 0.1 / n, 0.1 / n, 1 / n, 1 / n}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Threshold block([&](DrivenBlock& b) {
            ASSERT_TRUE(b.SetInt("sample_offset_out", c.quiet));
            ASSERT_TRUE(b.SetBool("normalize_sample", c.normalize));
            ASSERT_TRUE(b.SetInt("sample_length", 11));
        });
        ASSERT_TRUE(block.Start({tail}));
        block.Next({tail});
        ASSERT_TRUE(block.excerpt);
        const Channels out = Read(block.sample.get());
        ASSERT_EQ(out[0].size(), c.expected.size());
        for (std::size_t j = 0; j < c.expected.size(); ++j)
            EXPECT_NEAR(out[0][j], c.expected[j], 1e-12) << j;
    }
    Threshold block;
    EXPECT_FALSE(block.block.SetInt("sample_length", 0));
    EXPECT_FALSE(block.block.SetInt("sample_offset_out", -1));
}

TEST(MultiChannelThreshold, TheIndexCountsAcrossBuffers)
{
    Threshold block([](DrivenBlock& b) { ASSERT_TRUE(b.SetInt("sample_length", 1)); });
    const std::int64_t crossing = 2 * kN + 10;
    ASSERT_TRUE(block.Start(Buffer(0, crossing)));
    for (int k = 0; k < 3; ++k)
        block.Next(Buffer(k, crossing));
    ASSERT_TRUE(block.crossed);
    EXPECT_EQ(block.Index(), 1034);
}

// Temporal data in: the crossing found as in audio, the excerpt temporal data
// of the input's channels, rate and range.
TEST(MultiChannelThreshold, TemporalDataGivesTemporalDataExcerpts)
{
    DrivenBlock block("audio_threshold_multi");
    IDatatype* input = block.Feed("input_audio_stream", "temporal_data", "base");
    Held<IDatatype> sample(Services().CreateDatatype("base", "temporal_data"));
    Pins(block.Block()).GetOutputs()->GetItem("output_sample")->SetDatatype(sample.get());
    ASSERT_TRUE(block.SetInt("sample_length", 2));
    const auto fill = [&](const Channels& channels) {
        auto info = CreateDatatypeInitInfoAs<ITemporalDataInitInfo>(&Services(), "base", "temporal_data");
        info->SetChannels(static_cast<std::int32_t>(channels.size()));
        info->SetSamplesPerChannel(static_cast<std::int32_t>(channels[0].size()));
        info->SetSamplingRate(1000.0);
        info->SetRange(-2.0, 2.0);
        input->Done();
        input->Init(info.get());
        auto& series = dynamic_cast<IStaticTimeSeries&>(*input);
        for (std::size_t c = 0; c < channels.size(); ++c)
            std::copy(channels[c].begin(), channels[c].end(), series.GetChannelData(static_cast<std::int32_t>(c)));
        Renew(input);
    };
    fill({{0, 0, 0, 0}, {0, 0, 0, 0}});
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    fill({{0, 0, 0, 0}, {0, 1.5, 0.25, 0}});
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Renewed("output_value"));
    EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("output_samplendx")).GetValue(), 5);
    EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("output_sample_channel")).GetValue(), 1);
    EXPECT_EQ(dynamic_cast<IDouble&>(*block.Output("output_value")).GetValue(), 1.5);
    ASSERT_TRUE(block.Renewed("output_sample"));
    EXPECT_STREQ(sample->GetClass()->GetID(), "temporal_data");
    const auto& excerpt = dynamic_cast<IStaticTimeSeries&>(*sample.get());
    double low = 0.0, high = 0.0;
    excerpt.GetRange(&low, &high);
    EXPECT_EQ(low, -2.0);
    EXPECT_EQ(high, 2.0);
    EXPECT_EQ(excerpt.GetSamplingRate(), 1000.0);
    EXPECT_EQ(Read(sample.get()), (Channels{{0, 0}, {1.5, 0.25}}));
    EXPECT_THAT(block.messages, IsEmpty());
}

}  // namespace audio_threshold_test
