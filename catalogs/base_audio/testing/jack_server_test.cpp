// The tests' JACK servers after a crash: a server killed with SIGKILL, and a
// registry whose free entries all name servers whose process is gone (as a
// run of many killed tests leaves it), do not keep the next server from
// starting; what the dead ones held in /dev/shm is freed, the live servers of
// other runs on the machine are left as they are.
#include "catalogs/base_audio/testing/jack_server.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace jack_server_test {

namespace fs = std::filesystem;
using Qev::testing::JackServer;

constexpr const char* kRegistry = "/dev/shm/jack-shm-registry";
constexpr int kServers = 8;
constexpr std::size_t kHeader = 24;  // magic, protocol, type, size, header length, entry length
constexpr key_t kRegistryLock = 0x282929;

struct Slot {
    std::int32_t pid = 0;
    std::string name;
};

// The registry's bytes and the size of one server slot in it; false when
// there is none of the known form.
bool ReadRegistry(std::vector<char>& bytes, std::size_t& slotSize)
{
    std::ifstream file(kRegistry, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), {});
    if (bytes.size() < kHeader)
        return false;
    std::uint32_t magic = 0, headerLength = 0;
    std::memcpy(&magic, bytes.data(), 4);
    std::memcpy(&headerLength, bytes.data() + 16, 4);
    slotSize = (headerLength - kHeader) / kServers;
    return magic == 0x4A41434B && headerLength <= bytes.size() && slotSize > 4;
}

std::vector<Slot> Slots()
{
    std::vector<char> bytes;
    std::size_t slotSize = 0;
    std::vector<Slot> slots;
    if (!ReadRegistry(bytes, slotSize))
        return slots;
    for (int i = 0; i < kServers; ++i) {
        Slot slot;
        const char* at = bytes.data() + kHeader + i * slotSize;
        std::memcpy(&slot.pid, at, 4);
        slot.name.assign(at + 4, strnlen(at + 4, slotSize - 4));
        slots.push_back(slot);
    }
    return slots;
}

bool Named(std::int32_t pid)
{
    for (const Slot& slot : Slots())
        if (slot.pid == pid)
            return true;
    return false;
}

// A process id that is certainly gone: a child's, once reaped.
pid_t GonePid()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// JACK's registry lock, as its library takes it.
class RegistryLock {
public:
    RegistryLock() : m_id(semget(kRegistryLock, 0, 0))
    {
        if (m_id != -1) {
            sembuf take{0, -1, SEM_UNDO};
            m_held = semop(m_id, &take, 1) == 0;
        }
    }
    ~RegistryLock()
    {
        if (m_held) {
            sembuf give{0, 1, SEM_UNDO};
            semop(m_id, &give, 1);
        }
    }

private:
    int m_id;
    bool m_held = false;
};

// Writes entries of servers whose process is gone into every free slot;
// their pids.
std::vector<pid_t> FillFreeSlotsWithGoneServers()
{
    std::vector<pid_t> gone;
    const RegistryLock lock;
    std::vector<char> bytes;
    std::size_t slotSize = 0;
    if (!ReadRegistry(bytes, slotSize))
        return gone;
    for (int i = 0; i < kServers; ++i) {
        char* at = bytes.data() + kHeader + i * slotSize;
        std::int32_t pid = 0;
        std::memcpy(&pid, at, 4);
        if (pid != 0)
            continue;
        pid = GonePid();
        const std::string name = "jack-" + std::to_string(getuid()) + ":qev_gone_" + std::to_string(pid) + ":";
        std::memcpy(at, &pid, 4);
        std::memset(at + 4, 0, slotSize - 4);
        std::memcpy(at + 4, name.data(), std::min(name.size(), slotSize - 5));
        gone.push_back(pid);
    }
    std::fstream file(kRegistry, std::ios::binary | std::ios::in | std::ios::out);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return gone;
}

// The segment files of the user that exist now.
std::vector<std::string> Segments()
{
    std::vector<std::string> names;
    const std::string prefix = "jack-" + std::to_string(getuid()) + "-";
    for (const auto& entry : fs::directory_iterator("/dev/shm"))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

TEST(JackServerLeftovers, AServerKilledWithSigkillLeavesNoEntryAndTheNextOneStarts)
{
    JackServer first;
    ASSERT_TRUE(first.Start(48000, 256, JackServer::Ready::kClient)) << first.LogTail(20);
    const pid_t killed = first.Pid();
    EXPECT_TRUE(Named(killed));
    kill(killed, SIGKILL);
    int status = 0;
    waitpid(killed, &status, 0);
    // Killed, it keeps its entry and its segments until they are freed.
    EXPECT_TRUE(Named(killed));
    const std::vector<std::string> before = Segments();
    EXPECT_TRUE(JackServer::FreeLeftovers());
    EXPECT_FALSE(Named(killed));
    // Freed segments are gone (other tests' servers may make new ones meanwhile).
    const std::vector<std::string> after = Segments();
    EXPECT_TRUE(std::any_of(before.begin(), before.end(), [&after](const std::string& name) {
        return std::find(after.begin(), after.end(), name) == after.end();
    })) << ::testing::PrintToString(before) << " then " << ::testing::PrintToString(after);
    first.Stop();

    JackServer next;
    EXPECT_TRUE(next.Start(48000, 256, JackServer::Ready::kClient)) << next.LogTail(20);
}

TEST(JackServerLeftovers, ARegistryFullOfGoneServersDoesNotKeepTheNextServerFromStarting)
{
    // The registry exists once a server ran: one of this test's, if need be.
    {
        JackServer made;
        ASSERT_TRUE(made.Start(48000, 256, JackServer::Ready::kClient)) << made.LogTail(20);
    }
    // Every entry may be a live server's (other tests' own, on a busy
    // machine): the fill waits for one of them to end, as a start does.
    const auto crowdedLimit =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(JackServer::kCrowdedSeconds);
    std::vector<Slot> live;
    std::vector<pid_t> gone;
    for (;;) {
        live.clear();
        for (const Slot& slot : Slots())
            if (slot.pid != 0)
                live.push_back(slot);
        gone = FillFreeSlotsWithGoneServers();
        if (!gone.empty() || std::chrono::steady_clock::now() > crowdedLimit)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        JackServer::FreeLeftovers();
    }
    ASSERT_FALSE(gone.empty()) << "the registry had no free entry to fill for " << JackServer::kCrowdedSeconds
                               << " s";
    for (const Slot& slot : Slots())
        EXPECT_NE(slot.pid, 0) << "every entry is taken";

    JackServer server;
    EXPECT_TRUE(server.Start(48000, 256, JackServer::Ready::kClient)) << server.LogTail(20);
    for (const pid_t pid : gone)
        EXPECT_FALSE(Named(pid)) << pid;
    // The servers that were running (other runs' among them) still are.
    for (const Slot& slot : live) {
        if (kill(slot.pid, 0) == 0) {
            EXPECT_TRUE(Named(slot.pid)) << slot.name;
        }
    }
    EXPECT_TRUE(Named(server.Pid()));
}

}  // namespace jack_server_test
