#pragma once
// Programs started with their arguments as they are. No shell stands between
// the caller and the program, so a path or any other argument reaches the
// program byte for byte, whatever it holds (blanks, quotes, ';', '$', an
// accent, a byte of no UTF-8 sequence): nothing in it can split it, end it or
// run a command.
//
// Each stream of the child is inherited, thrown away, written to a file, or
// (standard output alone) read through a pipe; standard error may go where
// standard output goes. Standard input is /dev/null unless a file is named.
// The child keeps no descriptor of ours beyond the three, unless asked. Files named
// relatively are taken in the child's working folder.
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tqc {

enum class ProgramStream {
    kInherit,  // the caller's own
    kDiscard,  // /dev/null
    kFile,     // the file named beside it, made or emptied
    kAppend,   // the file named beside it, made or written at its end
    kPipe,     // standard output only: read through ChildProgram::Output()
    kOut,      // standard error only: where standard output goes
};

struct ProgramOptions {
    ProgramStream out = ProgramStream::kInherit;
    std::string outFile;
    ProgramStream err = ProgramStream::kInherit;
    std::string errFile;
    std::string inputFile;  // empty: /dev/null
    std::string folder;     // its working folder; empty: the caller's
    // NAME=value entries that replace the caller's variables of the same
    // names, and names of the caller's variables the child goes without.
    std::vector<std::string> environment;
    std::vector<std::string> unset;
    bool ownProcessGroup = false;  // ended with its group when destroyed unwaited
    // The caller's descriptors that are not close-on-exec stay open in the
    // child (a pipe a program is told to write to, by its number).
    bool keepDescriptors = false;
};

// One started program. arguments[0] is searched in PATH unless it holds a '/'.
class ChildProgram {
public:
    explicit ChildProgram(std::vector<std::string> arguments, ProgramOptions options = {});
    ~ChildProgram();  // closes the pipe, and waits (a process group of its own is killed first)
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool Started() const noexcept { return m_pid > 0; }
    // Why the program did not start (errno), 0 when it did.
    int StartError() const noexcept { return m_startError; }
    pid_t Pid() const noexcept { return m_pid; }
    // Its standard output with ProgramStream::kPipe; null otherwise.
    std::FILE* Output() const noexcept { return m_output; }
    // What is left of its standard output, read to its end.
    std::string ReadAll();
    // Its status as a shell tells it: the exit code, 128 + the signal that
    // ended it; -1 when it did not start.
    int Wait();
    // True once it has ended (Wait then answers at once); never waits.
    bool HasEnded();

private:
    void Ended(int status);

    pid_t m_pid = -1;
    int m_startError = 0;
    std::FILE* m_output = nullptr;
    bool m_ownGroup = false;
    int m_status = -1;
    bool m_waited = false;
};

// Runs the program to its end: its status as ChildProgram::Wait gives it.
int RunProgram(std::vector<std::string> arguments, ProgramOptions options = {});

struct ProgramRun {
    int status = -1;
    std::string output;
};
// Runs the program to its end, reading its standard output (options.out is
// taken as ProgramStream::kPipe).
ProgramRun RunProgramForOutput(std::vector<std::string> arguments, ProgramOptions options = {});

}  // namespace tqc
