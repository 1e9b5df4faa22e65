// ComposePCMchannels driven through its hooks on PCM buffers the kernel
// makes: the channels of the inputs interleaved in input order, for every
// storage width, the checks of Init and the inputs "num_inputs" declares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "catalogs/base_audio/pcm/pcm_test_buffers.h"

namespace compose_pcm_channels_test {

using namespace Qev;
using namespace Qev::testing;

using namespace Qev::testing::pcm;

Bytes Counting(std::size_t count, std::uint8_t first)
{
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

Bytes OutputBytes(const DrivenBlock& block, std::size_t count)
{
    const auto* buffer = dynamic_cast<const IPCMAudioBuffer*>(block.Output("output"));
    const auto* from = static_cast<const std::uint8_t*>(buffer->GetBuffer());
    return {from, from + count};
}

// The samples of `width` bytes of the inputs (channels each, frames long)
// interleaved frame by frame: what the block must give.
Bytes Interleaved(const std::vector<Bytes>& inputs, const std::vector<std::int32_t>& channels, std::int32_t frames,
                  std::size_t width)
{
    Bytes out;
    for (std::int32_t f = 0; f < frames; ++f)
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const std::size_t bytes = width * static_cast<std::size_t>(channels[i]);
            const auto* from = inputs[i].data() + static_cast<std::size_t>(f) * bytes;
            out.insert(out.end(), from, from + bytes);
        }
    return out;
}

struct Width {
    const char* name;
    std::int32_t format;
    std::size_t bytes;  // per sample
};
void PrintTo(const Width& w, std::ostream* out) { *out << w.name; }

// The supported format of every storage width.
const Width kWidths[] = {
    {"8u", PCM_FORMAT_8U, 1},   {"16s", PCM_FORMAT_16S, 2}, {"24ps", PCM_FORMAT_24PS, 3},
    {"24s", PCM_FORMAT_24S, 4}, {"32s", PCM_FORMAT_32S, 4}, {"32f", PCM_FORMAT_32F, 4},
};

class ComposePCMWidths : public ::testing::TestWithParam<Width> {};

// Mono inputs take the fast routines, a stereo input the general one; both
// put input 0's channels first, then input 1's, frame by frame, the samples
// unchanged.
TEST_P(ComposePCMWidths, InterleavesTheInputsChannelsInInputOrder)
{
    const Width w = GetParam();
    struct Case {
        std::vector<std::int32_t> channels;
    };
    for (const Case& c : {Case{{1, 1}}, Case{{2, 1}}, Case{{1, 1, 1, 1}}, Case{{1, 3}}}) {
        SCOPED_TRACE(c.channels.size());
        constexpr std::int32_t kFrames = 37;
        DrivenBlock block("compose_pcm_channels");
        ASSERT_TRUE(block.SetInt("num_inputs", static_cast<std::int32_t>(c.channels.size())));
        std::vector<Bytes> inputs;
        std::int32_t total = 0;
        for (std::size_t i = 0; i < c.channels.size(); ++i) {
            inputs.push_back(Counting(w.bytes * static_cast<std::size_t>(c.channels[i] * kFrames),
                                      static_cast<std::uint8_t>(40 * i)));
            FeedPCM(block, ("input_" + std::to_string(i)).c_str(), 44100, c.channels[i], kFrames, w.format,
                    inputs.back());
            total += c.channels[i];
        }
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        auto& output = dynamic_cast<IPCMAudioBuffer&>(*block.Output("output"));
        const auto& info = dynamic_cast<const IPCMAudioBufferInitInfo&>(*output.GetInitInfo());
        EXPECT_EQ(info.GetChannels(), total);
        EXPECT_EQ(info.GetNumberOfSamples(), kFrames);
        EXPECT_EQ(info.GetSampleFormat(), w.format);
        EXPECT_EQ(info.GetSampleRate(), 44100);
        const std::size_t size = w.bytes * static_cast<std::size_t>(total * kFrames);
        EXPECT_EQ(OutputBytes(block, size), Interleaved(inputs, c.channels, kFrames, w.bytes));
        EXPECT_TRUE(block.Renewed("output"));
        block.Finish();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStorageWidth, ComposePCMWidths, ::testing::ValuesIn(kWidths),
                         [](const auto& info) { return std::string(info.param.name); });

// Two mono 16-bit inputs of 1024 frames: frame f is (input_0[f], input_1[f]).
TEST(ComposePCMChannels, TwoMono16BitInputsGiveStereoFrames)
{
    DrivenBlock block("compose_pcm_channels");
    std::vector<std::int16_t> left(1024), right(1024);
    for (std::size_t f = 0; f < left.size(); ++f) {
        left[f] = static_cast<std::int16_t>(f * 31 - 16000);
        right[f] = static_cast<std::int16_t>(-static_cast<int>(f) * 17);
    }
    const auto bytesOf = [](const std::vector<std::int16_t>& s) {
        Bytes b(s.size() * 2);
        std::memcpy(b.data(), s.data(), b.size());
        return b;
    };
    FeedPCM(block, "input_0", 48000, 1, 1024, PCM_FORMAT_16S, bytesOf(left));
    FeedPCM(block, "input_1", 48000, 1, 1024, PCM_FORMAT_16S, bytesOf(right));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    const auto* frames = static_cast<const std::int16_t*>(
        dynamic_cast<const IPCMAudioBuffer&>(*block.Output("output")).GetBuffer());
    for (std::size_t f = 0; f < left.size(); ++f) {
        ASSERT_EQ(frames[2 * f], left[f]) << f;
        ASSERT_EQ(frames[2 * f + 1], right[f]) << f;
    }
    block.Finish();
}

// The first mismatch with input 0 fails Init with its message.
TEST(ComposePCMChannels, InputsUnlikeInputZeroFailInit)
{
    struct Case {
        std::int32_t rate, frames, format;
        const char* message;
    } cases[] = {
        {48000, 16, PCM_FORMAT_16S, "3: Input channel 1 has a wrong sampling rate. 48000 found, 44100 expected\n"},
        {44100, 8, PCM_FORMAT_16S, "3: Input channel 1 has a wrong number of samples. 8 found, 16 expected\n"},
        {44100, 16, PCM_FORMAT_32F, "3: Input channel 1 has a wrong format. 10 found, 3 expected\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        DrivenBlock block("compose_pcm_channels");
        FeedPCM(block, "input_0", 44100, 1, 16, PCM_FORMAT_16S, {});
        FeedPCM(block, "input_1", c.rate, 1, c.frames, c.format, {});
        EXPECT_FALSE(block.Start());
        EXPECT_NE(std::find(block.messages.begin(), block.messages.end(), c.message), block.messages.end())
            << ::testing::PrintToString(block.messages);
        block.Finish();
    }
}

// An input re-initialised to another shape while running is never read: its
// channels are silent and a warning names both shapes; the others still pass.
TEST(ComposePCMChannels, AnInputThatChangedShapeIsSkippedWithAWarning)
{
    DrivenBlock block("compose_pcm_channels");
    FeedPCM(block, "input_0", 44100, 1, 4, PCM_FORMAT_16S, Counting(8, 1));
    IPCMAudioBuffer* second = FeedPCM(block, "input_1", 44100, 1, 4, PCM_FORMAT_16S, Counting(8, 101));
    ASSERT_TRUE(block.Start());
    auto info = PCMInfo(44100, 1, 2, PCM_FORMAT_8U);
    static_cast<IDatatype*>(second)->Done();
    static_cast<IDatatype*>(second)->Init(info.get());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(OutputBytes(block, 16), (Bytes{1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0, 7, 8, 0, 0}));
    EXPECT_NE(std::find(block.messages.begin(), block.messages.end(),
                        "2: Input buffer skipped: 1 channels of 2 frames in format 0 at 44100 Hz, the block works on "
                        "1 channels of 4 frames in format 3 at 44100 Hz\n"),
              block.messages.end())
        << ::testing::PrintToString(block.messages);
    block.Finish();
}

// "num_inputs" declares the inputs "input_0" ... and removes those beyond it,
// each change firing the signature-changed event.
TEST(ComposePCMChannels, NumInputsDeclaresAndRemovesInputs)
{
    DrivenBlock block("compose_pcm_channels");
    auto& inputs = *Pins(block.Block()).GetInputs();
    EXPECT_EQ(block.GetInt("num_inputs"), 2);
    EXPECT_STREQ(inputs.GetItem("input_1")->GetName(), "Input 1");
    ASSERT_TRUE(block.SetInt("num_inputs", 4));
    EXPECT_EQ(inputs.GetCount(), 4);
    EXPECT_EQ(block.signatureChanges, 1);
    for (const char* id : {"input_0", "input_1", "input_2", "input_3"})
        EXPECT_TRUE(inputs.Contains(id)) << id;
    ASSERT_TRUE(block.SetInt("num_inputs", 2));
    EXPECT_EQ(block.signatureChanges, 2);
    EXPECT_TRUE(inputs.Contains("input_1"));
    EXPECT_FALSE(inputs.Contains("input_2"));
    EXPECT_FALSE(inputs.Contains("input_3"));
    EXPECT_FALSE(block.SetInt("num_inputs", 1));
}

}  // namespace compose_pcm_channels_test
