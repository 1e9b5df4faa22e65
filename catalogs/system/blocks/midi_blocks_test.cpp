// The MIDI in and out devices and the MIDI input and output blocks in the
// kernel library over the scripted MIDI layer: messages delivered when the
// test says so and the messages sent read back, so that sharing, failures,
// both modes and the sends' reports are checked without timing.
#include <dlfcn.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system/devices/midi_devices.h"
#include "catalogs/system/devices/scripted_midi.h"
#include "qev/IDeviceMapper.h"
#include "qev/IException.h"
#include "qev/IKernelServices.h"
#include "qev/IMIDI.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace midi_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using system::IMidiInDevice;
using system::IMidiInDeviceCallback;
using system::IMidiOutDevice;
using system::IScriptedMidi;
using system::MidiSendResult;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kMidiIn = "midiin_device";
constexpr const char* kMidiOut = "midiout_device";
constexpr const char* kOutput = "output";
constexpr const char* kSystemOutput = "output_system";

// The scripted ports "0" .. "3" of each direction, named "in 0" ... and
// "out 0" ... for the blocks; "odd" names the port id "abc".
std::string InName(int index) { return "in " + std::to_string(index); }
std::string OutName(int index) { return "out " + std::to_string(index); }

IScriptedMidi& Midi()
{
    static IScriptedMidi* midi = [] {
        // The first device made loads the implementation part.
        Services().CreateDevice("system", kMidiIn, InName(0).c_str());
        void* part = ::dlopen(QEV_SYSTEM_IMPLEMENTATION, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(part, nullptr) << ::dlerror();
        auto script =
            part ? reinterpret_cast<system::ScriptMidiFunction>(::dlsym(part, system::kScriptMidiExport)) : nullptr;
        EXPECT_NE(script, nullptr);
        return script ? script() : nullptr;
    }();
    return *midi;
}

IMidiInDevice* InDevice(const std::string& name)
{
    Midi();
    return dynamic_cast<IMidiInDevice*>(Services().CreateDevice("system", kMidiIn, name.c_str()));
}

IMidiOutDevice* OutDevice(const std::string& name)
{
    Midi();
    return dynamic_cast<IMidiOutDevice*>(Services().CreateDevice("system", kMidiOut, name.c_str()));
}

// A user of the input device that records what it hears.
class Listener final : public IMidiInDeviceCallback {
public:
    void OnShortMessage(std::uint32_t message, std::uint32_t timeStamp) override
    {
        std::lock_guard guard(m_lock);
        shorts.push_back(message);
        stamps.push_back(timeStamp);
    }
    void OnLongMessage(const std::uint8_t* data, std::uint32_t count) override
    {
        std::lock_guard guard(m_lock);
        longs.emplace_back(data, data + count);
    }

    std::vector<std::uint32_t> shorts;
    std::vector<std::uint32_t> stamps;
    std::vector<Bytes> longs;

private:
    std::mutex m_lock;
};

template <class F>
std::string Failure(F&& open)
{
    try {
        open();
    } catch (const IException& e) {
        return e.GetDescription();
    }
    return "opened";
}

class Midi_ : public ::testing::Test {
protected:
    void SetUp() override
    {
        IDeviceMapper* mapper = TestKernel().GetDeviceMapper();
        ASSERT_NE(mapper, nullptr);
        for (int index = 0; index < 4; ++index) {
            mapper->MapVirtualDevice("system", kMidiIn, std::to_string(index).c_str(), InName(index).c_str());
            mapper->MapVirtualDevice("system", kMidiOut, std::to_string(index).c_str(), OutName(index).c_str());
        }
        mapper->MapVirtualDevice("system", kMidiIn, "abc", "odd");
        Midi();
    }
};
using MidiDevices = Midi_;

// ---- The devices -------------------------------------------------------------

// A note on of middle C, packed, with the velocity.
constexpr std::uint32_t Note(std::uint32_t velocity) { return 0x3C90 | velocity << 16; }

// The users' Opens and Closes on port 2 (a null user, A, B, or A's Close
// with B's callback), and what the port does.
struct UsersCase {
    const char* name;
    // "+A", "-A", "+0" (null), "-0"; "?open", "?closed"; "!" a message arrives.
    std::vector<std::string> steps;
    int openings;                    // of the port over the steps
    std::vector<std::uint32_t> heardByA;
    std::vector<std::uint32_t> heardByB;
};

void PrintTo(const UsersCase& c, std::ostream* out) { *out << c.name; }

class MidiDeviceUsers : public Midi_, public ::testing::WithParamInterface<UsersCase> {};

TEST_P(MidiDeviceUsers, TheFirstUserOpensThePortOnceAndTheLastClosesIt)
{
    const UsersCase& c = GetParam();
    IMidiInDevice* device = InDevice(InName(2));
    ASSERT_NE(device, nullptr);
    const int before = Midi().InputOpenings(2);
    Listener a, b;
    std::uint8_t velocity = 0;
    for (const std::string& step : c.steps) {
        SCOPED_TRACE(step);
        IMidiInDeviceCallback* user = step[1] == 'A' ? &a : step[1] == 'B' ? static_cast<IMidiInDeviceCallback*>(&b)
                                                                            : nullptr;
        if (step == "?open") {
            EXPECT_TRUE(Midi().IsInputOpen(2));
        } else if (step == "?closed") {
            EXPECT_FALSE(Midi().IsInputOpen(2));
        } else if (step == "!") {
            // One note on, its velocity counting up from 1.
            Midi().Deliver(2, {0x90, 0x3C, ++velocity}, 5);
        } else if (step[0] == '+') {
            EXPECT_EQ(Failure([&] { device->Open(user); }), "opened");
        } else {
            device->Close(user);
        }
    }
    EXPECT_EQ(Midi().InputOpenings(2) - before, c.openings);
    EXPECT_EQ(a.shorts, c.heardByA);
    EXPECT_EQ(b.shorts, c.heardByB);
    EXPECT_FALSE(Midi().IsInputOpen(2)) << "closed after the case";
}

INSTANTIATE_TEST_SUITE_P(
    Counting, MidiDeviceUsers,
    ::testing::Values(
        UsersCase{"TwoUsersShareOneOpeningAndBothHearEveryMessage",
                  {"+A", "!", "+B", "!", "!", "-A", "?open", "!", "-B", "?closed", "!"},
                  1,
                  {Note(1), Note(2), Note(3)},
                  {Note(2), Note(3), Note(4)}},
        UsersCase{"ACloseWithACallbackNeverRegisteredStillCountsDown",
                  {"+A", "-B", "?closed", "!", "+B", "!", "-B"},
                  2,
                  {},
                  {Note(2)}},
        UsersCase{"ANullCallbackCountsAUserThatHearsNothing",
                  {"+0", "+A", "!", "-A", "?open", "!", "-0", "?closed"},
                  1,
                  {Note(1)},
                  {}},
        UsersCase{"ACloseWithoutUsersChangesNothing", {"-A", "-0", "+A", "?open", "-A", "?closed"}, 1, {}, {}}),
    [](const ::testing::TestParamInfo<UsersCase>& info) { return std::string(info.param.name); });

TEST_F(MidiDevices, AnIdThatIsNotANumberOpensPortZero)
{
    IMidiInDevice* device = InDevice("odd");
    const int before = Midi().InputOpenings(0);
    Listener user;
    device->Open(&user);
    EXPECT_EQ(Midi().InputOpenings(0), before + 1);
    ASSERT_TRUE(Midi().Deliver(0, {0x80, 0x40, 0x00}, 9));
    device->Close(&user);
    EXPECT_EQ(user.shorts, std::vector<std::uint32_t>{0x4080});
    EXPECT_EQ(user.stamps, std::vector<std::uint32_t>{9});
}

TEST_F(MidiDevices, MessagesReachTheUsersAsTheyCameShortOnesPackedAndSystemExclusiveOnesInChunksOf1024Bytes)
{
    IMidiInDevice* device = InDevice(InName(3));
    Listener user;
    device->Open(&user);
    Bytes big(2500, 0x11);
    big.front() = 0xF0;
    big.back() = 0xF7;
    for (const Bytes& message : std::vector<Bytes>{{0xF0, 0x7E, 0x01, 0xF7}, {0xF8}, {0xC5, 0x0A}, {0x40, 0x50},
                                                   {0xE0, 0x00, 0x40}, {0xF0, 0x43, 0xF7}, big})
        ASSERT_TRUE(Midi().Deliver(3, message, 1));
    device->Close(&user);
    // Real-time, program change, running status and pitch bend as they came.
    EXPECT_EQ(user.shorts, (std::vector<std::uint32_t>{0xF8, 0x0AC5, 0x5040, 0x4000E0}));
    ASSERT_EQ(user.longs.size(), 5u) << "every system-exclusive message, not only the first";
    EXPECT_EQ(user.longs[0], (Bytes{0xF0, 0x7E, 0x01, 0xF7}));
    EXPECT_EQ(user.longs[1], (Bytes{0xF0, 0x43, 0xF7}));
    EXPECT_EQ(user.longs[2].size(), 1024u);
    EXPECT_EQ(user.longs[3].size(), 1024u);
    EXPECT_EQ(user.longs[4].size(), 452u);
    EXPECT_EQ(user.longs[4].back(), 0xF7);
}

TEST_F(MidiDevices, AFailedOpeningIsAFailureForEveryUserUntilTheLastHasLeft)
{
    struct Case {
        const char* direction;
        std::function<void(const char*)> refuse;
        std::function<void()> open;
        std::function<void()> close;
        std::function<bool()> isOpen;
        const char* text;
    };
    IMidiInDevice* in = InDevice(InName(1));
    IMidiOutDevice* out = OutDevice(OutName(1));
    Listener user;
    for (const Case& c :
         {Case{"in", [](const char* t) { Midi().RefuseInput(1, t); }, [&] { in->Open(&user); },
               [&] { in->Close(&user); }, [] { return Midi().IsInputOpen(1); },
               "Error while opening Midi In port 1: No such port.\n"},
          Case{"out", [](const char* t) { Midi().RefuseOutput(1, t); }, [&] { out->OpenDevice(); },
               [&] { out->CloseDevice(); }, [] { return Midi().IsOutputOpen(1); },
               "Error while opening Midi Out port 1: No such port.\n"}}) {
        SCOPED_TRACE(c.direction);
        c.refuse("No such port");
        EXPECT_EQ(Failure(c.open), c.text);
        c.refuse(nullptr);
        EXPECT_EQ(Failure(c.open), c.text) << "not a silent success on a closed port";
        EXPECT_FALSE(c.isOpen());
        c.close();
        c.close();
        EXPECT_EQ(Failure(c.open), "opened") << "opened again once the last user left";
        EXPECT_TRUE(c.isOpen());
        c.close();
    }
    std::string error;
    EXPECT_EQ(out->SendShortMessage(0x90, error), system::kMidiInvalidHandle) << "a closed port sends nothing";
    EXPECT_EQ(error, "The specified device handle is invalid.");
}

// Messages arrive on the layer's thread while users come and go and the port
// opens and closes: nothing waits for ever on the device's locks.
TEST_F(MidiDevices, ClosingWhileMessagesArriveNeitherDeadlocksNorLetsAClosedUserHearMore)
{
    IMidiInDevice* device = InDevice(InName(3));
    std::atomic<bool> done{false};
    auto delivering = std::async(std::launch::async, [&] {
        Bytes sysex(3000, 0x22);
        sysex.front() = 0xF0;
        sysex.back() = 0xF7;
        while (!done) {
            Midi().Deliver(3, sysex, 0);
            Midi().Deliver(3, {0x90, 0x40, 0x40}, 0);
        }
    });
    auto cycling = std::async(std::launch::async, [&] {
        for (int i = 0; i < 300; ++i) {
            Listener user;
            device->Open(&user);
            device->Close(&user);
            const std::size_t heard = user.shorts.size() + user.longs.size();
            std::this_thread::yield();
            if (user.shorts.size() + user.longs.size() != heard)
                return false;
        }
        return true;
    });
    const bool finished = cycling.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    done = true;
    ASSERT_TRUE(finished) << "the opening and closing did not finish";
    EXPECT_TRUE(cycling.get()) << "a user heard a message after its Close";
    EXPECT_EQ(delivering.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

// ---- The blocks --------------------------------------------------------------

class MidiBlocks : public Midi_ {
protected:
    // An input block on the port in the mode, started.
    static void MakeInput(DrivenBlock& block, int port, bool buffer)
    {
        ASSERT_TRUE(block.SetString("device", InName(port)));
        ASSERT_TRUE(block.SetBool("device_mode", buffer));
        ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.Messages());
    }
    static IMIDIBUFFER* Buffer(DrivenBlock& block) { return dynamic_cast<IMIDIBUFFER*>(block.Output(kOutput)); }
    static std::uint32_t Message(DrivenBlock& block)
    {
        return dynamic_cast<IMIDI*>(block.Output(kOutput))->GetMessageWord();
    }
};

TEST_F(MidiBlocks, TheModeChoosesTheDatatypeOfTheMidiPinAndEachChangeIsASignatureChange)
{
    struct Case {
        const char* classID;
        const char* pin;
    };
    for (const Case& c : {Case{"midi_input", kOutput}, Case{"midi_output", "input"}}) {
        SCOPED_TRACE(c.classID);
        DrivenBlock block(c.classID, "system");
        const auto classOf = [&] {
            IPinSignature* pin = std::string(c.pin) == kOutput
                                     ? static_cast<IPinSignature*>(Pins(block.Block()).GetOutputs()->GetItem(c.pin))
                                     : Pins(block.Block()).GetInputs()->GetItem(c.pin);
            return std::string(pin->GetDatatypeClass()->GetID());
        };
        EXPECT_EQ(classOf(), "midi");
        ASSERT_TRUE(block.SetBool("device_mode", true));
        EXPECT_EQ(classOf(), "midibuffer");
        ASSERT_TRUE(block.SetBool("device_mode", false));
        EXPECT_EQ(classOf(), "midi");
        EXPECT_EQ(block.signatureChanges, 2);
    }
}

TEST_F(MidiBlocks, TwoInputBlocksOnOnePortOpenItOnceAndBothGetEveryMessage)
{
    const int before = Midi().InputOpenings(2);
    DrivenBlock first("midi_input", "system"), second("midi_input", "system");
    MakeInput(first, 2, true);
    MakeInput(second, 2, true);
    EXPECT_EQ(Midi().InputOpenings(2), before + 1);
    ASSERT_TRUE(Midi().Deliver(2, {0x90, 0x3C, 0x40}, 11));
    ASSERT_TRUE(Midi().Deliver(2, {0x80, 0x3C, 0x00}, 12));
    for (DrivenBlock* block : {&first, &second}) {
        ASSERT_TRUE(block->Execute());
        IMIDIBUFFER* buffer = Buffer(*block);
        ASSERT_EQ(buffer->GetCount(), 2);
        EXPECT_EQ(buffer->GetAt(0)->message, 0x403C90u);
        EXPECT_EQ(buffer->GetAt(0)->time, 11) << "the port's time stamps in buffer mode";
        EXPECT_EQ(buffer->GetAt(1)->message, 0x3C80u);
        EXPECT_EQ(buffer->GetAt(1)->time, 12);
    }
    first.Finish();
    EXPECT_TRUE(Midi().IsInputOpen(2)) << "open until the second block has closed";
    second.Finish();
    EXPECT_FALSE(Midi().IsInputOpen(2));
}

TEST_F(MidiBlocks, BufferModeWithAnEmptyQueueOutputsAnEmptyBufferWithANewCreationTime)
{
    DrivenBlock block("midi_input", "system");
    MakeInput(block, 0, true);
    ASSERT_TRUE(Midi().Deliver(0, {0xB0, 0x07, 0x64}, 3));
    ASSERT_TRUE(Midi().Deliver(0, {0xF0, 0x01, 0xF7}, 3));
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Renewed(kOutput));
    EXPECT_EQ(Buffer(block)->GetCount(), 1) << "no system-exclusive bytes in the buffer";
    const TIME first = Buffer(block)->GetCreationTime();
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed(kOutput));
    EXPECT_EQ(Buffer(block)->GetCount(), 0);
    EXPECT_GT(Buffer(block)->GetCreationTime(), first);
    EXPECT_FALSE(block.Renewed(kSystemOutput)) << "output_system is not written in buffer mode";
    block.Finish();
}

