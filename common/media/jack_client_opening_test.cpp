// The opening of JACK clients across processes: an opening of one name
// waits for another process's opening of that name, never for one of another
// name (a console on its own server, say), and never longer than its bound
// for one holder, which begins again as a holder lets go; past it, it opens
// under a name of its own that no other opening gives.
#include "common/media/jack_client_opening.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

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

double SecondsToOpen(const std::string& name, bool* held = nullptr, std::string* opensAs = nullptr)
{
    const auto begun = Clock::now();
    const JackClientOpening opening(name.c_str());
    if (held)
        *held = opening.Held();
    if (opensAs)
        *opensAs = opening.Name();
    return std::chrono::duration<double>(Clock::now() - begun).count();
}

std::string TestName(const char* what) { return std::string("opening test ") + what + " " + std::to_string(::getpid()); }

TEST(JackClientOpening, WaitsForAnOpeningOfItsNameAloneAndAtMostItsBound)
{
    const std::string held = TestName("held/one");
    const pid_t child = HoldInChild(held, 1.5);
    ASSERT_GT(child, 0);
    // Another name (another console's client, on its own server) goes at once.
    EXPECT_LT(SecondsToOpen(TestName("other")), 0.5);
    // The same name waits until the other process's opening ends.
    bool wasHeld = false;
    std::string opensAs;
    const double waited = SecondsToOpen(held, &wasHeld, &opensAs);
    EXPECT_TRUE(wasHeld);
    EXPECT_EQ(opensAs, held);
    EXPECT_GT(waited, 0.5);
    EXPECT_LT(waited, JackClientOpening::kMostWaitSeconds);
    int status = 0;
    ::waitpid(child, &status, 0);

    // An opening held past the bound: the next one goes on once the bound is
    // over, under a name of its thread's own; so does one inside it.
    const std::string stuck = TestName("stuck");
    const pid_t holder = HoldInChild(stuck, JackClientOpening::kMostWaitSeconds + 3.0);
    ASSERT_GT(holder, 0);
    const auto begun = Clock::now();
    std::optional<JackClientOpening> outer(std::in_place, stuck.c_str());
    const double bounded = std::chrono::duration<double>(Clock::now() - begun).count();
    EXPECT_FALSE(outer->Held());
    const std::string own = stuck + "." + std::to_string(::gettid());
    EXPECT_EQ(outer->Name(), own);
    EXPECT_EQ(JackClientOpening(stuck.c_str()).Name(), own);
    EXPECT_EQ(JackClientOpening(TestName("other").c_str()).Name(), TestName("other"));
    outer.reset();
    EXPECT_GE(bounded, JackClientOpening::kMostWaitSeconds - 0.1);
    EXPECT_LT(bounded, JackClientOpening::kMostWaitSeconds + 2.0);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, &status, 0);
    // No lock file is left behind by a holder that let go; the one of the
    // holder killed while it held stays (and is taken by the next opening).
    for (const std::string& name : {held, TestName("other")}) {
        const std::string file = "/dev/shm/" + JackClientOpening::LockFileName(name.c_str());
        EXPECT_NE(::access(file.c_str(), F_OK), 0) << file;
    }
    bool retaken = false;
    EXPECT_LT(SecondsToOpen(stuck, &retaken, &opensAs), 0.5);
    EXPECT_TRUE(retaken);
    EXPECT_EQ(opensAs, stuck);
    EXPECT_NE(::access(("/dev/shm/" + JackClientOpening::LockFileName(stuck.c_str())).c_str(), F_OK), 0);

    // A name too long for JACK keeps its thread's id whole at its end.
    const std::string longName(200, 'x');
    const std::string cut = JackClientOpening::OwnName(longName.c_str());
    const std::string suffix = "." + std::to_string(::gettid());
    EXPECT_LT(cut.size(), 200u);
    EXPECT_TRUE(cut.ends_with(suffix)) << cut;
    EXPECT_EQ(cut.substr(0, cut.size() - suffix.size()), longName.substr(0, cut.size() - suffix.size()));
}

// Consoles starting at once open their clients of one name one after the
// other: an opening behind two holders of 3 s each, each within the bound,
// waits for them and opens with the lock (it gave up at 5 s in all).
TEST(JackClientOpening, AQueueOfHoldersEachWithinTheBoundIsWaitedForWhole)
{
    const std::string name = TestName("queue");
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
    std::string opensAs;
    const double waited = SecondsToOpen(name, &held, &opensAs);
    EXPECT_TRUE(held) << "opened without the lock after " << waited << " s";
    EXPECT_EQ(opensAs, name);
    EXPECT_LT(waited, 6.0 + 2.0);
    int status = 0;
    ::waitpid(first, &status, 0);
    ::waitpid(second, &status, 0);
}

// Processes opening one name as fast as they can: no two ever open under one
// name at the same time, and none waits past the bound for the others.
TEST(JackClientOpening, ProcessesOpeningOneNameAtOnceNeverOpenUnderOneNameTogether)
{
    constexpr int kProcesses = 6;
    constexpr int kOpenings = 300;
    struct Shared {
        std::atomic<int> holders;    // openings under the asked name now
        std::atomic<int> together;   // openings that found another under it
        std::atomic<int> asked;      // openings under the asked name
        std::atomic<int> own;        // openings under a name of their own
        std::atomic<int> wrongName;  // own names not of the thread's id
        std::atomic<long> slowestUs;
    };
    void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto* shared = new (memory) Shared{};
    const std::string name = TestName("many");
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::minstd_rand random(static_cast<unsigned>(::getpid()));
            const std::string own = name + "." + std::to_string(::gettid());
            for (int i = 0; i < kOpenings; ++i) {
                const auto begun = Clock::now();
                const JackClientOpening opening(name.c_str());
                const long us =
                    std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begun).count();
                long slowest = shared->slowestUs.load();
                while (us > slowest && !shared->slowestUs.compare_exchange_weak(slowest, us)) {
                }
                const bool asked = opening.Name() == name;
                if (asked) {
                    ++shared->asked;
                    if (shared->holders.fetch_add(1) != 0)
                        ++shared->together;
                } else {
                    ++shared->own;
                    if (opening.Name() != own)
                        ++shared->wrongName;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
                if (asked)
                    --shared->holders;
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(shared->together.load(), 0);
    EXPECT_EQ(shared->wrongName.load(), 0);
    EXPECT_EQ(shared->asked.load() + shared->own.load(), kProcesses * kOpenings);
    EXPECT_GT(shared->asked.load(), 0);
    EXPECT_LT(shared->slowestUs.load(), static_cast<long>(JackClientOpening::kMostWaitSeconds * 1e6));
    EXPECT_NE(::access(("/dev/shm/" + JackClientOpening::LockFileName(name.c_str())).c_str(), F_OK), 0);
    std::printf("%d openings under the asked name, %d under their own; the slowest took %ld us\n",
                shared->asked.load(), shared->own.load(), shared->slowestUs.load());
    ::munmap(memory, sizeof(Shared));
}

}  // namespace jack_client_opening_test
