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
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "common/media/jack_client_close.h"
#include "common/media/sound_libraries.h"
#include "common/system/library_import.h"

namespace jack_client_close_test {

using namespace Qev::media;
using Clock = std::chrono::steady_clock;

constexpr int kProcesses = 6;
constexpr int kNoServer = 2;
constexpr auto kChurn = std::chrono::seconds(4);
// A cycle (an opening and a close) takes milliseconds; far past this one
// the process waits for ever.
constexpr auto kMostCycle = std::chrono::seconds(10);
// The names the processes share: each opening is had by one process at a
// time, the others opening under names of their own meanwhile.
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
    // Every process opened and closed a client at least once (a loaded machine gives few more).
    EXPECT_GE(cycles, kProcesses) << "the processes hardly opened a client";
}

// A child: a client of the name its siblings share, active with a port, and
// the process ended through exit() a moment later, the client left open.
[[noreturn]] void OpenAndExit(unsigned seed)
{
    QuietSoundLibraries();
    jack_client_t* client = OpenJackClient("qev_exit_test");
    if (!client)
        ::_exit(kNoServer);
    jack_port_t* port = jack_port_register(client, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (port && jack_set_process_callback(client, &Silence, port) == 0)
        jack_activate(client);
    std::this_thread::sleep_for(std::chrono::milliseconds(seed % 100));
    std::exit(0);
}

int CountCycle(jack_nframes_t, void* cycles)
{
    ++*static_cast<std::atomic<int>*>(cycles);
    return 0;
}

// Processes that end with their clients open, several at once: the server
// (JACK 1.9.21) that saw them go while others opened theirs waited for ever
// for a gone client's cycle, and served nobody again. Their clients are
// closed as they exit, and the server still runs its cycles afterwards.
TEST(JackClientCloseOfProcesses, ProcessesThatEndWithTheirClientsOpenLeaveTheServerServing)
{
    constexpr int kRounds = 8;
    constexpr int kAtOnce = 8;
    constexpr auto kMostLife = std::chrono::seconds(20);
    std::vector<std::string> hung;
    int noServer = 0;
    for (int round = 0; round < kRounds && hung.empty(); ++round) {
        std::vector<pid_t> children;
        for (int i = 0; i < kAtOnce; ++i) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0)
                OpenAndExit(static_cast<unsigned>(::getpid()) * 2654435761u >> 7);
            children.push_back(pid);
        }
        const auto limit = Clock::now() + kMostLife;
        for (const pid_t pid : children) {
            int status = 0;
            while (::waitpid(pid, &status, WNOHANG) == 0 && Clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (::waitpid(pid, &status, WNOHANG) == 0 && ::kill(pid, 0) == 0 && Clock::now() >= limit) {
                hung.push_back("round " + std::to_string(round) + ": a process had not ended after " +
                               std::to_string(kMostLife.count()) + " s");
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            } else if (WIFEXITED(status) && WEXITSTATUS(status) == kNoServer) {
                ++noServer;
            }
        }
    }
    if (noServer == kRounds * kAtOnce) {
        SkipWithoutServer();
        return;
    }
    EXPECT_TRUE(hung.empty()) << ::testing::PrintToString(hung);
    std::atomic<int> cycles{0};
    jack_client_t* look = OpenJackClient("qev_exit_look");
    ASSERT_NE(look, nullptr) << "the server no longer opens clients";
    ASSERT_EQ(jack_set_process_callback(look, &CountCycle, &cycles), 0);
    ASSERT_EQ(jack_activate(look), 0);
    const auto limit = Clock::now() + std::chrono::seconds(5);
    while (cycles < 20 && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    CloseJackClient(look);
    EXPECT_GE(cycles.load(), 20) << "the server ran " << cycles.load() << " cycles in 5 s";
}

// The cases below use the server in this process.
class JackClientClose : public ::testing::Test {
protected:
    void SetUp() override { SkipWithoutServer(); }
};

// A closed client is not told that its server went away.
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
        EXPECT_EQ(g_shutdowns, 0);
    }
    CloseJackClient(nullptr);
}

// A client closed and opened again by its process keeps its name.
TEST_F(JackClientClose, AClientClosedAndOpenedAgainKeepsItsName)
{
    for (int i = 0; i < 3; ++i) {
        jack_client_t* client = OpenJackClient("qev_close_again");
        ASSERT_NE(client, nullptr);
        EXPECT_STREQ(jack_get_client_name(client), "qev_close_again") << "opening " << i;
        CloseJackClient(client);
    }
}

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

