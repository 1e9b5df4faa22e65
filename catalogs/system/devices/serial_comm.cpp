#include "catalogs/system/devices/serial_comm.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <new>
#include <string>

#include "catalogs/system/devices/serial_mode.h"
#include "common/system/serial_ports.h"

namespace Qev::system {

namespace {

// What one read takes from the port at most; each byte is still handed on alone.
constexpr std::size_t kReadChunk = 4096;

}  // namespace

class CSerialComm::CSerialReadThread final : public CWin32AbortableThread {
public:
    explicit CSerialReadThread(CSerialComm& owner) : m_owner(owner) {}
    ~CSerialReadThread() override { Abort(-1); }

protected:
    bool Init() override
    {
        CWin32AbortableThread::Init();
        pollfd port{m_owner.m_fd, POLLIN, 0};
        return ::poll(&port, 1, 0) >= 0 && !(port.revents & POLLNVAL);
    }

    std::uint32_t Run() override
    {
        SetThreadName("SerialRead");
        char buffer[kReadChunk];
        for (;;) {
            // The abort event first: an abort wins over bytes waiting.
            pollfd items[2] = {{AbortEvent().FileDescriptor(), POLLIN, 0}, {m_owner.m_fd, POLLIN, 0}};
            if (::poll(items, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return Failed(errno);
            }
            if (items[0].revents)
                return 0;
            if (items[1].revents & POLLNVAL)
                return Failed(EBADF);
            const ssize_t count = ::read(m_owner.m_fd, buffer, sizeof buffer);
            if (count > 0) {
                for (ssize_t i = 0; i < count; ++i)
                    m_owner.OnByteReceived(buffer[i]);
                continue;
            }
            if (count < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            // A terminal reads nothing at all only when its line hung up.
            return Failed(count == 0 ? EIO : errno);
        }
    }

private:
    std::uint32_t Failed(int error)
    {
        m_owner.OnReadFailed(error);
        return 1;
    }

    CSerialComm& m_owner;
};

class CSerialComm::CSerialWriteThread final : public CWin32AbortableThread {
public:
    explicit CSerialWriteThread(CSerialComm& owner) : m_owner(owner) {}
    ~CSerialWriteThread() override { Abort(-1); }

protected:
    using Clock = std::chrono::steady_clock;

    bool Init() override
    {
        CWin32AbortableThread::Init();
        m_block.reset();
        m_mayHaveMore = true;
        return true;
    }

    std::uint32_t Run() override
    {
        SetThreadName("SerialWrite");
        for (;;) {
            pollfd items[3] = {{AbortEvent().FileDescriptor(), POLLIN, 0},
                               {m_owner.m_sendEvent.FileDescriptor(), POLLIN, 0},
                               {m_block ? m_owner.m_fd : -1, POLLOUT, 0}};
            int wait = -1;
            if (m_block && m_limited) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
                wait = left > 0 ? static_cast<int>(left) : 0;
            } else if (!m_block && m_mayHaveMore) {
                wait = 0;
            }
            if (::poll(items, 3, wait) < 0) {
                if (errno != EINTR)
                    Abort(0);
                continue;
            }
            if (items[0].revents)
                return 0;
            if (m_block) {
                if (items[2].revents)
                    Continue();
                else if (m_limited && Clock::now() >= m_deadline)
                    End(true);  // timed out: what is left of the block is dropped
            }
            if (items[1].revents) {
                m_owner.m_sendEvent.Reset();
                m_mayHaveMore = true;
            }
            if (!m_block)
                SendNext();
        }
    }

private:
    // Takes the oldest pending block and writes what the port takes of it.
    void SendNext()
    {
        m_block = m_owner.TakePending();
        m_mayHaveMore = m_block != nullptr;
        if (!m_block)
            return;
        m_offset = 0;
        const std::uint32_t timeout = m_owner.m_writeTimeout.load(std::memory_order_relaxed);
        m_limited = timeout != 0;
        m_deadline = Clock::now() + std::chrono::milliseconds(m_block->size() + timeout);
        Continue();
    }

    void Continue()
    {
        for (;;) {
            const std::vector<char>& bytes = *m_block;
            // A zero-length block is a zero-length write.
            const ssize_t written = ::write(m_owner.m_fd, bytes.data() + m_offset, bytes.size() - m_offset);
            if (written >= 0) {
                m_offset += static_cast<std::size_t>(written);
                if (m_offset == bytes.size())
                    return End(true);
                if (written == 0)
                    return;
                continue;
            }
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN)
                return;  // the port takes more later
            return End(false);  // a failed write drops its block
        }
    }

