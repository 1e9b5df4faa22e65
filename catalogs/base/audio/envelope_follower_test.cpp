// The envelope follower made by class id and driven through its hooks: the
// worked examples as a table, the envelope carried across channels and
// buffers, and a buffer of another size while running.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "catalogs/base/audio/envelope_follower.h"
#include "catalogs/base/audio/audio_test_buffers.h"

namespace envelope_follower_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::IsEmpty;

// A follower with the parameters set, fed with the first buffer and started.
struct Follower {
    Follower(double r, double c, double rate, const Channels& first)
    {
        input = block.Feed("input buffer", "audio_buffer", "base");
        Fill(input, rate, first);
        output = Held<IDatatype>(Services().CreateDatatype("base", "audio_buffer"));
        Pins(block.Block()).GetOutputs()->GetItem("output buffer")->SetDatatype(output.get());
        EXPECT_TRUE(block.SetDouble("R", r));
        EXPECT_TRUE(block.SetDouble("C", c));
        EXPECT_TRUE(block.Start());
    }
    Channels Next(const Channels& buffer, double rate = 44100.0)
    {
        Fill(input, rate, buffer);
        input->SetCreationTime(input->GetCreationTime() + 1);
        EXPECT_TRUE(block.Execute());
        return Read(output.get());
    }
    DrivenBlock block{"Envelope"};
    IDatatype* input = nullptr;
    Held<IDatatype> output;
};

// The follower written out: what each sample must give.
Channels Expected(float k, bool followFalls, const Channels& input, double start = 0.0)
{
    Channels out = input;
    double envelope = start;
    const double rest = static_cast<double>(1.0F - k);
    for (auto& channel : out)
        for (double& x : channel) {
            if (x > envelope || followFalls)
                envelope = rest * x + static_cast<double>(k) * envelope;
            x = envelope;
        }
    return out;
}

void ExpectNear(const Channels& actual, const Channels& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t c = 0; c < actual.size(); ++c) {
        ASSERT_EQ(actual[c].size(), expected[c].size());
        for (std::size_t j = 0; j < actual[c].size(); ++j)
            EXPECT_NEAR(actual[c][j], expected[c][j], 1e-12) << c << ", " << j;
    }
}

TEST(EnvelopeFollower, TheWorkedExamples)
{
    const float kDefault = CInviluppo::Coefficient(1000.0, 1e-07, 44100.0);
    EXPECT_FLOAT_EQ(kDefault, 0.79711413F);
    const Channels step = {{0, 1, 1, 1, 1}};
    const Channels falling = {{0.5, 1.0, 0.25, -0.5, 0.75, 0.0}};
    struct Case {
        const char* name;
        double r, c;
        Channels input;
        Channels expected;
    };
    const Case cases[] = {
        {"defaults: a step from 0 to 1", 1000.0, 1e-07, step,
         Expected(kDefault, true, step)},
        {"R 0: the running maximum", 0.0, 1e-07, falling, {{0.5, 1.0, 1.0, 1.0, 1.0, 1.0}}},
        {"C 0: the input itself", 1000.0, 0.0, falling, falling},
        {"R negative: falls held, rises with k above 1", -1000.0, 1e-07, falling,
         Expected(static_cast<float>(std::exp(1.0 / 4.41)), false, falling)},
        {"two channels: the second starts where the first ended", 1000.0, 1e-07, {{1, 1, 1}, {0, 0, 0}},
         Expected(kDefault, true, {{1, 1, 1}, {0, 0, 0}})},
        {"all negative: the envelope goes negative", 1000.0, 1e-07, {{-1, -1, -1}},
         Expected(kDefault, true, {{-1, -1, -1}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Follower follower(c.r, c.c, 44100.0, c.input);
        ExpectNear(follower.Next(c.input), c.expected);
        EXPECT_THAT(follower.block.messages, IsEmpty());
    }
    // The first sample of the step and the approach to 1 by k per sample.
    const Channels out = Expected(kDefault, true, step);
    EXPECT_NEAR(out[0][1], 0.20288587, 1e-7);
    EXPECT_NEAR(1.0 - out[0][4], (1.0 - out[0][1]) * std::pow(static_cast<double>(kDefault), 3), 1e-12);
}

TEST(EnvelopeFollower, TheEnvelopeRunsOnAcrossBuffersAndFollowsChanges)
{
    const Channels ones = {{1, 1, 1, 1}};
    Follower follower(1000.0, 1e-07, 44100.0, ones);
    const Channels first = follower.Next(ones);
    const float k = CInviluppo::Coefficient(1000.0, 1e-07, 44100.0);
    ExpectNear(follower.Next(ones), Expected(k, true, ones, first[0].back()));
    // C changed: the new k from the next buffer on.
    const double before = follower.Next(ones)[0].back();
    ASSERT_TRUE(follower.block.SetDouble("C", 2e-07));
    ExpectNear(follower.Next(ones), Expected(CInviluppo::Coefficient(1000.0, 2e-07, 44100.0), true, ones, before));
    // A longer buffer with three channels: the output takes its format.
    const Channels wide = {{0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0}};
    const Channels out = follower.Next(wide);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2].size(), 6u);
    EXPECT_THAT(follower.block.messages, IsEmpty());
}

}  // namespace envelope_follower_test
