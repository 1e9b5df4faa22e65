#pragma once
// QevRegDll (it calls itself QevRegisterModule): registers modules with a
// kernel, or unregisters them, for every file that matches the path patterns
// of its command line; a module that the kernel refuses is asked to register
// itself through its own entry point.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace Qev::registration {

inline constexpr int EXIT_FILE_FAILED = -3;
inline constexpr int EXIT_ERROR = -1;

struct register_settings {
    bool unregister = false;
    bool breakOnError = false;
    bool noPause = false;
    bool quiet = false;
    bool help = false;
    std::string kernelPath;
    std::string basePath;
    std::vector<std::string> patterns;
};

// The settings of the arguments after the program name; none for a usage
// error (no argument, a bad switch, or no path pattern without /?).
std::optional<register_settings> ParseRegisterCommandLine(const std::vector<std::string>& arguments);

// Waits until a key is pressed (called unless /E is given).
using key_wait = std::function<void()>;

// The whole program; arguments[0] is the program path.
int RegisterMain(const std::vector<std::string>& arguments, std::ostream& out, const key_wait& waitForKey);

// Polls standard input for a key every 100 ms and reads it.
void WaitForConsoleKey();

}  // namespace Qev::registration
