#pragma once
// How many eventfds the process hub keeps for reuse. A wait that blocks on an
// object (event, semaphore, mutex, thread) gives it an eventfd, and those of
// destroyed objects go back to a process-wide pool of at most this many
// instead of being closed: a process's eventfds rise to the most objects it
// waited on at once and stay there, up to this many above the ones in use.
#include <cstddef>

namespace qevhub {

inline constexpr std::size_t kPooledEventFds = 256;

}  // namespace qevhub