TEST_F(MidiBlocks, SingleModeOutputsOneMessageAndOneSystemExclusiveByteAnActivation)
{
    DrivenBlock block("midi_input", "system");
    MakeInput(block, 1, false);
    // Two short messages around a system-exclusive message of four bytes.
    ASSERT_TRUE(Midi().Deliver(1, {0x90, 0x3C, 0x40}, 1));
    ASSERT_TRUE(Midi().Deliver(1, {0xF0, 0x7D, 0x05, 0xF7}, 2));
    ASSERT_TRUE(Midi().Deliver(1, {0x80, 0x3C, 0x00}, 3));
    struct Step {
        bool message;
        std::uint32_t word;
        bool byte;
        std::uint8_t value;
    };
    const std::vector<Step> expected = {
        {true, 0x403C90, true, 0xF0}, {true, 0x3C80, true, 0x7D}, {false, 0, true, 0x05}, {false, 0, true, 0xF7},
        {false, 0, false, 0}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(block.Execute());
        EXPECT_EQ(block.Renewed(kOutput), expected[i].message);
        if (expected[i].message) {
            EXPECT_EQ(Message(block), expected[i].word);
        }
        EXPECT_EQ(block.Renewed(kSystemOutput), expected[i].byte);
        if (expected[i].byte) {
            EXPECT_EQ(dynamic_cast<IByte*>(block.Output(kSystemOutput))->GetValue(), expected[i].value);
        }
    }
    EXPECT_TRUE(block.Messages().empty());
    block.Finish();
}

