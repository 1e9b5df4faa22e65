#pragma once
// The console host's entry sequence: working folder, language, message
// catalog, command line, service operations, kernel, property files,
// version line and patch runs. Returns the exit code: 0 success (also help
// printed, nothing to do), -1 contradictory service options, -2 an error
// reported with "Error: " or "error: ", -3 an exception of an unknown type,
// -4 the message catalog cannot be opened, -6 (250 to the shell) a patch
// failed to initialise, pass its check or start in a repetition (the patch,
// the block and the reason on the error stream), -7 (249) a patch ran but a
// block reported an error (Error level) while it ran (the patch, each block
// and its first error on the error stream), -8 (248) the remote-control
// server that --rcf-server asks for cannot serve (why on the error stream).
// A block's call that has not returned STOP_GRACE_SECONDS after a stop ends
// the process at once with -5 (251 to the shell), the block and its method in
// the log.
#include <iosfwd>
#include <string>
#include <vector>

#include "hosts/console/stop_request.h"

namespace Qev::console {

inline constexpr int EXIT_SERVICE_OPTIONS = -1;
inline constexpr int EXIT_ERROR = -2;
inline constexpr int EXIT_UNKNOWN_EXCEPTION = -3;
inline constexpr int EXIT_NO_CATALOG = -4;
inline constexpr int EXIT_BLOCK_NOT_RETURNED = -5;
inline constexpr int EXIT_PATCH_FAILED = -6;
inline constexpr int EXIT_RUN_ERRORS = -7;
inline constexpr int EXIT_SERVER_FAILED = -8;

// arguments[0] is the program as it was typed.
int ConsoleMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// The stop request of the process's patch runs.
StopRequest& ProcessStopRequest();

// What a stop signal does: while patches run it requests the run to stop
// (the run then ends cleanly); at any other time the process ends as the
// signal's default would end it.
void OnStopSignal(int signal);

}  // namespace Qev::console
