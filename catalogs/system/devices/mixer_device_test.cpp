// The mixer device handed by the kernel over the scripted mixer layer: its
// counted opening shared by users, the mixers it finds by their unique ids,
// the tree it builds, the values its controls send, and its failures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalogs/system/devices/mixer_device.h"
#include "catalogs/system/devices/testing/mixer_script.h"
#include "qev/IException.h"

namespace mixer_device_test {

using namespace Qev;
using namespace Qev::system;
using namespace Qev::system::testing;
using Qev::testing::Services;
using Strings = std::vector<std::string>;

IMixerDevice* Mixer(const char* virtualID)
{
    return dynamic_cast<IMixerDevice*>(Services().CreateDevice("system", kMixerClass, virtualID));
}

std::string Failure(const std::function<void()>& action)
{
    try {
        action();
        return "none";
    } catch (const IException& e) {
        return e.GetDescription();
    }
}

// "Desk": a playback line with a volume and a mute, its sources "Wave" and
// "Line In"; a record line without controls or sources. "Twin" twice, the
// second with a line of its own name.
std::vector<ScriptedMixer> Mixers()
{
    return {DescribedMixer("Desk", {ScriptedMixerLine("Playback", {Fader("Volume", "Vol"), Switch("Mute")},
                                                      {ScriptedMixerLine("Wave", {Fader("Volume")}),
                                                       ScriptedMixerLine("Line In", {Fader("Volume")})}),
                                    ScriptedMixerLine("Record")}),
            DescribedMixer("Twin", {ScriptedMixerLine("First")}),
            DescribedMixer("Twin", {ScriptedMixerLine("Second")})};
}

class MixerDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        MapMixer("desk", "Desk");
        MapMixer("first twin", "Twin");
        MapMixer("second twin", "Twin [1]");
        MapMixer("ghost", "Ghost");
        MapMixer("after", "After");
        MapMixer("broken", "Broken");
        MapMixer("no card", "");
    }
};

TEST_F(MixerDevice, TwoUsersShareOneOpeningAndTheMixerClosesAtTheSecondClose)
{
    IScriptedMixers& layer = ScriptMixers(Mixers());
    IMixerDevice* device = Mixer("desk");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device, Mixer("desk"));
    device->OpenDevice();
    EXPECT_TRUE(layer.IsOpen(0));
    device->OpenDevice();
    EXPECT_EQ(layer.Openings(0), 1);
    device->CloseDevice();
    EXPECT_TRUE(layer.IsOpen(0));
    EXPECT_EQ(device->GetLineCount(), 2);
    device->CloseDevice();
    EXPECT_FALSE(layer.IsOpen(0));
    EXPECT_EQ(device->GetLineCount(), 0);
    // A close too many changes nothing; the next user opens again.
    device->CloseDevice();
    device->OpenDevice();
    EXPECT_EQ(layer.Openings(0), 2);
    device->CloseDevice();
    EXPECT_FALSE(layer.IsOpen(0));
}

TEST_F(MixerDevice, BuildsOneLinePerDestinationWithItsSourcesAndControlsInTheMixersOrder)
{
    ScriptMixers(Mixers());
    IMixerDevice* device = Mixer("desk");
    device->OpenDevice();
    ASSERT_EQ(device->GetLineCount(), 2);
    IMixerDeviceLine* playback = device->GetLine(0);
    EXPECT_STREQ(playback->GetName(), "Playback");
    ASSERT_EQ(playback->GetControlCount(), 2);
    EXPECT_STREQ(playback->GetControl(0)->GetName(), "Volume");
    EXPECT_STREQ(playback->GetControl(0)->GetShortName(), "Vol");
    EXPECT_TRUE(playback->GetControl(0)->IsFader());
    EXPECT_FALSE(playback->GetControl(0)->IsSwitch());
    EXPECT_TRUE(playback->GetControl(1)->IsSwitch());
    EXPECT_EQ(playback->GetControl(0)->GetValue(), 0.0);
    EXPECT_FALSE(playback->GetControl(1)->GetSwitch());
    ASSERT_EQ(playback->GetSourceCount(), 2);
    EXPECT_STREQ(playback->GetSource(1)->GetName(), "Line In");
    EXPECT_EQ(playback->GetSource(1)->GetControlCount(), 1);
    // A line without controls.
    IMixerDeviceLine* record = device->GetLine(1);
    EXPECT_STREQ(record->GetName(), "Record");
    EXPECT_EQ(record->GetControlCount(), 0);
    EXPECT_EQ(record->GetSourceCount(), 0);
    device->CloseDevice();
}

