// The processing core over the test plug-ins: channels onto pins, the
// activation interval of a generator, one block through processReplacing
// and through the accumulating process, clipping, a record that claims
// more channels than it had, and the MIDI list with its delta frames.
#include "catalogs/steinberg/vst/vst_processing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "catalogs/steinberg/testing/held_plugin.h"

namespace vst_processing_test {

using namespace Qev::steinberg::vst;
using Qev::steinberg::testing::HeldPlugin;
using Qev::steinberg::testing::OwnerForTest;

TEST(VstProcessing, ChannelsOntoPins)
{
    const struct {
        std::int32_t channel;
        bool mono;
        PinChannel pin;
    } rows[] = {{0, true, {0, 0}}, {1, true, {1, 0}}, {0, false, {0, 0}}, {1, false, {0, 1}}, {2, false, {1, 0}}};
    for (const auto& row : rows)
        EXPECT_EQ(MapChannelToPin(row.channel, row.mono), row.pin) << row.channel << " " << row.mono;
    EXPECT_EQ(PinCount(3, false), 2);  // 3 outputs in stereo: the second pin carries channel 2
    EXPECT_EQ(PinCount(2, false), 1);
    EXPECT_EQ(PinCount(3, true), 3);
    EXPECT_EQ(PinCount(-1, true), 0);
}

TEST(VstProcessing, GeneratorIntervalIsOneBlockInKernelTime)
{
    EXPECT_EQ(ActivationInterval(512, 44100.0f), 116099);
    EXPECT_EQ(ActivationInterval(480, 48000.0f), 100000);
}

TEST(VstProcessing, OneBlockThroughTheGainClippedToOne)
{
    const struct {
        const char* variant;  // with processReplacing, or only the accumulating process
        float gain, in, out;
    } rows[] = {{"gain", 0.5f, 0.8f, 0.4f},         {"gain", 1.7f, 1.0f, 1.0f},
                {"gain", 1.0f, -3.0f, -1.0f},       {"accumulating", 0.5f, 0.8f, 0.4f},
                {"accumulating", 1.7f, 1.0f, 1.0f}};
    // Blocks of whole vector turns and with a tail the clearing takes apart.
    for (const std::int32_t frames : {64, 67}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.variant) + " " + std::to_string(row.gain) + " " + std::to_string(row.in) +
                         " " + std::to_string(frames));
            HeldPlugin held(row.variant);
            OwnerForTest owner;
            VstPlugin plugin(held.path, owner);
            AEffect& effect = *plugin.Effect();
            effect.setParameter(&effect, 0, row.gain);
            VstChannelArrays arrays(effect, frames);
            ASSERT_EQ(arrays.Inputs(), 2);
            ASSERT_EQ(arrays.Outputs(), 2);
            for (int run = 0; run < 2; ++run) {  // the accumulating process must start from cleared arrays each time
                for (int c = 0; c < 2; ++c)
                    std::fill(arrays.Input(c), arrays.Input(c) + frames, row.in);
                arrays.Process(effect);
                for (int c = 0; c < 2; ++c)
                    for (std::int32_t i = 0; i < frames; ++i)
                        ASSERT_FLOAT_EQ(arrays.Output(c)[i], row.out) << "run " << run << " channel " << c;
            }
            // Taken as the host takes them, unclipped first: one output
            // taken, the other left, and each next block still starts from
            // cleared arrays.
            for (int run = 0; run < 3; ++run) {
                arrays.ProcessUnclipped(effect);
                std::vector<double> taken(static_cast<std::size_t>(frames));
                arrays.TakeOutput(run % 2, taken.data(), kClipLevel);
                for (std::int32_t i = 0; i < frames; ++i) {
                    ASSERT_DOUBLE_EQ(taken[static_cast<std::size_t>(i)], row.out) << "run " << run;
                    ASSERT_EQ(arrays.Output(run % 2)[i], 0.0f) << "run " << run;
                }
            }
        }
    }
}

// In place, and on the way into 64-bit samples: the same values, over
// enough samples for whole vectors and a tail.
TEST(VstProcessing, ClipKeepsWhatLiesWithinAndPassesNaN)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {1.7f, -3.0f, 1.0f, -1.0f, 0.25f, -0.0f, kInf, -kInf, kNaN};
    const float expected[] = {1.0f, -1.0f, 1.0f, -1.0f, 0.25f, -0.0f, 1.0f, -1.0f, kNaN};
    constexpr std::size_t kCount = 37;
    std::vector<float> samples;
    for (std::size_t i = 0; i < kCount; ++i)
        samples.push_back(values[i % std::size(values)]);
    std::vector<double> widened(kCount);
    std::vector<float> taken = samples;
    WidenClippedClearing(taken.data(), widened.data(), kCount, kClipLevel);
    EXPECT_EQ(taken, std::vector<float>(kCount, 0.0f));
    ClipToLevel(samples.data(), kCount, kClipLevel);
    for (std::size_t i = 0; i < kCount; ++i) {
        const float want = expected[i % std::size(expected)];
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(samples[i])) << i;
            EXPECT_TRUE(std::isnan(widened[i])) << i;
        } else {
            EXPECT_EQ(samples[i], want) << i;
            EXPECT_EQ(widened[i], static_cast<double>(want)) << i;
        }
    }
}

