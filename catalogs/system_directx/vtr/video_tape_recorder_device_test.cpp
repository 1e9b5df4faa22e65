// The tape recorder device over a fake tape bus: its modes and status, the
// timecode, the open count shared by its users, the worker thread every
// call runs on, and the decks listed and opened by one key; the FireWire bus
// of this machine, which has none; and the base catalog's tape recorder
// block driving the device of a test module over the same fake bus, in the
// test's kernel and in a patch that QevConsole runs as a server, driven by
// qev_remote_client.
#include <dlfcn.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/system_directx/vtr/tape_transport.h"
#include "catalogs/system_directx/vtr/testing/fake_tape_bus.h"
#include "catalogs/system_directx/vtr/video_tape_recorder_device.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "kernel/remote/wire/testing/free_port.h"
#include "kernel/objects/sdk_utilities.h"
#include "qev/IException.h"
#include "qev/IKernelServices.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace video_tape_recorder_device_test {

using namespace Qev;
using namespace Qev::directx;
using Qev::directx::testing::CFakeTapeBus;
using Qev::directx::testing::FakeCall;
using Qev::directx::testing::FakeDeck;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The device's thread as Linux keeps its name (15 characters).
const std::string kWorker = std::string(CVideoTapeRecorderDeviceImpl::kThreadName).substr(0, 15);

TEST(TapeModes, EveryModeHasItsStatusAndAnyOtherIsUnknown)
{
    struct Case {
        std::optional<std::int32_t> mode;
        std::int32_t status;
    };
    const Case cases[] = {{kModePlay, 1},        {kModeStop, 2},         {kModeFreeze, 3},
                          {kModeFastForward, 4}, {kModeRewind, 5},       {kModeRecord, 6},
                          {kModeRecordFreeze, 7}, {kModeStepForward, -1}, {kModeStepBackward, -1},
                          {kModeOther, -1},      {4299, -1},             {std::nullopt, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.value_or(-999));
        EXPECT_EQ(StatusOfMode(c.mode), c.status);
    }
}

TEST(TapeModes, TransportStatesOfTheTapeSubunitMapOntoModes)
{
    struct Case {
        std::uint32_t response;
        std::int32_t mode;
    };
    // Opcode (play C3, wind C4, record C2, load medium C1) and first operand.
    const Case cases[] = {
        {0x0C20C375, kModePlay},         {0x0C20C338, kModePlay},      {0x0C20C37D, kModeFreeze},
        {0x0C20C36D, kModeFreeze},       {0x0C20C330, kModeStepForward}, {0x0C20C340, kModeStepBackward},
        {0x0C20C33F, kModeOther},        {0x0C20C365, kModeOther},     {0x0C20C460, kModeStop},
        {0x0C20C475, kModeFastForward},  {0x0C20C465, kModeRewind},    {0x0C20C445, kModeRewind},
        {0x0C20C275, kModeRecord},       {0x0C20C27D, kModeRecordFreeze}, {0x0C20C160, kModeOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.response);
        EXPECT_EQ(ModeOfTransportState(c.response), c.mode);
    }
}

TEST(TapeTimecode, BinaryCodedDecimalCountsTwentyFiveFramesASecond)
{
    EXPECT_EQ(TimeOfTimecode(0x01020304), 37231600000);
    EXPECT_EQ(TimeOfTimecode(0x01020304), ((1 * 3600 + 2 * 60 + 3) * 25 + 4) * 400000LL);
    EXPECT_EQ(TimeOfTimecode(0), 0);
    EXPECT_EQ(TimeOfTimecode(0x23595924), ((23 * 3600 + 59 * 60 + 59) * 25 + 24) * 400000LL);
    EXPECT_EQ(TimecodeOfText("01:02:03:04"), 0x01020304u);
    EXPECT_EQ(TimecodeOfText("23:59:59;24"), 0x23595924u);
    for (const char* bad : {"", "01:02:03", "1:02:03:04", "aa:bb:cc:dd"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(TimecodeOfText(bad), std::nullopt);
    }
}

TEST(TapeDecks, NamesAreMadeUniqueAndADeckWithoutKeyIsListedAndOpenedByItsName)
{
    CFakeTapeBus bus({{"0800460000000001", "DV deck"}, {"", "DV deck"}, {"0800460000000003", "DV deck"},
                      {"", "Camcorder"}});
    const std::vector<ListedTapeDeck> decks = ListTapeDecks(bus);
    ASSERT_EQ(decks.size(), 4u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"0800460000000001", "DV deck"}, {"DV deck2", "DV deck2"}, {"0800460000000003", "DV deck3"},
        {"Camcorder", "Camcorder"}};
    for (std::size_t i = 0; i < decks.size(); ++i) {
        EXPECT_EQ(decks[i].id, expected[i].first);
        EXPECT_EQ(decks[i].name, expected[i].second);
    }
}

