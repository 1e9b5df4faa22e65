#pragma once
// A program that a test runs: standard input from /dev/null, standard output
// and error in two files, in a process group of its own so that what it forks
// goes with it. A process still running at the end is killed with its group.
#include <signal.h>

#include <string>
#include <utility>
#include <vector>

#include "common/files/programs.h"
#include "common/files/test_folder.h"

namespace tqc::testing {

class TestProcess {
 public:
    // arguments[0] is the program's path. `environment` ("NAME=value")
    // replaces the test's own variables of the same names.
    TestProcess(std::vector<std::string> arguments, std::string outPath, std::string errPath,
                const std::vector<std::string>& environment = {})
        : m_out(std::move(outPath)), m_err(std::move(errPath)),
          m_program(std::move(arguments), Options(m_out, m_err, environment))
    {
    }
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    bool Started() const noexcept { return m_program.Started(); }
    pid_t Pid() const noexcept { return m_program.Pid(); }
    void Signal(int signal) const { kill(m_program.Pid(), signal); }
    // The exit status as the shell sees it (128 + the signal that ended it).
    int Wait() { return m_program.Wait(); }
    // True once the process has ended (its status is then kept).
    bool HasEnded() { return m_program.HasEnded(); }
    std::string Out() const { return ReadAll(m_out); }
    std::string Err() const { return ReadAll(m_err); }

 private:
    static ProgramOptions Options(const std::string& out, const std::string& err,
                                  const std::vector<std::string>& environment)
    {
        ProgramOptions options;
        options.out = options.err = ProgramStream::kFile;
        options.outFile = out;
        options.errFile = err;
        options.environment = environment;
        options.ownProcessGroup = true;
        options.keepDescriptors = true;  // a descriptor it is told to write to (-displayfd)
        return options;
    }

    std::string m_out;
    std::string m_err;
    ChildProgram m_program;  // ended with its group when a test leaves it running
};

// A program run to its end: its status and what it wrote.
struct Ended {
    int status;
    std::string out;
    std::string err;
};

inline Ended RunToItsEnd(std::vector<std::string> arguments, const std::string& outPath, const std::string& errPath,
                         const std::vector<std::string>& environment = {})
{
    TestProcess process(std::move(arguments), outPath, errPath, environment);
    const int status = process.Wait();
    return {status, process.Out(), process.Err()};
}

}  // namespace tqc::testing
