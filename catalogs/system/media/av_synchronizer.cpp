#include "catalogs/system/media/av_synchronizer.h"

#include <thread>

#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

TIME Stored(const std::map<std::string, TIME>& times, const std::string& masterID, const char* missing)
{
    const auto found = times.find(masterID);
    if (found == times.end())
        throw CLogicExceptionImpl("%s", missing);
    return found->second;
}

void Store(std::map<std::string, TIME>& times, const std::string& masterID, TIME value, const char* missing)
{
    const auto found = times.find(masterID);
    if (found == times.end())
        throw CLogicExceptionImpl("%s", missing);
    found->second = value;
}

// Made when the module is loaded, freed when it is unloaded.
CAudioVideoSyncronizer g_synchronizer;

}  // namespace

CAudioVideoSyncronizer& ModuleSynchronizer() { return g_synchronizer; }

bool CAudioVideoSyncronizer::MasterExists(const std::string& masterID)
{
    std::lock_guard lock(m_lock);
    return m_mediaTimes.count(masterID) > 0;
}

void CAudioVideoSyncronizer::RegisterMaster(const std::string& masterID)
{
    std::lock_guard lock(m_lock);
    if (MasterExists(masterID))
        throw CLogicExceptionImpl("Master already exists");
    m_mediaTimes[masterID] = kUnknownTime;
    m_durations[masterID] = kUnknownTime;
    m_presentationTimes[masterID] = kUnknownTime;
}

void CAudioVideoSyncronizer::RegisterSlave(const std::string& masterID, const std::string& slaveID,
                                           IBlockActivationRequest* notification)
{
    std::lock_guard lock(m_lock);
    m_slaves[masterID].emplace_back(slaveID, notification);
    m_slaveFlags[slaveID] = false;
}

void CAudioVideoSyncronizer::SetMasterTimes(const std::string& masterID, TIME mediaTime, TIME duration,
                                            TIME presentationTime)
{
    std::lock_guard lock(m_lock);
    Store(m_mediaTimes, masterID, mediaTime, "(MEDIA TIME) Master not found");
    Store(m_durations, masterID, duration, "(DURATION) Master not found");
    Store(m_presentationTimes, masterID, presentationTime, "(PRESENTATION TIME) Master not found");
    const auto slaves = m_slaves.find(masterID);
    if (slaves == m_slaves.end())
        return;
    for (const auto& [slaveID, notification] : slaves->second)
        if (notification)
            notification->RequestActivation();
}

TIME CAudioVideoSyncronizer::GetMediaTime(const std::string& masterID)
{
    std::lock_guard lock(m_lock);
    return Stored(m_mediaTimes, masterID, "(MEDIATIME) Master not found");
}

TIME CAudioVideoSyncronizer::GetDuration(const std::string& masterID)
{
    std::lock_guard lock(m_lock);
    return Stored(m_durations, masterID, "(DURATION) Master not found");
}

TIME CAudioVideoSyncronizer::GetPresentationTime(const std::string& masterID)
{
    std::lock_guard lock(m_lock);
    return Stored(m_presentationTimes, masterID, "(PRESENTATION TIME) Master not found");
}

void CAudioVideoSyncronizer::SetSlaveFlag(const std::string& slaveID, bool caughtUp)
{
    std::lock_guard lock(m_lock);
    if (const auto found = m_slaveFlags.find(slaveID); found != m_slaveFlags.end())
        found->second = caughtUp;
}

bool CAudioVideoSyncronizer::GetSlaveFlag(const std::string& slaveID)
{
    std::lock_guard lock(m_lock);
    const auto found = m_slaveFlags.find(slaveID);
    if (found == m_slaveFlags.end())
        throw CLogicExceptionImpl("Invalid SLAVE id");
    return found->second;
}

bool CAudioVideoSyncronizer::AllSlavesCaughtUp(const std::string& masterID)
{
    std::lock_guard lock(m_lock);
    const auto slaves = m_slaves.find(masterID);
    if (slaves == m_slaves.end())
        return true;
    for (const auto& slave : slaves->second)
        if (!GetSlaveFlag(slave.first))
            return false;
    return true;
}

void CAudioVideoSyncronizer::UnregisterMaster(const std::string& masterID)
{
    std::lock_guard lock(m_lock);
    m_mediaTimes.erase(masterID);
    m_durations.erase(masterID);
    m_presentationTimes.erase(masterID);
}

void CAudioVideoSyncronizer::UnregisterSlave(const std::string& masterID, const std::string& slaveID)
{
    std::lock_guard lock(m_lock);
    if (const auto slaves = m_slaves.find(masterID); slaves != m_slaves.end()) {
        for (auto slave = slaves->second.begin(); slave != slaves->second.end(); ++slave) {
            if (slave->first == slaveID) {
                slaves->second.erase(slave);
                return;
            }
        }
    }
    m_slaveFlags.erase(slaveID);
}

bool CAudioVideoSyncronizer::WaitForSlaves(const std::string& masterID, std::chrono::milliseconds limit,
                                           std::chrono::milliseconds poll, const std::function<bool()>& abandon)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (AllSlavesCaughtUp(masterID))
            return true;
        if ((abandon && abandon()) || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(poll);
    }
}

pin_info MasterIdParameterInfo(const std::string& id)
{
    pin_info info(id);
    info.name("Master ID").description("Master identifier").string_type().run_time(false);
    return info;
}

pin_info SyncTypeParameterInfo(const std::string& id)
{
    pin_info info(id);
    info.name("Syncronization Type").description("Set the type of syncronization").run_time(false);
    info.combo({"Standalone", "Master", "Slave"}, true, true);
    return info;
}

std::int32_t RegisterSyncRole(std::int32_t syncType, const std::string& masterID, const std::string& blockID,
                              IBlockActivationRequest* activation)
{
    if (syncType != SYNC_MASTER && syncType != SYNC_SLAVE)
        return SYNC_STANDALONE;
    if (masterID.empty())
        throw CLogicExceptionImpl("Invalid Master ID");
    if (syncType == SYNC_MASTER)
        ModuleSynchronizer().RegisterMaster(masterID);
    else
        ModuleSynchronizer().RegisterSlave(masterID, blockID, activation);
    return syncType;
}

void UnregisterSyncRole(std::int32_t syncType, const std::string& masterID, const std::string& blockID)
{
    if (masterID.empty())
        return;
    if (syncType == SYNC_MASTER)
        ModuleSynchronizer().UnregisterMaster(masterID);
    else if (syncType == SYNC_SLAVE)
        ModuleSynchronizer().UnregisterSlave(masterID, blockID);
}

}  // namespace Qev
