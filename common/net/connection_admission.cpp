#include "common/net/connection_admission.h"

namespace tqc::net {

ConnectionAdmission::Decision ConnectionAdmission::Admit(const std::string& peer, Clock::time_point now)
{
    Decision decision;
    const std::size_t fromPeer = CountFrom(peer);
    if (m_connections.size() >= m_limits.overall) {
        decision.cap = Cap::kOverall;
        decision.displaced = m_limits.displaceWaiting ? IdlestWaiting(nullptr) : std::nullopt;
        if (!decision.displaced) {
            decision.refusal = std::to_string(m_connections.size()) +
                               " connections are open, the most the server takes";
            return decision;
        }
    } else if (fromPeer >= m_limits.perAddress) {
        decision.cap = Cap::kAddress;
        decision.displaced = m_limits.displaceWaiting ? IdlestWaiting(&peer) : std::nullopt;
        if (!decision.displaced) {
            decision.refusal = std::to_string(fromPeer) +
                               " connections from that address are open, the most the server takes from one address";
            return decision;
        }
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
    if (auto it = m_connections.find(id); it != m_connections.end())
        it->second.busy = true;
}

void ConnectionAdmission::Release(Id id)
{
    auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    if (auto peer = m_perAddress.find(it->second.peer); peer != m_perAddress.end() && --peer->second == 0)
        m_perAddress.erase(peer);
    m_connections.erase(it);
}

std::size_t ConnectionAdmission::CountFrom(const std::string& peer) const
{
    const auto it = m_perAddress.find(peer);
    return it == m_perAddress.end() ? 0 : it->second;
}

std::optional<ConnectionAdmission::Id> ConnectionAdmission::IdlestWaiting(const std::string* peer) const
{
    std::optional<Id> idlest;
    Clock::time_point oldest = Clock::time_point::max();
    for (const auto& [id, entry] : m_connections) {
        if (entry.busy || (peer && entry.peer != *peer))
            continue;
        if (entry.lastActivity < oldest) {
            oldest = entry.lastActivity;
            idlest = id;
        }
    }
    return idlest;
}

}  // namespace tqc::net
