// ComposeChannels and ExtractChannel driven through their hooks: channels
// regrouped by exchanging arrays (copied only where a later output shares the
// channel), the checks of Init, and the signatures the parameters declare.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "catalogs/base/audio/audio_test_buffers.h"
#include "common/files/test_folder.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"

namespace channels_test {

using namespace Qev;
using namespace Qev::testing;

bool HasMessage(const DrivenBlock& block, const std::string& message)
{
    return std::find(block.messages.begin(), block.messages.end(), message) != block.messages.end();
}

// A temporal data on the input: the channels at the rate, in the range.
IDatatype* FeedSeries(DrivenBlock& block, const char* input, double rate, const Channels& channels, double minimum,
                      double maximum)
{
    IDatatype* series = block.Feed(input, "temporal_data", "base");
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo("base", "temporal_data"));
    auto& shape = dynamic_cast<ITimeSeriesInitInfo&>(*info.get());
    shape.SetSamplingRate(rate);
    shape.SetNumSamples(static_cast<std::int32_t>(channels[0].size()));
    shape.SetNumChannels(static_cast<std::int32_t>(channels.size()));
    shape.SetRange(minimum, maximum);
    series->Init(info.get());
    auto& view = dynamic_cast<ITimeSeries&>(*series);
    for (std::size_t c = 0; c < channels.size(); ++c)
        std::copy(channels[c].begin(), channels[c].end(), view.GetChannelData(static_cast<std::int32_t>(c)));
    return series;
}

IDatatype* FeedAudio(DrivenBlock& block, const char* input, double rate, const Channels& channels)
{
    IDatatype* buffer = block.Feed(input, "audio_buffer", "base");
    Fill(buffer, rate, channels);
    return buffer;
}

// ---- ComposeChannels -----------------------------------------------------------------

// A stereo input 00 and a mono input 01 give 00's left, 00's right, then 01,
// by exchange: the inputs take the output's former samples.
TEST(ComposeChannels, AStereoAndAMonoInputGiveThreeChannelsInInputOrder)
{
    DrivenBlock block("compose_channel");
    IDatatype* stereo = FeedAudio(block, "input_audio_stream_00", 44100.0, {{0.1, 0.2}, {0.3, 0.4}});
    IDatatype* mono = FeedAudio(block, "input_audio_stream_01", 44100.0, {{0.5, 0.6}});
    ASSERT_TRUE(block.Start());
    IDatatype* output = block.Output("output_audio_stream");
    ASSERT_EQ(Read(output).size(), 3u);
    for (std::int32_t c = 0; c < 3; ++c)
        std::fill_n(dynamic_cast<IStaticTimeSeries&>(*output).GetChannelData(c), 2, 7.0 + c);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Read(output), (Channels{{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}}));
    EXPECT_EQ(Read(stereo), (Channels{{7.0, 7.0}, {8.0, 8.0}}));
    EXPECT_EQ(Read(mono), (Channels{{9.0, 9.0}}));
    EXPECT_TRUE(block.Renewed("output_audio_stream"));
    block.Finish();
}

TEST(ComposeChannels, TheOutputRangeSpansTheInputRanges)
{
    DrivenBlock block("compose_channel");
    FeedSeries(block, "input_audio_stream_00", 100.0, {{0.5}}, -1.0, 1.0);
    FeedSeries(block, "input_audio_stream_01", 100.0, {{5.0}, {6.0}}, 0.0, 10.0);
    ASSERT_TRUE(block.Start());
    double minimum = 0;
    double maximum = 0;
    const auto& output = dynamic_cast<IStaticTimeSeries&>(*block.Output("output_audio_stream"));
    output.GetRange(&minimum, &maximum);
    EXPECT_EQ(minimum, -1.0);
    EXPECT_EQ(maximum, 10.0);
    EXPECT_EQ(output.GetNumChannels(), 3);
    block.Finish();
}

struct MismatchCase {
    const char* name;
    double rate;
    std::int32_t samples;
    const char* message;
};

class ComposeChannelsMismatch : public ::testing::TestWithParam<MismatchCase> {};

