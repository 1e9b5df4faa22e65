// The peripheral blocks of QevBase driven through their hooks: the
// accelerometer board's packets and commands, the mouse where there is no X
// screen, and the tape recorder where no recorder exists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/base/devices/testing/display_variable.h"
#include "catalogs/base/devices/testing/recorder_pictures.h"
#include "common/files/test_folder.h"
#include "qev/IMatrix.h"
#include "qev/IPatch.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace device_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

template <class T>
T& As(IDatatype* datatype)
{
    return dynamic_cast<T&>(*datatype);
}

// ---- ZStarIn ----------------------------------------------------------------------

// The block started, its bytes fed one per activation.
struct BoardInput {
    explicit BoardInput(std::int32_t mode = 0)
    {
        if (mode != 0) {
            EXPECT_TRUE(block.SetInt("ParamAccelOutputMode", mode));
        }
        byte = &As<IByte>(block.Feed("InputSerialData", "byte"));
        EXPECT_TRUE(block.Start());
    }
    void Send(const std::vector<std::uint8_t>& bytes)
    {
        for (std::uint8_t b : bytes) {
            byte->SetValue(b);
            EXPECT_TRUE(block.Execute());
        }
    }
    double Double(const char* id) { return As<IDouble>(block.Output(id)).GetValue(); }
    bool Bool(const char* id) { return As<IBool>(block.Output(id)).GetValue(); }

    DrivenBlock block{"ZStarIn"};
    IByte* byte = nullptr;
};

const std::vector<std::uint8_t> kAccelerationPacket = {'x', 0x80, 0x00, 0x11, 0x80, 0x00, 0x22, 0xAA, 0xAA};

TEST(ZStarIn, TheAccelerationOfAPacketWithTheFirstCalibration)
{
    BoardInput board;
    board.Send({kAccelerationPacket.begin(), kAccelerationPacket.end() - 1});
    EXPECT_FALSE(board.block.Renewed("OutputXAccel")) << "an incomplete packet decodes nothing";
    EXPECT_FALSE(board.block.Renewed("OutputString"));
    board.Send({0xAA});
    EXPECT_TRUE(board.block.Renewed("OutputXAccel"));
    const double x = board.Double("OutputXAccel");
    EXPECT_EQ(x, static_cast<double>(1.0f / 10923.0f));
    EXPECT_NEAR(x, 0.0000916, 1e-7);
    EXPECT_EQ(board.Double("OutputYAccel"), x);
    EXPECT_EQ(board.Double("OutputZAccel"), 1.0);
    // The reading's zero byte ends the text.
    EXPECT_TRUE(board.block.Renewed("OutputString"));
    EXPECT_EQ(board.block.OutputString("OutputString"), "x\x80");
    EXPECT_FALSE(board.block.Renewed("OutputTemperature"));
}

TEST(ZStarIn, AStatusPacketGivesTheButtonsTemperatureAndVoltage)
{
    BoardInput board;
    // Buttons 3, temperature reading 0x2000, voltage reading 21845.
    board.Send({'s', 3, 0x09, 0x20, 0x00, 0x09, 0x55, 0x55});
    EXPECT_TRUE(board.Bool("OutputButtonS1"));
    EXPECT_TRUE(board.Bool("OutputButtonS2"));
    EXPECT_EQ(board.Double("OutputVoltage"), static_cast<double>(78643.2f / 21845.0f));
    EXPECT_NEAR(board.Double("OutputVoltage"), 3.6, 1e-4);
    const double d = static_cast<double>(8192.0f * 1.2f / 21845.0f) - 0.7012;
    const double above = 25 - d / 0.001646;
    EXPECT_EQ(board.Double("OutputTemperature"), above < 25 ? 25 - d / 0.001769 : above);
    const std::string text = board.block.OutputString("OutputString");
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text[1], '4');
    EXPECT_EQ(text, std::string("s4\x09\x20"));
    // Button S1 alone shows '2'.
    board.Send({'s', 1, 0x09, 0x20, 0x00, 0x09, 0x55, 0x55});
    EXPECT_TRUE(board.Bool("OutputButtonS1"));
    EXPECT_FALSE(board.Bool("OutputButtonS2"));
    EXPECT_EQ(board.block.OutputString("OutputString")[1], '2');
}