TEST_F(MixerDevice, TheSecondMixerOfAProductIsFoundUnderItsNameWithTheSuffixOne)
{
    IScriptedMixers& layer = ScriptMixers(Mixers());
    for (const auto& [name, index, line] :
         {std::tuple{"first twin", 1, "First"}, std::tuple{"second twin", 2, "Second"}}) {
        SCOPED_TRACE(name);
        IMixerDevice* device = Mixer(name);
        device->OpenDevice();
        EXPECT_TRUE(layer.IsOpen(index));
        EXPECT_STREQ(device->GetLine(0)->GetName(), line);
        device->CloseDevice();
    }
    EXPECT_NE(Mixer("first twin"), Mixer("second twin"));
    EXPECT_EQ(layer.Openings(0), 0);
}

// What a fader and a switch send for the value given.
struct SentCase {
    double value;
    const char* sent;
};

class MixerDeviceFader : public MixerDevice, public ::testing::WithParamInterface<SentCase> {};

TEST_P(MixerDeviceFader, SendsTheValueTimes65520TruncatedAndClampsItToTheUnitRange)
{
    IScriptedMixers& layer = ScriptMixers(Mixers());
    IMixerDevice* device = Mixer("desk");
    device->OpenDevice();
    device->GetLine(0)->GetControl(0)->SetValue(GetParam().value);
    device->GetLine(0)->GetSource(1)->GetControl(0)->SetValue(GetParam().value);
    device->CloseDevice();
    EXPECT_EQ(layer.TakeWritten(), (Strings{std::string("Playback/Volume=") + GetParam().sent,
                                            std::string("Playback/Line In/Volume=") + GetParam().sent}));
}

INSTANTIATE_TEST_SUITE_P(Values, MixerDeviceFader,
                         ::testing::Values(SentCase{1.0, "65520"}, SentCase{0.5, "32760"}, SentCase{0.99999, "65519"},
                                           SentCase{0.0, "0"}, SentCase{-0.5, "0"}, SentCase{1.5, "65520"}));

TEST_F(MixerDevice, ASwitchSendsOneOrZero)
{
    IScriptedMixers& layer = ScriptMixers(Mixers());
    IMixerDevice* device = Mixer("desk");
    device->OpenDevice();
    device->GetLine(0)->GetControl(1)->SetSwitch(true);
    device->GetLine(0)->GetControl(1)->SetSwitch(false);
    device->CloseDevice();
    EXPECT_EQ(layer.TakeWritten(), (Strings{"Playback/Mute=1", "Playback/Mute=0"}));
}

TEST_F(MixerDevice, AValueTheMixerRefusesThrowsTheControlsName)
{
    std::vector<ScriptedMixer> mixers = Mixers();
    mixers[0].lines[0].controls[0].setError = 0x20;
    ScriptMixers(mixers);
    IMixerDevice* device = Mixer("desk");
    device->OpenDevice();
    EXPECT_EQ(Failure([&] { device->GetLine(0)->GetControl(0)->SetValue(0.5); }),
              "Error while setting mixer control value Volume .\n");
    device->CloseDevice();
}

// An opening that fails: the mixers, the virtual name, the text.
struct FailingCase {
    const char* name;
    std::function<std::vector<ScriptedMixer>()> mixers;
    const char* device;
    const char* text;
};
void PrintTo(const FailingCase& c, std::ostream* out) { *out << c.name; }

