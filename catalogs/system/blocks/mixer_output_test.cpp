// The mixer output block made by the kernel over the scripted mixer layer:
// its parameters and control inputs following the mixer, with the
// signature-changed events of each change, its failures, the values it
// writes, and a patch that sets a fader in the console host.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "catalogs/system/devices/testing/mixer_script.h"
#include "common/files/test_folder.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace mixer_output_test {

using namespace Qev;
using namespace Qev::system;
using namespace Qev::system::testing;
using namespace Qev::testing;
using Strings = std::vector<std::string>;

constexpr const char* kNotFound =
    "Mixer device Ghost has not been found. Please check that device mapping does not contain references to "
    "unexisting devices.\n";

// "Broken" (the default mixer, which does not open); "Desk": a playback line
// with a volume and a mute, its sources "Wave" (a volume) and "Line In" (a
// volume, a mute and a meter), and a capture line with a volume and one
// source "Mic"; "Empty" without lines; "Quiet", whose volume refuses values.
std::vector<ScriptedMixer> Mixers()
{
    ScriptedMixer broken = DescribedMixer("Broken", {});
    broken.openError = 0x5;
    ScriptedMixer quiet = DescribedMixer(
        "Quiet", {ScriptedMixerLine("Playback", {Fader("Volume"), Switch("Mute")}, {ScriptedMixerLine("Wave")})});
    quiet.lines[0].controls[0].setError = 0x20;
    return {broken,
            DescribedMixer("Desk",
                           {ScriptedMixerLine("Playback", {Fader("Volume", "Vol"), Switch("Mute")},
                                              {ScriptedMixerLine("Wave", {Fader("Volume")}),
                                               ScriptedMixerLine("Line In",
                                                                 {Fader("Volume"), Switch("Mute"), Other("Meter")})}),
                            ScriptedMixerLine("Capture", {Fader("Volume")},
                                              {ScriptedMixerLine("Mic", {Fader("Volume")})})}),
            DescribedMixer("Empty", {}), quiet};
}

class MixerOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        layer = &ScriptMixers(Mixers());
        for (const char* name : {"Desk", "Empty", "Quiet", "Ghost"}) {
            std::string lower = name;
            lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
            MapMixer(lower.c_str(), name);
        }
        TestKernel().GetDeviceMapper()->SetDefaultPhysicalDevice("system", kMixerClass, "Broken");
    }

    IScriptedMixers* layer = nullptr;
};

// The inputs as "<id>:<class>:<name>:<description>".
Strings Inputs(IBlock* block)
{
    Strings inputs;
    auto* pins = Pins(block).GetInputs();
    for (std::int32_t i = 0; i < pins->GetCount(); ++i) {
        IInputPinSignature* input = pins->GetAt(i);
        inputs.push_back(std::string(input->GetID()) + ":" + input->GetDatatypeClass()->GetID() + ":" +
                         input->GetName() + ":" + input->GetDescription());
    }
    return inputs;
}

// "+" or "-" for each of "line" and "source", as enabled or not.
std::string Enabled(IBlock* block)
{
    std::string states;
    for (const char* id : {"line", "source"})
        states += Pins(block).GetParameters()->GetItem(id)->IsEnabled() ? "+" : "-";
    return states;
}

struct Step {
    const char* id;
    std::variant<const char*, bool, std::int32_t> value;
};

struct BlockCase {
    const char* name;
    std::vector<Step> steps;
    Strings inputs;
    int signatureChanges;
    const char* enabled;  // of "line" and "source"
    Strings messages;     // of the steps
    bool initialised;
    Strings initMessages;  // the block's own, before the kernel's for a failed Init
};
void PrintTo(const BlockCase& c, std::ostream* out) { *out << c.name; }

