// The MicroDig block made by class id in the kernel library and driven
// through its hooks, talking to a simulated microDig on a pseudo-terminal
// pair that the module's settings place as COM3: the bytes each trigger
// sends, the channel report, commands, the samples handed over, the status,
// input dropped while stopped, frames lost when the patch does not take them;
// and the module's registration, in a process that loads it alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/icubex/microdig_protocol.h"
#include "catalogs/icubex/testing/simulated_microdig.h"
#include "common/system/test_fixtures/pty_pair.h"
#include "common/system/test_fixtures/serial_port_settings.h"
#include "common/text/wide_text.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDllSignature.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace micro_dig_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::icubex::Bytes;
using Qev::icubex::HexText;
using Qev::icubex::testing::SimulatedMicroDig;
using Qev::system::testing::PlacePorts;

std::string Hex(const std::vector<std::uint8_t>& bytes) { return HexText(bytes.data(), bytes.size()); }

// The bytes of START for the bitmap and interval (all channels at high
// resolution).
std::string StartBytes(std::int32_t bitmap, std::int32_t interval)
{
    Bytes bytes = icubex::SetUpMessage();
    bytes.push_back(0xFF);
    const Bytes timing = icubex::IntervalMessage(interval);
    bytes.insert(bytes.end(), timing.begin(), timing.end());
    for (int c = 0; c < 8; ++c) {
        const Bytes stream = icubex::StreamMessage(c, ((bitmap >> c) & 1) != 0);
        const Bytes resolution = icubex::ResolutionMessage(c);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        bytes.insert(bytes.end(), resolution.begin(), resolution.end());
    }
    return Hex(bytes);
}

std::string StopBytes()
{
    Bytes bytes;
    for (int c = 0; c < 8; ++c) {
        const Bytes stream = icubex::StreamMessage(c, false);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
    }
    return Hex(bytes);
}

const char* const kOutputs[8] = {"output0", "output1", "output2", "output3",
                                 "output4", "output5", "output6", "output7"};

