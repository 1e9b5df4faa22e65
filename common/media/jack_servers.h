#pragma once
// The JACK servers of this machine that this user runs now, by name: each
// server keeps a freewheel semaphore ("jack_sem.<uid>_<server>_freewheel")
// and listens on its request socket ("jack_<server>_<uid>_0") in JACK's
// folder (/dev/shm). What a server that died left there (its files) does not
// count: the socket must be one a process listens on (the kernel's table of
// UNIX sockets), asked without connecting to it.
#include <string>
#include <vector>

namespace Qev::media {

// The running servers' names, sorted.
std::vector<std::string> RunningJackServers();

// The same from the listings given: the names of the files in JACK's
// folder, and the paths of the listening UNIX sockets.
std::vector<std::string> RunningJackServers(const std::vector<std::string>& files,
                                            const std::vector<std::string>& listening, unsigned uid);

}  // namespace Qev::media
