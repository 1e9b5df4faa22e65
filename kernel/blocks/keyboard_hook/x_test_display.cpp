#include "kernel/blocks/keyboard_hook/x_test_display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace Qev::testing {

namespace {

constexpr const char* kServer = "/usr/bin/Xvfb";

class x_server {
public:
    // The server picks a free display itself and writes its number on the
    // pipe once it accepts clients: test programs started at once never take
    // the same number, as guessing one from the lock files in /tmp could.
    x_server()
    {
        if (access(kServer, X_OK) != 0)
            return;
        int pipe[2];
        if (::pipe(pipe) != 0)
            return;
        std::vector<std::string> arguments = {"Xvfb",     "-displayfd", std::to_string(pipe[1]), "-nolisten", "tcp",
                                              "-screen", "0",          "320x240x24"};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const bool spawned = posix_spawn(&pid, kServer, nullptr, nullptr, argv.data(), environ) == 0;
        ::close(pipe[1]);
        const std::string number = spawned ? DisplayNumber(pipe[0]) : std::string();
        ::close(pipe[0]);
        if (!spawned)
            return;
        const std::string name = ":" + number;
        if (!number.empty())
            m_display = XOpenDisplay(name.c_str());
        if (!m_display) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            return;
        }
        m_pid = pid;
        m_name = name;
    }
    ~x_server()
    {
        if (m_display)
            XCloseDisplay(m_display);
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& Name() const { return m_name; }
    Display* Connection() const { return m_display; }

private:
    // The line the server writes on the pipe; empty when it ends first or
    // writes nothing within 10 s.
    static std::string DisplayNumber(int from)
    {
        std::string number;
        pollfd ready{from, POLLIN, 0};
        char c = 0;
        while (::poll(&ready, 1, 10000) == 1 && ::read(from, &c, 1) == 1 && c != '\n')
            number += c;
        return c == '\n' ? number : std::string();
    }

    pid_t m_pid = -1;
    std::string m_name;
    Display* m_display = nullptr;
};

x_server& Server()
{
    static x_server server;
    return server;
}

}  // namespace

const std::string& TestDisplay() { return Server().Name(); }

bool InjectKey(unsigned long keysym, bool press)
{
    Display* display = Server().Connection();
    if (!display)
        return false;
    const bool sent = XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), press ? True : False, 0) != 0;
    XFlush(display);
    return sent;
}

}  // namespace Qev::testing
