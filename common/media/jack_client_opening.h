#pragma once
// The lock that a JACK client's opening holds, shared by every part that
// opens one (PortAudio's JACK layer, the sound devices, the ASIO device's
// JACK driver).

namespace Qev::media {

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

}  // namespace Qev::media