    void End(bool completed)
    {
        m_block.reset();
        if (completed)
            m_owner.OnWriteCompleted();
    }

    CSerialComm& m_owner;
    Block m_block;
    std::size_t m_offset = 0;
    bool m_limited = false;
    bool m_mayHaveMore = true;
    Clock::time_point m_deadline;
};

CSerialComm::CSerialComm() = default;

CSerialComm::~CSerialComm() { Close(); }

bool CSerialComm::Open(const char* portName, const char* mode, std::uint32_t, std::uint32_t)
{
    Close();
    const std::string path = SerialPortPath(portName ? portName : "");
    if (path.empty())
        return false;
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    try {
        termios settings{};
        if (::ioctl(m_fd, TIOCEXCL) != 0 || ::tcgetattr(m_fd, &settings) != 0)
            throw std::exception();
        MakeRawLine(settings);
        if (!ApplySerialMode(mode ? mode : "", settings) || ::tcsetattr(m_fd, TCSANOW, &settings) != 0)
            throw std::exception();
        // DTR low whatever the mode said; a line without modem lines (a
        // pseudo-terminal) has none to lower.
        int dtr = TIOCM_DTR;
        if (::ioctl(m_fd, TIOCMBIC, &dtr) != 0 && errno != ENOTTY && errno != EINVAL)
            throw std::exception();
        m_open.store(true, std::memory_order_release);
        if (!SetReadTimeouts(0) || !SetWriteTimeouts(1))
            throw std::exception();
        m_sendEvent.Reset();
        m_readThread = std::make_unique<CSerialReadThread>(*this);
        m_writeThread = std::make_unique<CSerialWriteThread>(*this);
        for (CWin32Thread* thread : {static_cast<CWin32Thread*>(m_readThread.get()),
                                     static_cast<CWin32Thread*>(m_writeThread.get())}) {
            thread->Start();
            if (!thread->JoinInit(-1) || thread->InitFailed())
                throw std::exception();
        }
        return true;
    } catch (...) {
        Close();
        return false;
    }
}

void CSerialComm::Close()
{
    m_open.store(false, std::memory_order_release);
    if (m_readThread) {
        m_readThread->Abort(-1);
        m_readThread.reset();
    }
    if (m_writeThread) {
        m_writeThread->Abort(-1);
        m_writeThread.reset();
    }
    CloseExclusiveSerialLine(m_fd);
    std::lock_guard guard(m_lock);
    m_pending.clear();
}

bool CSerialComm::Write(const void* bytes, std::uint32_t length)
{
    if (!IsOpen())
        return false;
    Block block;
    try {
        const char* first = static_cast<const char*>(bytes);
        block = std::make_shared<const std::vector<char>>(first, first + (first ? length : 0));
    } catch (const std::bad_alloc&) {
        return false;
    }
    {
        std::lock_guard guard(m_lock);
        // Close empties the queue under the lock after the port is marked closed.
        if (!IsOpen())
            return false;
        m_pending.push_back(std::move(block));
    }
    m_sendEvent.Set();
    return true;
}

bool CSerialComm::SetReadTimeouts(std::uint32_t milliseconds)
{
    if (!IsOpen())
        return false;
    m_readTimeout.store(milliseconds, std::memory_order_relaxed);
    return true;
}

bool CSerialComm::SetWriteTimeouts(std::uint32_t milliseconds)
{
    if (!IsOpen())
        return false;
    m_writeTimeout.store(milliseconds, std::memory_order_relaxed);
    return true;
}

CSerialComm::Block CSerialComm::TakePending()
{
    std::lock_guard guard(m_lock);
    if (m_pending.empty())
        return nullptr;
    Block block = std::move(m_pending.front());
    m_pending.pop_front();
    return block;
}

}  // namespace Qev::system
