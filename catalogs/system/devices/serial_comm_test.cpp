// The serial layer on pseudo-terminal pairs: the test places "COM7" on the
// slave and plays the far end of the line on the master.
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/system/devices/serial_comm.h"
#include "common/system/serial_ports.h"
#include "common/system/test_fixtures/pty_pair.h"
#include "common/threads/testing/thread_count.h"

namespace serial_comm_test {

using namespace Qev::system;
using Qev::system::testing::PtyPair;

constexpr int kPort = 7;
constexpr const char* kPortName = "COM7";

using tqc::testing::ProcessThreadCount;

// What a port's threads have handed over.
struct Recorded {
    std::string received;
    int completions = 0;
    std::vector<int> failures;
};

// A port that records what its threads hand over.
class RecordingPort final : public CSerialComm {
public:
    ~RecordingPort() override { Close(); }

    Recorded Now()
    {
        std::lock_guard guard(m_lock);
        return m_recorded;
    }
    // Waits up to 20 s for the condition on what is recorded.
    template <class F>
    bool WaitFor(F condition)
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::seconds(20), [&] { return condition(m_recorded); });
    }
    bool WaitForReceived(std::size_t count)
    {
        return WaitFor([&](const Recorded& r) { return r.received.size() >= count; });
    }
    bool WaitForCompletions(int count)
    {
        return WaitFor([&](const Recorded& r) { return r.completions >= count; });
    }

protected:
    void OnByteReceived(char byte) override { Record([&] { m_recorded.received += byte; }); }
    void OnWriteCompleted() override { Record([&] { ++m_recorded.completions; }); }
    void OnReadFailed(int error) override { Record([&] { m_recorded.failures.push_back(error); }); }

private:
    template <class F>
    void Record(F change)
    {
        {
            std::lock_guard guard(m_lock);
            change();
        }
        m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    Recorded m_recorded;
};

// Waits up to 20 s for the process to run that many threads.
bool ThreadsBecome(int count)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ProcessThreadCount() != count) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class SerialComm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_line.IsOpen());
        SetSerialPortPath(kPort, m_line.Path());
        m_threadsBefore = ProcessThreadCount();
    }
    void TearDown() override { SetSerialPortPath(kPort, ""); }

    PtyPair m_line;
    int m_threadsBefore = 0;
};

TEST_F(SerialComm, OpensFailOnPortsThatCannotBeOpenedOrConfiguredAndLeaveNoThread)
{
    SetSerialPortPath(8, "/nonexistent/tty");
    struct Case {
        const char* port;
        const char* mode;
    };
    for (const Case& c : {Case{"COM8", "9600,N,8,1"}, Case{"COM41", "9600,N,8,1"}, Case{"LPT1", "9600,N,8,1"},
                          Case{kPortName, "9600,Q,8,1"}, Case{kPortName, ""}}) {
        SCOPED_TRACE(std::string(c.port) + " " + c.mode);
        RecordingPort port;
        EXPECT_FALSE(port.Open(c.port, c.mode, 0, 0));
        EXPECT_FALSE(port.IsOpen());
        EXPECT_FALSE(port.Write("x", 1));
        EXPECT_EQ(ProcessThreadCount(), m_threadsBefore);
    }
    SetSerialPortPath(8, "");
}

TEST_F(SerialComm, AnOpenPortRunsTwoThreadsWithTheModesLineAndCloseEndsThem)
{
    RecordingPort port;
    ASSERT_TRUE(port.Open(kPortName, "19200,E,7,2", 0, 0));
    EXPECT_EQ(ProcessThreadCount(), m_threadsBefore + 2);
    termios settings{};
    ASSERT_EQ(::tcgetattr(m_line.Slave(), &settings), 0);
    EXPECT_EQ(cfgetospeed(&settings), B19200);
    // A pseudo-terminal keeps the rate and the stop bits but always has 8
    // bits without parity: the sizes and parities are checked on the settings
    // (serial_mode_test.cpp).
    EXPECT_EQ(settings.c_cflag & CSTOPB, static_cast<tcflag_t>(CSTOPB));
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u) << "a raw line";
    port.Close();
    EXPECT_TRUE(ThreadsBecome(m_threadsBefore)) << "a joined thread can stay listed a moment";
}