TEST_F(MidiBlocks, MessagesLeftAtAStopComeOutFirstAfterTheNextStart)
{
    DrivenBlock block("midi_input", "system");
    MakeInput(block, 0, false);
    ASSERT_TRUE(Midi().Deliver(0, {0x90, 0x01, 0x01}, 1));
    ASSERT_TRUE(Midi().Deliver(0, {0x90, 0x02, 0x02}, 1));
    ASSERT_TRUE(block.Execute());
    block.Finish();
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Message(block), 0x020290u);
    block.Finish();
}

// In a patch the engine runs the block once per request: two messages that
// arrive at once are two executions, each read by the counter behind it.
TEST_F(MidiBlocks, InAPatchEachQueuedMessageGetsAnExecutionOfItsOwn)
{
    RunningPatch patch;
    IBlock* input = patch.Add("system", "midi_input", "input");
    ASSERT_TRUE(SetString(input, "device", InName(3)));
    IBlock* counter = patch.Add("base", "Counter", "count");
    ASSERT_TRUE(SetInt(counter, "ActivateOnPatchStart", 0));
    ASSERT_TRUE(SetInt(counter, "Begin", 1));
    patch.Link(input, "output", counter, "Input");
    ASSERT_TRUE(patch.Start());
    const auto count = [&] {
        return dynamic_cast<IInt*>(Pins(counter).GetOutputs()->GetItem("Output")->GetDatatype())->GetValue();
    };
    const int before = count();
    for (std::uint8_t note = 0; note < 20; ++note)
        ASSERT_TRUE(Midi().Deliver(3, {0x90, note, 0x40}, note));
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return count() - before >= 20; })) << count() - before;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(count() - before, 20);
    patch.Stop();
}

