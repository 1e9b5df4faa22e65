#include "common/media/sound_libraries.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <cstdarg>
#include <mutex>

namespace Qev::media {

namespace {

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

}  // namespace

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
    return Pa_Initialize();
}

}  // namespace Qev::media