// Long blocks are looked at in stretches: a sample beyond the level is
// clipped wherever it lies, and the stretches without one stay as they were.
TEST(VstProcessing, ClipFindsWhatLiesBeyondInAnyStretchOfALongBlock)
{
    for (const std::size_t at : {std::size_t{0}, std::size_t{1023}, std::size_t{1024}, std::size_t{2999}}) {
        SCOPED_TRACE(at);
        std::vector<float> samples(3000);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.999f * std::sin(0.01f * static_cast<float>(i));
        std::vector<float> expected = samples;
        samples[at] = -2.5f;
        expected[at] = -1.0f;
        ClipToLevel(samples.data(), samples.size(), kClipLevel);
        EXPECT_EQ(samples, expected);
    }
}

// The conversions between the pins' 64-bit samples and the plug-in's 32-bit
// ones, bit for bit the element-wise casts and comparisons, at lengths
// around the vector turns and the stretches, with a sample beyond the level
// (or a NaN) at the start, the end or nowhere, and tiny, signed-zero and
// level-valued samples among the rest.
TEST(VstProcessing, ConversionsEqualTheElementWiseCastsAtEveryLength)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kTiny = std::numeric_limits<float>::denorm_min();
    const auto sameBits = [](const auto& a, const auto& b) {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
    };
    for (const std::size_t count : {0, 1, 15, 16, 17, 33, 1023, 1024, 1025, 3001}) {
        for (const float odd : {0.0f, 1.5f, -7.0f, kNaN}) {
            for (const bool atEnd : {false, true}) {
                SCOPED_TRACE(std::to_string(count) + " " + std::to_string(odd) + (atEnd ? " at the end" : ""));
                std::vector<float> floats(count);
                std::vector<double> doubles(count);
                for (std::size_t i = 0; i < count; ++i) {
                    const float pattern[] = {0.3f, -0.0f, kTiny, 1.0f, -1.0f, -kTiny, 0.999f};
                    floats[i] = pattern[i % std::size(pattern)] * (1.0f - static_cast<float>(i % 5) * 0.1f);
                    doubles[i] = static_cast<double>(floats[i]) * (1.0 + 1e-9 * static_cast<double>(i % 3)) + 1e-300;
                }
                if (count > 0 && odd != 0.0f) {
                    floats[atEnd ? count - 1 : 0] = odd;
                    doubles[atEnd ? count - 1 : 0] = odd;
                }
                std::vector<double> widened(count), widenedWant(count), clipped = doubles, clippedWant = doubles;
                std::vector<float> narrowed(count), narrowedWant(count);
                for (std::size_t i = 0; i < count; ++i) {
                    const float high = kClipLevel < floats[i] ? kClipLevel : floats[i];
                    widenedWant[i] = static_cast<double>(high < -kClipLevel ? -kClipLevel : high);
                    narrowedWant[i] = static_cast<float>(doubles[i]);
                    const double highDouble = 1.0 < doubles[i] ? 1.0 : doubles[i];
                    clippedWant[i] = highDouble < -1.0 ? -1.0 : highDouble;
                }
                std::vector<float> taken = floats;
                WidenClippedClearing(taken.data(), widened.data(), count, kClipLevel);
                EXPECT_EQ(taken, std::vector<float>(count, 0.0f));
                NarrowSamples(doubles.data(), narrowed.data(), count);
                ClipDoublesToLevel(clipped.data(), count, 1.0);
                EXPECT_TRUE(sameBits(widened, widenedWant));
                EXPECT_TRUE(sameBits(narrowed, narrowedWant));
                EXPECT_TRUE(sameBits(clipped, clippedWant));
                // The 64-bit side one to three samples past a register's
                // boundary, where the conversions take a few samples apart.
                for (std::size_t shift = 1; shift < 4; ++shift) {
                    SCOPED_TRACE("shifted by " + std::to_string(shift));
                    std::vector<double> room(count + shift);
                    taken = floats;
                    WidenClippedClearing(taken.data(), room.data() + shift, count, kClipLevel);
                    EXPECT_EQ(taken, std::vector<float>(count, 0.0f));
                    EXPECT_TRUE(sameBits(std::vector<double>(room.begin() + static_cast<std::ptrdiff_t>(shift), room.end()),
                                         widenedWant));
                    std::copy(doubles.begin(), doubles.end(), room.begin() + static_cast<std::ptrdiff_t>(shift));
                    std::fill(narrowed.begin(), narrowed.end(), 0.0f);
                    NarrowSamples(room.data() + shift, narrowed.data(), count);
                    EXPECT_TRUE(sameBits(narrowed, narrowedWant));
                }
            }
        }
    }
}

