#include "hosts/console/terminal_keys.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace Qev::console {

namespace {

// How long the bytes that follow ESC in an escape sequence may lag behind it.
constexpr int SEQUENCE_GAP_MS = 5;
// What an escape sequence reads as.
constexpr int SEQUENCE_KEY = 0;

}  // namespace

TerminalKeys::TerminalKeys(int fd) : m_fd(fd)
{
    if (!isatty(m_fd))
        return;
    // A run in the background of its terminal reads no keys: the terminal
    // would stop it for reading or for changing the mode.
    const pid_t foreground = tcgetpgrp(m_fd);
    if (foreground > 0 && foreground != getpgrp()) {
        m_ended = true;
        return;
    }
    termios mode{};
    if (tcgetattr(m_fd, &mode) == 0) {
        m_saved = mode;
        mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        mode.c_cc[VMIN] = 1;
        mode.c_cc[VTIME] = 0;
        tcsetattr(m_fd, TCSANOW, &mode);
    }
}

TerminalKeys::~TerminalKeys()
{
    if (m_saved)
        tcsetattr(m_fd, TCSANOW, &*m_saved);
}

bool TerminalKeys::Pending(int timeoutMs) const
{
    pollfd entry{m_fd, POLLIN, 0};
    return poll(&entry, 1, timeoutMs) > 0 && (entry.revents & (POLLIN | POLLHUP)) != 0;
}

std::optional<unsigned char> TerminalKeys::ReadByte()
{
    unsigned char byte = 0;
    for (;;) {
        const ssize_t count = read(m_fd, &byte, 1);
        if (count == 1)
            return byte;
        if (count < 0 && errno == EINTR)
            continue;
        m_ended = true;  // end of input or an input that cannot be read
        return std::nullopt;
    }
}

std::optional<int> TerminalKeys::ReadPendingKey()
{
    if (m_ended || !Pending(0))
        return std::nullopt;
    const std::optional<unsigned char> key = ReadByte();
    if (!key || *key != KEY_ESC || !Pending(SEQUENCE_GAP_MS))
        return key;
    while (Pending(0) && ReadByte()) {
    }
    return SEQUENCE_KEY;
}

}  // namespace Qev::console