TEST(ZStarIn, ACalibrationPacketSetsTheScaleOfTheNextSamples)
{
    BoardInput board;
    // X offset 1000 reference 3000, Y 0 / 100, Z 500 / 400 (a falling scale).
    board.Send({'X', 0x03, 0xE8, 0x0B, 0xB8, 0x01, 0x00, 0x00, 0x00, 0x64, 0x01, 0x01, 0xF4, 0x01, 0x90});
    EXPECT_FALSE(board.block.Renewed("OutputXAccel"));
    EXPECT_EQ(board.block.OutputString("OutputString"), "X\x03\xE8\x0B\xB8\x01");
    // Readings 2000, 50, 300.
    board.Send({'x', 0x07, 0xD0, 0x01, 0x00, 0x32, 0x01, 0x01, 0x2C});
    EXPECT_EQ(board.Double("OutputXAccel"), 0.5);
    EXPECT_EQ(board.Double("OutputYAccel"), 0.5);
    EXPECT_EQ(board.Double("OutputZAccel"), 2.0);
    // A new Init keeps the calibration.
    board.block.Finish();
    ASSERT_TRUE(board.block.Start());
    board.Send({'x', 0x07, 0xD0, 0x01, 0x00, 0x32, 0x01, 0x01, 0x2C});
    EXPECT_EQ(board.Double("OutputXAccel"), 0.5);
}

TEST(ZStarIn, PacketLengthsByTheirFirstByte)
{
    struct Case {
        std::uint8_t first;
        std::size_t length;
    };
    for (const Case& c : {Case{'x', 9}, Case{'X', 15}, Case{'s', 8}, Case{'k', 7}, Case{'0', 1}, Case{'3', 1},
                          Case{'N', 1}, Case{'z', 1}, Case{'4', 16}, Case{0, 16}, Case{0xFF, 16}}) {
        SCOPED_TRACE(static_cast<int>(c.first));
        BoardInput board;
        std::vector<std::uint8_t> packet(c.length, 'a');
        packet[0] = c.first;
        board.Send({packet.begin(), packet.end() - 1});
        EXPECT_FALSE(board.block.Renewed("OutputString"));
        board.Send({packet.back()});
        EXPECT_TRUE(board.block.Renewed("OutputString"));
        // The next byte starts a new packet.
        board.Send({'N'});
        EXPECT_TRUE(board.block.Renewed("OutputString"));
        EXPECT_EQ(board.block.OutputString("OutputString"), "N");
    }
}

TEST(ZStarIn, TheMatrixModeGivesAColumnOfThree)
{
    BoardInput board(1);
    EXPECT_THAT(OutputIDs(board.block.Block()),
                ElementsAre("OutputString", "OutputButtonS1", "OutputButtonS2", "OutputTemperature",
                            "OutputVoltage", "OutputAccelMatrix"));
    board.Send(kAccelerationPacket);
    auto& matrix = As<IMatrix<double>>(board.block.Output("OutputAccelMatrix"));
    ASSERT_EQ(matrix.GetRows(), 3);
    ASSERT_EQ(matrix.GetCols(), 1);
    EXPECT_EQ(matrix.GetValue(0, 0), static_cast<double>(1.0f / 10923.0f));
    EXPECT_EQ(matrix.GetValue(1, 0), static_cast<double>(1.0f / 10923.0f));
    EXPECT_EQ(matrix.GetValue(2, 0), 1.0);
    EXPECT_TRUE(board.block.Renewed("OutputAccelMatrix"));
}

TEST(ZStarIn, SwitchingTheModeExchangesTheAccelerationOutputs)
{
    DrivenBlock block("ZStarIn");
    const std::vector<std::string> common = {"OutputString", "OutputButtonS1", "OutputButtonS2",
                                             "OutputTemperature", "OutputVoltage"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> ids = common;
        ids.insert(ids.end(), more.begin(), more.end());
        return ids;
    };
    EXPECT_EQ(OutputIDs(block.Block()), with({"OutputXAccel", "OutputYAccel", "OutputZAccel"}));
    ASSERT_TRUE(block.SetInt("ParamAccelOutputMode", 1));
    EXPECT_EQ(OutputIDs(block.Block()), with({"OutputAccelMatrix"}));
    EXPECT_EQ(block.signatureChanges, 1);
    ASSERT_TRUE(block.SetInt("ParamAccelOutputMode", 0));
    EXPECT_EQ(OutputIDs(block.Block()), with({"OutputXAccel", "OutputYAccel", "OutputZAccel"}));
    EXPECT_EQ(block.signatureChanges, 2);
}

