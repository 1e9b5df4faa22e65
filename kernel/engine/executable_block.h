#pragma once
// The executable of one block of a compiled patch: it brackets each of the
// block's hooks with the block's scheduling info and its profiling entries,
// and reports whatever a hook or the engine's work around it lets out as a
// failure of the block, so that no exception of a block reaches the engine's
// threads.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kernel/engine/block_run_state.h"
#include "kernel/engine/executable_object.h"
#include "kernel/patch/counted.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "qev/IBlockOperations.h"

namespace Qev {

class IEngineServices;

// Aligned to a cache line: an activation reads the first lines (see
// CEngineRunner::ExecuteFrom).
class alignas(64) CExecutableBlock final : public CExecutableObject {
public:
    using ReportFunction = CBlockRunState::ReportFunction;
    // Runs the calls deferred for the block just before it executes.
    using DeferredFunction = std::function<void(IBlock* block)>;

    // What the executables of one run share, kept once for all of them by
    // the engine (it outlives them).
    //
    // The activation generation is the count that the engine raises whenever
    // a block's activation changes (kinds, activating inputs, sync-in mode):
    // an executable keeps what the activation test of a block that runs on
    // its inputs' new data alone reads, and reads the scheduling info again
    // when the count has moved. Without it every test asks the scheduling
    // info. The deferred count is the count of deferred calls queued for the
    // run: the deferred-call function runs only while it is not zero; without
    // it, before every execution.
    struct Run : CBlockRunState::Shared {
        ISchedulingEngine* engine = nullptr;
        IEngineServices* services = nullptr;
        DeferredFunction applyDeferred;
        const std::atomic<std::uint64_t>* activationGeneration = nullptr;
        const std::atomic<std::size_t>* deferredCount = nullptr;
    };

    // The block's scheduling info must be the kernel's own (else the cast
    // exception).
    CExecutableBlock(IBlock* block, const Run& run);

    void RefreshLatency() override {}
    bool IsActivatedByAlarm(std::int32_t kind, TIME time) override;
    IBlock* GetBlock() override { return m_block.get(); }
    // Attaching lets a failure out (Initialize reports it); detaching reports it
    // and always leaves the block detached.
    void Attach() override;
    bool Init(std::int32_t runLevel, std::int32_t clockMode) override;
    bool Check() override;
    bool Start() override;
    bool Execute(TIME time, std::int32_t kind, bool* executed, std::int64_t& lastCount) override;
    void Prefetch(int stage) const noexcept override;
    void AddPassAddresses(CHugePageRegions& regions) const override;
    void Stop() override;
    void Done() override;
    void Detach() override;

    CBlockSchedulingInfoImpl& Info() const { return *m_info; }
    const CBlockRunState& RunState() const { return m_state; }
    CBlockRunState& RunState() { return m_state; }

private:
    // The step's result; an exception is reported and counts as failure.
    template <class Step>
    bool Reported(const char* method, const Step& step);
    // The same, timed into the phase's "profiler::all" entry when it
    // succeeds.
    template <class Step>
    bool Guarded(const char* method, profiling::Phase phase, const Step& step);
    // The block's own hook, timed into the phase's "profiler::user" entry when
    // it succeeds.
    template <class Hook>
    bool UserHook(profiling::Phase phase, const Hook& hook);
    // Inside a catch block: reports the exception being handled.
    void ReportCurrentException(const char* method) noexcept;
    bool ShouldExecute(TIME time, std::int32_t kind);
    void KeepActivation(std::uint64_t generation);

    static constexpr std::uint64_t kNoGeneration = ~std::uint64_t{0};
    // A block activated by new data at its inputs alone: its activating input
    // pins (few), as of that generation.
    struct KeptActivation {
        std::uint64_t generation = kNoGeneration;
        std::array<const CBlockInputPinImpl*, 2> pins{};
        std::uint8_t pinCount = 0;
        bool onInputsOnly = false;
    };

    // What an activation reads and writes first, within the executable's
    // first lines (see CEngineRunner::ExecuteFrom).
    counted<IBlockOperations> m_block;
    CBlockSchedulingInfoImpl* m_info;
    const Run& m_run;
    KeptActivation m_activation;
    CBlockRunState m_state;
};

}  // namespace Qev
