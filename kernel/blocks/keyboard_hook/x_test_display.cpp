#include "kernel/blocks/keyboard_hook/x_test_display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace Qev::testing {

namespace {

constexpr const char* kServer = "/usr/bin/Xvfb";

class x_server {
public:
    x_server()
    {
        if (access(kServer, X_OK) != 0)
            return;
        for (int number = 90 + getpid() % 50; number < 200 && m_name.empty(); ++number) {
            struct stat lock;
            if (stat(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), &lock) != 0)
                Start(":" + std::to_string(number));
        }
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
    void Start(const std::string& name)
    {
        std::vector<std::string> arguments = {"Xvfb", name, "-nolisten", "tcp", "-screen", "0", "320x240x24"};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, kServer, nullptr, nullptr, argv.data(), environ) != 0)
            return;
        // Up to 10 s for the server to accept connections.
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return;  // it gave up, probably on the display number
            if (Display* display = XOpenDisplay(name.c_str())) {
                m_display = display;
                m_pid = pid;
                m_name = name;
                return;
            }
            usleep(50000);
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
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
