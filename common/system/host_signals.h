#pragma once
// The signals a host program takes as the failure of the call that met them,
// not as its own end: a write to a peer that has gone (the X display, a
// socket a block's library writes to, the reader of the program's output)
// fails for its writer with EPIPE, and a write past the process's file-size
// limit (ulimit -f) with EFBIG, "File too large", which the writer tells.
// Either signal would end the program at once, its patches neither stopped
// nor their files closed. Called first in main, before any thread exists;
// children inherit the choice.
#include <csignal>

namespace tqc {

inline void IgnoreSignalsOfRefusedWrites()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace tqc