TEST_P(ComposeChannelsMismatch, InitFailsNamingTheInput)
{
    const MismatchCase& c = GetParam();
    DrivenBlock block("compose_channel");
    FeedAudio(block, "input_audio_stream_00", 44100.0, {std::vector<double>(4, 0.0)});
    FeedAudio(block, "input_audio_stream_01", c.rate, {std::vector<double>(static_cast<std::size_t>(c.samples), 0.0)});
    EXPECT_FALSE(block.Start());
    EXPECT_TRUE(HasMessage(block, std::string("3: ") + c.message)) << ::testing::PrintToString(block.messages);
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ComposeChannelsMismatch,
    ::testing::Values(MismatchCase{"rate", 48000.0, 4,
                                   "The sampling rates of the incoming timeseries must be the same:\n  Sampling rate "
                                   "of input 1 is 48000, whereas sampling rate of input 0 is 44100\n"},
                      MismatchCase{"samples", 44100.0, 6,
                                   "The number of samples per buffer of the incoming timeseries must be the same:\n"
                                   "The number of samples per buffer of input 1 is 6, whereas the number of samples "
                                   "per buffer of input 0 is 4\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComposeChannels, TheNumberOfStreamsDeclaresTheInputs)
{
    DrivenBlock block("compose_channel");
    auto& inputs = *Pins(block.Block()).GetInputs();
    EXPECT_STREQ(inputs.GetItem("input_audio_stream_01")->GetName(), "Input Stream 01");
    ASSERT_TRUE(block.SetInt("channels", 4));
    EXPECT_EQ(inputs.GetCount(), 4);
    EXPECT_TRUE(inputs.Contains("input_audio_stream_03"));
    ASSERT_TRUE(block.SetInt("channels", 3));
    EXPECT_EQ(inputs.GetCount(), 3);
    EXPECT_FALSE(inputs.Contains("input_audio_stream_03"));
    EXPECT_EQ(block.signatureChanges, 2);
    EXPECT_FALSE(block.SetInt("channels", 1));
}

// A stored signature with the parameter "sync" of an older version is not
// taken: the block declares its signature afresh, the stored values kept.
TEST(ComposeChannels, AStoredSignatureWithSyncIsRejected)
{
    tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add("base", "compose_channel", "compose");
    ASSERT_TRUE(SetInt(block, "channels", 3));
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "sync.qevx", [](const std::string& document) {
        const std::regex channels("<Parameter[^>]*id=\"channels\"(.|\n)*?</Parameter>");
        std::smatch found;
        EXPECT_TRUE(std::regex_search(document, found, channels));
        const std::string sync = std::regex_replace(found.str(), std::regex("id=\"channels\""), "id=\"sync\"");
        return document.substr(0, static_cast<std::size_t>(found.position())) + found.str() + sync +
               document.substr(static_cast<std::size_t>(found.position() + found.length()));
    });
    IBlock* reloaded = Labelled(*loaded.get(), "compose");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_FALSE(Pins(reloaded).GetParameters()->Contains("sync"));
    EXPECT_EQ(ParameterInt(reloaded, "channels"), 3);
    EXPECT_TRUE(Pins(reloaded).GetInputs()->Contains("input_audio_stream_02"));
}

// ---- ExtractChannel ---------------------------------------------------------------------

TEST(ExtractChannel, OneChannelGoesToTheOutputWithTheInputsTimes)
{
    DrivenBlock block("extract_channel");
    IDatatype* input = FeedAudio(block, "input_audio_stream", 48000.0, {{0.1, 0.2}, {0.3, 0.4}});
    ASSERT_TRUE(block.SetInt("channel_select", 1));
    ASSERT_TRUE(block.Start());
    input->SetPresentationTime(5000);
    input->SetMediaTime(6000);
    ASSERT_TRUE(block.Execute());
    IDatatype* output = block.Output("output_audio_stream_00");
    EXPECT_EQ(Read(output), (Channels{{0.3, 0.4}}));
    EXPECT_EQ(output->GetPresentationTime(), 5000);
    EXPECT_EQ(output->GetMediaTime(), 6000);
    EXPECT_TRUE(block.Renewed("output_audio_stream_00"));
    // A channel beyond the input's gives nothing.
    ASSERT_TRUE(block.SetInt("channel_select", 2));
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("output_audio_stream_00"));
    block.Finish();
}

bool SetSelection(DrivenBlock& block, const std::vector<std::vector<std::int32_t>>& rows)
{
    const auto columns = static_cast<std::int32_t>(rows[0].size());
    return block.SetValue("channel_select", "int-matrix",
                          MatrixInitInfo("int-matrix", static_cast<std::int32_t>(rows.size()), columns).get(),
                          [&](IDatatype* d) {
                              auto& cells = dynamic_cast<IMatrix<std::int32_t>&>(*d);
                              for (std::size_t r = 0; r < rows.size(); ++r)
                                  for (std::int32_t c = 0; c < columns; ++c)
                                      cells.SetValue(static_cast<std::int32_t>(r), c, rows[r][c]);
                          });
}

const IMatrix<std::int32_t>& Selection(DrivenBlock& block)
{
    return dynamic_cast<IMatrix<std::int32_t>&>(
        *Pins(block.Block()).GetParameters()->GetItem("channel_select")->GetDatatype());
}

// [[1, 0, 1]] on a stereo input: outputs 00 and 02 hold channel 1 (00 by
// copy, 02 by exchange), 01 holds channel 0 (by exchange): the input takes
// the former samples of 01 and 02, none of 00's.
TEST(ExtractChannel, ManyOutputsShareAChannelByCopyUntilTheLastTakesIt)
{
    DrivenBlock block("extract_channel");
    ASSERT_TRUE(block.SetBool("channels", true));
    EXPECT_EQ(block.signatureChanges, 1);
    EXPECT_EQ(Selection(block).GetRows(), 1);
    EXPECT_EQ(Selection(block).GetValue(0, 0), 0);
    ASSERT_TRUE(SetSelection(block, {{1, 0, 1}}));
    EXPECT_EQ(Pins(block.Block()).GetOutputs()->GetCount(), 3);
    EXPECT_STREQ(Pins(block.Block()).GetOutputs()->GetItem("output_audio_stream_02")->GetName(), "Output 02");
    IDatatype* input = FeedAudio(block, "input_audio_stream", 48000.0, {{0.1, 0.2}, {0.3, 0.4}});
    ASSERT_TRUE(block.Start());
    for (std::int32_t o = 0; o < 3; ++o)
        std::fill_n(dynamic_cast<IStaticTimeSeries&>(*block.Output(("output_audio_stream_0" + std::to_string(o)).c_str()))
                        .GetChannelData(0),
                    2, 7.0 + o);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Read(block.Output("output_audio_stream_00")), (Channels{{0.3, 0.4}}));
    EXPECT_EQ(Read(block.Output("output_audio_stream_01")), (Channels{{0.1, 0.2}}));
    EXPECT_EQ(Read(block.Output("output_audio_stream_02")), (Channels{{0.3, 0.4}}));
    EXPECT_EQ(Read(input), (Channels{{8.0, 8.0}, {9.0, 9.0}}));
    block.Finish();
}

