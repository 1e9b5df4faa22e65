// The serial line to the microDig over pseudo-terminal pairs: the port names,
// the line settings, bytes both ways, resets on the reader's thread, a line
// that hangs up, and what is no serial port.
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "catalogs/icubex/microdig_link.h"
#include "common/files/scoped_env.h"
#include "common/files/test_folder.h"
#include "common/system/serial_ports.h"
#include "common/system/test_fixtures/pty_pair.h"

namespace microdig_link_test {

using namespace Qev::icubex;
using Qev::system::testing::PtyPair;

class Recorder final : public CMicroDigLink::Sink {
public:
    void OnBytes(const std::uint8_t* bytes, std::size_t count) override
    {
        std::lock_guard guard(m_lock);
        received.append(reinterpret_cast<const char*>(bytes), count);
        m_changed.notify_all();
    }
    void OnReset() override
    {
        std::lock_guard guard(m_lock);
        resetOnReader = std::this_thread::get_id() == readerThread;
        ++resets;
    }
    void OnReaderEnded(bool stopped) override
    {
        std::lock_guard guard(m_lock);
        ended = stopped ? "stopped" : "lost";
        m_changed.notify_all();
    }
    // Waits up to 20 s for the condition, under the lock.
    template <class F>
    bool WaitFor(F condition)
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::seconds(20), condition);
    }
    std::string Received()
    {
        std::lock_guard guard(m_lock);
        return received;
    }

    std::thread::id readerThread;
    std::string received;
    std::string ended;
    int resets = 0;
    bool resetOnReader = false;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
};

TEST(MicroDigPorts, DigitsAndComNamesGoThroughThePortTable)
{
    // No settings of the user's place a port.
    tqc::testing::TestFolder folder;
    tqc::testing::ScopedEnv config("XDG_CONFIG_HOME", folder.Path().c_str());
    Qev::system::SetSerialPortPath(3, "/dev/pts/test-three");
    Qev::system::SetSerialPortPath(4, "/dev/pts/test-four");
    struct Case {
        const char* parameter;
        const char* path;
        const char* name;
    } cases[] = {
        {"3", "/dev/pts/test-three", "COM3"},
        {"COM4", "/dev/pts/test-four", "COM4"},
        {"com4", "/dev/pts/test-four", "com4"},
        {"", "", "COM"},
        {"41", "", "COM41"},
        {"/dev/ttyUSB7", "/dev/ttyUSB7", "/dev/ttyUSB7"},
        {"12", "/dev/ttyS11", "COM12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DevicePath(c.parameter), c.path) << c.parameter;
        EXPECT_EQ(DisplayName(c.parameter), c.name) << c.parameter;
    }
    Qev::system::SetSerialPortPath(3, "");
    Qev::system::SetSerialPortPath(4, "");
}

TEST(MicroDigLink, SetsTheLineAndCarriesBytesBothWays)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsOpen());
    Recorder sink;
    CMicroDigLink link;
    std::string error;
    ASSERT_TRUE(link.Open(pty.Path(), sink, error)) << error;
    termios settings{};
    ASSERT_EQ(::tcgetattr(pty.Slave(), &settings), 0);
    EXPECT_EQ(::cfgetospeed(&settings), B57600);
    EXPECT_EQ(::cfgetispeed(&settings), B57600);
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(settings.c_cc[VMIN], 0);
    EXPECT_EQ(settings.c_cc[VTIME], 0);

    const std::uint8_t message[] = {0xF0, 0x7D, 0x00, 0x5A, 0x00, 0xF7, 0xFF};
    ASSERT_TRUE(link.Send(message, sizeof message));
    EXPECT_EQ(pty.Receive(sizeof message), std::string(reinterpret_cast<const char*>(message), sizeof message));

    const std::string answer("\xF0\x7D\x00\x25\x0A\xF7", 6);
    ASSERT_TRUE(pty.Send(answer));
    EXPECT_TRUE(sink.WaitFor([&] { return sink.received == answer; }));
    link.Close();
    EXPECT_EQ(sink.ended, "stopped");
    EXPECT_FALSE(link.Send(message, 1));
}

// Notes the reader's thread as it hands over bytes.
struct ThreadNoting final : CMicroDigLink::Sink {
    explicit ThreadNoting(Recorder& r) : recorder(r) {}
    void OnBytes(const std::uint8_t* bytes, std::size_t count) override
    {
        recorder.readerThread = std::this_thread::get_id();
        recorder.OnBytes(bytes, count);
    }
    void OnReset() override { recorder.OnReset(); }
    void OnReaderEnded(bool stopped) override { recorder.OnReaderEnded(stopped); }
    Recorder& recorder;
};

TEST(MicroDigLink, ResetsRunOnTheReadersThread)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsOpen());
    Recorder recorder;
    ThreadNoting sink(recorder);
    CMicroDigLink link;
    std::string error;
    ASSERT_TRUE(link.Open(pty.Path(), sink, error)) << error;
    ASSERT_TRUE(pty.Send("y"));
    ASSERT_TRUE(recorder.WaitFor([&] { return !recorder.received.empty(); }));
    link.RunReset();
    EXPECT_EQ(recorder.resets, 1);
    EXPECT_TRUE(recorder.resetOnReader);
    link.Close();
}

TEST(MicroDigLink, ALineThatHangsUpEndsTheReader)
{
    Recorder sink;
    CMicroDigLink link;
    std::string error;
    {
        PtyPair pty;
        ASSERT_TRUE(pty.IsOpen());
        ASSERT_TRUE(link.Open(pty.Path(), sink, error)) << error;
        pty.CloseMaster();
        EXPECT_TRUE(sink.WaitFor([&] { return !sink.ended.empty(); }));
    }
    EXPECT_EQ(sink.ended, "lost");
    // A reset once the reader has gone runs here and does not wait.
    link.RunReset();
    EXPECT_EQ(sink.resets, 1);
    link.Close();
}

TEST(MicroDigLink, WhatIsNoSerialPortIsRefusedWithoutWaiting)
{
    tqc::testing::TestFolder folder;
    const std::string file = folder.Path() + "/plain";
    std::ofstream(file) << "not a port";
    const std::string fifo = folder.Path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Recorder sink;
    CMicroDigLink link;
    for (const std::string& path : {file, fifo, folder.Path(), std::string("/nonexistent/port"), std::string()}) {
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(link.Open(path, sink, error)) << path;
        EXPECT_FALSE(error.empty()) << path;
        EXPECT_FALSE(link.IsOpen());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << path;
    }
}

}  // namespace microdig_link_test
