#pragma once
// An X server (Xvfb) of a test's own, on a display number it picks itself
// (-displayfd: many test programs may start one at once), ended with the
// object or killed by the test while clients use it.
#include <signal.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "common/files/test_process.h"

namespace tqc::testing {

class TestXServer {
 public:
    // xvfb: the server's program; its output goes to "<folder>/xvfb.out" and
    // ".err". Name() is empty when the server did not come up.
    TestXServer(const std::string& xvfb, const std::string& folder)
    {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return;
        m_server.emplace(std::vector<std::string>{xvfb, "-displayfd", std::to_string(pipe[1]), "-screen", "0",
                                                  "640x480x24", "-nolisten", "tcp"},
                         folder + "/xvfb.out", folder + "/xvfb.err");
        ::close(pipe[1]);
        std::string number;
        char c = 0;
        while (::read(pipe[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(pipe[0]);
        if (!number.empty())
            m_name = ":" + number;
    }

    // The display, as DISPLAY names it (":N").
    const std::string& Name() const { return m_name; }

    // Ends the server at once, as a crash or a killed session would.
    void Kill()
    {
        if (!m_server)
            return;
        m_server->Signal(SIGKILL);
        m_server->Wait();
    }

 private:
    std::optional<TestProcess> m_server;
    std::string m_name;
};

}  // namespace tqc::testing
