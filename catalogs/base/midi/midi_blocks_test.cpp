// The MIDI message blocks made by class id and driven through their hooks:
// the generator's messages, its "ALL" burst and the pins that follow its
// sync mode; the message fields; the filter's criteria; the timecode decoded
// from quarter frames. The worked examples as tables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qev/IBlockSchedulingInfo.h"
#include "qev/IDateDatatypes.h"
#include "qev/IMIDI.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace midi_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

IMIDI& Midi(IDatatype* datatype) { return dynamic_cast<IMIDI&>(*datatype); }

std::vector<std::uint8_t> Bytes(IDatatype* datatype)
{
    const std::uint8_t* b = Midi(datatype).GetMessageBytes();
    return {b[0], b[1], b[2], b[3]};
}

bool HasPin(IBlock* block, const char* kind, const char* id)
{
    IBlockSignatureOperations& pins = Pins(block);
    const std::string k = kind;
    if (k == "input")
        return pins.GetInputs()->Contains(id);
    if (k == "output")
        return pins.GetOutputs()->Contains(id);
    return pins.GetParameters()->Contains(id);
}

// ---- Message generator -------------------------------------------------------

TEST(MidiMessageGenerator, TheWorkedExamples)
{
    struct Case {
        const char* name;
        std::int32_t type, channel, data1, data2;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"defaults", 0, 1, 0, 0, {0x80, 0, 0, 0}},
        {"note on, channel 10", 1, 10, 60, 100, {0x99, 60, 100, 0}},
        {"type 7, channel 9: a timing clock", 7, 9, 1, 2, {0xF8, 1, 2, 0}},
        {"pitch bend, channel 16", 6, 16, 127, 127, {0xEF, 127, 127, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("MessageGenerator");
        block.Feed("Input", "bool");
        if (std::string(c.name) != "defaults") {
            ASSERT_TRUE(block.SetInt("Message Type", c.type));
            ASSERT_TRUE(block.SetInt("Channel", c.channel));
            ASSERT_TRUE(block.SetInt("Byte 1", c.data1));
            ASSERT_TRUE(block.SetInt("Byte 2", c.data2));
        }
        ASSERT_TRUE(block.Start());
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(Bytes(block.Output("Output")), c.bytes);
        EXPECT_TRUE(block.Renewed("Output"));
        EXPECT_THAT(block.messages, IsEmpty());
    }
}

TEST(MidiMessageGenerator, ChannelAllIsABurstOfSixteen)
{
    DrivenBlock block("MessageGenerator");
    block.Feed("Input", "bool");
    ASSERT_TRUE(block.SetInt("Message Type", 3));
    ASSERT_TRUE(block.SetInt("Channel", 0));
    ASSERT_TRUE(block.SetInt("Byte 1", 7));
    ASSERT_TRUE(block.Start());
    // The requested activations come one after another; each stamps anew.
    for (int channel = 0; channel < 16; ++channel) {
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(Bytes(block.Output("Output")), (std::vector<std::uint8_t>{std::uint8_t(0xB0 + channel), 7, 0, 0}));
        EXPECT_TRUE(block.Renewed("Output"));
    }
    // The counter is back at the first channel.
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Bytes(block.Output("Output"))[0], 0xB0);
}

