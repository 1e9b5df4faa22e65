#pragma once
// The lock that a JACK client's opening holds, shared by every part that
// opens one (PortAudio's JACK layer, the sound devices, the ASIO device's
// JACK driver, the MIDI layer).
#include <string>

namespace Qev::media {

// The name PortAudio's JACK client opens with (PortAudio's own).
inline constexpr const char* kPortAudioJackClient = "PortAudio";

// Held while a JACK client of the name opens (PortAudio's among them:
// StartPortAudio holds it). JACK makes a new client's handshake socket at a
// path named after the client alone, not its server, so two processes that
// open clients of the same name at once, on one server or on two, take each
// other's socket, and one or both fail to open. The openings of clients of
// one name by this user's processes wait for each other through a lock file
// of that name (removed by its holder as it lets go); openings of other
// names (another server's clients, as a test's or a console's own) never
// wait for them. The wait for one holder is bounded (kMostWaitSeconds), and
// so is the wait in all for a queue of holders one after the other, as many
// consoles starting at once make (kMostQueueSeconds): past either, or where
// the file cannot be made, the client opens without it, and the standard
// error says so. An opening made while the thread already holds one is not
// held again.
class JackClientOpening {
public:
    static constexpr double kMostWaitSeconds = 5.0;
    static constexpr double kMostQueueSeconds = 60.0;

    explicit JackClientOpening(const char* clientName);
    ~JackClientOpening();
    JackClientOpening(const JackClientOpening&) = delete;
    JackClientOpening& operator=(const JackClientOpening&) = delete;

    // Whether the lock is held (false: the opening goes on without it, or an
    // outer opening of the thread holds one).
    bool Held() const { return m_file >= 0; }

    // The lock file's name of a client name, in the folder of JACK's sockets
    // (/dev/shm, else /tmp): "qevra-jack-opening-<uid>-<name>.lock", each
    // byte of the name other than a letter, a digit, '-' and '_' written as
    // "%XX".
    static std::string LockFileName(const char* clientName);

private:
    int m_file = -1;
    std::string m_path;
    bool m_outer = false;
};

}  // namespace Qev::media
