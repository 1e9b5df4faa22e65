#pragma once
// The OpenNI 2 library keeps a table of the threads that have called it,
// its drivers' and its recorders' own threads among them, and each time a
// thread it has not met calls, it asks of every thread of the table whether
// it is still alive with pthread_kill(thread, 0). It never forgets a thread
// that has ended: the C library answers 0 for it while the memory of its
// descriptor (the top of its stack) is still mapped, and crashes once that
// stack has been given back. A recording run twice in one process crashed
// so: the first recorder's thread ended with it, its stack was unmapped as
// other threads came and went, and the second run's first call from a new
// thread asked after it.
//
// GuardThreadChecks binds the pthread_kill imports of the OpenNI 2 objects
// loaded (the library and its drivers) to a function that answers the
// question without reading the thread's memory, as the C library answers
// it for every thread whose memory is mapped (0: it does not tell a live
// thread from one that has ended), and that sends every real signal on.
//
// The library takes a stream's lock and then the lock of each recorder
// attached to the stream as a driver hands it a frame, and the two in the
// other order as a recorder is destroyed. A driver's frame thread goes on
// after its stream's stop has returned (Debian's Dummy driver ends it by
// itself a frame later, in the middle of handing one over): a recorder
// destroyed then holds its own lock and waits for the stream's, which that
// thread holds while it waits for the recorder's, and both wait for ever
// (seen with a plain OpenNI 2 program too).
//
// GuardDriverThreads binds the pthread_create imports of the drivers
// loaded (the objects of OpenNI 2's driver folder) to a function that starts
// the thread as asked and notes when its routine has returned;
// DriverThreadsStartedBy gives the threads that a driver started on the
// calling thread while a call ran (a stream's start), and
// AwaitDriverThreadsEnd waits until they have ended.
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace Qev::openni2 {

// The number of the imports that answer through the guard (those bound
// before are counted, not bound again).
int GuardThreadChecks();

// Whether the import of the object (a path or a file name) is bound to the
// guard.
bool ThreadChecksGuarded(const char* objectName);

struct DriverThread;
using DriverThreads = std::vector<std::shared_ptr<DriverThread>>;

// The number of the drivers' imports bound to the function that notes their
// threads (one bound to another copy of this code is left to it).
int GuardDriverThreads();

// The threads that the drivers started on this thread while `call` ran
// (none where the imports are not bound here).
DriverThreads DriverThreadsStartedBy(const std::function<void()>& call);

// Waits until each of the threads has ended, `most` at the longest; whether
// they all have.
bool AwaitDriverThreadsEnd(const DriverThreads& threads, std::chrono::milliseconds most);

// Whether the thread's routine has returned (or the thread was cancelled).
bool DriverThreadEnded(const DriverThread& thread);

}  // namespace Qev::openni2