TEST(MidiMessageGenerator, ThePinsAndTheActivationFollowTheSyncMode)
{
    DrivenBlock block("MessageGenerator");
    IBlock* b = block.Block();
    IBlockSchedulingInfo& scheduling = *block.Operations().GetSchedulingInfo();
    EXPECT_TRUE(HasPin(b, "input", "Input"));
    EXPECT_TRUE(scheduling.GetEventBasedActivationInfo()->IsInputActivation("Input"));
    struct Case {
        std::int32_t sync;
        bool input, period, absolute;
    };
    for (const Case& c : {Case{3, false, true, true}, Case{0, true, false, false}, Case{1, false, true, false},
                          Case{2, false, false, true}, Case{3, false, true, true}, Case{1, false, true, false},
                          Case{0, true, false, false}}) {
        SCOPED_TRACE(c.sync);
        ASSERT_TRUE(block.SetInt("Sync", c.sync));
        EXPECT_EQ(HasPin(b, "input", "Input"), c.input);
        EXPECT_EQ(HasPin(b, "parameter", "Period"), c.period);
        EXPECT_EQ(HasPin(b, "parameter", "Phase"), c.period);
        EXPECT_EQ(HasPin(b, "parameter", "AbsoluteTime"), c.absolute);
        EXPECT_EQ(scheduling.IsTimeBasedActivation(), c.period || c.absolute);
        EXPECT_EQ(scheduling.IsEventBasedActivation(), c.sync == 0);
    }
    EXPECT_THAT(block.messages, IsEmpty());
    // Periodic with patch start: both kinds of activation.
    ASSERT_TRUE(block.SetInt("Sync", 1));
    ASSERT_TRUE(block.SetBool("PatchStart", true));
    ASSERT_TRUE(SetParameter(b, "Period", "time", [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(100000); }));
    EXPECT_TRUE(scheduling.IsEventBasedActivation());
    EXPECT_TRUE(scheduling.GetEventBasedActivationInfo()->GetEventIDs()->Contains("kernel", "patch-start"));
    EXPECT_TRUE(scheduling.GetTimeBasedActivationInfo()->IsPeriodic());
    EXPECT_EQ(scheduling.GetTimeBasedActivationInfo()->GetPeriod(), 100000);
    // Absolute: the clock time given.
    ASSERT_TRUE(block.SetInt("Sync", 2));
    ASSERT_TRUE(
        SetParameter(b, "AbsoluteTime", "time", [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(5000000); }));
    EXPECT_TRUE(scheduling.GetTimeBasedActivationInfo()->IsAbsoluteTimeActivation());
    EXPECT_EQ(scheduling.GetTimeBasedActivationInfo()->GetAbsoluteTime(), 5000000);
    EXPECT_FALSE(scheduling.GetTimeBasedActivationInfo()->IsPeriodic());
}

// ---- Message field -----------------------------------------------------------

TEST(MidiMessageField, TheWorkedExamples)
{
    struct Case {
        std::vector<std::uint8_t> message;
        std::int32_t field, value;
    };
    const Case cases[] = {
        {{0x93, 0x3C, 0x64}, 0, 147}, {{0x93, 0x3C, 0x64}, 3, 4}, {{0x93, 0x3C, 0x64}, 4, 1},
        {{0x93, 0x3C, 0x64}, 1, 60},  {{0x93, 0x3C, 0x64}, 2, 100}, {{0xF8, 0, 0}, 4, 7},
        {{0xF8, 0, 0}, 3, 9},         {{0xFF, 0xFF, 0xFF}, 2, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        DrivenBlock block("MessageField");
        IDatatype* input = block.Feed("Input", "midi", "base");
        ASSERT_TRUE(block.SetInt("Message Field", c.field));
        ASSERT_TRUE(block.Start());
        Midi(input).SetMessage(c.message[0], c.message[1], c.message[2]);
        Renew(input);
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("Output")).GetValue(), c.value);
    }
}

