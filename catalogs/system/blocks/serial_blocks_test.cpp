// The serial device and the serial blocks in the kernel library, on
// pseudo-terminal pairs that the module's settings place as COM ports.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system/devices/testing/device_messages.h"
#include "catalogs/system/devices/serial_device.h"
#include "common/system/serial_ports.h"
#include "common/system/test_fixtures/pty_pair.h"
#include "common/system/test_fixtures/serial_port_settings.h"
#include "common/files/settings_locations.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "common/files/xml_settings.h"
#include "qev/IDevice.h"
#include "qev/IDeviceMapper.h"
#include "qev/IException.h"
#include "qev/IKernelServices.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace serial_blocks_test {

using namespace Qev;
using namespace Qev::testing;
using Qev::system::testing::DeviceMessages;
using Qev::system::testing::PlacePorts;
using Qev::system::testing::PtyPair;

constexpr const char* kSerial = "serial_device";

// The virtual name "port n" is mapped on COMn.
std::string PortName(int number) { return "port " + std::to_string(number); }

// What a serial input hears from the device.
class Listener final : public system::ISerialDeviceCallback {
public:
    void OnByteReceived(char byte) override
    {
        std::lock_guard guard(m_lock);
        m_bytes += byte;
    }
    std::string Bytes()
    {
        std::lock_guard guard(m_lock);
        return m_bytes;
    }
    bool WaitFor(std::size_t count)
    {
        return RunningPatch::WaitFor([&] { return Bytes().size() >= count; });
    }

private:
    std::mutex m_lock;
    std::string m_bytes;
};

system::ISerialDevice* DeviceOf(int number)
{
    return dynamic_cast<system::ISerialDevice*>(Services().CreateDevice("system", kSerial, PortName(number).c_str()));
}

std::string OpenFailure(system::ISerialDevice* device, const char* mode, system::ISerialDeviceCallback* callback)
{
    try {
        device->Open(mode, callback);
    } catch (const IException& e) {
        return e.GetDescription();
    }
    return "opened";
}

speed_t SpeedOf(const PtyPair& line)
{
    termios settings{};
    ::tcgetattr(line.Slave(), &settings);
    return cfgetospeed(&settings);
}

class SerialDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        IDeviceMapper* mapper = TestKernel().GetDeviceMapper();
        ASSERT_NE(mapper, nullptr);
        for (int number = 1; number <= 6; ++number)
            mapper->MapVirtualDevice("system", kSerial, ("COM" + std::to_string(number)).c_str(),
                                     PortName(number).c_str());
        for (const PtyPair* line : {&m_one, &m_two}) {
            ASSERT_TRUE(line->IsOpen());
        }
        PlacePorts({{1, m_one.Path()}, {2, m_two.Path()}, {3, "/nonexistent/serial"}});
    }

    PtyPair m_one, m_two;
};

TEST_F(SerialDevice, TheEnumeratorListsFortyPortsWhateverTheMachineHas)
{
    Held<IDeviceEnumerator> enumerator(Services().CreateDeviceEnumerator("system", kSerial));
    ASSERT_EQ(enumerator->GetDeviceCount(), 40);
    for (std::int32_t i = 0; i < 40; ++i) {
        EXPECT_EQ(std::string(enumerator->GetDeviceID(i)), "COM" + std::to_string(i + 1));
        EXPECT_STREQ(enumerator->GetDeviceName(i), enumerator->GetDeviceID(i));
    }
}

TEST_F(SerialDevice, TheFirstUsersModeWinsAndEveryRegisteredInputHearsEveryByte)
{
    system::ISerialDevice* device = DeviceOf(1);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device, DeviceOf(1)) << "one object per port";
    Listener first, second;
    device->Open("19200,N,8,1", &first);
    device->Open("4800,E,7,1");  // an output's Open: no callback
    device->Open("4800,E,7,1", &second);
    EXPECT_EQ(SpeedOf(m_one), B19200);
    ASSERT_TRUE(m_one.Send(std::string("ab\0c", 4)));
    ASSERT_TRUE(first.WaitFor(4));
    ASSERT_TRUE(second.WaitFor(4));
    EXPECT_EQ(first.Bytes(), std::string("ab\0c", 4));
    EXPECT_EQ(second.Bytes(), first.Bytes());
    EXPECT_TRUE(device->WriteByte('\0'));
    EXPECT_EQ(m_one.Receive(1), std::string(1, '\0'));

    // A closed input hears nothing more; the port stays open for the others.
    device->Close(&second);
    ASSERT_TRUE(m_one.Send("d"));
    ASSERT_TRUE(first.WaitFor(5));
    EXPECT_EQ(second.Bytes().size(), 4u);
    device->CloseDevice();
    device->Close(&first);
    EXPECT_FALSE(device->WriteByte('x')) << "closed after the last user";
}