TEST_F(MidiBlocks, AnUnsetDeviceIsTheEmptyNameThatTheDeviceMapMakesThePortOfTheDefault)
{
    const char* physical = TestKernel().GetDeviceMapper()->GetPhysicalDevice("system", kMidiIn, "");
    ASSERT_NE(physical, nullptr) << "the device map has no default MIDI input";
    const std::string port = physical;
    const int index = std::atoi(port.c_str());
    DrivenBlock block("midi_input", "system");
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.Messages());
    EXPECT_TRUE(Midi().IsInputOpen(index)) << "port " << port;
    ASSERT_TRUE(Midi().Deliver(index, {0x90, 0x30, 0x30}, 1));
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(Message(block), 0x303090u);
    block.Finish();
}

// What MidiOutput sends for its input in each mode, and what it reports.
struct SendCase {
    const char* name;
    bool buffer;
    std::vector<std::uint32_t> messages;  // the midi value, or the buffer's entries
    MidiSendResult answer;
    std::vector<Bytes> sent;
    std::vector<std::string> reports;
};

void PrintTo(const SendCase& c, std::ostream* out) { *out << c.name; }

class MidiOutputSends : public MidiBlocks, public ::testing::WithParamInterface<SendCase> {};

TEST_P(MidiOutputSends, SendsEveryMessageOfItsInputAndReportsWhatThePortRefuses)
{
    const SendCase& c = GetParam();
    DrivenBlock block("midi_output", "system");
    ASSERT_TRUE(block.SetString("device", OutName(2)));
    ASSERT_TRUE(block.SetBool("device_mode", c.buffer));
    IDatatype* input = block.Feed("input", c.buffer ? "midibuffer" : "midi", "base");
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.Messages());
    EXPECT_TRUE(Midi().IsOutputOpen(2));
    if (c.buffer) {
        auto* buffer = dynamic_cast<IMIDIBUFFER*>(input);
        for (std::uint32_t message : c.messages)
            buffer->Add(message, -5);
    } else {
        dynamic_cast<IMIDI*>(input)->SetMessageWord(c.messages.front());
    }
    Renew(input);
    Midi().TakeSent(2);
    Midi().AnswerSends(2, c.answer, "Broken pipe");
    ASSERT_TRUE(block.Execute());
    Midi().AnswerSends(2, MidiSendResult::kSent, nullptr);
    EXPECT_EQ(Midi().TakeSent(2), c.sent);
    EXPECT_EQ(block.Messages(), c.reports);
    block.Finish();
    EXPECT_FALSE(Midi().IsOutputOpen(2));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MidiOutputSends,
    ::testing::Values(
        SendCase{"SingleNoteOn", false, {0x7F3C90}, MidiSendResult::kSent, {{0x90, 0x3C, 0x7F}}, {}},
        SendCase{"SingleProgramChangeAndRealTime", false, {0x05C1}, MidiSendResult::kSent, {{0xC1, 0x05}}, {}},
        SendCase{"BufferInOrder",
                 true,
                 {0x403C90, 0xFA, 0x3C80},
                 MidiSendResult::kSent,
                 {{0x90, 0x3C, 0x40}, {0xFA}, {0x80, 0x3C, 0x00}},
                 {}},
        SendCase{"AnEmptyBufferSendsNothingAndReportsNothing", true, {}, MidiSendResult::kSent, {}, {}},
        SendCase{"ABusyPort", false, {0x403C90}, MidiSendResult::kBusy, {},
                 {"3: Midi Output: too fast, channel busy. Data loss!\n"}},
        SendCase{"AFailingPort", false, {0x403C90}, MidiSendResult::kFailed, {}, {"3: Midi Out: Broken pipe\n"}}),
    [](const ::testing::TestParamInfo<SendCase>& info) { return std::string(info.param.name); });

