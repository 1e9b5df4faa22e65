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
// So a client is deactivated first, and closed once its notification thread
// waits for the next notification with nothing left to read (1 s at most):
// only news that comes in the few microseconds between that look and the
// library's cancellation can still be cut short.

typedef struct _jack_client jack_client_t;

namespace Qev::media {

// Deactivates the client and drops its shutdown callbacks (none of its
// callbacks runs once this returns), waits for its notification thread to
// be quiet, and closes it. Null is ignored.
void CloseJackClient(jack_client_t* client);

// Waits until the notification thread of this process's client of that name
// (as jack_get_client_name reports it) waits for its next notification with
// nothing left to read, 1 s at most; false when it could not be told apart
// (no such socket, or two clients of that name in the process on two
// servers) or stayed busy.
bool WaitForQuietJackNotifications(const char* clientName);

}  // namespace Qev::media
