#pragma once
// The executable of one block of a compiled patch: it brackets each of the
// block's hooks with the block's scheduling info, and reports the kernel
// exceptions that a hook lets out as errors of the block.
#include <functional>
#include <string>

#include "kernel/engine/block_run_state.h"
#include "kernel/engine/executable_object.h"
#include "kernel/patch/counted.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "qev/IBlockOperations.h"

namespace Qev {

class IEngineServices;

class CExecutableBlock final : public CExecutableObject {
public:
    using ReportFunction = CBlockRunState::ReportFunction;
    // Runs the calls deferred for the block just before it executes.
    using DeferredFunction = std::function<void(IBlock* block)>;

    // The block's scheduling info must be the kernel's own (else the cast
    // exception).
    CExecutableBlock(ISchedulingEngine* engine, IEngineServices* services, IBlock* block, ReportFunction report,
                     DeferredFunction applyDeferred, IConverterChainFactory* converters = nullptr,
                     IRunStateTable* table = nullptr);

    void RefreshLatency() override {}
    bool IsActivatedByAlarm(std::int32_t kind, TIME time) override;
    IBlock* GetBlock() override { return m_block.get(); }
    void Attach() override { m_info->AttachEngine(m_engine); }
    bool Init(std::int32_t runLevel, std::int32_t clockMode) override;
    bool Check() override;
    bool Start() override;
    bool Execute(TIME time, std::int32_t kind, bool* executed) override;
    void Stop() override;
    void Done() override;
    void Detach() override { m_info->AttachEngine(nullptr); }

    CBlockSchedulingInfoImpl& Info() const { return *m_info; }
    const CBlockRunState& RunState() const { return m_state; }
    CBlockRunState& RunState() { return m_state; }

private:
    // The hook's result; a kernel exception is reported and counts as failure.
    template <class Hook>
    bool Guarded(const Hook& hook);

    ISchedulingEngine* m_engine;
    IEngineServices* m_services;
    counted<IBlockOperations> m_block;
    CBlockSchedulingInfoImpl* m_info;
    ReportFunction m_report;
    DeferredFunction m_applyDeferred;
    CBlockRunState m_state;
};

}  // namespace Qev
