#pragma once
// The end of JACK's threads in this process.
//
// JACK's client library ends a client's threads by asynchronous cancellation:
// its process thread as the client deactivates, its notification thread as
// it closes, wherever each one stands. A thread cancelled while it holds a
// lock of the process (its library's, the C library's, the dynamic linker's)
// keeps it taken for ever, and every later user of that lock waits without
// end. One such place comes with every exit: the first thread of a process
// to exit loads the C library's unwinder there, inside the dynamic linker,
// and a cancellation that comes in the middle of that load leaves the
// linker's locks taken (every later thread creation of the process then
// waits for ever).
//
// So the unwinder is loaded first, by a thread of our own that exits, and
// libjack's cancellation of a thread (its import of pthread_cancel) is
// EndJackThread's: the thread is ended where it waits, holding nothing -
// the process thread at its wait for the next cycle (a futex in the client's
// synchronisation segment), the notification thread at its read of a
// notification socket with nothing unread. The thread itself tells whether
// it stands there: a signal stops it, and its handler ends it there, its
// cancellation disabled first, or lets it go on; it is asked again until it
// waits, for kMostThreadEndWait at most, and then cancelled as JACK does.
// A notification thread that ends shuts its socket first: until the client
// is closed, the server may send it a notification that wants an answer, and
// waits for that answer serving nobody (the closing client's own close
// among them); a shut socket ends that wait at once.
#include <pthread.h>

#include <chrono>

namespace Qev::media {

// Where JACK puts its clients' notification sockets and synchronisation
// segments on Linux.
inline constexpr const char* kJackSocketFolder = "/dev/shm";
// The prefix of a synchronisation segment's name there
// ("jack_sem.<uid>_<server>_<client>").
inline constexpr const char* kJackSynchroPrefix = "jack_sem.";
// The longest wait for a thread to come to where it waits.
inline constexpr auto kMostThreadEndWait = std::chrono::seconds(1);

// Loads the unwinder (once) and sets libjack's import of pthread_cancel to
// EndJackThread, unless it is another part's already (a second copy of this
// code in the process): made before a JACK client of the process opens or
// closes (OpenJackClient, OpenedJackClient, CloseAtExit, CloseJackClient and
// StartPortAudio make it). Nothing where libjack is not loaded.
void GuardJackThreads();

// pthread_cancel for libjack: the thread ended where it waits, or cancelled
// after kMostThreadEndWait. pthread_cancel's result.
int EndJackThread(pthread_t thread);

enum class ThreadEnd { kEnded, kBusy, kAbandoned };

// Asks the thread of that kernel id to end at its read of the socket, with
// nothing unread on it: kEnded (the thread is on its way out), kBusy (it
// stands elsewhere) or kAbandoned (it gave no answer in time, or it cannot be
// asked here).
ThreadEnd AskToEndAtRead(long thread, int socket);

}  // namespace Qev::media
