#include "catalogs/icubex/microdig_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "common/system/serial_ports.h"

namespace Qev::icubex {

namespace {

bool DigitsOnly(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

bool SetUpLine(int fd)
{
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CREAD | CLOCAL;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // A read returns what has arrived, without waiting.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::cfsetispeed(&settings, B57600) != 0 || ::cfsetospeed(&settings, B57600) != 0)
        return false;
    if (::tcsetattr(fd, TCSANOW, &settings) != 0)
        return false;
    // DTR low. A line without modem lines (a pseudo-terminal) has none to
    // clear.
    int dtr = TIOCM_DTR;
    if (::ioctl(fd, TIOCMBIC, &dtr) != 0 && errno != ENOTTY && errno != EINVAL)
        return false;
    ::tcflush(fd, TCIOFLUSH);
    return true;
}

}  // namespace

std::string DevicePath(const std::string& parameter)
{
    if (DigitsOnly(parameter))
        return system::SerialPortPath("COM" + parameter);
    if (system::SerialPortNumber(parameter) != 0)
        return system::SerialPortPath(parameter);
    return parameter;
}

std::string DisplayName(const std::string& parameter)
{
    return DigitsOnly(parameter) ? "COM" + parameter : parameter;
}

bool CMicroDigLink::Open(const std::string& path, Sink& sink, std::string& error)
{
    Close();
    if (path.empty()) {
        error = "no such port";
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const auto fail = [&](const char* reason) {
        error = reason;
        int line = fd;
        Qev::system::CloseExclusiveSerialLine(line);
        return false;
    };
    if (!::isatty(fd))
        return fail("not a serial port");
    if (::ioctl(fd, TIOCEXCL) != 0)
        return fail("cannot be opened exclusively");
    if (!SetUpLine(fd))
        return fail("the line cannot be set up");
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0)
        return fail("no wake-up event");
    m_fd = fd;
    m_sink = &sink;
    {
        std::lock_guard guard(m_lock);
        m_stop = false;
        m_readerRunning = true;
    }
    try {
        m_reader = std::thread(&CMicroDigLink::ReadLoop, this);
    } catch (const std::system_error&) {
        {
            std::lock_guard guard(m_lock);
            m_readerRunning = false;
        }
        ::close(m_wake);
        m_wake = -1;
        m_fd = -1;
        return fail("the reader thread cannot start");
    }
    return true;
}

void CMicroDigLink::Close()
{
    if (m_reader.joinable()) {
        {
            std::lock_guard guard(m_lock);
            m_stop = true;
        }
        Wake();
        m_reader.join();
    }
    Qev::system::CloseExclusiveSerialLine(m_fd);
    if (m_wake >= 0) {
        ::close(m_wake);
        m_wake = -1;
    }
    m_sink = nullptr;
}

void CMicroDigLink::Wake()
{
    const std::uint64_t one = 1;
    if (m_wake >= 0)
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

bool CMicroDigLink::Send(const std::uint8_t* bytes, std::size_t count, int timeoutMs, int* error)
{
    const auto fail = [&](int code) {
        if (error)
            *error = code;
        return false;
    };
    std::lock_guard guard(m_writeLock);
    if (m_fd < 0)
        return fail(EBADF);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t written = ::write(m_fd, bytes + done, count - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return fail(errno);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return fail(ETIMEDOUT);
        pollfd item{m_fd, POLLOUT, 0};
        if (::poll(&item, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            return fail(errno);
        if (item.revents & (POLLERR | POLLHUP | POLLNVAL))
            return fail(EIO);
    }
    return true;
}

bool CMicroDigLink::ReaderRunning()
{
    std::lock_guard guard(m_lock);
    return m_readerRunning;
}

void CMicroDigLink::RunReset()
{
    std::unique_lock guard(m_lock);
    if (!m_readerRunning) {
        guard.unlock();
        // No reader: nothing else touches what the sink resets.
        if (m_sink)
            m_sink->OnReset();
        return;
    }
    const std::uint64_t mine = ++m_resetsAsked;
    guard.unlock();
    Wake();
    guard.lock();
    m_changed.wait(guard, [&] { return m_resetsDone >= mine || !m_readerRunning; });
    if (m_resetsDone >= mine)
        return;
    // The reader ended before it came to this reset: it runs here, as with no
    // reader at all.
    m_resetsDone = mine;
    guard.unlock();
    if (m_sink)
        m_sink->OnReset();
}

void CMicroDigLink::ReadLoop()
{
    std::uint8_t buffer[kReadBufferSize];
    bool stopped = false;
    for (;;) {
        {
            std::unique_lock guard(m_lock);
            if (m_stop) {
                stopped = true;
                break;
            }
            if (m_resetsDone < m_resetsAsked) {
                const std::uint64_t asked = m_resetsAsked;
                guard.unlock();
                m_sink->OnReset();
                guard.lock();
                m_resetsDone = asked;
                m_changed.notify_all();
            }
        }
        pollfd items[2] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (::poll(items, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (items[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(m_wake, &count, sizeof count);
        }
        if (items[0].revents & POLLIN) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got > 0) {
                m_sink->OnBytes(buffer, static_cast<std::size_t>(got));
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            break;  // the line ended or failed
        }
        if (items[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            break;
    }
    m_sink->OnReaderEnded(stopped);
    std::lock_guard guard(m_lock);
    m_readerRunning = false;
    m_changed.notify_all();
}

}  // namespace Qev::icubex