// A close whose notification thread is busy waits for it to be quiet, and
// the client is gone from the server once the close returns.
TEST_F(JackClientClose, ACloseWaitsForItsBusyNotificationsAndTheClientIsGone)
{
    constexpr auto kBusy = std::chrono::milliseconds(400);
    BusyClient client;
    ASSERT_TRUE(client.Open("qev_close_slow"));
    ASSERT_TRUE(client.Busy(kBusy));
    const auto start = Clock::now();
    CloseJackClient(client.slow);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    EXPECT_FALSE(g_inCallback) << "closed while its notifications were busy";
    EXPECT_GT(took.count(), kBusy.count() / 4) << "the close did not wait for the notifications";
    EXPECT_FALSE(Known(client.other, "qev_close_slow")) << "not closed";
    CloseJackClient(client.other);
}

std::size_t ThreadsOfTheProcess()
{
    std::size_t threads = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        threads += entry.is_directory() ? 1 : 0;
    return threads;
}

// A close ends its client's threads and no other thread of the process.
TEST_F(JackClientClose, ACloseEndsItsClientsThreadsAndNoOther)
{
    jack_client_t* look = OpenJackClient("qev_close_look");
    ASSERT_NE(look, nullptr);
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "not active");
        const std::size_t threads = ThreadsOfTheProcess();
        jack_client_t* client = OpenJackClient("qev_close_ended");
        ASSERT_NE(client, nullptr);
        if (active) {
            jack_port_t* port = jack_port_register(client, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            ASSERT_NE(port, nullptr);
            jack_set_process_callback(client, &Silence, port);
            ASSERT_EQ(jack_activate(client), 0);
        }
        EXPECT_GT(ThreadsOfTheProcess(), threads);
        EXPECT_EQ(CloseJackClient(client), 0);
        EXPECT_EQ(ThreadsOfTheProcess(), threads) << "a thread of the client is left, or another one ended";
        EXPECT_FALSE(Known(look, "qev_close_ended")) << "not closed";
    }
    CloseJackClient(look);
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
    // Known by its id: other processes' PortAudio clients may take its name
    // once it is gone.
    const std::string portAudio = name;
    char* id = jack_get_uuid_for_client_name(look, portAudio.c_str());
    ASSERT_NE(id, nullptr) << portAudio << " closed by the first stop";
    const std::string uuid = id;
    jack_free(id);
    EXPECT_EQ(StopPortAudio(), paNoError);
    char* left = jack_get_client_name_by_uuid(look, uuid.c_str());
    EXPECT_EQ(left, nullptr) << portAudio << " kept by the last stop";
    jack_free(left);
    EXPECT_EQ(StopPortAudio(), paNotInitialized);
    CloseJackClient(look);
}

// A library's import of a JACK function set to another reaches that one
// from the library's calls, and the first again once set back.
int g_closes = 0;
int CountedClose(jack_client_t* client)
{
    ++g_closes;
    return CloseJackClient(client);
}

TEST_F(JackClientClose, PortAudiosImportOfTheCloseSetToAnotherFunctionReachesItUntilSetBack)
{
    EXPECT_FALSE(Qev::LibraryImport::Find("libportaudio.so", "no_such_function_of_portaudio"));
    EXPECT_FALSE(Qev::LibraryImport::Find("libno_such_library.so", "jack_client_close"));
    const std::optional<Qev::LibraryImport> close = Qev::LibraryImport::Find("libportaudio.so", "jack_client_close");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->Get(), reinterpret_cast<void*>(&jack_client_close));
    // PortAudio started here without StartPortAudio opens under a name of
    // this process alone, which no other process's opening takes. (PortAudio
    // keeps the pointer.)
    static const std::string own = "qev_close_import_" + std::to_string(::getpid());
    ASSERT_EQ(PaJack_SetClientName(own.c_str()), paNoError);
    for (const bool counted : {true, false}) {
        SCOPED_TRACE(counted ? "set" : "set back");
        ASSERT_TRUE(close->Set(counted ? reinterpret_cast<void*>(&CountedClose)
                                       : reinterpret_cast<void*>(&jack_client_close)));
        g_closes = 0;
        ASSERT_EQ(Pa_Initialize(), paNoError);
        ASSERT_GE(Pa_HostApiTypeIdToHostApiIndex(paJACK), 0) << "no JACK host in PortAudio";
        ASSERT_EQ(Pa_Terminate(), paNoError);
        EXPECT_EQ(g_closes, counted ? 1 : 0);
    }
    // StopPortAudio's own setting is undone after it.
    ASSERT_EQ(StartPortAudio(), paNoError);
    ASSERT_EQ(StopPortAudio(), paNoError);
    EXPECT_EQ(close->Get(), reinterpret_cast<void*>(&jack_client_close));
}

}  // namespace jack_client_close_test