// The widening's range check looks at eight samples a step: one sample just
// beyond the level (or a NaN of either sign, an infinity) at every place of
// the first turns of a block, at levels of 1, 0.5 and 0, each against the
// element-wise comparisons.
TEST(VstProcessing, WidenClipsOneSampleBeyondAtEveryPlace)
{
    constexpr std::size_t kCount = 48;
    const float beyondOne = std::nextafter(1.0f, 2.0f);
    const float values[] = {beyondOne, -beyondOne, std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (const float level : {1.0f, 0.5f, 0.0f}) {
        for (const float odd : values) {
            for (std::size_t at = 0; at < kCount; ++at) {
                std::vector<float> floats(kCount);
                for (std::size_t i = 0; i < kCount; ++i)
                    floats[i] = level * (static_cast<float>(i % 7) / 3.5f - 1.0f);
                floats[at] = odd == beyondOne || odd == -beyondOne ? odd * std::max(level, 1e-30f) : odd;
                std::vector<double> widened(kCount), want(kCount);
                for (std::size_t i = 0; i < kCount; ++i) {
                    const float high = level < floats[i] ? level : floats[i];
                    want[i] = static_cast<double>(high < -level ? -level : high);
                }
                WidenClippedClearing(floats.data(), widened.data(), kCount, level);
                EXPECT_EQ(std::memcmp(widened.data(), want.data(), kCount * sizeof(double)), 0)
                    << "level " << level << ", " << odd << " at " << at;
            }
        }
    }
}

TEST(VstProcessing, RecordClaimingMoreChannelsIsNotCalled)
{
    HeldPlugin held("gain");
    OwnerForTest owner;
    VstPlugin plugin(held.path, owner);
    AEffect& effect = *plugin.Effect();
    VstChannelArrays arrays(effect, 32);
    std::fill(arrays.Input(0), arrays.Input(0) + 32, 0.5f);
    effect.numOutputs = 3;  // would write a third array the host does not have
    arrays.Process(effect);
    effect.numOutputs = 2;
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(arrays.Output(0)[i], 0.0f);
    EXPECT_EQ(arrays.Input(2), nullptr);
    EXPECT_EQ(arrays.Output(-1), nullptr);
}

TEST(VstProcessing, MidiDeltaFramesInSecondsTimesRateClampedIntoTheBlock)
{
    const struct {
        std::vector<std::int32_t> stamps;  // milliseconds
        float rate;
        std::int32_t block;
        std::vector<std::int32_t> frames;
    } rows[] = {
        {{100, 100, 101}, 44100.0f, 512, {0, 0, 44}},  // 1 ms is 44.1 frames
        {{100, 105, 110}, 48000.0f, 512, {0, 240, 480}},
        {{100, 99, 102}, 44100.0f, 512, {0, 88}},       // earlier than the first: left out
        {{0, 1000}, 44100.0f, 512, {0, 511}},            // a second later: the block's last frame
        {{-5, 2147483647}, 44100.0f, 256, {0, 255}},
    };
    for (const auto& row : rows) {
        std::vector<MidiInput> events;
        for (std::int32_t stamp : row.stamps)
            events.push_back({0x403C90u, stamp});
        VstEventList list(events, row.rate, row.block);
        ASSERT_EQ(list.Count(), static_cast<std::int32_t>(row.frames.size()));
        EXPECT_EQ(list.Events()->numEvents, list.Count());
        for (std::int32_t i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(list.At(i).deltaFrames, row.frames[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(list.Events()->events[i], reinterpret_cast<const VstEvent*>(&list.At(i)));
        }
    }
}

TEST(VstProcessing, SynthReceivesTheEventsInTheLayoutOfThisMachine)
{
    static_assert(offsetof(VstEvents, events) == 16 && sizeof(void*) == 8);
    HeldPlugin held("synth");
    OwnerForTest owner;
    VstPlugin plugin(held.path, owner);
    ASSERT_TRUE(plugin.Effect()->flags & effFlagsIsSynth);
    VstEventList list({{0x403C90u, 10}, {0x003C80u, 20}, {0x7F3E90u, 20}}, 44100.0f, 1024);
    plugin.Dispatch(effProcessEvents, 0, 0, list.Events());
    ASSERT_EQ(held.log->midiEvents.load(), 3);
    const std::int32_t frames[] = {0, 441, 441};
    const unsigned char bytes[][3] = {{0x90, 0x3C, 0x40}, {0x80, 0x3C, 0x00}, {0x90, 0x3E, 0x7F}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(held.log->deltaFrames[i], frames[i]);
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(held.log->midiBytes[i][b], bytes[i][b]);
    }
}

}  // namespace vst_processing_test