TEST(ZStarIn, SwitchingTheModeWhileRunningWritesNoOutputThatWentAway)
{
    BoardInput board;
    SetRunning(board.block, true);
    // What the engine gave the X output; the pin goes with the switch.
    Held<IDatatype> formerX(board.block.Output("OutputXAccel"));
    const TIME before = formerX->GetCreationTime();
    ASSERT_TRUE(board.block.SetInt("ParamAccelOutputMode", 1));
    // The new matrix output is bound at the next Init; the buttons still work.
    board.Send(kAccelerationPacket);
    EXPECT_EQ(board.block.OutputString("OutputString"), "x\x80");
    EXPECT_EQ(formerX->GetCreationTime(), before) << "written after its pin went away";
    board.Send({'s', 2, 0, 0x20, 0x00, 0, 0x55, 0x55});
    EXPECT_TRUE(board.Bool("OutputButtonS2"));
    SetRunning(board.block, false);
    board.block.Finish();
    board.block.Feed("InputSerialData", "byte");
    ASSERT_TRUE(board.block.Start());
}

// A mode-1 block keeps its matrix output and the link from it when its patch
// is saved and loaded.
TEST(StoredZStarIn, AMatrixModeBlockKeepsItsMatrixOutputAndItsLink)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* board = patch.Add("base", "ZStarIn", "board");
    IBlock* counter = patch.Add("base", "Counter", "counter");
    ASSERT_TRUE(SetInt(board, "ParamAccelOutputMode", 1));
    patch.Link(board, "OutputAccelMatrix", counter, "Input");
    ASSERT_EQ(patch.Patch().GetLinks()->GetCount(), 1);
    // The stored signature is taken as it stands (a signature declared afresh
    // would give the output its own name again).
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "board.qevx", [](std::string text) {
        const std::string name = "name=\"OutputAccelMatrix\"";
        const std::size_t at = text.find(name);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos)
            text.replace(at, name.size(), "name=\"Tilt\"");
        return text;
    });
    IBlock* copy = Labelled(*loaded.get(), "board");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ParameterInt(copy, "ParamAccelOutputMode"), 1);
    EXPECT_EQ(OutputIDs(copy).back(), "OutputAccelMatrix");
    EXPECT_EQ(OutputIDs(copy).size(), 6u);
    EXPECT_STREQ(Pins(copy).GetOutputs()->GetItem("OutputAccelMatrix")->GetName(), "Tilt");
    EXPECT_EQ(loaded->GetLinks()->GetCount(), 1);
}

// ---- ZStarOut ---------------------------------------------------------------------

std::vector<int> CommandBytes(std::int32_t command, std::int32_t channel, int activations)
{
    DrivenBlock block("ZStarOut");
    EXPECT_TRUE(block.SetInt("paramCommand", command));
    EXPECT_TRUE(block.SetInt("paramChannel", channel));
    EXPECT_TRUE(block.Start());
    std::vector<int> bytes;
    for (int i = 0; i < activations; ++i) {
        EXPECT_TRUE(block.Execute());
        EXPECT_TRUE(block.Renewed("OutputCommand"));
        bytes.push_back(As<IByte>(block.Output("OutputCommand")).GetValue());
    }
    return bytes;
}

TEST(ZStarOut, TheBytesOfEachCommand)
{
    struct Case {
        std::int32_t command;
        std::int32_t channel;
        std::vector<int> bytes;
    };
    const std::vector<int> channelA(10, 'A');
    std::vector<int> automaticOnA = {'r', 'K', 'G'};
    automaticOnA.insert(automaticOnA.end(), channelA.begin(), channelA.end());
    automaticOnA.insert(automaticOnA.end(), {'v', 'v'});
    for (const Case& c : {
             Case{0, 0, {'r', 'K', 'G', 'v', 'v', 'v'}},
             Case{0, 11, automaticOnA},
             Case{1, 0, {'r', 'r'}},
             Case{2, 0, {'V', 'V'}},
             Case{3, 0, {'v'}},
             Case{4, 0, {'K'}},
             Case{5, 0, {'G'}},
             Case{6, 0, {0xFF, 0xFF}},
             Case{6, 11, {'A', 'A'}},
             Case{6, 1, {'0'}},
             Case{6, 16, {'F'}},
         }) {
        SCOPED_TRACE(std::to_string(c.command) + "/" + std::to_string(c.channel));
        EXPECT_EQ(CommandBytes(c.command, c.channel, static_cast<int>(c.bytes.size())), c.bytes);
    }
}