TEST(MidiMessageField, AllFieldsHasFiveOutputsAndAChangedFieldTakesEffectAtOnce)
{
    DrivenBlock block("MessageField");
    IBlock* b = block.Block();
    IDatatype* input = block.Feed("Input", "midi", "base");
    ASSERT_TRUE(block.SetInt("Choice Field", 1));
    const char* all[] = {"Status Byte", "Bite1", "Bite2", "Channel", "Message Field"};
    for (const char* id : all)
        EXPECT_TRUE(HasPin(b, "output", id)) << id;
    EXPECT_FALSE(HasPin(b, "output", "Output"));
    EXPECT_GE(block.signatureChanges, 1);
    ASSERT_TRUE(block.Start());
    Midi(input).SetMessage(0x93, 0x3C, 0x64);
    Renew(input);
    ASSERT_TRUE(block.Execute());
    std::vector<std::int32_t> values;
    for (const char* id : all)
        values.push_back(dynamic_cast<IInt&>(*block.Output(id)).GetValue());
    EXPECT_THAT(values, ElementsAre(147, 60, 100, 4, 1));
    block.Finish();
    ASSERT_TRUE(block.SetInt("Choice Field", 0));
    for (const char* id : all)
        EXPECT_FALSE(HasPin(b, "output", id)) << id;
    EXPECT_TRUE(HasPin(b, "output", "Output"));

    DrivenBlock single("MessageField");
    IDatatype* in = single.Feed("Input", "midi", "base");
    ASSERT_TRUE(single.Start());
    Midi(in).SetMessage(0x93, 0x3C, 0x64);
    Renew(in);
    ASSERT_TRUE(single.Execute());
    EXPECT_EQ(dynamic_cast<IInt&>(*single.Output("Output")).GetValue(), 147);
    ASSERT_TRUE(single.SetInt("Message Field", 1));
    Renew(in);
    ASSERT_TRUE(single.Execute());
    EXPECT_EQ(dynamic_cast<IInt&>(*single.Output("Output")).GetValue(), 60);
}

// ---- Message filter ----------------------------------------------------------

TEST(MidiMessageFilter, TheCriteriaAsATable)
{
    // Parameters set (id, value), then the messages that must pass and those held.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::int32_t>> settings;
        std::vector<std::uint32_t> pass, hold;
    };
    const Case cases[] = {
        {"Filter All", {{"Filter Mode", 2}, {"Filter Mode", 2}}, {}, {0x90, 0xC5, 0xF8}},
        {"Filter Nothing", {{"Filter Mode", 3}, {"Channel/RT function", 1}}, {0x90, 0xC5, 0xF8}, {}},
        {"no switch, Filter Matching", {{"Filter Mode", 0}}, {0x90, 0xC5, 0xF8}, {}},
        {"no switch, Pass Matching", {{"Filter Mode", 1}}, {0x90, 0xC5, 0xF8}, {}},
        {"channel 1 held back, type ignored",
         {{"Channel/RT function", 1}, {"Channel", 0}, {"Message Type", 1}, {"Message Type Val", 1}},
         {0x91, 0xC5, 0xF8},
         {0x90, 0xC0, 0xF0}},
        {"program changes pass",
         {{"Filter Mode", 1}, {"Message Type", 1}, {"Message Type Val", 4}},
         {0xC0, 0xCF},
         {0x90, 0xB0, 0xF8}},
        {"every system message matches type 7",
         {{"Filter Mode", 1}, {"Message Type", 1}, {"Message Type Val", 7}},
         {0xF0, 0xF8, 0xFF},
         {0x90, 0xE0}},
        {"first data byte 60 passes",
         {{"Filter Mode", 1}, {"Bite 1", 1}, {"Bite 1 Val", 60}},
         {0x003C90, 0x7F3C80},
         {0x003D90, 0x3C0090}},
        {"second data byte 100 held back",
         {{"Bite 2", 1}, {"Bite 2 Val", 100}},
         {0x633C90, 0x003C90},
         {0x643C90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrivenBlock block("MessageFilter");
        IDatatype* input = block.Feed("Input", "midi", "base");
        for (const auto& [id, value] : c.settings)
            ASSERT_TRUE(block.SetInt(id, value)) << id;
        ASSERT_TRUE(block.Start());
        block.Renewed("Output");
        for (const std::uint32_t word : c.pass) {
            Midi(input).SetMessageWord(word | 0xAB000000);
            Renew(input);
            ASSERT_TRUE(block.Execute());
            EXPECT_TRUE(block.Renewed("Output")) << std::hex << word;
            // All four bytes, the fourth included.
            EXPECT_EQ(Midi(block.Output("Output")).GetMessageWord(), word | 0xAB000000);
        }
        for (const std::uint32_t word : c.hold) {
            Midi(input).SetMessageWord(word);
            Renew(input);
            ASSERT_TRUE(block.Execute());
            EXPECT_FALSE(block.Renewed("Output")) << std::hex << word;
        }
        EXPECT_THAT(block.messages, IsEmpty());
    }
}

// ---- Timecode ----------------------------------------------------------------

struct Timecode {
    Timecode()
    {
        input = block.Feed("midi", "midi", "base");
        EXPECT_TRUE(block.Start());
    }
    // Sends the message; whether the output got a new value.
    bool Send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2 = 0)
    {
        Midi(input).SetMessage(status, data1, data2);
        Renew(input);
        EXPECT_TRUE(block.Execute());
        return block.Renewed("timeocde");
    }
    TIME Value() { return dynamic_cast<ITime&>(*block.Output("timeocde")).GetValue(); }
    DrivenBlock block{"extract_midi_timeocde"};
    IDatatype* input = nullptr;
};

