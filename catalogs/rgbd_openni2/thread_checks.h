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
namespace Qev::openni2 {

// The number of the imports that answer through the guard (those bound
// before are counted, not bound again).
int GuardThreadChecks();

// Whether the import of the object (a path or a file name) is bound to the
// guard.
bool ThreadChecksGuarded(const char* objectName);

}  // namespace Qev::openni2