class MixerOutputCase : public MixerOutput, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(MixerOutputCase, FollowsTheMixerWithOneSignatureChangePerUpdate)
{
    const BlockCase& c = GetParam();
    DrivenBlock block("mixer_output", "system");
    for (const Step& step : c.steps) {
        SCOPED_TRACE(step.id);
        if (const auto* text = std::get_if<const char*>(&step.value))
            ASSERT_TRUE(block.SetString(step.id, *text));
        else if (const auto* on = std::get_if<bool>(&step.value))
            ASSERT_TRUE(block.SetBool(step.id, *on));
        else
            ASSERT_TRUE(block.SetInt(step.id, std::get<std::int32_t>(step.value)));
    }
    EXPECT_EQ(Inputs(block.Block()), c.inputs);
    EXPECT_EQ(block.signatureChanges, c.signatureChanges);
    EXPECT_EQ(Enabled(block.Block()), c.enabled);
    EXPECT_EQ(block.messages, c.messages);
    block.messages.clear();
    EXPECT_EQ(block.Start(), c.initialised);
    Strings initMessages = c.initMessages;
    if (!c.initialised)
        initMessages.push_back("3: Block system::mixer_output: error in method Init\n");
    EXPECT_EQ(block.messages, initMessages);
    block.Finish();
    // The device is closed again after the run, whatever Init answered.
    for (std::int32_t index = 0; index < 4; ++index)
        EXPECT_FALSE(layer->IsOpen(index)) << index;
}

const Strings kLineControls = {"0:double:Volume:Vol", "1:bool:Mute:Mute"};

