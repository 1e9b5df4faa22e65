#pragma once
// A network of the test's own: a function run on a thread that has left the
// machine's network for a new, empty network namespace (a loopback only, down
// until the test brings it up). Whatever that thread opens, and the `ip` and
// `tc` commands it runs, act there alone: nothing it sends can leave the
// machine. Making a namespace needs the right to (root): without it the
// function does not run and the reason is returned.
#include <sched.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace Qev::testing {

// Runs the body in a new network namespace; "" when it ran, else why not.
inline std::string RunIsolated(const std::function<void()>& body)
{
    std::string reason;
    std::thread thread([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            reason = std::string("no network namespace of the test's own: ") + std::strerror(errno);
            return;
        }
        body();
    });
    thread.join();
    return reason;
}

// Runs the shell command (from the calling thread, so in its namespace);
// whether it succeeded.
inline bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace Qev::testing