TEST(ZStarOut, TheCombosAndAChangeWhileRunningKeepTheSequence)
{
    DrivenBlock block("ZStarOut");
    auto* channel = Pins(block.Block()).GetParameters()->GetItem("paramChannel");
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(block.Start());
    SetRunning(block, true);
    auto next = [&] {
        EXPECT_TRUE(block.Execute());
        return static_cast<int>(As<IByte>(block.Output("OutputCommand")).GetValue());
    };
    EXPECT_EQ(next(), 'r');
    EXPECT_EQ(next(), 'K');
    ASSERT_TRUE(block.SetInt("paramChannel", 2));
    EXPECT_EQ(next(), 'G');
    EXPECT_EQ(next(), '1');
    ASSERT_TRUE(block.SetInt("paramCommand", 2));
    EXPECT_EQ(next(), 'V');
    ASSERT_TRUE(block.SetInt("paramCommand", 0));
    EXPECT_EQ(next(), '1') << "the sequence goes on where it was";
    SetRunning(block, false);
    // A new Init starts the sequence again.
    block.Finish();
    ASSERT_TRUE(block.Start());
    EXPECT_EQ(next(), 'r');
}

// ---- SetMouse ---------------------------------------------------------------------

TEST(SetMouse, WithoutAnXDisplayItSaysItIsNotSupportedAndDoesNothing)
{
    const DisplayVariable none(std::nullopt);
    DrivenBlock block("SetMouse");
    ASSERT_TRUE(block.SetInt("Type", 2));
    As<IInt>(block.Feed("InputX", "int")).SetValue(10);
    As<IInt>(block.Feed("InputY", "int")).SetValue(10);
    ASSERT_TRUE(block.Start());
    EXPECT_THAT(block.messages,
                ElementsAre("2: Setting the mouse position is not supported here: no X11 display is set (DISPLAY).\n"));
    EXPECT_TRUE(block.Execute());
    EXPECT_EQ(block.messages.size(), 1u);
    // A new value of either input runs the block; its parameters do not.
    auto* scheduling = block.Operations().GetSchedulingInfo();
    ASSERT_TRUE(scheduling->IsEventBasedActivation());
    EXPECT_TRUE(scheduling->GetEventBasedActivationInfo()->IsInputActivation("InputX"));
    EXPECT_TRUE(scheduling->GetEventBasedActivationInfo()->IsInputActivation("InputY"));
    EXPECT_FALSE(scheduling->GetEventBasedActivationInfo()->IsInputActivation("Type"));
}

// ---- VideoTapeRecorder without a recorder ------------------------------------------

TEST(VideoTapeRecorder, WithoutARecorderItWarnsOnceAndRunsWithout)
{
    DrivenBlock block("video_tape_recorder");
    ASSERT_TRUE(block.SetString("device_name", "deck 1"));
    ASSERT_TRUE(block.Start());
    ASSERT_EQ(block.messages.size(), 1u);
    EXPECT_THAT(block.messages[0],
                HasSubstr("2: The specified device (deck 1) could not be opened. The following exception occurred: "));
    EXPECT_EQ(ShownBitmap(block), 8148u);
    SetRunning(block, true);
    for (const char* trigger : {"play", "stop", "record", "rewind"})
        EXPECT_TRUE(block.FireTrigger(trigger));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("status"));
    EXPECT_FALSE(block.Renewed("timecode"));
    EXPECT_EQ(block.messages.size(), 1u);
}

TEST(VideoTapeRecorder, ItsPinsAndItsPollingPeriod)
{
    DrivenBlock block("video_tape_recorder");
    auto* parameters = Pins(block.Block()).GetParameters();
    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
        ids.emplace_back(parameters->GetAt(i)->GetID());
    EXPECT_THAT(ids, ElementsAre("device_name", "rewind", "step_backward", "pause", "stop", "play", "step_forward",
                                 "fast_forward", "record", "pause_record"));
    EXPECT_FALSE(parameters->GetItem("play")->IsDesignTime());
    EXPECT_TRUE(parameters->GetItem("play")->IsRunTime());
    EXPECT_THAT(OutputIDs(block.Block()), ElementsAre("timecode", "status"));
    const auto* timing = block.Operations().GetSchedulingInfo()->GetTimeBasedActivationInfo();
    EXPECT_TRUE(block.Operations().GetSchedulingInfo()->IsTimeBasedActivation());
    EXPECT_TRUE(timing->IsPeriodic());
    EXPECT_EQ(timing->GetPeriod(), 200000);
}

}  // namespace device_blocks_test
