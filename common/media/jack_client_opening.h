#pragma once
// The opening of a JACK client, shared by every part that opens one
// (PortAudio's JACK layer, the sound devices, the ASIO device's JACK driver,
// the MIDI layer): the name it opens with.
#include <string>

namespace Qev::media {

// The name PortAudio's JACK client opens with (PortAudio's own).
inline constexpr const char* kPortAudioJackClient = "PortAudio";

// Held while a JACK client opens (PortAudio's among them: StartPortAudio
// holds it), it gives the name to open with. JACK makes a new client's
// handshake socket at a path named after the client alone, not its server,
// and a server gives a name out before the client that asked for it takes
// it, so two processes that open clients of one name at once, on one server
// or on two, take each other's socket and name, and one or both fail to open
// or run on a broken client. So the opening of a name by this user's
// processes is had by one process at a time, through a lock file of that
// name (removed by its holder as it lets go); an opening that finds it had by
// another process never waits for it (that one's server may be slow to
// answer, or stopped) but opens at once under a name of its own, the name
// with the opening thread's id after a dot ("PortAudio.4242"), which no other
// living thread can give and JACK's own renaming ("PortAudio-01") never
// makes. An opening made while the thread already has one is had with it.
class JackClientOpening {
public:
    explicit JackClientOpening(const char* clientName);
    ~JackClientOpening();
    JackClientOpening(const JackClientOpening&) = delete;
    JackClientOpening& operator=(const JackClientOpening&) = delete;

    // The name the client opens with: the one asked for where this opening
    // (or the thread's outer one of that name) has it, else the own one.
    const char* Name() const { return m_name.c_str(); }

    // Whether this opening holds the name's lock file (false: it opens under
    // a name of its own, or an outer opening of the thread holds it).
    bool Held() const { return m_file >= 0; }

    // The lock file's name of a client name, in the folder of JACK's sockets
    // (/dev/shm, else /tmp): "qevra-jack-opening-<uid>-<name>.lock", each
    // byte of the name other than a letter, a digit, '-' and '_' written as
    // "%XX".
    static std::string LockFileName(const char* clientName);

    // The name of its own that an opening of `clientName` by the calling
    // thread takes: "<name>.<thread id>", the name cut to fit JACK's longest.
    static std::string OwnName(const char* clientName);

private:
    std::string m_name;
    int m_file = -1;
    std::string m_path;
    bool m_outer = false;
};

}  // namespace Qev::media
