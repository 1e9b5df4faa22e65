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
// or run on a broken client that never runs its cycle (and its server then
// waits its client timeout in every request). So the openings of one name by
// this user's processes wait for each other through a lock file of that name
// (removed by its holder as it lets go); openings of other names (another
// server's clients, as a test's or a console's own) never wait for them. The
// wait for one holder is bounded (kMostWaitSeconds), and so is the wait in
// all for a queue of holders one after the other, as many consoles starting
// at once make (kMostQueueSeconds): past either, or where the file cannot be
// made, the client opens under a name of its own, the name with the opening
// thread's id after a dot ("PortAudio.4242"), which no other living thread
// gives and JACK's own renaming ("PortAudio-01") never makes. An opening made
// while the thread already has one is had with it.
class JackClientOpening {
public:
    static constexpr double kMostWaitSeconds = 5.0;
    static constexpr double kMostQueueSeconds = 60.0;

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
    // Takes the lock file of the name, within the bounds (m_file, or -1).
    void Lock(const char* clientName);

    std::string m_name;
    int m_file = -1;
    std::string m_path;
    bool m_outer = false;
};

}  // namespace Qev::media
