#include "common/media/sound_libraries.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <mutex>

namespace Qev::media {

namespace {

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

}  // namespace

jack_client_t* OpenJackClient(const char* name)
{
    const JackClientOpening opening;
    return jack_client_open(name, JackNoStartServer, nullptr);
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
    const JackClientOpening opening;
    return Pa_Initialize();
}

}  // namespace Qev::media
