// A module with a probe for the scanner's tests (sdk/plugin_scan_test.cpp):
// the "plug-in" it is given is a text file whose lines say what the probe
// does, in order:
//   answer <key> <value...>   hands the answer on (the rest of the line)
//   bytes <key> <hex>         hands on the bytes the hex digits spell
//   crash | abort | hang | exit <status>
//   sleep <milliseconds>
//   hang_once <marker>        hangs when the marker file is not there (made first)
//   fork_session <pid file>   starts a process in a session of its own that
//                             sleeps for ever, its id written to the file
// Each probe run appends "<file name> <question>" to the file that
// QEV_TEST_PROBE_LOG names (when set).
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "sdk/plugin_probe.h"

namespace {

void Log(const Qev::PluginProbeRequest& request)
{
    const char* log = std::getenv("QEV_TEST_PROBE_LOG");
    if (!log)
        return;
    const std::string line = request.path.substr(request.path.rfind('/') + 1) + " " + request.question + "\n";
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

void Probe(const Qev::PluginProbeRequest& request, const Qev::PluginAnswerPut& put)
{
    Log(request);
    std::ifstream file(request.path);
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        std::string what;
        words >> what;
        if (what == "answer" || what == "bytes") {
            std::string key;
            words >> key;
            std::string rest;
            std::getline(words >> std::ws, rest);
            if (what == "bytes") {
                std::string bytes;
                for (std::size_t i = 0; i + 1 < rest.size(); i += 2)
                    bytes += static_cast<char>(std::stoi(rest.substr(i, 2), nullptr, 16));
                rest = bytes;
            }
            put(key, rest);
        } else if (what == "crash") {
            volatile int* nothing = nullptr;
            *nothing = 1;
        } else if (what == "abort") {
            std::abort();
        } else if (what == "hang") {
            for (;;)
                ::sleep(1);
        } else if (what == "sleep") {
            long milliseconds = 0;
            words >> milliseconds;
            timespec time{milliseconds / 1000, (milliseconds % 1000) * 1000000};
            while (::nanosleep(&time, &time) != 0) {
            }
        } else if (what == "hang_once") {
            std::string marker;
            words >> marker;
            if (::access(marker.c_str(), F_OK) != 0) {
                std::ofstream{marker};
                for (;;)
                    ::sleep(1);
            }
        } else if (what == "fork_session") {
            std::string pidFile;
            words >> pidFile;
            const pid_t child = ::fork();
            if (child == 0) {
                ::setsid();
                // Out of reach of its parent's end too.
                if (::fork() != 0)
                    ::_exit(0);
                const std::string pid = std::to_string(::getpid());
                const std::string written = pidFile + ".new";
                std::ofstream(written) << pid;
                ::rename(written.c_str(), pidFile.c_str());
                for (;;)
                    ::sleep(1);
            }
            // Until the grandchild has said who it is.
            for (int i = 0; i < 2000 && ::access(pidFile.c_str(), F_OK) != 0; ++i)
                ::usleep(1000);
        } else if (what == "exit") {
            int status = 0;
            words >> status;
            std::_Exit(status);
        }
    }
}

}  // namespace

QEV_PLUGIN_PROBE(QevTest_ProbePlugin, &Probe)
