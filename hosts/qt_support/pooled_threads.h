// Qt draws large pictures on its global thread pool, whose threads are
// detached. The pool's destruction with the application object waits for each
// thread's last event but not for the thread itself: the program can go on to
// its exit, where Qt's library deletes the key of its threads' data before a
// pool thread has freed its own, which is then lost (the leak checker says so,
// in a run out of a few under load). A program ends the pool's threads here
// while its application object still lives, and goes on once the system has
// let them go.
#pragma once

namespace tqc::qt {

// Ends the global pool's threads and waits (2 s at most) until none of them
// remains in the process. False when one still does after the bound.
bool EndPooledThreads();

// Whether a thread of the global pool is still in the process (Qt names them
// so: "Thread (pooled)").
bool PooledThreadsRemain();

}  // namespace tqc::qt
