#pragma once
// The close of a JACK client, shared by every part that closes one
// (PortAudio's own client closes in StopPortAudio, sound_libraries.h).
//
// JACK's library ends a closing client's notification thread by an
// asynchronous cancellation. That thread takes a lock of the whole process
// (and the C library's named-semaphore lock) while it handles the news of
// another client's opening or closing on the server; cancelled inside it,
// the lock stays taken for ever: the close waits on it, so does every later
// opening in the process, and the process's other clients stop reading their
// notifications until the server, whose one request thread then waits to
// write to them, answers nobody.
//
// So a client closes while no other client of this user's processes opens
// or closes, under the lock that openings hold (jack_client_opening.h), once
// its notification thread waits for the next one with nothing left to read.
// The wait for that is made before the lock is taken (1 s at most); under the
// lock it is only looked at again, for a few milliseconds, so that a close
// holds the lock no longer than JACK's own close takes. The caller never
// waits for another process's hold of the lock: its client is deactivated at
// once (no callback of it runs after CloseJackClient returns) and, when the
// lock is free and the thread quiet, closed at once; else it is left to a
// thread of the process, which waits for both, or to the process's next
// opening, which closes those of the closes left whose thread is quiet then
// before it opens. A close left for 3 s is made even if its thread never
// went quiet.

#include <functional>
#include <string>

typedef struct _jack_client jack_client_t;

namespace Qev::media {

// Deactivates the client and drops its shutdown callbacks, then closes it
// as LeaveJackClose says. Null is ignored.
void CloseJackClient(jack_client_t* client);

// A close made under the openings' lock once the notification thread of
// this process's client of that name (as jack_get_client_name reports it) is
// quiet: now if no other process holds the lock, else later by a thread of
// the process. What CloseJackClient and StopPortAudio do.
void LeaveJackClose(const std::string& clientName, std::function<void()> close);

// The closes left to do, done now (5 s at most); for the tests that look at
// the server after a close, and before a server is stopped.
void FinishJackCloses();

// The closes left to do whose notification thread is quiet, done now by the
// openings' lock's holder (JackClientOpening calls it once it holds the lock;
// nothing else should); the others stay left.
void DoLeftJackCloses();

// Waits until the notification thread of this process's client of that name
// waits for its next notification with nothing left to read, 1 s at most;
// false when it could not be told apart (no such socket, or two clients of
// that name in the process on two servers) or stayed busy.
bool WaitForQuietJackNotifications(const char* clientName);

}  // namespace Qev::media
