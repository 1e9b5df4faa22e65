#pragma once
// CAudioVideoSyncronizer: the registry through which the media file readers
// of the module play in step. One reader is a master: it publishes its media
// time, duration and presentation time under a master id; its slaves, named
// by slave ids, register under that master id, read the master's times and
// report whether they have caught up. One object exists per loaded module
// (ModuleSynchronizer), made when the module is loaded and freed when it is
// unloaded; every operation holds its one recursive lock throughout.
//
// Failures are the logic exception with these texts:
//   RegisterMaster of a known master      "Master already exists"
//   SetMasterTimes of an unknown master   "(MEDIA TIME) Master not found",
//                                         "(DURATION) ...", "(PRESENTATION TIME) ..."
//                                         checked in that order; the values
//                                         stored before the failing one stay
//   GetMediaTime, GetDuration,            "(MEDIATIME) Master not found",
//   GetPresentationTime                   "(DURATION) ...", "(PRESENTATION TIME) ..."
//   GetSlaveFlag of an unknown slave      "Invalid SLAVE id"
//
// Slaves are listed per master in registration order (a slave registered
// twice is listed twice, with one flag); the notification object of each is
// the slave block's on-request activation request, which SetMasterTimes asks
// for one activation, under the lock. The synchroniser holds no reference to
// it. A slave list outlives its master's UnregisterMaster.
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "kernel/objects/pin_info.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/types.h"

namespace Qev {

class CAudioVideoSyncronizer {
public:
    static constexpr TIME kUnknownTime = static_cast<TIME>(0x8000000000000000ull);

    bool MasterExists(const std::string& masterID);
    void RegisterMaster(const std::string& masterID);
    void RegisterSlave(const std::string& masterID, const std::string& slaveID, IBlockActivationRequest* notification);
    void SetMasterTimes(const std::string& masterID, TIME mediaTime, TIME duration, TIME presentationTime);
    TIME GetMediaTime(const std::string& masterID);
    TIME GetDuration(const std::string& masterID);
    TIME GetPresentationTime(const std::string& masterID);
    void SetSlaveFlag(const std::string& slaveID, bool caughtUp);
    bool GetSlaveFlag(const std::string& slaveID);
    bool AllSlavesCaughtUp(const std::string& masterID);
    void UnregisterMaster(const std::string& masterID);
    void UnregisterSlave(const std::string& masterID, const std::string& slaveID);

    // Polls AllSlavesCaughtUp every poll interval until it holds (true) or the
    // limit has passed (false); `abandon` answering true ends the wait early
    // (false).
    bool WaitForSlaves(const std::string& masterID, std::chrono::milliseconds limit,
                       std::chrono::milliseconds poll, const std::function<bool()>& abandon = nullptr);

private:
    using SlaveList = std::list<std::pair<std::string, IBlockActivationRequest*>>;

    std::recursive_mutex m_lock;
    std::map<std::string, SlaveList> m_slaves;
    std::map<std::string, bool> m_slaveFlags;
    std::map<std::string, TIME> m_mediaTimes;
    std::map<std::string, TIME> m_durations;
    std::map<std::string, TIME> m_presentationTimes;
};

// The module's synchroniser.
CAudioVideoSyncronizer& ModuleSynchronizer();

// The warning of a master whose slaves were not all ready within the limit,
// so that the file it was given is dropped: the master id, the limit in
// seconds and the file name.
constexpr const char* kSlavesNotReadyWarning =
    "Master %s: its slaves were not ready within %d s; the file \"%s\" is not opened and the current one stays\n";

// The reader blocks' parameters naming the master ("Master ID", a kernel
// string) and choosing the role ("Syncronization Type", a kernel int of the
// combo 0 "Standalone", 1 "Master", 2 "Slave"); neither changes at run time.
pin_info MasterIdParameterInfo(const std::string& id);
pin_info SyncTypeParameterInfo(const std::string& id);

enum ESyncType : std::int32_t { SYNC_STANDALONE = 0, SYNC_MASTER = 1, SYNC_SLAVE = 2 };

// A reader block takes its role with the module's synchroniser: a master or
// a slave needs an id ("Invalid Master ID"); a slave is activated through the
// request. The role taken: SYNC_STANDALONE for any other type.
std::int32_t RegisterSyncRole(std::int32_t syncType, const std::string& masterID, const std::string& blockID,
                              IBlockActivationRequest* activation);
// Gives the role back.
void UnregisterSyncRole(std::int32_t syncType, const std::string& masterID, const std::string& blockID);

}  // namespace Qev
