// JACK clients deactivated at once after their activation, on the JACK
// server of the tests' services (the dummy driver): a deactivation that
// comes before the server has taken the client into its graph leaves it
// there for good. Skips where no server runs.
#include "common/media/jack_activation.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <portaudio.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>

#include "common/media/jack_client_close.h"
#include "common/media/sound_libraries.h"
#include "common/system/library_import.h"

namespace jack_activation_test {

using namespace Qev::media;

jack_client_t* OpenOrSkip(const char* name)
{
    QuietSoundLibraries();
    return OpenJackClient(name);
}

int Count(jack_nframes_t, void* cycles)
{
    ++*static_cast<std::atomic<int>*>(cycles);
    return 0;
}

// Every deactivation comes after the client's first cycle: the server ran it
// in its graph, so the deactivation takes it out. The callback set is the
// one that runs.
TEST(JackActivation, AClientDeactivatedAtOnceAfterItsActivationHasRunItsCycleFirst)
{
    for (int round = 0; round < 20; ++round) {
        jack_client_t* client = OpenOrSkip("qev_activation_test");
        if (!client) {
            if (std::getenv("QEV_SERVICES_REQUIRED"))
                FAIL() << "no JACK server (scripts/services.sh starts one: qev_services_start jack)";
            GTEST_SKIP() << "no JACK server (scripts/services.sh starts one: qev_services_start jack)";
        }
        std::atomic<int> cycles{0};
        ASSERT_EQ(SetJackProcessCallback(client, &Count, &cycles), 0);
        EXPECT_FALSE(JackClientHasCycled(client));
        ASSERT_EQ(ActivateJackClient(client), 0);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(DeactivateJackClient(client), 0);
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(JackClientHasCycled(client)) << "round " << round << ", waited " << waited << " s";
        EXPECT_GE(cycles.load(), 1) << "round " << round;
        // An active client's callback is not changed: JACK refuses it, and
        // the one it calls stays.
        ASSERT_EQ(ActivateJackClient(client), 0);
        EXPECT_NE(SetJackProcessCallback(client, &Count, nullptr), 0);
        EXPECT_EQ(CloseJackClient(client), 0);
        EXPECT_FALSE(JackClientHasCycled(client));
    }
}

// PortAudio's JACK layer sets its callback and activates and deactivates its
// client through the layer above.
TEST(JackActivation, PortAudiosClientIsActivatedAndDeactivatedThroughTheLayer)
{
    QuietSoundLibraries();
    if (StartPortAudio() != paNoError)
        GTEST_SKIP() << "PortAudio does not start";
    const auto reaches = [](const char* symbol, void* ours) {
        const std::optional<Qev::LibraryImport> import = Qev::LibraryImport::Find("libportaudio.so", symbol);
        return import && import->Get() == ours;
    };
    EXPECT_TRUE(reaches("jack_set_process_callback", reinterpret_cast<void*>(&SetJackProcessCallback)));
    EXPECT_TRUE(reaches("jack_activate", reinterpret_cast<void*>(&ActivateJackClient)));
    EXPECT_TRUE(reaches("jack_deactivate", reinterpret_cast<void*>(&DeactivateJackClient)));
    EXPECT_EQ(StopPortAudio(), paNoError);
}

}  // namespace jack_activation_test
