#include "common/media/sound_libraries.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <pa_jack.h>

#include <mutex>
#include <optional>
#include <string>

#include "common/media/jack_activation.h"
#include "common/media/jack_client_close.h"
#include "common/media/jack_threads.h"
#include "common/system/library_import.h"

namespace Qev::media {

namespace {

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

// PortAudio's starts and stops, one at a time in the process (PortAudio's
// are not made to run at once), and how many starts are not stopped.
std::mutex g_portAudioLock;
int g_portAudioStarts = 0;
// The name PortAudio's JACK client opens with (PortAudio keeps the pointer):
// set by the first start, while PortAudio is not started.
std::string g_portAudioName;

// The name of PortAudio's JACK client, empty without one. (PortAudio says on
// the error output when it has no JACK layer.)
std::string PortAudioJackClient()
{
    const char* name = nullptr;
    if (Pa_HostApiTypeIdToHostApiIndex(paJACK) >= 0 && PaJack_GetClientName(&name) == paNoError && name)
        return name;
    return {};
}

}  // namespace

jack_client_t* OpenJackClient(const char* name)
{
    GuardJackThreads();
    const JackClientOpening opening(name);
    jack_client_t* client =
        OpenWithItsOwnSynchro([&] { return jack_client_open(opening.Name(), JackNoStartServer, nullptr); });
    CloseAtExit(client);
    return client;
}

void QuietSoundLibraries()
{
    static std::once_flag quieted;
    std::call_once(quieted, [] {
        snd_lib_error_set_handler(&IgnoreAlsaMessage);
        jack_set_error_function(&IgnoreJackMessage);
        jack_set_info_function(&IgnoreJackMessage);
    });
}

PaError StartPortAudio()
{
    QuietSoundLibraries();
    GuardJackThreads();
    const std::lock_guard guard(g_portAudioLock);
    // Only the first start opens PortAudio's JACK client; a later one counts.
    std::optional<JackClientOpening> opening;
    if (g_portAudioStarts == 0) {
        opening.emplace(kPortAudioJackClient);
        g_portAudioName = opening->Name();
        PaJack_SetClientName(g_portAudioName.c_str());
    }
    // (PortAudio's JACK layer is loaded with the library, before its start.)
    RouteJackActivations("libportaudio.so");
    const PaError result = Pa_Initialize();
    if (result == paNoError)
        ++g_portAudioStarts;
    return result;
}

PaError StopPortAudio()
{
    const std::lock_guard guard(g_portAudioLock);
    if (g_portAudioStarts == 0)
        return paNotInitialized;
    // The last stop ends PortAudio, which deactivates its JACK client and
    // closes it: the close is CloseJackClient's while PortAudio ends.
    std::optional<ImportRedirect> close;
    if (--g_portAudioStarts == 0 && !PortAudioJackClient().empty())
        close.emplace("libportaudio.so", "jack_client_close", reinterpret_cast<void*>(&CloseJackClient),
                      reinterpret_cast<void*>(&jack_client_close));
    return Pa_Terminate();
}

}  // namespace Qev::media