TEST_F(SerialComm, BytesFromTheFarEndReachOnByteReceivedInOrder)
{
    RecordingPort port;
    ASSERT_TRUE(port.Open(kPortName, "9600,N,8,1", 0, 0));
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    ASSERT_TRUE(m_line.Send(bytes));
    ASSERT_TRUE(port.WaitForReceived(bytes.size()));
    EXPECT_EQ(port.Now().received, bytes);
}

TEST_F(SerialComm, WritesLeaveWholeAndInCallOrderAZeroLengthOneCompletesAlone)
{
    RecordingPort port;
    ASSERT_TRUE(port.Open(kPortName, "9600,N,8,1", 0, 0));
    // A zero-length block: a write of nothing that completes.
    ASSERT_TRUE(port.Write("", 0));
    ASSERT_TRUE(port.WaitForCompletions(1));
    // Three quick writes.
    ASSERT_TRUE(port.Write("one", 3));
    ASSERT_TRUE(port.Write("two", 3));
    ASSERT_TRUE(port.Write("three", 5));
    EXPECT_EQ(m_line.Receive(11), "onetwothree");
    EXPECT_TRUE(port.WaitForCompletions(4));
    // Byte 0 is a byte like the others.
    ASSERT_TRUE(port.Write("\0", 1));
    EXPECT_EQ(m_line.Receive(1), std::string(1, '\0'));
}

TEST_F(SerialComm, CloseDiscardsTheBlocksNotYetSentAndTheNextOpeningSendsOnlyItsOwn)
{
    RecordingPort port;
    ASSERT_TRUE(port.Open(kPortName, "9600,N,8,1", 0, 0));
    // The far end does not read: the first block fills the line and waits.
    ASSERT_TRUE(port.SetWriteTimeouts(0));
    const std::string filler(1 << 20, 'a');
    ASSERT_TRUE(port.Write(filler.data(), static_cast<std::uint32_t>(filler.size())));
    ASSERT_TRUE(port.Write("zz", 2));
    ASSERT_TRUE(port.Write("zz", 2));
    port.Close();
    EXPECT_TRUE(ThreadsBecome(m_threadsBefore)) << "a joined thread can stay listed a moment";
    EXPECT_FALSE(port.Write("zz", 2)) << "a closed port queues nothing";
    const std::string drained = m_line.Receive(filler.size(), 200);
    EXPECT_LT(drained.size(), filler.size());
    EXPECT_EQ(drained.find('z'), std::string::npos);

    ASSERT_TRUE(port.Open(kPortName, "9600,N,8,1", 0, 0));
    ASSERT_TRUE(port.Write("C", 1));
    EXPECT_EQ(m_line.Receive(2, 300), "C");
    EXPECT_TRUE(port.WaitForCompletions(1));
    EXPECT_EQ(port.Now().completions, 1) << "the filler never completed";
}

TEST_F(SerialComm, CloseTwiceOrOnAPortNeverOpenedDoesNothing)
{
    RecordingPort never;
    never.Close();
    never.Close();
    EXPECT_FALSE(never.IsOpen());
    RecordingPort port;
    ASSERT_TRUE(port.Open(kPortName, "9600,N,8,1", 0, 0));
    port.Close();
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(ThreadsBecome(m_threadsBefore)) << "a joined thread can stay listed a moment";
    // Open closes what was open first.
    ASSERT_TRUE(port.Open(kPortName, "9600,N,8,1", 0, 0));
    ASSERT_TRUE(port.Open(kPortName, "4800,N,8,1", 0, 0));
    EXPECT_EQ(ProcessThreadCount(), m_threadsBefore + 2);
}

TEST_F(SerialComm, TheLineHangingUpEndsTheReadThreadOnceWithTheError)
{
    RecordingPort port;
    ASSERT_TRUE(port.Open(kPortName, "9600,N,8,1", 0, 0));
    ASSERT_TRUE(m_line.Send("ab"));
    ASSERT_TRUE(port.WaitForReceived(2));
    m_line.CloseMaster();
    ASSERT_TRUE(port.WaitFor([](const Recorded& r) { return !r.failures.empty(); }));
    EXPECT_TRUE(ThreadsBecome(m_threadsBefore + 1)) << "the write thread stays until Close";
    EXPECT_EQ(port.Now().failures, std::vector<int>{EIO});
    EXPECT_EQ(port.Now().received, "ab");
    port.Close();
    EXPECT_EQ(port.Now().failures.size(), 1u);
    EXPECT_TRUE(ThreadsBecome(m_threadsBefore)) << "a joined thread can stay listed a moment";
}

}  // namespace serial_comm_test