TEST_F(SerialDevice, AFailedOpeningIsMessage1339ForEveryUserUntilTheLastHasClosed)
{
    system::ISerialDevice* device = DeviceOf(3);
    ASSERT_NE(device, nullptr);
    Listener listener;
    const std::string expected = "Error while opening serial port COM3 using mode \"9600,N,8,1\".\n";
    EXPECT_EQ(OpenFailure(device, "9600,N,8,1", &listener), expected);
    // The port appears; the second user still shares the failed opening.
    PlacePorts({{1, m_one.Path()}, {2, m_two.Path()}, {3, m_two.Path()}});
    EXPECT_EQ(OpenFailure(device, "4800,N,8,1", nullptr), expected);
    EXPECT_FALSE(device->WriteByte('x')) << "nothing queued into a port that is not open";
    device->CloseDevice();
    device->Close(&listener);
    // After the last user a new opening is tried, and succeeds.
    EXPECT_EQ(OpenFailure(device, "2400,N,8,1", nullptr), "opened");
    EXPECT_EQ(SpeedOf(m_two), B2400);
    device->CloseDevice();
}

TEST_F(SerialDevice, ARefusedModeIsMessage1339WithTheModeInQuotes)
{
    system::ISerialDevice* device = DeviceOf(2);
    EXPECT_EQ(OpenFailure(device, "9600,Q,8,1", nullptr),
              "Error while opening serial port COM2 using mode \"9600,Q,8,1\".\n");
    device->CloseDevice();
}

// ---- Blocks -------------------------------------------------------------------------------

// A serial block on COMn (n 0: the default port, its device left empty).
IBlock* AddSerial(RunningPatch& patch, const char* classID, const char* label, int port, const char* mode)
{
    IBlock* block = patch.Add("system", classID, label);
    if (port != 0) {
        EXPECT_TRUE(SetString(block, "device", PortName(port)));
    }
    if (mode) {
        EXPECT_TRUE(SetString(block, "device_mode", mode));
    }
    return block;
}

// A serial input on one port into a serial output on another (or the same).
void AddRelay(RunningPatch& patch, int from, int to, const char* mode = nullptr)
{
    IBlock* input = AddSerial(patch, "serial_input", "in", from, mode);
    IBlock* output = AddSerial(patch, "serial_output", "out", to, mode);
    patch.Link(input, "output", output, "input");
}

TEST_F(SerialDevice, BytesArrivingAtOnceGiveOneExecutionEachInArrivalOrder)
{
    // Input on COM1 into an output on COM2: each execution of the input is
    // one execution of the output, which sends its one byte.
    RunningPatch patch;
    AddRelay(patch, 1, 2);
    ASSERT_TRUE(patch.Start());
    const std::string bytes("\x7f\0\xff", 3);
    ASSERT_TRUE(m_one.Send(bytes));
    EXPECT_EQ(m_two.Receive(4, 500), bytes);
    patch.Stop();
}

TEST_F(SerialDevice, AnInputAndAnOutputShareOnePortAndEcho64KiBIntactAndInOrder)
{
    RunningPatch patch;
    AddRelay(patch, 1, 1, "115200,N,8,1");
    ASSERT_TRUE(patch.Start());
    EXPECT_EQ(SpeedOf(m_one), B115200);
    std::string bytes(64 * 1024, '\0');
    std::mt19937 random(129);
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    std::thread sender([&] { m_one.Send(bytes); });
    const std::string echoed = m_one.Receive(bytes.size(), 5000, 120000);
    sender.join();
    patch.Stop();
    ASSERT_EQ(echoed.size(), bytes.size());
    EXPECT_TRUE(echoed == bytes) << "first difference at " << std::mismatch(echoed.begin(), echoed.end(), bytes.begin()).first - echoed.begin();
}

TEST_F(SerialDevice, AnActivationWithNothingReceivedLeavesTheOutput)
{
    DrivenBlock block("serial_input", "system");
    ASSERT_TRUE(block.SetString("device", PortName(1)));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(m_one.Send("A"));
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return block.Execute() && block.Renewed("output"); }));
    auto* output = dynamic_cast<IByte*>(block.Output("output"));
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->GetValue(), 'A');
    EXPECT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("output"));
    EXPECT_EQ(output->GetValue(), 'A');
    block.Finish();
}

