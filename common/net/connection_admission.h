#pragma once
// What a listener of the system keeps of the connections it holds, so that no
// peer can lock the others out: caps on the connections open at once, in all
// and from one peer address, each with the text of its refusal, and, where the
// listener allows it, the displacement of the connection that has waited
// longest without asking anything (idle since it connected, or dripping a
// request it never finishes) in favour of a new one, so that idle
// connections never keep a well-behaved client out.
//
// A connection is admitted as waiting (it may be displaced) and marked busy
// once it has asked something whole; its standing (how far it has proven
// itself, raised by its owner: say, past its handshake, then served), then its
// activity times, order the waiting ones, the lowest and idlest first. A listener whose connections go back to waiting between their
// requests (MarkWaiting) may have the cap per address count only the busy
// ones: a peer then holds that cap only with connections that are in the
// middle of a request, and its idle ones go at the overall cap, idlest first.
// The table itself takes no lock: its owner serialises the calls.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace tqc::net {

class ConnectionAdmission {
public:
    using Clock = std::chrono::steady_clock;
    using Id = std::uint64_t;

    struct Limits {
        std::size_t overall = 64;
        std::size_t perAddress = 32;
        // Whether a connection at a cap displaces the waiting one idle longest
        // (of the same address at the address's cap) instead of being refused.
        bool displaceWaiting = true;
        // Whether the cap per address counts only the busy connections.
        bool perAddressCountsBusyOnly = false;
        // Said with a refusal: when to try again, in seconds (0: not said).
        std::uint32_t retrySeconds = 0;
    };

    enum class Cap { kNone, kOverall, kAddress };

    struct Decision {
        bool admitted = false;
        Id id = 0;                     // the new connection's, when admitted
        std::optional<Id> displaced;   // a waiting connection to close now
        Cap cap = Cap::kNone;          // the cap reached, admitted or not
        std::string refusal;           // why not, when refused: "<n> connections ..."
        std::uint32_t retrySeconds = 0;  // when refused: when to try again (0: not said)
    };

    explicit ConnectionAdmission(Limits limits) : m_limits(limits) {}

    Decision Admit(const std::string& peer, Clock::time_point now = Clock::now());
    // Something arrived from the connection: it waited this little.
    void Touch(Id id, Clock::time_point now = Clock::now());
    // It asked something whole: no longer displaced.
    void MarkBusy(Id id);
    // It has been answered and asks nothing now: displaced again, as idle
    // from then on.
    void MarkWaiting(Id id, Clock::time_point now = Clock::now());
    // Its standing rises (never falls): among waiting connections, those of
    // a lower standing are displaced first.
    void Raise(Id id, std::uint8_t standing);
    void Release(Id id);

    std::size_t Count() const { return m_connections.size(); }
    std::size_t CountFrom(const std::string& peer) const;
    std::size_t BusyFrom(const std::string& peer) const;

private:
    struct Entry {
        std::string peer;
        Clock::time_point lastActivity;
        bool busy = false;
        std::uint8_t standing = 0;
    };
    // The waiting connection of the lowest standing idle longest, of the peer
    // when one is named.
    std::optional<Id> IdlestWaiting(const std::string* peer) const;

    Limits m_limits;
    std::map<Id, Entry> m_connections;
    std::map<std::string, std::size_t> m_perAddress;
    std::map<std::string, std::size_t> m_busyPerAddress;
    Id m_next = 1;
};

}  // namespace tqc::net
