#pragma once
// The engines a kernel made that are alive, so that a host ending the whole
// kernel (its remote-control server's engines among them) can ask every one
// to stop and name the block call that any of them still waits for.
#include <mutex>
#include <vector>

#include "qev/IEngineStop.h"

namespace Qev {

class CEngineImpl;

class CEngineRegistry {
public:
    // From the engine's construction to the end of its destruction.
    void Add(CEngineImpl* engine);
    void Remove(CEngineImpl* engine);
    // The stop request of every engine alive (see IEngineStop::RequestStop).
    void RequestStopOfAll();
    // The block call that an engine alive is in, the first found in the order
    // the engines were made; false when none is in one.
    bool GetAnyCallInProgress(SEngineCallInProgress* call) const;

private:
    mutable std::mutex m_lock;  // also held while an engine is asked
    std::vector<CEngineImpl*> m_engines;
};

}  // namespace Qev
