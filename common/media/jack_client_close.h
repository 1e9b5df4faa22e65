#pragma once
// The close of a JACK client, shared by every part that closes one
// (PortAudio's own client closes in StopPortAudio, sound_libraries.h).
//
// JACK's library ends a closing client's notification thread by an
// asynchronous cancellation. That thread takes a lock of the whole process
// (and the C library's named-semaphore lock) while it handles the news of a
// client's opening or closing on the server; cancelled inside it, the lock
// stays taken for ever: the close waits on it, so does every later opening
// in the process, and the process's other clients stop reading their
// notifications until the server, whose one request thread then waits to
// write to them, answers nobody. The news comes at any time: the client's
// own deactivation, another process's client opening, closing or ending
// with its process.
//
// So a client is deactivated first, and its notification thread is ended
// before the close, where it waits for the next notification with nothing
// left to read (1 s at most; then the close ends it as every thread that
// libjack cancels is ended, jack_threads.h: inside the close, JACK holds the
// lock that a busy notification may wait for). The thread itself tells
// whether it waits there: a signal stops it, and its handler ends the thread
// only where it stands at its read of the notification socket, where it
// holds no lock; news that comes first is read and handled whole, and the
// thread is asked again. Until then it answers the server as before. Libraries that close their own JACK clients
// (PortAudio, RtMidi) close them through CloseJackClient
// (common/system/library_import.h).
//
// A client left open when its process ends is not closed by JACK's library:
// the server sees its socket go, and a server (1.9.21) that sees that while
// other clients open or close waits for ever for the gone client to finish
// its cycle, and serves none of its clients again. So every client that
// OpenJackClient (sound_libraries.h) or a library routed through
// OpenedJackClient opened is closed as the process exits normally, at most
// kMostExitCloseSeconds in all, every one of them deactivated before the
// first close (a client still in the graph as its process ends stalls every
// change of the graph the server makes until it has reaped it).
#include <jack/types.h>

#include <functional>
#include <string>

namespace Qev::media {

inline constexpr double kMostExitCloseSeconds = 2.0;

// Deactivates the client and drops its shutdown callbacks (none of its
// callbacks runs once this returns), ends its notification thread where it
// waits, and closes it: jack_client_close's result. Null is ignored (0), and
// so is a client already closed as the process exits.
int CloseJackClient(jack_client_t* client);

// The client is closed as the process exits, unless CloseJackClient closes
// it first. Null is ignored.
void CloseAtExit(jack_client_t* client);

// A client that `open` opens (jack_client_open on `server`, empty for the one
// JACK picks), closed and opened again while the process maps another's
// synchronisation segment for it, a few times at most: the client, or null.
// (libjack keeps the segment of a client that closed unheard by the
// process's clients, and a client of the process given that client's number
// on the server waits on it for ever, every cycle of the server waiting for
// it.)
jack_client_t* OpenWithItsOwnSynchro(const std::function<jack_client_t*()>& open, const std::string& server = {});

// jack_client_open, the client then closed at the process's exit: for the
// libraries that open their own clients (RtMidi), their import of
// jack_client_open set to it (common/system/library_import.h).
jack_client_t* OpenedJackClient(const char* name, jack_options_t options, jack_status_t* status, ...);

}  // namespace Qev::media
