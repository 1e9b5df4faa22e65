#pragma once
// PortAudio started for the audio blocks. Its host layers, ALSA and JACK,
// write a line to the process's error output for every device or server
// they probe and do not find, on every start; the failures that matter
// reach the blocks as PortAudio's results and texts. Their own messages are
// silenced first (once per process), then PortAudio is initialised.
#include <portaudio.h>

typedef struct _jack_client jack_client_t;

namespace Qev::media {

// Pa_Initialize's result; each successful call is balanced by Pa_Terminate.
PaError StartPortAudio();

// ALSA's and JACK's messages silenced (once per process; later calls do
// nothing); what StartPortAudio does before it initialises PortAudio.
void QuietSoundLibraries();

// Held while a JACK client opens (PortAudio's among them: StartPortAudio
// holds it). JACK makes a new client's handshake socket at a path named after
// the client alone, not its server, so two processes that open clients of
// the same name at once, on one server or on two, take each other's socket,
// and one or both fail to open. The openings of this user's processes wait
// for each other through a lock file (10 s at most: past that, or where the
// file cannot be made, the client opens without it). An opening made while
// the thread already holds it is not held again.
class JackClientOpening {
public:
    JackClientOpening();
    ~JackClientOpening();
    JackClientOpening(const JackClientOpening&) = delete;
    JackClientOpening& operator=(const JackClientOpening&) = delete;

private:
    int m_file = -1;
    bool m_outer = false;
};

// A client of the server that JACK_DEFAULT_SERVER names (none is started),
// opened while the above is held; null when it does not open.
jack_client_t* OpenJackClient(const char* name);

}  // namespace Qev::media