class RecorderDevice : public ::testing::Test {
protected:
    RecorderDevice()
    {
        MakeCreationContext(&context, &Qev::testing::Services(), nullptr);
    }
    counted<CVideoTapeRecorderDeviceImpl> Device(const char* id)
    {
        counted<CVideoTapeRecorderDeviceImpl> device(new CVideoTapeRecorderDeviceImpl(&context, bus));
        device->SetDeviceID(id);
        return device;
    }

    OBJECT_CREATIONCTX context;
    std::shared_ptr<CFakeTapeBus> bus = std::make_shared<CFakeTapeBus>(
        std::vector<FakeDeck>{{"0800460000000001", "DV deck"}, {"", "DV deck"}});
};

TEST_F(RecorderDevice, CommandsReachTheDeckAsModesOnTheWorkerThread)
{
    auto device = Device("0800460000000001");
    device->Open();
    device->Play();
    device->Stop();
    device->Pause();
    device->FastForward();
    device->Rewind();
    device->StepForward();
    device->StepBackward();
    device->Record();
    device->PauseRecord();
    std::vector<std::string> calls;
    for (const FakeCall& call : bus->TakeCalls()) {
        EXPECT_EQ(call.thread, kWorker) << call.what;
        calls.push_back(call.what);
    }
    EXPECT_THAT(calls, ElementsAre("open 0", "mode 4296 0", "mode 4297 0", "mode 4298 0", "mode 4300 0",
                                   "mode 4301 0", "mode 4304 0", "mode 4905 0", "mode 4302 0", "mode 4904 0"));
    device->Close();
}

TEST_F(RecorderDevice, StatusAndTimecodeComeFromTheDeck)
{
    auto device = Device("0800460000000001");
    device->Open();
    bus->SetMode(0, kModeRecord);
    bus->SetTimecode(0, 0x01020304);
    EXPECT_EQ(device->GetStatus(), IVideoTapeRecorderDevice::kRecording);
    EXPECT_EQ(device->GetTimecode(), 37231600000);
    bus->SetMode(0, 4299);  // a mode outside the table (shuttle)
    EXPECT_EQ(device->GetStatus(), IVideoTapeRecorderDevice::kUnknownStatus);
    bus->SetMode(0, std::nullopt);
    bus->SetTimecode(0, std::nullopt);
    EXPECT_EQ(device->GetStatus(), IVideoTapeRecorderDevice::kDeviceError) << "a failed read";
    EXPECT_EQ(device->GetTimecode(), 0);
    device->Close();
}

TEST_F(RecorderDevice, TwoUsersShareOneOpeningAndTheLastCloseLetsTheDeckGo)
{
    auto device = Device("0800460000000001");
    device->Open();
    device->Open();
    EXPECT_EQ(device->OpenCount(), 2);
    EXPECT_EQ(bus->OpenDecks(), 1) << "the second Open binds nothing new";
    device->Close();
    EXPECT_EQ(bus->OpenDecks(), 1) << "the first Close keeps the deck";
    device->Play();
    device->Close();
    EXPECT_EQ(bus->OpenDecks(), 0);
    EXPECT_EQ(device->OpenCount(), 0);
    std::vector<std::string> calls;
    for (const FakeCall& call : bus->TakeCalls())
        calls.push_back(call.what);
    EXPECT_THAT(calls, ElementsAre("open 0", "mode 4296 0", "close 0"));
}

