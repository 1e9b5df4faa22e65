// The MIDI layer's JACK clients opened by several processes at once, each on
// a JACK server of its own (the dummy driver). JACK makes a new client's
// handshake socket at a path named after the client alone, so clients of one
// name opened at the same moment by two processes take each other's socket
// unless the openings wait for each other. Skips where the ALSA sequencer is
// used, or no JACK server can be started.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <sys/wait.h>
#include <unistd.h>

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
