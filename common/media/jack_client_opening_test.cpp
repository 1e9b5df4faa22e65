// The opening lock of JACK clients across processes: an opening of one name
// waits for another process's opening of that name, never for one of another
// name (a console on its own server, say), and never longer than its bound
// for one holder, which begins again as a holder lets go.
#include "common/media/jack_client_opening.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace jack_client_opening_test {

using Qev::media::JackClientOpening;
using Clock = std::chrono::steady_clock;

// A child that holds the opening of `name` for `seconds`; returns once the
// child holds it.
pid_t HoldInChild(const std::string& name, double seconds)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        {
            const JackClientOpening opening(name.c_str());
            const char held = opening.Held() ? 1 : 0;
            (void)!::write(ready[1], &held, 1);
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    char held = 0;
    const bool read = ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
    return read && held ? pid : -1;
}

double SecondsToOpen(const std::string& name, bool* held = nullptr)
{
    const auto begun = Clock::now();
    const JackClientOpening opening(name.c_str());
    if (held)
        *held = opening.Held();
    return std::chrono::duration<double>(Clock::now() - begun).count();
}

std::string OwnName(const char* what) { return std::string("opening test ") + what + " " + std::to_string(::getpid()); }

TEST(JackClientOpening, WaitsForAnOpeningOfItsNameAloneAndAtMostItsBound)
{
    const std::string held = OwnName("held/one");
    const pid_t child = HoldInChild(held, 1.5);
    ASSERT_GT(child, 0);
    // Another name (another console's client, on its own server) goes at once.
    EXPECT_LT(SecondsToOpen(OwnName("other")), 0.5);
    // The same name waits until the other process's opening ends.
    bool wasHeld = false;
    const double waited = SecondsToOpen(held, &wasHeld);
    EXPECT_TRUE(wasHeld);
    EXPECT_GT(waited, 0.5);
    EXPECT_LT(waited, JackClientOpening::kMostWaitSeconds);
    int status = 0;
    ::waitpid(child, &status, 0);

    // An opening held past the bound: the next one goes on without it once
    // the bound is over.
    const std::string stuck = OwnName("stuck");
    const pid_t holder = HoldInChild(stuck, JackClientOpening::kMostWaitSeconds + 3.0);
    ASSERT_GT(holder, 0);
    wasHeld = true;
    const double bounded = SecondsToOpen(stuck, &wasHeld);
    EXPECT_FALSE(wasHeld);
    EXPECT_GE(bounded, JackClientOpening::kMostWaitSeconds - 0.1);
    EXPECT_LT(bounded, JackClientOpening::kMostWaitSeconds + 2.0);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, &status, 0);
    // No lock file is left behind by a holder that let go; the one of the
    // holder killed while it held stays (and is taken by the next opening).
    for (const std::string& name : {held, OwnName("other")}) {
        const std::string file = "/dev/shm/" + JackClientOpening::LockFileName(name.c_str());
        EXPECT_NE(::access(file.c_str(), F_OK), 0) << file;
    }
    bool retaken = false;
    EXPECT_LT(SecondsToOpen(stuck, &retaken), 0.5);
    EXPECT_TRUE(retaken);
    EXPECT_NE(::access(("/dev/shm/" + JackClientOpening::LockFileName(stuck.c_str())).c_str(), F_OK), 0);
}

// Consoles starting at once open their clients of one name one after the
// other: an opening behind two holders of 3 s each, each within the bound,
// waits for them and opens with the lock (it gave up at 5 s in all).
TEST(JackClientOpening, AQueueOfHoldersEachWithinTheBoundIsWaitedForWhole)
{
    const std::string name = OwnName("queue");
    const pid_t first = HoldInChild(name, 3.0);
    ASSERT_GT(first, 0);
    // The second holder waits behind the first, in a child of its own.
    const pid_t second = ::fork();
    if (second == 0) {
        {
            const JackClientOpening opening(name.c_str());
            std::this_thread::sleep_for(std::chrono::seconds(3));
        }
        ::_exit(0);
    }
    ASSERT_GT(second, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    bool held = false;
    const double waited = SecondsToOpen(name, &held);
    EXPECT_TRUE(held) << "opened without the lock after " << waited << " s";
    EXPECT_LT(waited, 6.0 + 2.0);
    int status = 0;
    ::waitpid(first, &status, 0);
    ::waitpid(second, &status, 0);
}

}  // namespace jack_client_opening_test
