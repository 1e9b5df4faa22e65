// The end of a thread as libjack's cancel of it asks (EndJackThread), on
// threads of the test that wait as JACK's do: at a futex of a segment in the
// folder and with the name of JACK's synchronisation segments, at the read
// of a socket bound where JACK's notification sockets are. Those end at
// once, their cancellation disabled (nothing cancels them in the middle of
// their exit), and a socket that ends so is shut (its peer, the server, is
// not left waiting for an answer). A thread that waits elsewhere (a
// condition variable of the process) is left to go on for the bound, then
// cancelled. No JACK server is needed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/futex.h>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "common/media/jack_threads.h"

namespace jack_threads_test {

using namespace Qev::media;
using Clock = std::chrono::steady_clock;

// Runs `wait` on a thread of its own until it stands in it, ends it through
// EndJackThread, and gives the thread's exit value and the time the end took.
struct Ended {
    void* value = nullptr;
    std::chrono::milliseconds took{0};
};

template <class Wait>
Ended EndWhileIn(Wait wait)
{
    struct Start {
        Wait* wait;
        std::atomic<bool> in{false};
    } start{&wait};
    pthread_t thread{};
    EXPECT_EQ(::pthread_create(
                  &thread, nullptr,
                  [](void* data) -> void* {
                      auto& s = *static_cast<Start*>(data);
                      // As JACK's threads run: cancelled asynchronously.
                      ::pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
                      s.in = true;
                      (*s.wait)();
                      return nullptr;
                  },
                  &start),
              0);
    // (A thread not at its wait yet is asked again.)
    while (!start.in)
        std::this_thread::yield();
    const auto begun = Clock::now();
    EXPECT_EQ(EndJackThread(thread), 0);
    Ended ended;
    EXPECT_EQ(::pthread_join(thread, &ended.value), 0);
    ended.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begun);
    return ended;
}

// A segment named as JACK names a client's synchronisation segment.
class Segment {
public:
    Segment() : m_name("/jack_sem.0_qev_threads_test_" + std::to_string(::getpid()))
    {
        const int fd = ::shm_open(m_name.c_str(), O_CREAT | O_RDWR | O_EXCL, 0600);
        EXPECT_GE(fd, 0) << std::strerror(errno);
        EXPECT_EQ(::ftruncate(fd, 4096), 0);
        m_word = static_cast<std::atomic<int>*>(::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        ::close(fd);
    }
    ~Segment()
    {
        ::munmap(m_word, 4096);
        ::shm_unlink(m_name.c_str());
    }
    std::atomic<int>* Word() { return m_word; }

private:
    std::string m_name;
    std::atomic<int>* m_word = nullptr;
};

TEST(JackThreads, AThreadAtItsSynchronisationWaitEndsThereAtOnce)
{
    Segment segment;
    ASSERT_NE(segment.Word(), MAP_FAILED);
    const Ended ended = EndWhileIn([&] {
        for (;;)
            ::syscall(SYS_futex, segment.Word(), FUTEX_WAIT, 0, nullptr, nullptr, 0);
    });
    EXPECT_EQ(ended.value, PTHREAD_CANCELED);
    EXPECT_LT(ended.took, std::chrono::milliseconds(kMostThreadEndWait) / 2);
}

// The accepted end of a socket bound where JACK's notification sockets are,
// and its peer.
class NotificationSocket {
public:
    NotificationSocket() : m_path(std::string(kJackSocketFolder) + "/jack_qev_threads_test_" + std::to_string(::getpid()))
    {
        const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_path.c_str(), sizeof(address.sun_path) - 1);
        ::unlink(m_path.c_str());
        EXPECT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listening, 1), 0);
        m_peer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::connect(m_peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        m_accepted = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(listening);
    }
    ~NotificationSocket()
    {
        ::close(m_accepted);
        ::close(m_peer);
        ::unlink(m_path.c_str());
    }
    int Accepted() const { return m_accepted; }
    // Whether the peer sees its connection end within the time.
    bool PeerSeesTheEnd(int milliseconds) const
    {
        pollfd polled{m_peer, POLLIN, 0};
        char byte = 0;
        return ::poll(&polled, 1, milliseconds) == 1 && ::recv(m_peer, &byte, 1, MSG_DONTWAIT) == 0;
    }

private:
    std::string m_path;
    int m_peer = -1;
    int m_accepted = -1;
};

TEST(JackThreads, AThreadAtItsNotificationReadEndsThereAndItsSocketIsShut)
{
    NotificationSocket socket;
    ASSERT_GE(socket.Accepted(), 0);
    const Ended ended = EndWhileIn([&] {
        int value = 0;
        for (;;)
            if (::read(socket.Accepted(), &value, sizeof value) <= 0)
                return;
    });
    EXPECT_EQ(ended.value, PTHREAD_CANCELED);
    EXPECT_LT(ended.took, std::chrono::milliseconds(kMostThreadEndWait) / 2);
    EXPECT_TRUE(socket.PeerSeesTheEnd(1000)) << "the server would wait for an answer";
}

TEST(JackThreads, AThreadThatWaitsElsewhereGoesOnForTheBoundAndIsThenCancelled)
{
    // (The C library's own, through which a cancellation may unwind.)
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t never = PTHREAD_COND_INITIALIZER;
    const Ended ended = EndWhileIn([&] {
        ::pthread_mutex_lock(&lock);
        for (;;)
            ::pthread_cond_wait(&never, &lock);
    });
    EXPECT_EQ(ended.value, PTHREAD_CANCELED);
    EXPECT_GE(ended.took, kMostThreadEndWait - std::chrono::milliseconds(50));
}

}  // namespace jack_threads_test