class MixerDeviceOpening : public MixerDevice, public ::testing::WithParamInterface<FailingCase> {};

// The device stays closed and the count is not raised: a second opening
// tries again and fails the same way.
TEST_P(MixerDeviceOpening, FailsWithTheModulesTextAndLeavesTheDeviceClosed)
{
    IScriptedMixers& layer = ScriptMixers(GetParam().mixers());
    IMixerDevice* device = Mixer(GetParam().device);
    ASSERT_NE(device, nullptr);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(Failure([&] { device->OpenDevice(); }), GetParam().text);
        EXPECT_EQ(device->GetLineCount(), 0);
    }
    for (std::int32_t index = 0; index < 3; ++index)
        EXPECT_FALSE(layer.IsOpen(index));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, MixerDeviceOpening,
    ::testing::Values(
        FailingCase{"UnknownID", &Mixers, "ghost",
                    "Mixer device Ghost has not been found. Please check that device mapping does not contain "
                    "references to unexisting devices.\n"},
        // What a machine without a sound card shows: no mixer, the class's default id empty.
        FailingCase{"NoMixerAtAll", [] { return std::vector<ScriptedMixer>{}; }, "no card",
                    "Mixer device  has not been found. Please check that device mapping does not contain "
                    "references to unexisting devices.\n"},
        FailingCase{"NotOpened",
                    [] {
                        ScriptedMixer broken = DescribedMixer("Broken", {});
                        broken.openError = 0x5;
                        return std::vector<ScriptedMixer>{broken};
                    },
                    "broken", "Failed to open the mixer device 0 (Broken). The system returned the error code 0x5.\n"},
        FailingCase{"SourceUnreadable",
                    [] {
                        std::vector<ScriptedMixer> mixers = Mixers();
                        mixers[0].lines[0].sources[1].infoError = 0x2A;
                        return mixers;
                    },
                    "desk",
                    "Failed to  get information about source 1 of line Playback. The system returned the error "
                    "code 0x2A.\n"},
        FailingCase{"ControlsUnreadable",
                    [] {
                        std::vector<ScriptedMixer> mixers = Mixers();
                        mixers[0].lines[0].controlsFail = true;
                        return mixers;
                    },
                    "desk", "Error while getting information about the control.\n"},
        FailingCase{"CapabilitiesUnreadable",
                    [] {
                        return std::vector<ScriptedMixer>{DescribedMixer("Desk", {}), ScriptedMixer(std::nullopt, 0xB),
                                                          DescribedMixer("After", {})};
                    },
                    "after",
                    "Failed to get the capabilities of mixer device 1. The system returned the error code 0xB.\n"}),
    [](const ::testing::TestParamInfo<FailingCase>& info) { return std::string(info.param.name); });

TEST_F(MixerDevice, AfterAFailedOpeningTheNextOpensOnItsOwnAndOneCloseClosesIt)
{
    ScriptedMixer broken = DescribedMixer("Broken", {ScriptedMixerLine("Playback")});
    broken.openError = 0x5;
    ScriptMixers({broken});
    IMixerDevice* device = Mixer("broken");
    EXPECT_NE(Failure([&] { device->OpenDevice(); }), "none");
    broken.openError = 0;
    IScriptedMixers& layer = ScriptMixers({broken});
    device->OpenDevice();
    EXPECT_TRUE(layer.IsOpen(0));
    EXPECT_EQ(device->GetLineCount(), 1);
    device->CloseDevice();
    EXPECT_FALSE(layer.IsOpen(0));
}

TEST_F(MixerDevice, EachOpeningHasItsOwnNumber)
{
    ScriptMixers(Mixers());
    IMixerDevice* device = Mixer("desk");
    device->OpenDevice();
    const std::uint64_t first = device->GetOpening();
    device->OpenDevice();
    EXPECT_EQ(device->GetOpening(), first);
    device->CloseDevice();
    device->CloseDevice();
    device->OpenDevice();
    EXPECT_GT(device->GetOpening(), first);
    device->CloseDevice();
}

}  // namespace mixer_device_test
