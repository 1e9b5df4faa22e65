#pragma once
// A network of the test's own: a function run on a thread that has left the
// machine's network for a new, empty network namespace (a loopback only, down
// until the test brings it up). Whatever that thread opens, and the `ip` and
// `tc` commands it runs, act there alone: nothing it sends can leave the
// machine. Making a namespace needs the right to (root): without it the
// function does not run and the reason is returned.
#include <sched.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/files/programs.h"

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

// Runs the commands one after the other, while each succeeds (from the
// calling thread, so in its namespace); whether all did. Each is a fixed text
// of the test's own, its words separated by blanks: no shell reads it.
inline bool Run(std::initializer_list<const char*> commands)
{
    tqc::ProgramOptions quiet;
    quiet.out = quiet.err = tqc::ProgramStream::kDiscard;
    for (const char* command : commands) {
        std::vector<std::string> words;
        std::istringstream text(command);
        for (std::string word; text >> word;)
            words.push_back(word);
        if (tqc::RunProgram(std::move(words), quiet) != 0)
            return false;
    }
    return true;
}

}  // namespace Qev::testing