TEST_F(SerialDevice, BlocksOnAPortThatCannotOpenReportMessage1339AndFailInit)
{
    for (const char* classID : {"serial_input", "serial_output"}) {
        SCOPED_TRACE(classID);
        DrivenBlock block(classID, "system");
        ASSERT_TRUE(block.SetString("device", PortName(3)));
        if (std::string(classID) == "serial_output")
            block.Feed("input", "byte");
        EXPECT_FALSE(block.Start());
        EXPECT_TRUE(block.WaitForMessage("3: Error while opening serial port COM3 using mode \"9600,N,8,1\".\n"))
            << ::testing::PrintToString(block.Messages());
        block.Finish();
    }
    // Both closed: the port is free for a new opening.
    PlacePorts({{3, m_one.Path()}});
    system::ISerialDevice* device = DeviceOf(3);
    EXPECT_EQ(OpenFailure(device, "9600,N,8,1", nullptr), "opened");
    device->CloseDevice();
}

TEST_F(SerialDevice, TheFarEndGoingAwayMidRunIsOneErrorMessageAndThePortOpensAgainAfterwards)
{
    auto line = std::make_unique<PtyPair>();
    PlacePorts({{2, m_two.Path()}, {4, line->Path()}});
    DeviceMessages messages(Services().CreateDevice("system", kSerial, PortName(4).c_str()));
    {
        RunningPatch patch;
        AddRelay(patch, 4, 2);
        ASSERT_TRUE(patch.Start());
        ASSERT_TRUE(line->Send("k"));
        EXPECT_EQ(m_two.Receive(1), "k");
        line->CloseMaster();
        ASSERT_TRUE(RunningPatch::WaitFor([&] { return !messages.Texts().empty(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        patch.Stop();
    }
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"3: Serial port COM4 stopped receiving: Input/output error.\n"});
    // The adapter back (a new line): the next run receives again.
    line = std::make_unique<PtyPair>();
    PlacePorts({{2, m_two.Path()}, {4, line->Path()}});
    RunningPatch patch;
    AddRelay(patch, 4, 2);
    ASSERT_TRUE(patch.Start());
    ASSERT_TRUE(line->Send("m"));
    EXPECT_EQ(m_two.Receive(1), "m");
    patch.Stop();
    EXPECT_EQ(messages.Texts().size(), 1u);
}

// ---- Two processes ------------------------------------------------------------------------

// The far end of a line that socat relays to another pseudo-terminal, raw.
int OpenRaw(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        termios settings{};
        ::tcgetattr(fd, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(fd, TCSANOW, &settings);
    }
    return fd;
}

// Waits for the text in the file.
bool WaitForText(const std::string& path, const std::string& part)
{
    return RunningPatch::WaitFor([&] {
        std::ifstream file(path);
        if (!file)
            return false;
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        return text.find(part) != std::string::npos;
    });
}

// The first bytes come while the console is still starting the patch: they
// must reach the output block like the rest.
TEST(SerialConsole, APatchInTheConsoleEchoes64KiBSentFromAnotherProcessIntactAndInOrder)
{
    tqc::testing::TestFolder folder;
    const std::string near = folder / "near", far = folder / "far";
    tqc::testing::TestProcess relay(
        {"/usr/bin/socat", "pty,raw,echo=0,link=" + near, "pty,raw,echo=0,link=" + far}, folder / "socat.out",
        folder / "socat.err");
    ASSERT_TRUE(relay.Started());
    ASSERT_TRUE(RunningPatch::WaitFor([&] { return std::filesystem::exists(near) && std::filesystem::exists(far); }))
        << "socat made no lines";
    // The console's default port is COM1: the module's settings place it on one end.
    PlacePorts({{1, near}});

    // The echo patch: every byte received on the default port sent back on it.
    const std::string patchFile = folder / "serial_echo.qevx";
    {
        RunningPatch patch;
        AddRelay(patch, 0, 0);
        SavedAndLoaded(patch.Patch(), patchFile);
    }
    tqc::testing::TestProcess console({QEV_CONSOLE, patchFile, "--nowindow", "--max-execution-time", "inf"},
                                      folder / "run.out", folder / "run.err");
    ASSERT_TRUE(console.Started());
    ASSERT_TRUE(WaitForText(folder / "run.out", "initialized\n")) << folder / "run.err";

    const int line = OpenRaw(far);
    ASSERT_GE(line, 0);
    std::string bytes(64 * 1024, '\0');
    std::mt19937 random(1339);
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    std::thread sender([&] {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t written = ::write(line, bytes.data() + done, std::min<std::size_t>(4096, bytes.size() - done));
            if (written <= 0)
                return;
            done += static_cast<std::size_t>(written);
        }
    });
    const std::string echoed = system::testing::ReceiveFrom(line, bytes.size(), 10000, 120000);
    sender.join();
    ::close(line);
    console.Signal(SIGINT);
    EXPECT_EQ(console.Wait(), 0);
    ASSERT_EQ(echoed.size(), bytes.size());
    EXPECT_TRUE(echoed == bytes);
}

}  // namespace serial_blocks_test

// The module's settings live in a folder of the test's own.
int main(int argc, char** argv) { return Qev::system::testing::RunWithOwnSettings(argc, argv); }
