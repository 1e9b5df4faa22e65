#pragma once
// A network namespace of the test's own, joined to this one by a veth pair with
// private addresses: traffic between the two goes only over the pair. Making
// one needs root (and a system that allows it); Failure() then names the step
// that failed, and the test skips.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "common/files/programs.h"

namespace Qev::remote::testing {

class NetworkNamespace {
public:
    NetworkNamespace()
        : m_name("qevrc" + std::to_string(::getpid())), m_host("qv" + std::to_string(::getpid() % 100000) + "a"),
          m_peer("qv" + std::to_string(::getpid() % 100000) + "b"),
          m_subnet("10.213." + std::to_string(::getpid() % 250) + ".")
    {
        const std::vector<std::vector<std::string>> steps{
            {"ip", "netns", "add", m_name},
            {"ip", "link", "add", m_host, "type", "veth", "peer", "name", m_peer},
            {"ip", "link", "set", m_peer, "netns", m_name},
            {"ip", "addr", "add", HostAddress() + "/30", "dev", m_host},
            {"ip", "link", "set", m_host, "up"},
            {"ip", "netns", "exec", m_name, "ip", "addr", "add", PeerAddress() + "/30", "dev", m_peer},
            {"ip", "netns", "exec", m_name, "ip", "link", "set", m_peer, "up"},
            {"ip", "netns", "exec", m_name, "ip", "link", "set", "lo", "up"},
        };
        for (const std::vector<std::string>& step : steps) {
            if (Quietly(step) != 0) {
                for (const std::string& word : step)
                    m_failure += (m_failure.empty() ? "" : " ") + word;
                return;
            }
        }
    }
    ~NetworkNamespace()
    {
        Quietly({"ip", "netns", "del", m_name});
        Quietly({"ip", "link", "del", m_host});
    }
    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;

    const std::string& Failure() const { return m_failure; }
    const std::string& Name() const { return m_name; }
    // This side's address, and the namespace's.
    std::string HostAddress() const { return m_subnet + "1"; }
    std::string PeerAddress() const { return m_subnet + "2"; }
    // A command line that runs `arguments` inside the namespace.
    std::vector<std::string> Command(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> command{"/usr/sbin/ip", "netns", "exec", m_name};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return command;
    }

    // While it lives, the sockets the calling thread makes belong to the
    // namespace (those made before keep theirs).
    class Entered {
    public:
        explicit Entered(const NetworkNamespace& ns)
            : m_own(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC))
        {
            const int target = ::open(("/run/netns/" + ns.Name()).c_str(), O_RDONLY | O_CLOEXEC);
            m_entered = m_own >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
            if (target >= 0)
                ::close(target);
        }
        ~Entered()
        {
            if (m_entered)
                ::setns(m_own, CLONE_NEWNET);
            if (m_own >= 0)
                ::close(m_own);
        }
        Entered(const Entered&) = delete;
        Entered& operator=(const Entered&) = delete;
        bool Ok() const { return m_entered; }

    private:
        int m_own;
        bool m_entered = false;
    };

private:
    static int Quietly(std::vector<std::string> arguments)
    {
        tqc::ProgramOptions quiet;
        quiet.out = quiet.err = tqc::ProgramStream::kDiscard;
        return tqc::RunProgram(std::move(arguments), quiet);
    }
    std::string m_name, m_host, m_peer, m_subnet, m_failure;
};

}  // namespace Qev::remote::testing