TEST_F(RecorderDevice, ACloseWithoutOpenLeavesTheCountAtZero)
{
    auto device = Device("0800460000000001");
    device->Close();
    device->Close();
    EXPECT_EQ(device->OpenCount(), 0);
    device->Open();
    EXPECT_EQ(device->OpenCount(), 1);
    EXPECT_EQ(bus->OpenDecks(), 1) << "the first Open after them still opens";
    device->Close();
    EXPECT_EQ(bus->OpenDecks(), 0);
}

TEST_F(RecorderDevice, EveryListedIdOpensItsDeckAndAnUnknownIdGivesNoDeck)
{
    // The second deck has no key: it is listed under its unique name, and opens by it.
    auto byName = Device("DV deck2");
    byName->Open();
    bus->SetMode(1, kModePlay);
    EXPECT_EQ(byName->GetStatus(), IVideoTapeRecorderDevice::kPlaying);
    byName->Close();
    EXPECT_THAT(bus->TakeCalls(), ElementsAre(FakeCall{"open 1", kWorker}, FakeCall{"close 1", kWorker}));

    auto unknown = Device("no such deck");
    unknown->Open();
    unknown->Play();
    EXPECT_EQ(unknown->GetStatus(), IVideoTapeRecorderDevice::kDeviceError);
    EXPECT_EQ(unknown->GetTimecode(), 0);
    unknown->Close();
    EXPECT_THAT(bus->TakeCalls(), IsEmpty());
}

TEST_F(RecorderDevice, TheEnumeratorListsTheBusDecksAndRefusesAnIndexOutside)
{
    counted<CVideoTapeRecorderDeviceEnumeratorImpl> decks(new CVideoTapeRecorderDeviceEnumeratorImpl(&context, bus));
    ASSERT_EQ(decks->GetDeviceCount(), 2);
    EXPECT_STREQ(decks->GetDeviceID(0), "0800460000000001");
    EXPECT_STREQ(decks->GetDeviceName(0), "DV deck");
    EXPECT_STREQ(decks->GetDeviceID(1), "DV deck2");
    EXPECT_STREQ(decks->GetDeviceName(1), "DV deck2");
    EXPECT_THROW(decks->GetDeviceID(2), IException);
    EXPECT_THROW(decks->GetDeviceName(-1), IException);
}

TEST_F(RecorderDevice, TheFireWireBusOfThisMachineListsNoDeckAndItsDeviceHasNone)
{
    counted<CVideoTapeRecorderDeviceEnumeratorImpl> decks(new CVideoTapeRecorderDeviceEnumeratorImpl(&context));
    EXPECT_EQ(decks->GetDeviceCount(), 0);
    counted<CVideoTapeRecorderDeviceImpl> device(new CVideoTapeRecorderDeviceImpl(&context));
    device->SetDeviceID("0800460000000001");
    device->Open();
    device->Play();
    EXPECT_EQ(device->GetStatus(), IVideoTapeRecorderDevice::kDeviceError);
    EXPECT_EQ(device->GetTimecode(), 0);
    device->Close();
}

// ---- The base catalog's block over the device of the test module --------------------

CFakeTapeBus& ModuleBus()
{
    void* module = ::dlopen(QEV_FAKE_TAPE_MODULE, RTLD_NOW | RTLD_NOLOAD);
    if (!module)
        throw std::runtime_error("the fake tape module is not loaded");
    auto bus = reinterpret_cast<CFakeTapeBus* (*)()>(::dlsym(module, "QevTestFakeTapeBus"));
    ::dlclose(module);
    if (!bus)
        throw std::runtime_error("no fake tape bus");
    return *bus();
}

