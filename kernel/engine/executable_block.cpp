// The hooks of one block as the engine runs them.
#include "kernel/engine/executable_block.h"

#include <cxxabi.h>

#include <span>

#include "kernel/engine/huge_pages.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/profiling.h"
#include "kernel/patch/block_impl_base.h"
#include "kernel/patch/pass_kinds.h"
#include "kernel/patch/patch_model_support.h"
#include "kernel/objects/remembered_cast.h"
#include "qev/IEngineServices.h"

namespace Qev {

CExecutableBlock::CExecutableBlock(IBlock* block, const Run& run)
    : m_block(CheckCastResult(remembered_cast<IBlockOperations>(block))),
      m_info(CheckCastResult(remembered_cast<CBlockSchedulingInfoImpl>(m_block->GetSchedulingInfo()))),
      m_run(run),
      m_state(*m_block, *m_info, run)
{
}

void CExecutableBlock::ReportCurrentException(const char* method) noexcept
{
    try {
        try {
            throw;
        } catch (const IException& e) {
            m_run.report(m_block.get(), e.GetDescription(), CBlockRunState::kError);
        } catch (const std::exception& e) {
            m_run.report(m_block.get(), e.what(), CBlockRunState::kError);
        } catch (...) {
            const char* label = PatchModelServices(m_block->GetKernelServices()).GetBlockLabel(m_block.get());
            m_run.report(m_block.get(),
                     block_detail::UnhandledExceptionText(TextOrEmpty(label), block_detail::CurrentExceptionType(),
                                                          method, ""),
                     CBlockRunState::kError);
        }
    } catch (...) {
        // A report that cannot be made is dropped; the failure stands.
    }
}

template <class Step>
bool CExecutableBlock::Reported(const char* method, const Step& step)
{
    try {
        return step();
    } catch (abi::__forced_unwind&) {
        throw;  // a thread being cancelled goes on unwinding
    } catch (...) {
        ReportCurrentException(method);
        return false;
    }
}

template <class Step>
bool CExecutableBlock::Guarded(const char* method, profiling::Phase phase, const Step& step)
{
    profiling_scope all(m_state.ProfilingEntry(phase, false), 1);
    if (Reported(method, step))
        return true;
    all.cancel();
    return false;
}

template <class Hook>
bool CExecutableBlock::UserHook(profiling::Phase phase, const Hook& hook)
{
    profiling_scope user(m_state.ProfilingEntry(phase, true), 1);
    const bool result = hook();
    if (!result)
        user.cancel();
    return result;
}

bool CExecutableBlock::ShouldExecute(TIME time, std::int32_t kind)
{
    if (m_run.activationGeneration) {
        const std::uint64_t generation = m_run.activationGeneration->load(std::memory_order_acquire);
        if (m_activation.generation != generation)
            KeepActivation(generation);
        if (m_activation.onInputsOnly)
            return m_info->ShouldExecuteOnInputs(
                kind, std::span<const CBlockInputPinImpl* const>(m_activation.pins.data(), m_activation.pinCount));
    }
    return m_info->ShouldExecute(time, kind);
}

void CExecutableBlock::KeepActivation(std::uint64_t generation)
{
    m_activation = {};
    m_activation.generation = generation;
    const CEventBasedActivationInfoImpl& event = m_info->EventInfo();
    if (!m_info->IsActivatedByInputsAlone() || event.ActivatingPinCount() > m_activation.pins.size())
        return;
    m_activation.pinCount = static_cast<std::uint8_t>(event.ActivatingPinCount());
    for (std::uint8_t i = 0; i < m_activation.pinCount; ++i)
        m_activation.pins[i] = event.ActivatingPin(i);
    m_activation.onInputsOnly = true;
}

bool CExecutableBlock::IsActivatedByAlarm(std::int32_t kind, TIME time)
{
    return m_info->IsTimeBasedActivation() && kind == PASS_ALARM && m_info->TimeInfo().IsDue(time);
}

void CExecutableBlock::Attach()
{
    m_info->AttachEngine(m_run.engine);
    m_state.FindProfilingEntries();
}

void CExecutableBlock::Detach()
{
    m_state.LeaveProfilingEntries();
    Reported("Detach", [&] {
        m_info->AttachEngine(nullptr);
        return true;
    });
}

bool CExecutableBlock::Init(std::int32_t runLevel, std::int32_t clockMode)
{
    m_info->SetRunState(2);
    return Guarded("Init", profiling::kInit, [&] {
        m_state.PrepareInit();
        if (!UserHook(profiling::kInit,
                      [&] { return m_block->Init(m_run.services->GetClock(), m_run.services, runLevel, clockMode); }))
            return false;
        m_state.InitLinks();
        return true;
    });
}

bool CExecutableBlock::Check()
{
    return Guarded("Check", profiling::kCheck, [&] {
        m_state.PrepareCheck();
        if (!UserHook(profiling::kCheck, [&] { return m_block->Check(); }))
            return false;
        m_state.AfterCheck();
        return true;
    });
}

bool CExecutableBlock::Start()
{
    return Guarded("Start", profiling::kStart,
                   [&] { return UserHook(profiling::kStart, [&] { return m_block->Start(); }); });
}

bool CExecutableBlock::Execute(TIME time, std::int32_t kind, bool* executed, std::int64_t& lastCount)
{
    // The bracket of an activation that follows another one starts where that
    // one's ended: the two share a reading of the counter.
    const std::int64_t previous = lastCount;
    lastCount = kNoCount;
    // The activation test may ask the block (its predicate).
    *executed = false;
    if (!Reported("Execute", [&] {
            *executed = ShouldExecute(time, kind);
            return true;
        }))
        return false;
    if (!*executed)
        return true;
    // Timed with the fast counter rather than a profiling scope: an activation
    // takes no reference and asks nothing of its thread.
    const bool timed = m_state.TimesActivations(false);
    const std::int64_t start = !timed ? 0 : previous != kNoCount ? previous : tqc::fast_counter();
    const bool result = Reported("Execute", [&] {
        if (!m_run.deferredCount || m_run.deferredCount->load(std::memory_order_acquire) != 0)
            m_run.applyDeferred(m_block.get());
        if (!m_state.ExecuteBlock(time, kind))
            return false;
        m_state.PropagateOutputs(time);
        m_state.SignalSyncOut();
        return true;
    });
    if (result && timed)
        lastCount = m_state.AddActivationSample(false, start);
    return result;
}

void CExecutableBlock::AddPassAddresses(CHugePageRegions& regions) const
{
    regions.Add({this, m_block.get(), m_info, m_info->EventInfoAddress()});
    m_state.AddPassAddresses(regions);
}

void CExecutableBlock::Prefetch(int stage) const noexcept
{
    switch (stage) {
    case 0:
        __builtin_prefetch(m_info);
        __builtin_prefetch(reinterpret_cast<const char*>(m_info) + 64);
        __builtin_prefetch(reinterpret_cast<const char*>(m_info) + 128);
        // The block's own members that its Execute reads lie within its
        // first lines.
        for (int line = 0; line < 6; ++line)
            __builtin_prefetch(reinterpret_cast<const char*>(m_block.get()) + line * 64);
        break;
    case 1:
        if (m_activation.onInputsOnly) {
            for (std::uint8_t i = 0; i < m_activation.pinCount; ++i)
                m_activation.pins[i]->PrefetchChanged();
            break;
        }
        __builtin_prefetch(m_info->EventInfoAddress());
        __builtin_prefetch(reinterpret_cast<const char*>(m_info->EventInfoAddress()) + 64);
        break;
    default:
        if (!m_activation.onInputsOnly)
            m_info->PrefetchActivation();
        break;
    }
    m_state.Prefetch(stage);
}

void CExecutableBlock::Stop()
{
    Guarded("Stop", profiling::kStop, [&] {
        return UserHook(profiling::kStop, [&] {
            m_block->Stop();
            return true;
        });
    });
}

void CExecutableBlock::Done()
{
    Guarded("Done", profiling::kDone, [&] {
        m_state.RestoreGenericOutputs();
        return UserHook(profiling::kDone, [&] {
            m_block->Done();
            return true;
        });
    });
    // Whatever the hook did, the run ends here for the block.
    m_info->SetRunState(0);
    Reported("Done", [&] {
        m_state.ResetPins();
        return true;
    });
}

}  // namespace Qev
