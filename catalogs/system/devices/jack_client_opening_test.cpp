// The MIDI layer's JACK clients opened by several processes at once, each on
// a JACK server of its own (the dummy driver). JACK makes a new client's
// handshake socket at a path named after the client alone, so clients of one
// name opened at the same moment by two processes take each other's socket
// unless the openings wait for each other. The layer's clients opened and
// closed by many fresh processes while they make threads, on the services'
// JACK server. Skips where the ALSA sequencer is used, or no JACK server can
// be started.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/base_audio/testing/jack_server.h"
#include "catalogs/system/devices/rtmidi_api.h"
#include "common/media/sound_libraries.h"
#include "common/system/library_import.h"

namespace jack_client_opening_test {

using namespace Qev::system;

constexpr int kProcesses = 4;
constexpr int kOpenings = 30;
constexpr int kNoServer = 2;
constexpr auto kMostWait = std::chrono::seconds(120);

// In a child: starts a server, says it is ready, waits for the start and
// opens the clients; exits 0 when all opened, 1 when one did not, kNoServer
// when the server did not start.
[[noreturn]] void OpenClients(int ready, int start)
{
    Qev::testing::JackServer server;
    const bool started = server.Start(48000, 256);
    const char byte = started ? 1 : 0;
    (void)!::write(ready, &byte, 1);
    if (!started)
        ::_exit(kNoServer);
    char go = 0;
    (void)!::read(start, &go, 1);  // the end of file, when the parent closes it
    int failed = 0;
    for (int i = 0; i < kOpenings; ++i) {
        std::string error;
        if (i % 2 ? !MakeMidiOutClient("opening test", error) : !MakeMidiInClient("opening test", error)) {
            if (!failed++)
                std::cerr << "process " << ::getpid() << ", opening " << i << ": " << error << "\n";
        }
    }
    server.Stop();
    ::_exit(failed ? 1 : 0);
}

TEST(JackClientOpening, ClientsOfOneNameOpenedAtOnceByFourProcessesOnServersOfTheirOwnAllOpen)
{
    if (MachineMidiApi() != RtMidi::UNIX_JACK)
        GTEST_SKIP() << "MIDI through the ALSA sequencer here";
    int ready[2], start[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            ::close(start[1]);
            OpenClients(ready[1], start[0]);
        }
        children.push_back(pid);
    }
    ::close(ready[1]);
    ::close(start[0]);
    int started = 0;
    for (int i = 0; i < kProcesses; ++i) {
        char byte = 0;
        if (::read(ready[0], &byte, 1) == 1 && byte)
            ++started;
    }
    ::close(ready[0]);
    ::close(start[1]);  // all go at once
    std::vector<int> codes;
    const auto limit = std::chrono::steady_clock::now() + kMostWait;
    for (const pid_t child : children) {
        int status = 0;
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limit) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    if (started < kProcesses) {
        const std::string why = std::to_string(started) + " of " + std::to_string(kProcesses) +
                                " JACK servers started (package jackd2)";
        if (std::getenv("QEV_SERVICES_REQUIRED"))
            FAIL() << why;
        GTEST_SKIP() << why;
    }
    EXPECT_EQ(codes, std::vector<int>(kProcesses, 0)) << "1: a client of the process did not open; -1: it hung";
}

// The clients of the layer opened and closed by fresh processes (forked
// before this one uses JACK), while four threads of each make threads
// without end: each process's first JACK thread to end was once cancelled
// by JACK's close in the middle of its exit, where the C library loads its
// unwinder inside the dynamic linker, and every later thread creation of the
// process (the next client's opening among them) waited for ever. On the
// services' JACK server; QEV_JACK_MIDI_CYCLES sets the openings in all (an
// input or an output client each, two per process).
constexpr int kDefaultCycles = 120;
constexpr int kCyclesPerProcess = 2;
constexpr int kProcessesAtOnce = 4;
constexpr int kThreadMakers = 4;
constexpr auto kMostCycle = std::chrono::seconds(20);

long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What a child is at, for the parent: the start of its current opening.
struct Beat {
    std::atomic<long long> since{0};
    std::atomic<int> cycles{0};
};

void* Nothing(void*) { return nullptr; }

[[noreturn]] void OpenAndCloseWhileThreadsAreMade(Beat& beat, int first)
{
    std::atomic<bool> done{false};
    std::vector<std::thread> makers;
    for (int m = 0; m < kThreadMakers; ++m)
        makers.emplace_back([&done] {
            while (!done) {
                pthread_t thread{};
                if (::pthread_create(&thread, nullptr, &Nothing, nullptr) == 0)
                    ::pthread_join(thread, nullptr);
            }
        });
    int code = 0;
    for (int i = 0; i < kCyclesPerProcess && code == 0; ++i) {
        beat.since = NowMs();
        std::string error;
        const bool opened = (first + i) % 2 ? MakeMidiOutClient("cycles test", error) != nullptr
                                            : MakeMidiInClient("cycles test", error) != nullptr;
        if (!opened)
            code = error.find("not running") != std::string::npos ? kNoServer : 1;
        if (!opened && code == 1)
            std::cerr << "process " << ::getpid() << ": " << error << "\n";
        ++beat.cycles;
    }
    done = true;
    for (std::thread& maker : makers)
        maker.join();
    std::exit(code);
}