class MicroDigBlock : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_device.IsOpen());
        PlacePorts({{3, m_device.Path()}});
        ASSERT_TRUE(m_block.SetString("device_name", "3"));
        ASSERT_TRUE(m_block.Start());
        SetRunning(m_block, true);
        for (const char* output : kOutputs)
            m_block.Renewed(output);
        m_block.Renewed("Status");
    }
    void TearDown() override
    {
        SetRunning(m_block, false);
        m_block.Finish();
    }

    // INTERVAL is set while the patch does not run.
    void SetInterval(std::int32_t interval)
    {
        SetRunning(m_block, false);
        EXPECT_TRUE(m_block.SetInt("INTERVAL", interval));
        SetRunning(m_block, true);
    }

    // CONNECT, and what the device received by then.
    std::string Connect()
    {
        m_device.ClearReceived();
        EXPECT_TRUE(m_block.FireTrigger("CONNECT"));
        m_device.WaitReceived(7);
        return Hex(m_device.Received());
    }
    // The trigger, and the `count` bytes the device received for it.
    std::string Fire(const char* trigger, std::size_t count)
    {
        m_device.ClearReceived();
        EXPECT_TRUE(m_block.FireTrigger(trigger));
        m_device.WaitReceived(count);
        return Hex(m_device.Received());
    }
    std::string Command(const std::string& text, std::size_t count)
    {
        m_device.ClearReceived();
        m_block.SetString("command", text);
        if (count > 0)
            m_device.WaitReceived(count);
        return Hex(m_device.Received());
    }
    // Executes until the condition holds (at most 20 s); its last answer.
    bool ExecuteUntil(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            m_block.Execute();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }
    // The engine's thread, executing the block until it is stopped: the
    // frames it handed on, and those of them that are not of the stream of
    // channels 0 and 5 (channel 5 is channel 0 plus 500).
    class FrameWatch {
    public:
        explicit FrameWatch(MicroDigBlock& test)
            : m_engine([this, &test] {
                  while (!m_done) {
                      test.m_block.Execute();
                      if (test.m_block.Renewed("output0")) {
                          ++m_handed;
                          const std::vector<double> zero = test.Column("output0");
                          const std::vector<double> five = test.Column("output5");
                          for (std::size_t r = 0; r < 16; ++r)
                              if (five[r] != static_cast<double>((static_cast<int>(zero[r]) + 500) % 1024))
                                  ++m_broken;
                      }
                  }
              })
        {
        }
        ~FrameWatch() { Stop(); }
        void Stop()
        {
            m_done = true;
            if (m_engine.joinable())
                m_engine.join();
        }
        int Handed() const { return m_handed.load(); }
        int Broken() const { return m_broken.load(); }

    private:
        std::atomic<bool> m_done{false};
        std::atomic<int> m_handed{0};
        std::atomic<int> m_broken{0};
        std::thread m_engine;  // last: it starts once the counts are made
    };
    std::int32_t Status() { return dynamic_cast<IInt&>(*m_block.Output("Status")).GetValue(); }
    std::vector<double> Column(const char* output)
    {
        const auto& cells = dynamic_cast<IMatrix<double>&>(*m_block.Output(output));
        return std::vector<double>(cells.GetData(), cells.GetData() + cells.GetRows() * cells.GetCols());
    }
    // The messages since the last call, from the one that holds `from`.
    std::vector<std::string> MessagesFrom(const std::string& from)
    {
        std::vector<std::string> all = m_block.Messages();
        const auto first = std::find_if(all.begin() + static_cast<std::ptrdiff_t>(m_seen), all.end(),
                                        [&](const std::string& m) { return m.find(from) != std::string::npos; });
        std::vector<std::string> result(first, all.end());
        m_seen = all.size();
        return result;
    }
    bool Heard(const std::string& part)
    {
        const std::vector<std::string> all = m_block.Messages();
        return std::any_of(all.begin(), all.end(), [&](const std::string& m) { return m.find(part) != std::string::npos; });
    }

    SimulatedMicroDig m_device;
    DrivenBlock m_block{"MicroDig", "icubex"};
    std::size_t m_seen = 0;
};

TEST_F(MicroDigBlock, ConnectSendsTheSetUpAndTheResetAndConnects)
{
    EXPECT_EQ(Connect(), "F0 7D 00 5A 00 F7 FF");
    EXPECT_TRUE(m_block.WaitForMessage("MICRO_DIG: Status 0A returned\n"));
    EXPECT_TRUE(m_block.WaitForMessage("MICRO_DIG: Received RESET_ACK\n"));
    EXPECT_TRUE(Heard(") Connected to COM3!\n"));
    EXPECT_TRUE(Heard("1: MICRO_DIG: nmicroDig block (built "));
    ASSERT_TRUE(ExecuteUntil([&] { return m_block.Renewed("Status"); }));
    EXPECT_EQ(Status(), 1);
    // A second CONNECT does nothing.
    const std::size_t messages = m_block.Messages().size();
    EXPECT_EQ(Fire("CONNECT", 0), "");
    EXPECT_EQ(m_block.Messages().size(), messages);
}

