#include "common/net/connection_admission.h"

namespace tqc::net {

ConnectionAdmission::Decision ConnectionAdmission::Admit(const std::string& peer, Clock::time_point now)
{
    Decision decision;
    const auto refuse = [&](std::string why) {
        decision.refusal = std::move(why);
        decision.retrySeconds = m_limits.retrySeconds;
        return decision;
    };
    const std::size_t fromPeer = m_limits.perAddressCountsBusyOnly ? BusyFrom(peer) : CountFrom(peer);
    if (m_connections.size() >= m_limits.overall) {
        decision.cap = Cap::kOverall;
        decision.displaced = m_limits.displaceWaiting ? IdlestWaiting(nullptr) : std::nullopt;
        if (!decision.displaced)
            return refuse(std::to_string(m_connections.size()) + " connections are open, the most the server takes");
    } else if (fromPeer >= m_limits.perAddress) {
        decision.cap = Cap::kAddress;
        // Counting the busy ones only, a waiting one would make no room.
        decision.displaced = m_limits.displaceWaiting && !m_limits.perAddressCountsBusyOnly ? IdlestWaiting(&peer)
                                                                                            : std::nullopt;
        if (!decision.displaced)
            return refuse(std::to_string(fromPeer) +
                          (m_limits.perAddressCountsBusyOnly
                               ? " connections from that address are in the middle of a request, the most the server "
                                 "takes from one address"
                               : " connections from that address are open, the most the server takes from one address"));
    }
    if (decision.displaced)
        Release(*decision.displaced);
    decision.admitted = true;
    decision.id = m_next++;
    m_connections[decision.id] = Entry{peer, now, false};
    ++m_perAddress[peer];
    return decision;
}

void ConnectionAdmission::Touch(Id id, Clock::time_point now)
{
    if (auto it = m_connections.find(id); it != m_connections.end())
        it->second.lastActivity = now;
}

void ConnectionAdmission::MarkBusy(Id id)
{
    if (auto it = m_connections.find(id); it != m_connections.end() && !it->second.busy) {
        it->second.busy = true;
        ++m_busyPerAddress[it->second.peer];
    }
}

void ConnectionAdmission::MarkWaiting(Id id, Clock::time_point now)
{
    auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    it->second.lastActivity = now;
    if (!it->second.busy)
        return;
    it->second.busy = false;
    if (auto busy = m_busyPerAddress.find(it->second.peer); busy != m_busyPerAddress.end() && --busy->second == 0)
        m_busyPerAddress.erase(busy);
}

void ConnectionAdmission::Raise(Id id, std::uint8_t standing)
{
    if (auto it = m_connections.find(id); it != m_connections.end() && it->second.standing < standing)
        it->second.standing = standing;
}

void ConnectionAdmission::Release(Id id)
{
    auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    if (it->second.busy)
        if (auto busy = m_busyPerAddress.find(it->second.peer); busy != m_busyPerAddress.end() && --busy->second == 0)
            m_busyPerAddress.erase(busy);
    if (auto peer = m_perAddress.find(it->second.peer); peer != m_perAddress.end() && --peer->second == 0)
        m_perAddress.erase(peer);
    m_connections.erase(it);
}

std::size_t ConnectionAdmission::BusyFrom(const std::string& peer) const
{
    const auto it = m_busyPerAddress.find(peer);
    return it == m_busyPerAddress.end() ? 0 : it->second;
}

std::size_t ConnectionAdmission::CountFrom(const std::string& peer) const
{
    const auto it = m_perAddress.find(peer);
    return it == m_perAddress.end() ? 0 : it->second;
}

std::optional<ConnectionAdmission::Id> ConnectionAdmission::IdlestWaiting(const std::string* peer) const
{
    std::optional<Id> idlest;
    const Entry* chosen = nullptr;
    for (const auto& [id, entry] : m_connections) {
        if (entry.busy || (peer && entry.peer != *peer))
            continue;
        if (!chosen || entry.standing < chosen->standing ||
            (entry.standing == chosen->standing && entry.lastActivity < chosen->lastActivity)) {
            chosen = &entry;
            idlest = id;
        }
    }
    return idlest;
}

}  // namespace tqc::net
