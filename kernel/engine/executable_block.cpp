// The hooks of one block as the engine runs them.
#include "kernel/engine/executable_block.h"

#include "kernel/objects/exception_impl.h"
#include "qev/IEngineServices.h"

namespace Qev {

CExecutableBlock::CExecutableBlock(ISchedulingEngine* engine, IEngineServices* services, IBlock* block,
                                   ReportFunction report, DeferredFunction applyDeferred,
                                   IConverterChainFactory* converters, IRunStateTable* table)
    : m_engine(engine),
      m_services(services),
      m_block(CheckCastResult(dynamic_cast<IBlockOperations*>(block))),
      m_info(CheckCastResult(dynamic_cast<CBlockSchedulingInfoImpl*>(m_block->GetSchedulingInfo()))),
      m_report(std::move(report)),
      m_applyDeferred(std::move(applyDeferred)),
      m_state(*m_block, *m_info, converters, m_report, table)
{
}

template <class Hook>
bool CExecutableBlock::Guarded(const Hook& hook)
{
    try {
        return hook();
    } catch (const IException& e) {
        m_report(m_block.get(), e.GetDescription(), CBlockRunState::kError);
        return false;
    }
}

bool CExecutableBlock::IsActivatedByAlarm(std::int32_t kind, TIME time)
{
    return m_info->IsTimeBasedActivation() && kind == 5 && m_info->TimeInfo().IsDue(time);
}

bool CExecutableBlock::Init(std::int32_t runLevel, std::int32_t clockMode)
{
    m_info->SetRunState(2);
    return Guarded([&] {
        m_state.PrepareInit();
        if (!m_block->Init(m_services->GetClock(), m_services, runLevel, clockMode))
            return false;
        m_state.InitLinks();
        return true;
    });
}

bool CExecutableBlock::Check()
{
    return Guarded([&] {
        m_state.PrepareCheck();
        if (!m_block->Check())
            return false;
        m_state.AfterCheck();
        return true;
    });
}

bool CExecutableBlock::Start()
{
    return Guarded([&] { return m_block->Start(); });
}

bool CExecutableBlock::Execute(TIME time, std::int32_t kind, bool* executed)
{
    *executed = m_info->ShouldExecute(time, kind);
    if (!*executed)
        return true;
    m_applyDeferred(m_block.get());
    const bool result = m_state.ExecuteBlock(time, kind);
    if (result)
        m_state.PropagateOutputs(time);
    m_state.SignalSyncOut();
    return result;
}

void CExecutableBlock::Stop()
{
    Guarded([&] {
        m_block->Stop();
        return true;
    });
}

void CExecutableBlock::Done()
{
    Guarded([&] {
        m_state.RestoreGenericOutputs();
        m_block->Done();
        return true;
    });
    m_state.ResetPins();
    m_info->SetRunState(0);
}

}  // namespace Qev
