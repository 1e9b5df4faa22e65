#pragma once
// QevConsole in server mode for the tests that drive it over loopback: the
// console with its demo patch (or others), its output, connections once it
// listens, and the readings the tests share.
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/base/sanitizer.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "kernel/remote/wire/testing/free_port.h"
#include "qev/remote/RemoteTransport.h"
#include "tools/remote_client/told_to_clients.h"

namespace Qev::remote {

using namespace std::chrono_literals;
using tqc::testing::TestFolder;
using tqc::testing::TestProcess;

inline const std::string kExamples = QEV_EXAMPLES;
inline const std::string kDemo = kExamples + "/demo.qevx";

// A console in server mode; its output goes to files of its own folder.
class ServerConsole {
public:
    explicit ServerConsole(std::vector<std::string> extra = {}, std::vector<std::string> patches = {kDemo},
                           const std::string& patchesFolder = kExamples)
        : port(remote::testing::FreeTcpPort())
    {
        std::vector<std::string> arguments{QEV_CONSOLE, "--rcf-server", "--nowindow", "--server-port",
                                           std::to_string(port), "--server-path", patchesFolder};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.insert(arguments.end(), patches.begin(), patches.end());
        m_process.emplace(arguments, m_folder / "out", m_folder / "err");
    }
    ~ServerConsole()
    {
        m_process->Signal(SIGTERM);
        m_process->Wait();
    }
    // Ends it as a service manager would; its exit status.
    int End()
    {
        m_process->Signal(SIGTERM);
        return m_process->Wait();
    }
    // How the console ended, once it has (a stop signal sent already: a
    // second one while it stops ends it at once).
    int Wait() { return m_process->Wait(); }
    bool Running() { return !m_process->HasEnded(); }
    pid_t Pid() const { return m_process->Pid(); }
    std::string Out() const { return tqc::testing::ReadAll(m_folder / "out"); }
    std::string Err() const { return tqc::testing::ReadAll(m_folder / "err"); }
    // A connection once the server listens (within a generous limit).
    std::unique_ptr<ClientConnection> Connect(const std::string& key = {})
    {
        const auto limit = std::chrono::steady_clock::now() + 60s;
        for (;;) {
            try {
                return std::make_unique<ClientConnection>("127.0.0.1", port, key, 20000);
            } catch (const ConnectionError&) {
                if (std::chrono::steady_clock::now() > limit)
                    throw;
                std::this_thread::sleep_for(50ms);
            }
        }
    }
    // Waits until the console loaded its patches.
    bool WaitForOutput(const std::string& text)
    {
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while (Out().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    const std::uint16_t port;

private:
    TestFolder m_folder;
    std::optional<TestProcess> m_process;
};

// A kernel properties file in the folder: the defaults with the values given
// (for --load-properties).
inline std::string KernelPropertiesFile(const TestFolder& folder, const std::map<std::string, std::string>& values)
{
    const std::string path = folder / "kernel_properties.qevl";
    TestProcess save({QEV_CONSOLE, "--save-properties", path}, folder / "save.out", folder / "save.err");
    if (save.Wait() != 0)
        return {};
    std::string text = tqc::testing::ReadAll(path);
    for (const auto& [name, value] : values)
        text = std::regex_replace(text, std::regex("(<name>" + name + "</name>\\s*<value>)[^<]*(</value>)"),
                                  "$01" + value + "$02");  // two digits: a value may begin with one
    std::ofstream(path) << text;
    return path;
}

// The descriptors a process holds by kind: what each one's link in
// /proc/<pid>/fd names, a socket's or a pipe's number left out ("socket",
// "pipe", "anon_inode:[eventfd]", a file's path).
inline std::map<std::string, long> DescriptorKinds(pid_t pid)
{
    std::map<std::string, long> kinds;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && it != end; it.increment(error)) {
        std::error_code gone;  // closed since it was listed
        std::string kind = std::filesystem::read_symlink(it->path(), gone).string();
        if (gone)
            continue;
        for (const char* numbered : {"socket:[", "pipe:["})
            if (kind.rfind(numbered, 0) == 0)
                kind.erase(kind.find(':'));
        ++kinds[kind];
    }
    return kinds;
}

// The kinds that a later reading holds more of, "kind: before -> after" each
// (empty when none grew), for a failure to say what was kept.
inline std::string DescriptorKindsGrown(const std::map<std::string, long>& before,
                                        const std::map<std::string, long>& after)
{
    std::string grown;
    for (const auto& [kind, count] : after) {
        const auto earlier = before.find(kind);
        const long was = earlier == before.end() ? 0 : earlier->second;
        if (count > was)
            grown += (grown.empty() ? "" : ", ") + kind + ": " + std::to_string(was) + " -> " + std::to_string(count);
    }
    return grown;
}

// The eventfds among the kinds: a process's rise to the most objects it waited
// on at once, and the process hub keeps them for reuse.
inline constexpr const char* kEventFdKind = "anon_inode:[eventfd]";
inline long EventFds(const std::map<std::string, long>& kinds)
{
    const auto found = kinds.find(kEventFdKind);
    return found == kinds.end() ? 0L : found->second;
}
inline std::map<std::string, long> WithoutEventFds(std::map<std::string, long> kinds)
{
    kinds.erase(kEventFdKind);
    return kinds;
}
inline long TotalDescriptors(const std::map<std::string, long>& kinds)
{
    long all = 0;
    for (const auto& [kind, count] : kinds)
        all += count;
    return all;
}

template <class T>
std::optional<T> As(const output_value& value)
{
    if (const T* held = boost::get<T>(&value))
        return *held;
    return std::nullopt;
}

// Polls an output until it holds the value (the patch runs on its own clock).
inline bool WaitForOutput(PatchControlChannelClient& channel, const std::string& label, double expected)
{
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < limit) {
        try {
            if (As<double>(channel.GetBlockOutputValue(label, "output")) == expected)
                return true;
        } catch (const RemoteError&) {
            // Not written yet.
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

inline std::string RemoteErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const RemoteError& e) {
        return e.what();
    }
    return "(no error)";
}

// The instance id of the console's demo patch among the open patches (its
// subpatch's inner patch is open too).
inline std::uint64_t OpenDemo(KernelServicesClient& services)
{
    for (std::uint64_t id : services.GetOpenPatches())
        if (services.GetPatchName(id).find("demo.qevx") != std::string::npos)
            return id;
    return 0;
}

// A field of /proc/<pid>/status ("Threads", "VmRSS" in kB).
inline long ProcessStatus(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Under the address sanitizer freed memory waits in its quarantine (and
// ThreadSanitizer keeps shadow memory of its own), so the console's resident
// memory says nothing of what it holds: the memory bounds
// hold in the normal build only (the threads and the serving are checked in
// both).
#if QEV_ADDRESS_SANITIZER || defined(__SANITIZE_THREAD__)
inline constexpr bool kMemoryFiguresHold = false;
#else
inline constexpr bool kMemoryFiguresHold = true;
#endif

}  // namespace Qev::remote
