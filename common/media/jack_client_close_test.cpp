// JACK clients closed through CloseJackClient and StopPortAudio on the JACK
// server of the tests' services (the dummy driver), while other processes
// open and close theirs on it. A close that cancels a client's notification
// thread in the middle of a notification of another client's opening or
// closing leaves the process's JACK library locked: that close, and the
// process's later openings, wait for ever. Skips where no server runs.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <pa_jack.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/media/jack_client_close.h"
#include "common/media/jack_client_opening.h"
#include "common/media/sound_libraries.h"

namespace jack_client_close_test {

using namespace Qev::media;
using Clock = std::chrono::steady_clock;

constexpr int kProcesses = 6;
constexpr int kNoServer = 2;
constexpr auto kChurn = std::chrono::seconds(4);
// A cycle (an opening and a close) takes milliseconds; far past this one
// the process waits for ever.
constexpr auto kMostCycle = std::chrono::seconds(10);
// The names the processes share: the opening lock keeps their openings apart.
constexpr std::array<const char*, 2> kNames = {"qev_close_test", "PortAudio"};

void SkipWithoutServer()
{
    QuietSoundLibraries();
    jack_client_t* probe = OpenJackClient("qev_close_probe");
    if (probe) {
        CloseJackClient(probe);
        return;
    }
    if (std::getenv("QEV_SERVICES_REQUIRED"))
        FAIL() << "no JACK server (scripts/services.sh starts one: qev_services_start jack)";
    GTEST_SKIP() << "no JACK server (scripts/services.sh starts one: qev_services_start jack)";
}

// Whether the server has a client of that name, as the client look sees it.
bool Known(jack_client_t* look, const char* name)
{
    char* uuid = jack_get_uuid_for_client_name(look, name);
    jack_free(uuid);
    return uuid != nullptr;
}

int Silence(jack_nframes_t frames, void* port)
{
    auto* samples = static_cast<float*>(jack_port_get_buffer(static_cast<jack_port_t*>(port), frames));
    std::fill(samples, samples + frames, 0.0f);
    return 0;
}

// What a child is at, for the parent: the start of its cycle and its step.
struct Beat {
    std::atomic<long long> since{0};
    std::atomic<int> step{0};
    std::atomic<int> cycles{0};
};

long long Now() { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count(); }

enum Step { kIdle, kOpening, kClosing, kStarting, kStopping };

// A child: clients opened and closed, some active with a port, and PortAudio
// started and stopped (its JACK layer opens a client), until the time is up.
[[noreturn]] void Churn(Beat& beat, unsigned seed)
{
    QuietSoundLibraries();
    jack_client_t* probe = OpenJackClient("qev_close_probe");
    if (!probe)
        ::_exit(kNoServer);
    CloseJackClient(probe);
    const auto end = Clock::now() + kChurn;
    while (Clock::now() < end) {
        beat.since = Now();
        seed = seed * 1103515245u + 12345u;
        const unsigned pick = (seed >> 16) % 4;
        if (pick == 0) {
            beat.step = kStarting;
            const bool started = StartPortAudio() == paNoError;
            beat.step = kStopping;
            if (started)
                StopPortAudio();
        } else {
            beat.step = kOpening;
            jack_client_t* client = OpenJackClient(kNames[(seed >> 20) % kNames.size()]);
            if (client && pick == 1) {
                jack_port_t* port = jack_port_register(client, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
                if (port && jack_set_process_callback(client, &Silence, port) == 0)
                    jack_activate(client);
            }
            beat.step = kClosing;
            CloseJackClient(client);
        }
        beat.step = kIdle;
        ++beat.cycles;
    }
    ::_exit(0);
}

// The processes are made before this one uses JACK (a child would inherit
// its library's state).
TEST(JackClientCloseOfProcesses, ClientsOfSixProcessesOpenedAndClosedAtOnceOnOneServerAllClose)
{
    void* shared = ::mmap(nullptr, sizeof(Beat) * kProcesses, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* beats = new (shared) Beat[kProcesses];
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        beats[i].since = Now();
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            Churn(beats[i], static_cast<unsigned>(i * 7919 + ::getpid()));
        children.push_back(pid);
    }
    std::vector<std::string> hung;
    std::vector<bool> ended(kProcesses, false);
    int noServer = 0;
    const auto most = std::chrono::duration_cast<std::chrono::milliseconds>(kMostCycle).count();
    for (int left = kProcesses; left > 0;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (int i = 0; i < kProcesses; ++i) {
            if (ended[i])
                continue;
            int status = 0;
            if (::waitpid(children[i], &status, WNOHANG) == children[i]) {
                ended[i] = true;
                --left;
                if (WIFEXITED(status) && WEXITSTATUS(status) == kNoServer)
                    ++noServer;
                else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    hung.push_back("process " + std::to_string(i) + " ended badly (status " + std::to_string(status) + ")");
            } else if (beats[i].step != kIdle && Now() - beats[i].since > most) {
                static constexpr const char* kSteps[] = {"idle", "opening", "closing", "starting PortAudio",
                                                         "stopping PortAudio"};
                hung.push_back("process " + std::to_string(i) + " waited " + std::to_string(most / 1000) +
                               " s " + kSteps[beats[i].step] + " after " + std::to_string(beats[i].cycles) +
                               " cycles");
                ::kill(children[i], SIGKILL);
                ::waitpid(children[i], &status, 0);
                ended[i] = true;
                --left;
            }
        }
    }
    int cycles = 0;
    for (int i = 0; i < kProcesses; ++i)
        cycles += beats[i].cycles;
    ::munmap(shared, sizeof(Beat) * kProcesses);
    if (noServer == kProcesses) {
        SkipWithoutServer();
        return;
    }
    std::cout << cycles << " cycles of " << kProcesses << " processes\n";
    EXPECT_TRUE(hung.empty()) << ::testing::PrintToString(hung);
    EXPECT_GT(cycles, kProcesses) << "the processes hardly opened a client";
}

// The cases below use the server in this process.
class JackClientClose : public ::testing::Test {
protected:
    void SetUp() override { SkipWithoutServer(); }
};

// A close deactivates the client at once, and the client is not told that
// its server went away.
int g_shutdowns = 0;
void CountShutdown(void*) { ++g_shutdowns; }

TEST_F(JackClientClose, AClosedClientIsNotToldItsServerWentAway)
{
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "not active");
        jack_client_t* client = OpenJackClient("qev_close_callbacks");
        ASSERT_NE(client, nullptr);
        g_shutdowns = 0;
        jack_on_shutdown(client, &CountShutdown, nullptr);
        if (active) {
            jack_port_t* port = jack_port_register(client, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            ASSERT_NE(port, nullptr);
            jack_set_process_callback(client, &Silence, port);
            ASSERT_EQ(jack_activate(client), 0);
        }
        CloseJackClient(client);
        FinishJackCloses();
        EXPECT_EQ(g_shutdowns, 0);
    }
    CloseJackClient(nullptr);
}

// A client closed and opened again by its process keeps its name: the
// opening closes what was left to close first.
TEST_F(JackClientClose, AClientClosedAndOpenedAgainKeepsItsName)
{
    for (int i = 0; i < 3; ++i) {
        jack_client_t* client = OpenJackClient("qev_close_again");
        ASSERT_NE(client, nullptr);
        EXPECT_STREQ(jack_get_client_name(client), "qev_close_again") << "opening " << i;
        CloseJackClient(client);
    }
    FinishJackCloses();
}

// A hold of the openings' lock by a child process, for that long.
pid_t HoldOpeningsLock(std::chrono::milliseconds held)
{
    FinishJackCloses();  // the child inherits nothing left to close
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t holder = ::fork();
    if (holder == 0) {
        const JackClientOpening opening;
        (void)!::write(ready[1], "h", 1);
        std::this_thread::sleep_for(held);
        ::_exit(0);
    }
    char byte = 0;
    if (holder > 0 && ::read(ready[0], &byte, 1) != 1)
        ::kill(holder, SIGKILL);
    ::close(ready[0]);
    ::close(ready[1]);
    return holder;
}

// The close does not wait while another process holds the openings' lock;
// the client closes once the lock is free.
TEST_F(JackClientClose, ACloseDoesNotWaitForAnotherProcesssOpening)
{
    constexpr auto kHeld = std::chrono::milliseconds(1500);
    jack_client_t* client = OpenJackClient("qev_close_behind");
    ASSERT_NE(client, nullptr);
    jack_client_t* look = OpenJackClient("qev_close_look");
    ASSERT_NE(look, nullptr);
    const pid_t holder = HoldOpeningsLock(kHeld);
    ASSERT_GT(holder, 0);
    const auto start = Clock::now();
    CloseJackClient(client);
    const auto took = Clock::now() - start;
    EXPECT_LT(took, kHeld / 3) << "the close waited for the other process";
    const auto known = [&] { return Known(look, "qev_close_behind"); };
    EXPECT_TRUE(known()) << "closed while another process held the lock";
    int status = 0;
    ::waitpid(holder, &status, 0);
    const auto limit = Clock::now() + std::chrono::seconds(5);
    while (known() && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(known()) << "not closed once the lock was free";
    CloseJackClient(look);
    FinishJackCloses();
}

// How long this process holds the openings' lock at most while it is
// watched, as the kernel's table of file locks tells (other processes' holds
// do not count).
class HoldWatch {
public:
    HoldWatch()
    {
        struct stat status {};
        const std::string path = "/dev/shm/qevra-jack-opening-" + std::to_string(::getuid()) + ".lock";
        if (::stat(path.c_str(), &status) == 0)
            m_inode = ":" + std::to_string(status.st_ino);
        m_watch = std::thread([this] { Watch(); });
    }
    ~HoldWatch() { Stop(); }
    HoldWatch(const HoldWatch&) = delete;
    HoldWatch& operator=(const HoldWatch&) = delete;

    bool Known() const { return !m_inode.empty(); }
    // The longest hold seen, in milliseconds.
    long long Stop()
    {
        m_stop = true;
        if (m_watch.joinable())
            m_watch.join();
        return m_longest;
    }

private:
    bool HeldHere() const
    {
        std::ifstream locks("/proc/locks");
        const std::string pid = std::to_string(::getpid());
        for (std::string line; std::getline(locks, line);) {
            std::istringstream fields(line);
            std::string number, kind, mode, access, owner, file;
            fields >> number >> kind;
            if (kind != "FLOCK")
                continue;  // another kind of lock, or a wait ("->")
            fields >> mode >> access >> owner >> file;
            if (owner == pid && file.size() > m_inode.size() &&
                file.compare(file.size() - m_inode.size(), m_inode.size(), m_inode) == 0)
                return true;
        }
        return false;
    }
    void Watch()
    {
        std::optional<Clock::time_point> since;
        while (!m_stop) {
            const bool held = HeldHere();
            const auto now = Clock::now();
            if (held && !since)
                since = now;
            if (since) {
                m_longest = std::max<long long>(
                    m_longest, std::chrono::duration_cast<std::chrono::milliseconds>(now - *since).count());
                if (!held)
                    since.reset();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    std::string m_inode;
    std::atomic<bool> m_stop{false};
    long long m_longest = 0;
    std::thread m_watch;
};

// A client whose notification thread is kept busy: its port registration
// callback sleeps while another client registers a port.
std::atomic<bool> g_inCallback{false};
std::chrono::milliseconds g_callbackSleep{0};
void SlowPortRegistration(jack_port_id_t, int, void*)
{
    g_inCallback = true;
    std::this_thread::sleep_for(g_callbackSleep);
    g_inCallback = false;
}

struct BusyClient {
    jack_client_t* slow = nullptr;
    jack_client_t* other = nullptr;

    // Opens both, the slow one active.
    ::testing::AssertionResult Open(const char* name)
    {
        slow = OpenJackClient(name);
        other = OpenJackClient("qev_close_ports");
        if (!slow || !other)
            return ::testing::AssertionFailure() << "no client";
        // (The server tells of the ports of active clients alone.)
        if (jack_set_port_registration_callback(slow, &SlowPortRegistration, nullptr) != 0 ||
            jack_activate(slow) != 0 || jack_activate(other) != 0)
            return ::testing::AssertionFailure() << "not activated";
        return ::testing::AssertionSuccess();
    }
    // Makes the slow one's notification thread sleep that long.
    ::testing::AssertionResult Busy(std::chrono::milliseconds sleep)
    {
        g_callbackSleep = sleep;
        if (!jack_port_register(other, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0))
            return ::testing::AssertionFailure() << "no port";
        const auto limit = Clock::now() + std::chrono::seconds(5);
        while (!g_inCallback && Clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return g_inCallback ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "not told";
    }
};

// A close whose notification thread is busy waits for it before it takes the
// openings' lock: the lock is held for JACK's close alone, not for the wait.
TEST_F(JackClientClose, ACloseWaitsForItsBusyNotificationsBeforeItHoldsTheOpeningsLock)
{
    constexpr auto kBusy = std::chrono::milliseconds(900);
    BusyClient client;
    ASSERT_TRUE(client.Open("qev_close_slow"));
    ASSERT_TRUE(client.Busy(kBusy));
    HoldWatch watch;
    ASSERT_TRUE(watch.Known());
    const auto start = Clock::now();
    CloseJackClient(client.slow);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    FinishJackCloses();
    const long long held = watch.Stop();
    std::cout << "close " << took.count() << " ms, lock held " << held << " ms\n";
    EXPECT_LT(held, kBusy.count() / 2) << "the lock was held while the notifications were busy";
    EXPECT_FALSE(Known(client.other, "qev_close_slow")) << "not closed";
    CloseJackClient(client.other);
    FinishJackCloses();
}

// A close left while another process held the lock, whose notification
// thread is still busy when this process next opens a client, does not hold
// up that opening: it stays left, and closes once the thread is quiet.
TEST_F(JackClientClose, AnOpeningDoesNotWaitForTheBusyNotificationsOfACloseLeftToDo)
{
    constexpr auto kBusy = std::chrono::milliseconds(2500);
    constexpr auto kHeld = std::chrono::milliseconds(1300);
    // The opening's own hold, and the closing thread's looks: the busy time
    // left after the opening is held (1.2 s) is not waited under the lock.
    constexpr auto kMostHold = std::chrono::milliseconds(600);
    BusyClient client;
    ASSERT_TRUE(client.Open("qev_close_slow_left"));
    const pid_t holder = HoldOpeningsLock(kHeld);
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(client.Busy(kBusy));
    HoldWatch watch;
    ASSERT_TRUE(watch.Known());
    CloseJackClient(client.slow);  // left: the other process holds the lock
    int status = 0;
    ::waitpid(holder, &status, 0);
    ASSERT_TRUE(g_inCallback) << "the notifications were not busy long enough";
    const auto start = Clock::now();
    jack_client_t* opened = OpenJackClient("qev_close_opened");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    EXPECT_NE(opened, nullptr);
    EXPECT_TRUE(g_inCallback) << "the opening waited for the busy notifications";
    EXPECT_TRUE(Known(client.other, "qev_close_slow_left")) << "closed while its notifications were busy";
    FinishJackCloses();
    const long long held = watch.Stop();
    std::cout << "opening " << took.count() << " ms, lock held " << held << " ms\n";
    EXPECT_LT(held, kMostHold.count()) << "the lock was held while the notifications were busy";
    EXPECT_FALSE(Known(client.other, "qev_close_slow_left")) << "not closed once quiet";
    CloseJackClient(opened);
    CloseJackClient(client.other);
    FinishJackCloses();
}

// The notification thread of a client of the process is found by its name.
TEST_F(JackClientClose, TheNotificationsOfAClientOfTheProcessAreFoundQuiet)
{
    EXPECT_FALSE(WaitForQuietJackNotifications("qev_close_no_such_client"));
    EXPECT_FALSE(WaitForQuietJackNotifications(nullptr));
    jack_client_t* client = OpenJackClient("qev_close_quiet");
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(WaitForQuietJackNotifications(jack_get_client_name(client)));
    CloseJackClient(client);
    FinishJackCloses();
}

// PortAudio's JACK client, closed by the last stop only.
TEST_F(JackClientClose, PortAudioStartedTwiceKeepsItsJackClientUntilTheLastStop)
{
    ASSERT_EQ(StartPortAudio(), paNoError);
    ASSERT_EQ(StartPortAudio(), paNoError);
    EXPECT_EQ(StopPortAudio(), paNoError);
    const char* name = nullptr;
    ASSERT_EQ(PaJack_GetClientName(&name), paNoError) << "no JACK host in PortAudio";
    ASSERT_NE(name, nullptr);
    jack_client_t* look = OpenJackClient("qev_close_look");
    ASSERT_NE(look, nullptr);
    const std::string portAudio = name;
    const auto known = [&] { return Known(look, portAudio.c_str()); };
    EXPECT_TRUE(known()) << portAudio << " closed by the first stop";
    EXPECT_EQ(StopPortAudio(), paNoError);
    FinishJackCloses();
    EXPECT_FALSE(known()) << portAudio << " kept by the last stop";
    EXPECT_EQ(StopPortAudio(), paNotInitialized);
    CloseJackClient(look);
}

}  // namespace jack_client_close_test
