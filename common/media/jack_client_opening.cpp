#include "common/media/jack_client_opening.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace Qev::media {

namespace {

// Where JACK makes its clients' sockets, else the temporary folder.
constexpr const char* kLockFolders[] = {"/dev/shm", "/tmp"};
constexpr auto kLockRetry = std::chrono::milliseconds(2);

// The thread's outer opening: whether it has one, the name it asked for and
// the name it opens with.
thread_local bool t_opening = false;
thread_local std::string t_asked;
thread_local std::string t_name;

}  // namespace

std::string JackClientOpening::LockFileName(const char* clientName)
{
    std::string name = "qevra-jack-opening-" + std::to_string(::getuid()) + "-";
    for (const char* c = clientName ? clientName : ""; *c; ++c) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '_') {
            name += static_cast<char>(byte);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            name += escaped;
        }
    }
    return name + ".lock";
}

std::string JackClientOpening::OwnName(const char* clientName)
{
    const std::string suffix = "." + std::to_string(::gettid());
    std::string name = clientName ? clientName : "";
    // jack_client_name_size counts the terminating zero.
    const std::size_t most = static_cast<std::size_t>(std::max(jack_client_name_size() - 1, 1));
    if (name.size() + suffix.size() > most)
        name.resize(most > suffix.size() ? most - suffix.size() : 0);
    return name + suffix;
}

JackClientOpening::JackClientOpening(const char* clientName) : m_name(clientName ? clientName : "")
{
    if (t_opening) {
        // Within the thread's outer opening of this name, the outer one's name.
        if (m_name == t_asked)
            m_name = t_name;
        return;
    }
    t_opening = m_outer = true;
    t_asked = m_name;
    Lock(clientName);
    if (m_file < 0)
        m_name = OwnName(clientName);
    t_name = m_name;
}

void JackClientOpening::Lock(const char* clientName)
{
    const std::string name = "/" + LockFileName(clientName);
    const auto seconds = [](double count) {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(count));
    };
    const auto queueLimit = std::chrono::steady_clock::now() + seconds(kMostQueueSeconds);
    // Each start over follows a holder that let go: the bound of the wait
    // for one holder begins again there.
    for (;;) {
        const auto limit = std::min(std::chrono::steady_clock::now() + seconds(kMostWaitSeconds), queueLimit);
        for (const char* folder : kLockFolders) {
            m_path = folder + name;
            m_file = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (m_file >= 0)
                break;
        }
        if (m_file < 0)
            return;
        bool locked = false;
        while (!(locked = ::flock(m_file, LOCK_EX | LOCK_NB) == 0)) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                break;
            if (std::chrono::steady_clock::now() > limit)
                break;
            std::this_thread::sleep_for(kLockRetry);
        }
        if (!locked) {
            ::close(m_file);
            m_file = -1;
            return;
        }
        // The holder before removes the file as it lets go: a lock of a file
        // no longer at the path holds nothing, and the opening starts over.
        struct stat held {}, named {};
        if (::fstat(m_file, &held) == 0 && ::stat(m_path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev)
            return;
        ::close(m_file);
        m_file = -1;
    }
}

JackClientOpening::~JackClientOpening()
{
    if (m_file >= 0) {
        // Removed while held, so that no file is left per name.
        ::unlink(m_path.c_str());
        ::close(m_file);  // releases the lock
    }
    if (m_outer)
        t_opening = false;
}

}  // namespace Qev::media