TEST(JackClientOpening, ClientsOfTheLayerOpenedAndClosedByFreshProcessesThatMakeThreadsNeverHang)
{
    if (MachineMidiApi() != RtMidi::UNIX_JACK)
        GTEST_SKIP() << "MIDI through the ALSA sequencer here";
    const char* asked = std::getenv("QEV_JACK_MIDI_CYCLES");
    const int cycles = asked && std::atoi(asked) > 0 ? std::atoi(asked) : kDefaultCycles;
    const int processes = (cycles + kCyclesPerProcess - 1) / kCyclesPerProcess;
    void* shared = ::mmap(nullptr, sizeof(Beat) * kProcessesAtOnce, PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* beats = new (shared) Beat[kProcessesAtOnce];
    std::vector<pid_t> slots(kProcessesAtOnce, 0);
    std::vector<std::string> faults;
    int started = 0, ended = 0, noServer = 0, opened = 0;
    const auto most = std::chrono::duration_cast<std::chrono::milliseconds>(kMostCycle).count();
    while (ended < processes) {
        for (int slot = 0; slot < kProcessesAtOnce; ++slot) {
            if (slots[slot] == 0 && started < processes) {
                beats[slot].since = NowMs();
                beats[slot].cycles = 0;
                const pid_t pid = ::fork();
                ASSERT_GE(pid, 0);
                if (pid == 0)
                    OpenAndCloseWhileThreadsAreMade(beats[slot], started);
                slots[slot] = pid;
                ++started;
                continue;
            }
            if (slots[slot] == 0)
                continue;
            int status = 0;
            if (::waitpid(slots[slot], &status, WNOHANG) == slots[slot]) {
                opened += beats[slot].cycles;
                if (WIFEXITED(status) && WEXITSTATUS(status) == kNoServer)
                    ++noServer;
                else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    faults.push_back("a process ended badly (status " + std::to_string(status) + ")");
            } else if (NowMs() - beats[slot].since > most) {
                faults.push_back("a process waited " + std::to_string(most / 1000) + " s in its opening " +
                                 std::to_string(beats[slot].cycles + 1));
                ::kill(slots[slot], SIGKILL);
                ::waitpid(slots[slot], &status, 0);
            } else {
                continue;
            }
            slots[slot] = 0;
            ++ended;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::munmap(shared, sizeof(Beat) * kProcessesAtOnce);
    if (noServer == processes) {
        if (std::getenv("QEV_SERVICES_REQUIRED"))
            FAIL() << "no JACK server (scripts/services.sh starts one: qev_services_start jack)";
        GTEST_SKIP() << "no JACK server (scripts/services.sh starts one: qev_services_start jack)";
    }
    std::cout << opened << " openings and closes in " << processes << " processes\n";
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    EXPECT_EQ(opened, processes * kCyclesPerProcess);
}

// RtMidi closes its JACK clients through CloseJackClient once the layer has
// made one, and a client made and deleted is gone from its server.
TEST(JackClientOpening, RtMidisJackClientsCloseThroughTheLayersCloseAndAreGone)
{
    if (MachineMidiApi() != RtMidi::UNIX_JACK)
        GTEST_SKIP() << "MIDI through the ALSA sequencer here";
    Qev::testing::JackServer server;
    if (!server.Start(48000, 256, Qev::testing::JackServer::Ready::kClient)) {
        if (std::getenv("QEV_SERVICES_REQUIRED"))
            FAIL() << "no JACK server started (package jackd2)";
        GTEST_SKIP() << "no JACK server started (package jackd2)";
    }
    const std::optional<Qev::LibraryImport> close = Qev::LibraryImport::Find("librtmidi.so", "jack_client_close");
    ASSERT_TRUE(close);
    for (int i = 0; i < 3; ++i) {
        std::string error;
        std::unique_ptr<RtMidiOut> client = MakeMidiOutClient("close test", error);
        ASSERT_TRUE(client) << error;
        EXPECT_EQ(close->Get(), reinterpret_cast<void*>(&Qev::media::CloseJackClient));
        jack_client_t* look = Qev::media::OpenJackClient("close test look");
        ASSERT_NE(look, nullptr);
        const auto known = [look] {
            char* uuid = jack_get_uuid_for_client_name(look, "close test");
            jack_free(uuid);
            return uuid != nullptr;
        };
        EXPECT_TRUE(known()) << "opening " << i << ": not on the server";
        client.reset();
        EXPECT_FALSE(known()) << "opening " << i << ": still on the server";
        Qev::media::CloseJackClient(look);
    }
    server.Stop();
}

}  // namespace jack_client_opening_test