TEST_F(MicroDigBlock, StartStopAndDisconnectSendTheirSequences)
{
    Connect();
    m_block.SetInt("BITMAP", 5);
    SetInterval(200);
    const std::string start = StartBytes(5, 200);
    EXPECT_EQ(Fire("START", 110), start);
    EXPECT_NE(start.find("F0 7D 00 03 01 48 F7"), std::string::npos);
    EXPECT_EQ(Fire("STOP", 48), StopBytes());
    m_device.ClearReceived();
    ASSERT_TRUE(m_block.FireTrigger("DISCONNECT"));
    EXPECT_TRUE(m_block.WaitForMessage("MICRO_DIG: COM3 Serial Thread Stopped\n"));
    EXPECT_TRUE(Heard("1: MICRO_DIG: Disconnected COM3!\n"));
    ASSERT_TRUE(ExecuteUntil([&] { return m_block.Renewed("Status") && Status() == 0; }));
    EXPECT_EQ(m_device.ReceivedCount(), 0u);
    // Nothing more while disconnected.
    const std::size_t messages = m_block.Messages().size();
    EXPECT_TRUE(m_block.FireTrigger("DISCONNECT"));
    EXPECT_EQ(m_block.Messages().size(), messages);
    EXPECT_TRUE(m_block.FireTrigger("START"));
    EXPECT_TRUE(m_block.FireTrigger("STOP"));
    m_block.SetString("command", "255");
    const std::vector<std::string> all = m_block.Messages();
    const std::vector<std::string> told(all.begin() + static_cast<std::ptrdiff_t>(messages), all.end());
    EXPECT_EQ(told, (std::vector<std::string>{"1: MICRO_DIG: Cannot start in disonnected state!\n",
                                              "1: MICRO_DIG: Not connected\n", "1: MICRO_DIG: Not connected\n"}));
    EXPECT_EQ(m_device.ReceivedCount(), 0u);
}

TEST_F(MicroDigBlock, IntervalsAreSentInFourteenBits)
{
    Connect();
    struct Case {
        std::int32_t interval;
        const char* bytes;
    } cases[] = {{0, "F0 7D 00 03 00 01 F7"}, {16384, "F0 7D 00 03 00 01 F7"}, {200, "F0 7D 00 03 01 48 F7"}};
    for (const Case& c : cases) {
        SetInterval(c.interval);
        const std::string sent = Fire("START", 110);
        EXPECT_EQ(sent.substr(7 * 3, 20), c.bytes) << c.interval;
    }
}

