#pragma once
// Starting programs: directly from a command line, or through the shell.
//
// Both functions leave the start's error in the thread's last error (0 when the
// program started). A command line longer than kMaxCommandLine characters is
// refused (ERROR_FILENAME_EXCED_RANGE) and nothing is started. The child
// inherits the environment and the working directory, and no file descriptor
// beyond standard input, output and error. A child that is not waited for is
// reaped in the background when it ends.
#include "common/base/win32.h"

namespace tqc {

inline constexpr int kMaxCommandLine = 32767;

// Splits the command line into arguments (SplitCommandLine: blanks separate,
// double quotes group) and starts the first as a program, searched in PATH like
// a shell does, with the others as its arguments. No shell is involved, so no
// character of the line has a special meaning beyond blanks and quotes. With
// `wait` the call returns when the program has ended, and `exitCode` receives
// its exit status (128 + the signal number when a signal ended it); without,
// `exitCode` receives STILL_ACTIVE. False when the line holds no program
// (ERROR_BAD_ARGUMENTS) or the program cannot be started.
bool RunProcess(const char* commandLine, DWORD* exitCode = nullptr, bool wait = true);

// Runs a shell command: /bin/sh -c with the command as its one argument (null
// runs the empty command), waiting for the shell when `wait` is set. The shell
// ends with the command whatever `close` says: there is no interpreter window
// to keep open here.
bool RunShellCommand(const char* command, bool wait = true, bool close = true);

}  // namespace tqc
