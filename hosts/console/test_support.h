#pragma once
// Helpers of the console host's tests.
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/system/test_fixtures/scoped_state.h"

namespace Qev::console::testing {

// An environment variable set for a scope and given back its old value.
using ScopedVariable = fixture::ScopedVariable;

// The service manager's end of NOTIFY_SOCKET: a datagram socket bound to a path.
class NotifySocket {
public:
    explicit NotifySocket(const std::string& path) : m_fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        m_bound = m_fd >= 0 && bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        const timeval timeout{60, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~NotifySocket()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    NotifySocket(const NotifySocket&) = delete;
    NotifySocket& operator=(const NotifySocket&) = delete;

    bool IsBound() const { return m_bound; }
    // The next message; "(nothing)" when none comes within a minute.
    std::string Receive() const
    {
        char text[256] = {};
        return recv(m_fd, text, sizeof text - 1, 0) > 0 ? std::string(text) : std::string("(nothing)");
    }

private:
    int m_fd;
    bool m_bound = false;
};

}  // namespace Qev::console::testing
