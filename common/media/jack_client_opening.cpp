#include "common/media/jack_client_opening.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace Qev::media {

namespace {

// Where JACK makes its clients' sockets, else the temporary folder.
constexpr const char* kLockFolders[] = {"/dev/shm", "/tmp"};
constexpr auto kMostLockWait = std::chrono::seconds(10);
constexpr auto kLockRetry = std::chrono::milliseconds(2);

thread_local bool t_opening = false;

}  // namespace

JackClientOpening::JackClientOpening()
{
    if (t_opening)
        return;
    t_opening = m_outer = true;
    const std::string name = "/qevra-jack-opening-" + std::to_string(::getuid()) + ".lock";
    for (const char* folder : kLockFolders) {
        m_file = ::open((folder + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_file >= 0)
            break;
    }
    if (m_file < 0)
        return;
    const auto limit = std::chrono::steady_clock::now() + kMostLockWait;
    while (::flock(m_file, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > limit) {
            ::close(m_file);
            m_file = -1;
            return;
        }
        std::this_thread::sleep_for(kLockRetry);
    }
}

JackClientOpening::~JackClientOpening()
{
    if (m_file >= 0)
        ::close(m_file);  // releases the lock
    if (m_outer)
        t_opening = false;
}

}  // namespace Qev::media