TEST(RecorderBlock, TheBaseBlockDrivesTheDeckAndWritesItsStatusAndTimecode)
{
    Qev::testing::DrivenBlock block("video_tape_recorder");
    ASSERT_TRUE(block.Start());
    EXPECT_THAT(block.messages, IsEmpty());
    CFakeTapeBus& bus = ModuleBus();
    Qev::testing::SetRunning(block, true);
    for (const char* trigger : {"play", "pause", "record", "stop"})
        ASSERT_TRUE(block.FireTrigger(trigger));
    bus.SetMode(0, kModePlay);
    bus.SetTimecode(0, 0x01020304);
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("status")).GetValue(), 1);
    EXPECT_EQ(dynamic_cast<ITime&>(*block.Output("timecode")).GetValue(), 37231600000);
    Qev::testing::SetRunning(block, false);
    block.Finish();
    std::vector<std::string> calls;
    for (const FakeCall& call : bus.TakeCalls()) {
        EXPECT_EQ(call.thread, kWorker) << call.what;
        calls.push_back(call.what);
    }
    EXPECT_THAT(calls, ElementsAre("open 0", "mode 4296 0", "mode 4298 0", "mode 4302 0", "mode 4297 0", "close 0"));
}

// The patch of one tape recorder block, "deck", on the default device, run by
// the console in server mode on the test kernel's folder (with the fake tape
// module), the deck scripted through the environment; the client starts it,
// fires play and record, and reads the outputs.
TEST(RecorderBlock, InAConsolePatchTheClientsTriggersReachTheDeckAndItsStatusAndTimecodeComeBack)
{
    using namespace std::chrono_literals;
    const tqc::testing::TestFolder folder;
    const std::string patch = folder / "deck.qevx";
    {
        Qev::testing::RunningPatch running;
        running.Add("base", "video_tape_recorder", "deck");
        running.Patch().SavePatch(patch.c_str(), "base", "qevx");
    }
    const std::uint16_t port = Qev::remote::testing::FreeTcpPort();
    const std::string log = folder / "calls.txt";
    tqc::testing::TestProcess console(
        {QEV_CONSOLE, "--rcf-server", "--nowindow", "--server-port", std::to_string(port), "--server-path",
         folder.Path(), "--kernel=" + Qev::testing::ConsoleKernelLibrary(), patch},
        folder / "console.out", folder / "console.err",
        {"QEV_FAKE_TAPE_MODE=4302", "QEV_FAKE_TAPE_TIMECODE=01020304", "QEV_FAKE_TAPE_LOG=" + log});
    // The client's commands, once the server listens.
    const auto client = [&](std::vector<std::string> commands, const std::string& name) {
        std::vector<std::string> arguments = {QEV_REMOTE_CLIENT, "--port", std::to_string(port), "--timeout", "20000"};
        arguments.insert(arguments.end(), commands.begin(), commands.end());
        tqc::testing::TestProcess run(arguments, folder / (name + ".out"), folder / (name + ".err"));
        const int status = run.Wait();
        return std::make_pair(status, tqc::testing::ReadAll(folder / (name + ".out")) +
                                          tqc::testing::ReadAll(folder / (name + ".err")));
    };
    const auto limit = std::chrono::steady_clock::now() + 60s;
    std::pair<int, std::string> listed;
    while ((listed = client({"list"}, "list")).second.find("deck.qevx") == std::string::npos &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(100ms);
    ASSERT_NE(listed.second.find("deck.qevx"), std::string::npos)
        << listed.second << tqc::testing::ReadAll(folder / "console.out");
    const auto [status, out] = client({"connect", "deck.qevx", "start", "set", "deck", "play", "trigger", "set",
                                       "deck", "record", "trigger", "watch", "deck", "status", "1", "output",
                                       "deck", "status", "output", "deck", "timecode", "stop"},
                                      "drive");
    EXPECT_EQ(status, 0) << out;
    EXPECT_THAT(out, ::testing::HasSubstr("deck.status = 6\n")) << out;
    // 37 231 600 000 ticks of 100 ns.
    EXPECT_THAT(out, ::testing::HasSubstr("deck.timecode = 3723160000 us")) << out;
    console.Signal(SIGTERM);
    EXPECT_EQ(console.Wait(), 0) << tqc::testing::ReadAll(folder / "console.err");
    const std::string calls = tqc::testing::ReadAll(log);
    EXPECT_THAT(calls, ::testing::HasSubstr("open 0 on " + kWorker + "\nmode 4296 0 on " + kWorker +
                                            "\nmode 4302 0 on " + kWorker + "\n"))
        << calls;
    EXPECT_THAT(calls, ::testing::HasSubstr("close 0 on " + kWorker)) << calls;
}

}  // namespace video_tape_recorder_device_test
