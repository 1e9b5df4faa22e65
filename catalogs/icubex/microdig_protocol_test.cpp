// The microDig's messages, command texts, parser and rings alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogs/icubex/microdig_protocol.h"

namespace microdig_protocol_test {

using namespace Qev::icubex;

struct Heard final : MessageListener {
    void OnStatus(std::uint8_t status) override { texts.push_back("status " + HexText(&status, 1)); }
    void OnBattery(std::uint8_t level) override { texts.push_back("battery " + std::to_string(level)); }
    void OnResetAck() override { texts.push_back("reset ack"); }
    std::vector<std::string> texts;
};

// Feeds the bytes; the number of messages ended.
int Feed(MicroDigParser& parser, FrameRing& frames, Heard& heard, const Bytes& bytes)
{
    int ended = 0;
    for (std::uint8_t byte : bytes)
        ended += parser.Push(byte, frames, heard) ? 1 : 0;
    return ended;
}

TEST(MicroDigMessages, AreTheBytesTheDeviceTakes)
{
    struct Case {
        Bytes message;
        const char* bytes;
    } cases[] = {
        {SetUpMessage(), "F0 7D 00 5A 00 F7"},
        {IntervalMessage(0), "F0 7D 00 03 00 01 F7"},
        {IntervalMessage(16384), "F0 7D 00 03 00 01 F7"},
        {IntervalMessage(200), "F0 7D 00 03 01 48 F7"},
        {IntervalMessage(16383), "F0 7D 00 03 7F 7F F7"},
        {StreamMessage(0, true), "F0 7D 00 01 40 F7"},
        {StreamMessage(7, false), "F0 7D 00 01 07 F7"},
        {ResolutionMessage(5), "F0 7D 00 02 45 F7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexText(c.message), c.bytes);
}

TEST(MicroDigMessages, TheRateThatTheLineCarries)
{
    EXPECT_EQ(MaxSampleRate(0), 1000);
    EXPECT_EQ(MaxSampleRate(8), 548);
    EXPECT_EQ(MaxSampleRate(2), 1000);
    EXPECT_EQ(MaxSampleRate(3), 1000);
    EXPECT_EQ(MaxSampleRate(4), 886);
}

TEST(MicroDigCommands, TokensReadAsHexadecimal)
{
    struct Case {
        const char* token;
        int value;
    } cases[] = {{"0x", 0}, {"1g", 16}, {"0F7", 247}, {"F7", 247}, {"0x40", 64}, {"7", 7}, {"", 0},
                 {"0", 0},  {"0X1a", 26}, {"zz", 0}, {"ff", 255}, {"100", 16 + 0 + 0}};
    for (const Case& c : cases)
        EXPECT_EQ(HexToByte(c.token), c.value) << '"' << c.token << '"';
}

TEST(MicroDigCommands, TextsGiveTheirBytesInTextOrder)
{
    struct Case {
        const char* text;
        CommandParse result;
        const char* bytes;
    } cases[] = {
        {"255", CommandParse::kValid, "FF"},
        {"300", CommandParse::kValid, "2C"},
        {"0", CommandParse::kInvalid, ""},
        {"abc", CommandParse::kInvalid, ""},
        {"", CommandParse::kInvalid, ""},
        {"256", CommandParse::kInvalid, ""},
        {"1 2 3", CommandParse::kValid, "01 02 03"},
        {"F0 7D 00 5A 00 F7", CommandParse::kValid, "F0 7D 00 5A 00 F7"},
        {"0x40", CommandParse::kValid, "40"},
        {"  10   20 ", CommandParse::kValid, "10 20"},
        {" ", CommandParse::kInvalid, ""},
    };
    for (const Case& c : cases) {
        Bytes bytes;
        EXPECT_EQ(ParseCommand(c.text, bytes), c.result) << '"' << c.text << '"';
        EXPECT_EQ(HexText(bytes), c.bytes) << '"' << c.text << '"';
    }
}

TEST(MicroDigCommands, MoreThanThirtyTwoTokensAreRefused)
{
    std::string text;
    for (int i = 0; i < 32; ++i)
        text += "01 ";
    Bytes bytes;
    EXPECT_EQ(ParseCommand(text, bytes), CommandParse::kValid);
    EXPECT_EQ(bytes.size(), 32u);
    EXPECT_EQ(ParseCommand(text + "02", bytes), CommandParse::kTooLong);
}

TEST(MicroDigParser, AFullDataMessageDecodesEveryChannel)
{
    MicroDigParser parser;
    FrameRing frames;
    Heard heard;
    Bytes message = {0xF0, 0x7D, 0x00, 0x00};
    for (int c = 0; c < 8; ++c) {
        message.push_back(static_cast<std::uint8_t>(0x7F - c));
        message.push_back(0x7C);
    }
    message.push_back(0xF7);
    ASSERT_EQ(message.size(), 21u);
    EXPECT_EQ(Feed(parser, frames, heard, message), 1);
    ASSERT_EQ(frames.Available(), 1u);
    Frame frame;
    ASSERT_TRUE(frames.Take(&frame, 1));
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(frame.values[c], 8 * (0x7F - c) + (0x7C >> 2)) << c;
    EXPECT_EQ(frame.values[0], 1047);
    EXPECT_EQ(parser.Waiting(), 0u);
}

TEST(MicroDigParser, ChannelsAndResolutionsSetWhatAMessageCarries)
{
    struct Case {
        const char* name;
        std::int32_t bitmap;
        bool high;
        Bytes data;
        Frame expected;
    } cases[] = {
        {"channels 0 and 2", 5, true, {0x7F, 0x7C, 0x01, 0x04}, {{1047, 0, 9, 0, 0, 0, 0, 0}}},
        {"low resolution", 1, false, {0x40}, {{64, 0, 0, 0, 0, 0, 0, 0}}},
        {"fewer values than channels", 0xFF, true, {0x01, 0x00}, {{8, 0, 0, 0, 0, 0, 0, 0}}},
        {"a value cut short", 3, true, {0x01, 0x00, 0x02}, {{8, 0, 0, 0, 0, 0, 0, 0}}},
        {"more values than channels", 1, true, {0x01, 0x00, 0x05, 0x05}, {{8, 0, 0, 0, 0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MicroDigParser parser;
        FrameRing frames;
        Heard heard;
        ChannelTable table = ChannelTable::AllOnHigh();
        table.EnableFromBitmap(c.bitmap);
        table.high.fill(c.high);
        parser.SetChannels(table);
        parser.SetFrameBudget(table.CountFrameBytes());
        Bytes message = {0xF0, 0x7D, 0x00, 0x00};
        message.insert(message.end(), c.data.begin(), c.data.end());
        message.push_back(0xF7);
        Feed(parser, frames, heard, message);
        Frame frame;
        ASSERT_TRUE(frames.Take(&frame, 1));
        EXPECT_EQ(frame.values, c.expected.values);
    }
}

TEST(MicroDigParser, OtherMessagesAreToldOrSkipped)
{
    MicroDigParser parser;
    FrameRing frames;
    Heard heard;
    const Bytes stream = {
        0x12, 0x34,                          // noise before a message
        0xF0, 0x7D, 0x05, 0x25, 0x0A, 0xF7,  // status, from device 5
        0xF0, 0x7D, 0x00, 0x72, 0x55, 0xF7,  // battery
        0xF0, 0x7D, 0x00, 0x23, 0xF7,        // reset acknowledged
        0xF0, 0x7D, 0x00, 0x44, 0x01, 0x02, 0xF7,  // another command, skipped
        0xF0, 0x41, 0x00, 0x00, 0x10, 0x00, 0xF7,  // another manufacturer
        0xF0, 0x7D, 0x05, 0x00, 0x00, 0x08, 0xF7,  // data from device 5 (all channels on, one value)
    };
    EXPECT_EQ(Feed(parser, frames, heard, stream), 6);
    EXPECT_EQ(heard.texts, (std::vector<std::string>{"status 0A", "battery 85", "reset ack"}));
    ASSERT_EQ(frames.Available(), 1u);
    Frame frame;
    ASSERT_TRUE(frames.Take(&frame, 1));
    EXPECT_EQ(frame.values[0], 2);
}

TEST(MicroDigParser, ARunWithoutAnEndDropsItsOldestBytesAndCountsThem)
{
    MicroDigParser parser;
    FrameRing frames;
    Heard heard;
    Bytes noise(300, 0x11);
    Feed(parser, frames, heard, noise);
    EXPECT_EQ(parser.Waiting(), MicroDigParser::kRingSize);
    EXPECT_EQ(parser.Lost(), 300u - MicroDigParser::kRingSize);
    // The next message is whole again.
    Feed(parser, frames, heard, {0xF0, 0x7D, 0x00, 0x25, 0x01, 0xF7});
    EXPECT_EQ(heard.texts, (std::vector<std::string>{"status 01"}));
    EXPECT_EQ(parser.Waiting(), 0u);
}

TEST(FrameRing, AFullRingDropsNewFramesAndKeepsThoseWaiting)
{
    FrameRing ring;
    Frame frame;
    for (std::size_t i = 0; i < FrameRing::kCapacity + 10; ++i) {
        frame.values[0] = static_cast<std::uint16_t>(i);
        ring.Push(frame);
    }
    EXPECT_EQ(ring.Available(), FrameRing::kCapacity);
    EXPECT_EQ(ring.Lost(), 10u);
    std::vector<Frame> taken(FrameRing::kCapacity);
    ASSERT_TRUE(ring.Take(taken.data(), taken.size()));
    for (std::size_t i = 0; i < taken.size(); ++i)
        ASSERT_EQ(taken[i].values[0], static_cast<std::uint16_t>(i)) << i;
    EXPECT_FALSE(ring.Take(taken.data(), 1));
}

TEST(FrameRing, DiscardedAndDroppedFramesNoLongerWait)
{
    FrameRing ring;
    Frame frame;
    for (int i = 0; i < 20; ++i)
        ring.Push(frame);
    ring.Discard();
    EXPECT_EQ(ring.Available(), 0u);
    frame.values[3] = 7;
    ring.Push(frame);
    EXPECT_EQ(ring.Available(), 1u);
    Frame out;
    ASSERT_TRUE(ring.Take(&out, 1));
    EXPECT_EQ(out.values[3], 7);
    for (int i = 0; i < 20; ++i)
        ring.Push(frame);
    ring.DropWaiting();
    EXPECT_EQ(ring.Available(), 0u);
    EXPECT_FALSE(ring.Take(&out, 1));
}

// The acknowledgements in a stream that is not parsed, split at every byte
// boundary: any device id counts, other commands, data messages (whose bytes
// may hold 0x23) and a torn acknowledgement do not.
TEST(ResetAckWatch, CountsTheAcknowledgementsOfAStreamSplitAnywhere)
{
    const Bytes stream = {0xF0, 0x7D, 0x00, 0x00, 0x23, 0x23, 0xF7,  // data
                          0xF0, 0x7D, 0x05, 0x23, 0xF7,              // an acknowledgement, device 5
                          0xF0, 0x7D, 0x00, 0x25, 0x0A, 0xF7,        // status
                          0xF0, 0x7D, 0x00, 0x23,                    // torn...
                          0xF0, 0x7D, 0x00, 0x23, 0xF7};             // ...then whole
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        ResetAckWatch watch;
        watch.Push(stream.data(), split);
        watch.Push(stream.data() + split, stream.size() - split);
        EXPECT_EQ(watch.Count(), 2u) << split;
    }
    ResetAckWatch watch;
    watch.Note();
    EXPECT_TRUE(watch.WaitPast(0, 0));
    EXPECT_FALSE(watch.WaitPast(1, 10));
}

}  // namespace microdig_protocol_test
