#pragma once
// PortAudio started for the audio blocks. Its host layers, ALSA and JACK,
// write a line to the process's error output for every device or server
// they probe and do not find, on every start; the failures that matter
// reach the blocks as PortAudio's results and texts. Their own messages are
// silenced first (once per process), then PortAudio is initialised.
#include <portaudio.h>

#include "common/media/jack_client_close.h"
#include "common/media/jack_client_opening.h"

typedef struct _jack_client jack_client_t;

namespace Qev::media {

// Pa_Initialize's result; each successful call is balanced by StopPortAudio.
PaError StartPortAudio();

// Pa_Terminate's result. The stop that ends PortAudio closes its JACK client
// the way CloseJackClient closes one (jack_client_close.h). Every Pa_Terminate
// of the tree is made here.
PaError StopPortAudio();

// ALSA's and JACK's messages silenced (once per process; later calls do
// nothing); what StartPortAudio does before it initialises PortAudio.
void QuietSoundLibraries();

// A client of the server that JACK_DEFAULT_SERVER names (none is started),
// opened while a JackClientOpening is held, and closed at the process's exit
// unless CloseJackClient closes it first; null when it does not open.
jack_client_t* OpenJackClient(const char* name);

}  // namespace Qev::media
