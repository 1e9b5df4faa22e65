#include "common/media/sound_libraries.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <jack/jack.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <mutex>
#include <string>
#include <thread>

namespace Qev::media {

namespace {

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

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

jack_client_t* OpenJackClient(const char* name)
{
    const JackClientOpening opening;
    return jack_client_open(name, JackNoStartServer, nullptr);
}

void QuietSoundLibraries()
{
    static std::once_flag quieted;
    std::call_once(quieted, [] {
        snd_lib_error_set_handler(&IgnoreAlsaMessage);
        jack_set_error_function(&IgnoreJackMessage);
        jack_set_info_function(&IgnoreJackMessage);
    });
}

PaError StartPortAudio()
{
    QuietSoundLibraries();
    const JackClientOpening opening;
    return Pa_Initialize();
}

}  // namespace Qev::media