TEST(MidiTimecode, TheWorkedExamples)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> pieces;
        TIME value;
    };
    const Case cases[] = {
        {"11 min 10 s, 30 fps", {0x00, 0x10, 0x2A, 0x30, 0x4B, 0x50, 0x60, 0x76}, 6'700'666'660},
        {"frames 22 at 24 fps", {0x06, 0x11, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70}, (22 + 2) * 41666 * 10},
        {"25 fps, 1 h 2 min 3 s 4 frames, hours bit 4",
         {0x04, 0x10, 0x23, 0x30, 0x42, 0x50, 0x61, 0x73},
         (17LL * 3600 * 1000000 + 2 * 60000000 + 3 * 1000000 + (4 + 2) * 40000) * 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Timecode timecode;
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_FALSE(timecode.Send(0xF1, c.pieces[i])) << i;
        EXPECT_TRUE(timecode.Send(0xF1, c.pieces[7]));
        EXPECT_EQ(timecode.Value(), c.value);
        EXPECT_THAT(timecode.block.messages, IsEmpty());
    }
}

TEST(MidiTimecode, OtherMessagesAndPiecesOutOfOrder)
{
    Timecode timecode;
    const std::uint8_t pieces[] = {0x00, 0x10, 0x2A, 0x30, 0x4B, 0x50, 0x60, 0x76};
    // Clock and note messages in between change nothing.
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_FALSE(timecode.Send(0xF8, 0x30));
        EXPECT_FALSE(timecode.Send(0x90, 0x7F, 0x40));
        EXPECT_EQ(timecode.Send(0xF1, pieces[i]), i == 7);
    }
    EXPECT_EQ(timecode.Value(), 6'700'666'660);
    // Piece 3 while piece 2 is expected: a fresh start, then piece 0 again.
    EXPECT_FALSE(timecode.Send(0xF1, 0x00));
    EXPECT_FALSE(timecode.Send(0xF1, 0x10));
    EXPECT_FALSE(timecode.Send(0xF1, 0x30));
    EXPECT_THAT(timecode.block.messages,
                ElementsAre("0: unexpected mtc message, resynching -- status: 0xF1; byte1: 0x30; byte2: 0x0\n"));
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(timecode.Send(0xF1, pieces[i]), i == 7);
    EXPECT_EQ(timecode.Value(), 6'700'666'660);
    // Backward: followed, no value.
    Timecode backward;
    for (int i = 7; i >= 0; --i)
        EXPECT_FALSE(backward.Send(0xF1, pieces[i])) << i;
    EXPECT_THAT(backward.block.messages, IsEmpty());
}

}  // namespace midi_blocks_test