TEST(ExtractChannel, ASelectionOfTwoRowsIsRefused)
{
    DrivenBlock block("extract_channel");
    ASSERT_TRUE(block.SetBool("channels", true));
    ASSERT_TRUE(SetSelection(block, {{1, 0}}));
    EXPECT_FALSE(SetSelection(block, {{1, 0}, {0, 1}}));
    EXPECT_EQ(Selection(block).GetRows(), 1);
    EXPECT_EQ(Selection(block).GetValue(0, 0), 1);
}

TEST(ExtractChannel, FewerColumnsRemoveTheLastOutputs)
{
    DrivenBlock block("extract_channel");
    ASSERT_TRUE(block.SetBool("channels", true));
    ASSERT_TRUE(SetSelection(block, {{0, 1, 0}}));
    auto& outputs = *Pins(block.Block()).GetOutputs();
    ASSERT_TRUE(outputs.Contains("output_audio_stream_02"));
    const int changes = block.signatureChanges;
    ASSERT_TRUE(SetSelection(block, {{0, 1}}));
    EXPECT_FALSE(outputs.Contains("output_audio_stream_02"));
    EXPECT_TRUE(outputs.Contains("output_audio_stream_01"));
    EXPECT_EQ(block.signatureChanges, changes + 1);
    // Back to one output: the single selection again.
    ASSERT_TRUE(block.SetBool("channels", false));
    EXPECT_STREQ(Pins(block.Block()).GetParameters()->GetItem("channel_select")->GetName(), "Channel stream");
    EXPECT_EQ(block.GetInt("channel_select"), 0);
}

// A temporal-data input gives temporal-data outputs of one channel.
TEST(ExtractChannel, ATemporalDataInputIsTakenApartToo)
{
    DrivenBlock block("extract_channel");
    FeedSeries(block, "input_audio_stream", 100.0, {{1.0, 2.0}, {3.0, 4.0}, {5.0, 6.0}}, -10.0, 10.0);
    ASSERT_TRUE(block.SetInt("channel_select", 2));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    IDatatype* output = block.Output("output_audio_stream_00");
    EXPECT_STREQ(output->GetClass()->GetID(), "temporal_data");
    EXPECT_EQ(Read(output), (Channels{{5.0, 6.0}}));
    block.Finish();
}

}  // namespace channels_test