INSTANTIATE_TEST_SUITE_P(
    Cases, MixerOutputCase,
    ::testing::Values(
        BlockCase{"FaderAndMuteOfTheLine", {{"device", "desk"}, {"use_line", true}}, kLineControls, 2, "++", {}, true,
                  {}},
        BlockCase{"UseLineFalseSwapsToTheSourcesControls",
                  {{"device", "desk"}, {"use_line", true}, {"use_line", false}},
                  {"0:double:Volume:Volume"},
                  3,
                  "++",
                  {},
                  true,
                  {}},
        BlockCase{"ASourceWithAnotherControlGetsAGenericInput",
                  {{"device", "desk"}, {"source", 1}},
                  {"0:double:Volume:Volume", "1:bool:Mute:Mute", "2:generic_datatype:Meter:Meter"},
                  2,
                  "++",
                  {},
                  true,
                  {}},
        BlockCase{"ALineWithFewerControlsRemovesTheSurplusInputs",
                  {{"device", "desk"}, {"source", 1}, {"line", 1}},
                  {"0:double:Volume:Volume"},
                  3,
                  "++",
                  {},
                  true,
                  {}},
        BlockCase{"AMixerWithoutLinesDisablesLineAndSourceAndKeepsTheInputs",
                  {{"device", "desk"}, {"use_line", true}, {"device", "empty"}},
                  kLineControls,
                  3,
                  "--",
                  {},
                  false,
                  {}},
        BlockCase{"AFailingUpdateFromDevicePostsTheLineFailure",
                  {{"device", "ghost"}},
                  {},
                  0,
                  "++",
                  {std::string("3: Failed to update the Line parameter. The following exception was encountered: \"") +
                   kNotFound + "\".\n"},
                  false,
                  {std::string("3: ") + kNotFound}},
        BlockCase{"AFailingUpdateWhileTheSignatureIsMadePostsNothing",
                  {},
                  {},
                  0,
                  "++",
                  {},
                  false,
                  {"3: Failed to open the mixer device 0 (Broken). The system returned the error code 0x5.\n"}}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

// A new value of the kernel class on the input.
template <class T, class V>
void Feed(DrivenBlock& block, const char* input, const char* classID, V value)
{
    IDatatype* datatype = block.Feed(input, classID);
    dynamic_cast<T&>(*datatype).SetValue(value);
    Renew(datatype);
}

TEST_F(MixerOutput, WritesEveryInputToItsControlAtEachExecution)
{
    DrivenBlock block("mixer_output", "system");
    ASSERT_TRUE(block.SetString("device", "desk"));
    ASSERT_TRUE(block.SetBool("use_line", true));
    Feed<IDouble>(block, "0", "double", 0.5);
    Feed<IBool>(block, "1", "bool", true);
    ASSERT_TRUE(block.Start());
    EXPECT_TRUE(layer->IsOpen(1));
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(layer->TakeWritten(),
              (Strings{"Playback/Volume=32760", "Playback/Mute=1", "Playback/Volume=32760", "Playback/Mute=1"}));
    block.Finish();
    EXPECT_FALSE(layer->IsOpen(1));
    EXPECT_TRUE(block.messages.empty());
}

TEST_F(MixerOutput, AValueTheMixerRefusesIsAnErrorAndTheBlockGoesOn)
{
    DrivenBlock block("mixer_output", "system");
    ASSERT_TRUE(block.SetString("device", "quiet"));
    ASSERT_TRUE(block.SetBool("use_line", true));
    Feed<IDouble>(block, "0", "double", 0.25);
    Feed<IBool>(block, "1", "bool", false);
    ASSERT_TRUE(block.Start());
    EXPECT_TRUE(block.Execute());
    EXPECT_EQ(block.messages, Strings{"3: Error while setting mixer control value Volume .\n"});
    block.Finish();
}

// ---- The console host ---------------------------------------------------------------

constexpr TIME kTimerPeriod = 100000;  // 10 ms
constexpr std::int32_t kRealCounter = 1;
constexpr std::int32_t kUnbounded = 0;
constexpr double kStep = 0.125;

// The volume of the line's source set from a counter that a timer drives (0,
// 0.125, 0.25, ...): every value the console's scripted mixer records is the
// counter's next, times 65520, clamped from 1.0 on; each run starts at 0.
TEST(MixerConsole, APatchSetsAFaderFromACounterAndTheMixerRecordsItsValues)
{
    tqc::testing::TestFolder folder;
    const std::string record = folder / "written.txt";
    const std::string description = folder / "mixers.txt";
    std::ofstream(description) << "mixer Console desk\nline Master|Main\nfader Volume\nswitch Mute\n"
                               << "source Wave\nfader Volume\nrecord " << record << "\n";
    const std::string patchFile = folder / "mixer_fader.qevx";
    // The same mixer, the default, for the block that the patch is made with.
    ScriptMixers({DescribedMixer("Console desk", {ScriptedMixerLine("Master", {Fader("Volume"), Switch("Mute")},
                                                                    {ScriptedMixerLine("Wave", {Fader("Volume")})})})});
    TestKernel().GetDeviceMapper()->SetDefaultPhysicalDevice("system", kMixerClass, "Console desk");
    {
        RunningPatch patch;
        IBlock* timer = patch.Add("system", "multimedia_timer", "timer");
        ASSERT_TRUE(SetParameter(timer, "period", "time",
                                 [](IDatatype* d) { dynamic_cast<ITime&>(*d).SetValue(kTimerPeriod); }));
        IBlock* counter = patch.Add("base", "Counter", "counter");
        ASSERT_TRUE(SetInt(counter, "Type", kRealCounter));
        ASSERT_TRUE(SetInt(counter, "TypeCounter", kUnbounded));
        for (const auto& [id, value] : {std::pair{"Begin", 0.0}, std::pair{"Step", kStep}})
            ASSERT_TRUE(SetParameter(counter, id, "double",
                                     [value = value](IDatatype* d) { dynamic_cast<IDouble&>(*d).SetValue(value); }));
        IBlock* mixer = patch.Add("system", "mixer_output", "mixer");
        patch.Link(timer, "output", counter, "Input");
        patch.Link(counter, "Output", mixer, "0");
        SavedAndLoaded(patch.Patch(), patchFile);
    }
    ::setenv("QEV_SYSTEM_SCRIPTED_MIXERS", description.c_str(), 1);
    ExpectRunsInConsole(QEV_CONSOLE, patchFile, folder);
    ::unsetenv("QEV_SYSTEM_SCRIPTED_MIXERS");

    std::ifstream written(record);
    Strings values;
    for (std::string line; std::getline(written, line);)
        values.push_back(line);
    std::ifstream out(folder / "run.out");
    const std::string console((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    ASSERT_GE(values.size(), 4u) << "the console's mixer recorded too few values; it wrote:\n" << console;
    std::uint32_t expected = 0;
    int runs = 0;
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        ASSERT_EQ(value.rfind("Master/Wave/Volume=", 0), 0u);
        const auto sent = static_cast<std::uint32_t>(std::stoul(value.substr(value.find('=') + 1)));
        if (sent == 0 && expected != 0)
            expected = 0;
        runs += sent == 0 ? 1 : 0;
        EXPECT_EQ(sent, expected);
        expected = std::min<std::uint32_t>(expected + 8190, 65520);
    }
    EXPECT_EQ(runs, 2);
    std::cout << values.size() << " fader values recorded over the console's two runs\n";
}

}  // namespace mixer_output_test