TEST_F(MicroDigBlock, TheChannelReportAndTheRateWarnings)
{
    struct Case {
        std::int32_t bitmap;
        std::int32_t interval;
        std::vector<std::string> told;
    } cases[] = {
        {0, 5,
         {"1: MICRO_DIG: CH7->", "0: 0", "0: 0", "0: 0", "0: 0", "1:  ", "0: 0", "0: 0", "0: 0", "0: 0", "1:  ",
          "1: <-CH0\n", "1: MICRO_DIG: Max sample frequency with this number of channels ON is 1000 Hz\n"}},
        {5, 5,
         {"1: MICRO_DIG: CH7->", "0: 0", "0: 0", "0: 0", "0: 0", "1:  ", "0: 0", "0: 1", "0: 0", "0: 1", "1:  ",
          "1: <-CH0\n", "1: MICRO_DIG: Max sample frequency with this number of channels ON is 1000 Hz\n"}},
        {255, 1,
         {"1: MICRO_DIG: CH7->", "0: 1", "0: 1", "0: 1", "0: 1", "1:  ", "0: 1", "0: 1", "0: 1", "0: 1", "1:  ",
          "1: <-CH0\n", "1: MICRO_DIG: Max sample frequency with this number of channels ON is 548 Hz\n",
          "1: MICRO_DIG: Warning!  Interval is set shorter than actual sample period!\n",
          "1:           Cannot attain given interval with this number of channels on.\n"}},
        {255, 2,
         {"1: MICRO_DIG: CH7->", "0: 1", "0: 1", "0: 1", "0: 1", "1:  ", "0: 1", "0: 1", "0: 1", "0: 1", "1:  ",
          "1: <-CH0\n", "1: MICRO_DIG: Max sample frequency with this number of channels ON is 548 Hz\n"}},
        {1, 0,
         {"1: MICRO_DIG: CH7->", "0: 0", "0: 0", "0: 0", "0: 0", "1:  ", "0: 0", "0: 0", "0: 0", "0: 1", "1:  ",
          "1: <-CH0\n", "1: MICRO_DIG: Max sample frequency with this number of channels ON is 1000 Hz\n",
          "1: MICRO_DIG: Interval Value is 0!  Must be > 0, < 16384!\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitmap);
        SetInterval(c.interval);
        m_seen = m_block.Messages().size();  // what the interval told
        m_block.SetInt("BITMAP", c.bitmap);
        EXPECT_EQ(MessagesFrom("CH7->"), c.told);
    }
    // Nothing was sent: the port is not even open.
    EXPECT_EQ(m_device.ReceivedCount(), 0u);
}

TEST_F(MicroDigBlock, CommandsSendTheirBytesInTextOrder)
{
    Connect();
    struct Case {
        const char* text;
        std::size_t count;
        const char* bytes;
    } cases[] = {{"255", 1, "FF"}, {"300", 1, "2C"}, {"1 2 3", 3, "01 02 03"}, {"0x40 0x41", 2, "40 41"},
                 {"0", 0, ""},     {"abc", 0, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(Command(c.text, c.count), c.bytes) << c.text;
        if (c.count == 0) {
            EXPECT_EQ(m_block.Messages().back(), "3: MICRO_DIG: Invalid Command String\n") << c.text;
        }
    }
    std::string tooLong;
    for (int i = 0; i < 33; ++i)
        tooLong += "01 ";
    EXPECT_EQ(Command(tooLong, 0), "");
    EXPECT_EQ(m_block.Messages().back(), "2: MICRO_DIG: Command of more than 32 bytes not sent\n");
}

TEST_F(MicroDigBlock, StreamedChannelsComeSixteenSamplesAtATime)
{
    Connect();
    m_block.SetInt("BITMAP", 5);
    SetInterval(1);
    Fire("START", 110);
    ASSERT_TRUE(ExecuteUntil([&] { return Status() == 2; }));
    ASSERT_TRUE(ExecuteUntil([&] { return m_block.Renewed("output0"); }));
    const std::vector<double> first = Column("output0");
    const std::vector<double> third = Column("output2");
    ASSERT_EQ(first.size(), 16u);
    for (std::size_t r = 0; r < 16; ++r) {
        const double start = first[0];
        EXPECT_EQ(first[r], static_cast<double>((static_cast<int>(start) + static_cast<int>(r)) % 1024)) << r;
        EXPECT_EQ(third[r], static_cast<double>((static_cast<int>(first[r]) + 200) % 1024)) << r;
    }
    for (const char* output : {"output1", "output3", "output4", "output5", "output6", "output7"})
        EXPECT_FALSE(m_block.Renewed(output)) << output;
    // STOP: the status goes back to 1 and what comes is dropped.
    Fire("STOP", 48);
    ASSERT_TRUE(ExecuteUntil([&] { return m_block.Renewed("Status") && Status() == 1; }));
    m_block.Renewed("output0");
    std::vector<std::uint8_t> burst;
    for (int i = 0; i < 40; ++i) {
        const Bytes message = SimulatedMicroDig::DataMessage({1, 2, 3, 4, 5, 6, 7, 8});
        burst.insert(burst.end(), message.begin(), message.end());
    }
    ASSERT_TRUE(m_device.Send(burst));
    ASSERT_TRUE(m_device.Send(SimulatedMicroDig::DataMessage({0})));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int i = 0; i < 50; ++i)
        m_block.Execute();
    EXPECT_FALSE(m_block.Renewed("output0"));
    EXPECT_EQ(Status(), 1);
}

TEST_F(MicroDigBlock, FewerThanSixteenFramesChangeNoOutput)
{
    Connect();
    ASSERT_TRUE(ExecuteUntil([&] { return m_block.Renewed("Status"); }));
    std::vector<std::uint8_t> burst;
    for (int i = 0; i < 15; ++i) {
        const Bytes message = SimulatedMicroDig::DataMessage({10, 20, 30, 40, 50, 60, 70, 80});
        burst.insert(burst.end(), message.begin(), message.end());
    }
    ASSERT_TRUE(m_device.Send(burst));
    ASSERT_TRUE(ExecuteUntil([&] { return Status() == 2; }));
    for (int i = 0; i < 20; ++i)
        m_block.Execute();
    for (const char* output : kOutputs)
        EXPECT_FALSE(m_block.Renewed(output)) << output;
    // The sixteenth completes a hand-over of every channel.
    ASSERT_TRUE(m_device.Send(SimulatedMicroDig::DataMessage({11, 21, 31, 41, 51, 61, 71, 81})));
    ASSERT_TRUE(ExecuteUntil([&] { return m_block.Renewed("output7"); }));
    const std::vector<double> last = Column("output7");
    EXPECT_EQ(last.front(), 80.0);
    EXPECT_EQ(last.back(), 81.0);
}

TEST_F(MicroDigBlock, FramesThePatchDoesNotTakeAreCountedNotWrittenOver)
{
    Connect();
    ASSERT_TRUE(ExecuteUntil([&] { return m_block.Renewed("Status"); }));
    constexpr int kSent = 65536 + 464;
    std::vector<std::uint8_t> burst;
    for (int i = 0; i < kSent; ++i) {
        const Bytes message = SimulatedMicroDig::DataMessage({static_cast<std::uint16_t>(i % 1024)});
        burst.insert(burst.end(), message.begin(), message.end());
    }
    burst.push_back(0xF0);  // the last message's end: a status message
    for (std::uint8_t b : {0x7D, 0x00, 0x25, 0x42, 0xF7})
        burst.push_back(b);
    ASSERT_TRUE(m_device.Send(burst));
    ASSERT_TRUE(m_block.WaitForMessage("MICRO_DIG: Status 42 returned\n"));
    // The oldest frames are still there, in order.
    ASSERT_TRUE(ExecuteUntil([&] { return m_block.Renewed("output0"); }));
    std::vector<double> expected(16);
    for (int r = 0; r < 16; ++r)
        expected[static_cast<std::size_t>(r)] = r;
    EXPECT_EQ(Column("output0"), expected);
    m_block.FireTrigger("STOP");
    EXPECT_TRUE(Heard("2: MICRO_DIG: 464 data messages from COM3 were lost: the patch did not take them in time\n"));
}

TEST_F(MicroDigBlock, PortsByNumberByNameAndNone)
{
    SimulatedMicroDig fourth;
    PlacePorts({{3, m_device.Path()}, {4, fourth.Path()}});
    m_block.SetString("device_name", "COM4");
    m_device.ClearReceived();
    ASSERT_TRUE(m_block.FireTrigger("CONNECT"));
    ASSERT_TRUE(fourth.WaitReceived(7));
    EXPECT_EQ(Hex(fourth.Received()), "F0 7D 00 5A 00 F7 FF");
    EXPECT_TRUE(Heard("Connected to COM4!\n"));
    m_block.FireTrigger("DISCONNECT");
    m_block.SetString("device_name", "");
    m_block.FireTrigger("CONNECT");
    EXPECT_TRUE(Heard("1: MICRO_DIG: Connect to Data Source Failed for COM!\n"));
    EXPECT_TRUE(Heard("1: MICRO_DIG: COM: no such port\n"));
    ASSERT_TRUE(ExecuteUntil([&] { return m_block.Renewed("Status"); }));
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(m_device.ReceivedCount(), 0u);
}

TEST_F(MicroDigBlock, StartAndStopWhileStreamingNeverMixFrames)
{
    Connect();
    m_block.SetInt("BITMAP", 255);
    SetInterval(1);
    FrameWatch watch(*this);
    for (int i = 0; i < 3; ++i) {
        Fire("START", 110);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Fire("STOP", 48);
    }
    watch.Stop();
    EXPECT_GT(watch.Handed(), 0);
    EXPECT_EQ(watch.Broken(), 0);
}

// A start after a stop on a device slow to take what it is sent (it handles
// it 1.5 s after it came, past the start's pause): the stop's stream-off
// messages, channel by channel, and the old stream reach the block after it
// set the new channels (0 and 5). What came before the device acknowledged
// the start's reset is dropped, so every frame handed on is of the new
// stream: channel 5 is channel 0 plus 500.
TEST_F(MicroDigBlock, AStartTakesOnlyTheStreamThatFollowsItsResetFromASlowDevice)
{
    Connect();
    m_block.SetInt("BITMAP", 255);
    SetInterval(1);
    Fire("START", 110);
    ASSERT_TRUE(ExecuteUntil([&] { return m_block.Renewed("output0"); }));
    m_device.SetLag(1500);
    Fire("STOP", 48);
    m_block.SetInt("BITMAP", 0x21);
    FrameWatch watch(*this);
    Fire("START", 110);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (watch.Handed() < 3 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    watch.Stop();
    EXPECT_GE(watch.Handed(), 3);
    EXPECT_EQ(watch.Broken(), 0);
}

// ---- What CONNECT tells ----------------------------------------------------------

bool IsValidUtf8(const std::string& text) { return tqc::ValidUtf8Length(text.data(), text.size()) == text.size(); }

std::size_t CountHolding(const std::vector<std::string>& messages, const std::string& part)
{
    return static_cast<std::size_t>(std::count_if(messages.begin(), messages.end(), [&](const std::string& m) {
        return m.find(part) != std::string::npos;
    }));
}

// The far end of a line as each case has it, on a pseudo-terminal that is not
// the simulator: a device that answers, one that never does, one that hangs
// up once the set-up came (in CONNECT's pause, before the reset).
TEST(MicroDigConnect, ConnectedOnlyOnceTheDeviceAnsweredOnALineThatLives)
{
    enum class FarEnd { kAnswers, kSilent, kHangsUp };
    struct Case {
        const char* name;
        FarEnd farEnd;
        bool connected;
        const char* told;  // a message of an error, once
    } cases[] = {
        {"answers", FarEnd::kAnswers, true, nullptr},
        {"silent", FarEnd::kSilent, false, "MICRO_DIG: COM5 did not answer the set-up and the reset: not connected"},
        {"hangs up", FarEnd::kHangsUp, false,
         "MICRO_DIG: Send Command Failed on string '\\xFF' to COM5: Input/output error!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Qev::system::testing::PtyPair pty;
        ASSERT_TRUE(pty.IsOpen());
        PlacePorts({{5, pty.Path()}});
        DrivenBlock block{"MicroDig", "icubex"};
        ASSERT_TRUE(block.SetString("device_name", "5"));
        ASSERT_TRUE(block.Start());
        SetRunning(block, true);
        block.Renewed("Status");
        std::thread farEnd([&] {
            EXPECT_EQ(pty.Receive(6).size(), 6u);  // the set-up
            if (c.farEnd == FarEnd::kHangsUp) {
                pty.CloseMaster();
                return;
            }
            if (c.farEnd == FarEnd::kAnswers)
                pty.Send(std::string("\xF0\x7D\x00\x25\x0A\xF7", 6));
            EXPECT_EQ(pty.Receive(1), "\xFF");  // the reset
            if (c.farEnd == FarEnd::kAnswers)
                pty.Send(std::string("\xF0\x7D\x00\x23\xF7", 5));
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(block.FireTrigger("CONNECT"));
        farEnd.join();
        // A write the line refuses is told at once, never after a timeout.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));
        for (int i = 0; i < 5; ++i)
            block.Execute();
        const std::vector<std::string> told = block.Messages();
        EXPECT_EQ(CountHolding(told, ") Connected to COM5!"), c.connected ? 1u : 0u);
        EXPECT_EQ(dynamic_cast<IInt&>(*block.Output("Status")).GetValue(), c.connected ? 1 : 0);
        EXPECT_EQ(CountHolding(told, "timeout"), 0u);
        EXPECT_LE(CountHolding(told, "Send Command Failed"), 1u);
        if (c.told) {
            EXPECT_EQ(CountHolding(told, c.told), 1u);
        }
        // A disconnected block sends nothing more.
        if (!c.connected) {
            block.FireTrigger("START");
            EXPECT_EQ(CountHolding(block.Messages(), "Send Command Failed"), CountHolding(told, "Send Command Failed"));
        }
        SetRunning(block, false);
        block.Finish();
    }
}

// Bytes that are no text, in a port name or a command, reach the messages and
// the kernel's log escaped, so that both stay valid UTF-8.
TEST(MicroDigConnect, RawBytesReachTheMessagesAndTheLogEscaped)
{
    DrivenBlock block{"MicroDig", "icubex"};
    ASSERT_TRUE(block.SetString("device_name", "/dev/no such port \xF0}\xFF"));
    ASSERT_TRUE(block.Start());
    SetRunning(block, true);
    EXPECT_TRUE(block.FireTrigger("CONNECT"));
    EXPECT_TRUE(block.WaitForMessage("1: MICRO_DIG: Connect to Data Source Failed for /dev/no such port \\xF0}\\xFF!\n"));
    EXPECT_TRUE(block.WaitForMessage("1: MICRO_DIG: /dev/no such port \\xF0}\\xFF: No such file or directory\n"));
    ASSERT_TRUE(block.SetString("device_name", "\xC3\xA9t\xE9"));
    EXPECT_TRUE(block.FireTrigger("CONNECT"));
    EXPECT_TRUE(block.WaitForMessage("Failed for \xC3\xA9t\\xE9"));
    SetRunning(block, false);
    block.Finish();
    for (const std::string& message : block.Messages())
        EXPECT_TRUE(IsValidUtf8(message)) << message;
    // The log holds the same texts, as text.
    const std::filesystem::path logs = std::filesystem::path(KernelFolder().Path()) / "log";
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(logs)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(IsValidUtf8(content)) << entry.path();
        found = found || content.find("no such port \\xF0}\\xFF") != std::string::npos;
    }
    EXPECT_TRUE(found);
}

// ---- Registration ---------------------------------------------------------------

TEST(ICubeXModule, RegistersItsCatalogAndBlockInEnglish)
{
    InOwnProcess(QEV_ICUBEX_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "ICubeX_B0837789-7632-4CB0-AC98-027955CB4E1E");
        ExpectCatalogRecord(module, "icubex", 101,
                            {1033, 1033, "ICube-X", "This catalog contains support for ICubeX sensors."});
        IDllSignature* signature = ModuleSignature(module, 1033);
        ASSERT_NE(signature, nullptr);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        EXPECT_EQ(ModuleExport<void* (*)()>(module, "QevUserDll_GetCatalogFactory"), nullptr);
        auto* blocks = signature->GetBlockClassInfos();
        ASSERT_EQ(blocks->GetCount(), 1);
        ILibraryObjectClassInfo* info = blocks->GetAt(0);
        EXPECT_STREQ(info->GetID(), "MicroDig");
        EXPECT_STREQ(info->GetName(), "MicroDig");
        EXPECT_STREQ(info->GetDescription(), "The block parses microDig data and controls the unit.");
        EXPECT_EQ(ModuleBitmapFormat(module, 101).width, 130);
        EXPECT_EQ(ModuleBitmapFormat(module, 102).width, 48);
        EXPECT_EQ(ModuleBitmapFormat(module, 103).height, 48);
    });
}

}  // namespace micro_dig_test

// The module's settings live in a folder of the test's own.
int main(int argc, char** argv) { return Qev::system::testing::RunWithOwnSettings(argc, argv); }
