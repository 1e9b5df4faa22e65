#pragma once
// Serving the platform's per-thread message queue from a toolkit's event loop:
// the user-interface thread runs what was posted to it (window messages of the
// platform layer, the event sinks' calls) whenever its loop finds the queue's
// descriptor readable, and at a short period for thread timers.

namespace tqc::windows {

// Dispatches every message waiting in the calling thread's queue; returns how
// many. A quit request found there is kept for the caller: `quit` becomes true.
int DrainThreadMessages(bool& quit);

// A descriptor that turns readable when the calling thread's queue has news;
// DrainThreadMessages re-arms it. Thread timers do not wake it (poll for them).
int ThreadQueueDescriptor();

// How often a loop looks at the queue without news, in milliseconds.
inline constexpr int QUEUE_POLL_INTERVAL_MS = 5;

}  // namespace tqc::windows
