// The opening of JACK clients across processes: one process at a time has
// the opening of a name; an opening that finds another process has it never
// waits, but opens at once under a name of its own that no other opening
// gives; a holder that let go, or was killed, leaves the name to the next.
#include "common/media/jack_client_opening.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace jack_client_opening_test {

using Qev::media::JackClientOpening;
using Clock = std::chrono::steady_clock;

// A child that has the opening of `name` for `seconds`; returns once the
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

struct Opened {
    double seconds;
    bool held;
    std::string name;
};

Opened Open(const std::string& name)
{
    const auto begun = Clock::now();
    const JackClientOpening opening(name.c_str());
    return {std::chrono::duration<double>(Clock::now() - begun).count(), opening.Held(), opening.Name()};
}

std::string TestName(const char* what) { return std::string("opening test ") + what + " " + std::to_string(::getpid()); }

bool LockFileLeft(const std::string& name)
{
    return ::access(("/dev/shm/" + JackClientOpening::LockFileName(name.c_str())).c_str(), F_OK) == 0;
}

TEST(JackClientOpening, ANameAnotherProcessOpensIsOpenedAtOnceUnderANameOfTheThreadsOwn)
{
    const std::string had = TestName("had/one");
    const std::string own = had + "." + std::to_string(::gettid());
    const pid_t child = HoldInChild(had, 30.0);
    ASSERT_GT(child, 0);

    // Another name (another console's client, on its own server) is had.
    const std::string other = TestName("other");
    const Opened free = Open(other);
    EXPECT_TRUE(free.held);
    EXPECT_EQ(free.name, other);
    EXPECT_FALSE(LockFileLeft(other));

    // The name the child has: at once, under the thread's own name.
    const Opened busy = Open(had);
    EXPECT_FALSE(busy.held);
    EXPECT_EQ(busy.name, own);
    EXPECT_LT(busy.seconds, 0.5);
    {
        // An opening inside it, of its name, opens as it does; of another
        // name, under that name.
        const JackClientOpening outer(had.c_str());
        EXPECT_EQ(JackClientOpening(had.c_str()).Name(), own);
        EXPECT_EQ(JackClientOpening(other.c_str()).Name(), other);
    }

    // Killed while it has the name: its lock file stays and is taken by the
    // next opening, which removes it.
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(LockFileLeft(had));
    const Opened after = Open(had);
    EXPECT_TRUE(after.held);
    EXPECT_EQ(after.name, had);
    EXPECT_FALSE(LockFileLeft(had));

    // A name too long for JACK keeps its thread's id whole at its end.
    const std::string longName(200, 'x');
    const std::string cut = JackClientOpening::OwnName(longName.c_str());
    const std::string suffix = "." + std::to_string(::gettid());
    EXPECT_LT(cut.size(), 200u);
    EXPECT_TRUE(cut.ends_with(suffix)) << cut;
    EXPECT_EQ(cut.substr(0, cut.size() - suffix.size()), longName.substr(0, cut.size() - suffix.size()));
}

// Processes opening one name as fast as they can: no two ever open under one
// name at the same time, and every opening has a name at once.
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
    EXPECT_LT(shared->slowestUs.load(), 500'000);
    EXPECT_FALSE(LockFileLeft(name));
    std::printf("%d openings under the asked name, %d under their own; the slowest took %ld us\n",
                shared->asked.load(), shared->own.load(), shared->slowestUs.load());
    ::munmap(memory, sizeof(Shared));
}

}  // namespace jack_client_opening_test
