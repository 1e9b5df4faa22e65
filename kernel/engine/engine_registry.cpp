#include "kernel/engine/engine_registry.h"

#include <algorithm>

#include "kernel/engine/engine_impl.h"

namespace Qev {

void CEngineRegistry::Add(CEngineImpl* engine)
{
    const std::lock_guard lock(m_lock);
    m_engines.push_back(engine);
}

void CEngineRegistry::Remove(CEngineImpl* engine)
{
    const std::lock_guard lock(m_lock);
    std::erase(m_engines, engine);
}

void CEngineRegistry::RequestStopOfAll()
{
    const std::lock_guard lock(m_lock);
    for (CEngineImpl* engine : m_engines)
        engine->RequestStop();
}

bool CEngineRegistry::GetAnyCallInProgress(SEngineCallInProgress* call) const
{
    const std::lock_guard lock(m_lock);
    return std::any_of(m_engines.begin(), m_engines.end(),
                       [call](const CEngineImpl* engine) { return engine->GetCallInProgress(call); });
}

}  // namespace Qev