TEST_F(MidiBlocks, ABlockOnAPortThatCannotBeOpenedReportsItAndFailsItsInit)
{
    Midi().RefuseInput(3, "Device busy");
    Midi().RefuseOutput(3, "Device busy");
    for (const char* classID : {"midi_input", "midi_output"}) {
        SCOPED_TRACE(classID);
        DrivenBlock block(classID, "system");
        ASSERT_TRUE(block.SetString("device", std::string(classID) == "midi_input" ? InName(3) : OutName(3)));
        if (std::string(classID) == "midi_output")
            block.Feed("input", "midi", "base");
        EXPECT_FALSE(block.Start());
        const std::vector<std::string> messages = block.Messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front(), std::string("3: Error while opening Midi ") +
                                        (std::string(classID) == "midi_input" ? "In" : "Out") +
                                        " port 3: Device busy.\n");
        block.Finish();
    }
    Midi().RefuseInput(3, nullptr);
    Midi().RefuseOutput(3, nullptr);
}

}  // namespace midi_blocks_test

// The MIDI ports the machine shows this test: four inputs, the second failing
// its query, and no outputs.
int main(int argc, char** argv)
{
    ::setenv("QEV_SYSTEM_SCRIPTED_DEVICES", "midiin_device=Keys||Pads|Drums;midiout_device=", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
