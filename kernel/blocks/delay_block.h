#pragma once
// The delay: passes every new input value to the output a given time later,
// without holding up the patch. Values wait in a time-ordered queue (equal due
// times in arrival order) and the block asks the engine to wake it when the
// earliest one is due; at most one value leaves per activation.
//
// Pins:
//   parameter "delay"  (kernel, time)     in 100-ns ticks, added to the arrival time; default 0
//   parameter "reset"  (kernel, trigger)  discards the waiting values; run time only
//   input     "input"  (kernel, generic)  read-write: the block takes the input's object content
//   output    "output" (kernel, generic)  inherited from "input"
//
// "reset" only sets a flag that the next execution takes, so it never races
// with an execution in progress.
#include <atomic>
#include <map>

#include "kernel/blocks/kernel_block.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

inline constexpr TIME kDelayDefault = 0;

class CDelayImpl final : public CKernelBlock {
public:
    CDelayImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

    // The number of values waiting.
    std::size_t PendingCount() const { return m_pending.size(); }

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override
    {
        m_delay.reset();
        m_input = nullptr;
    }
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    counted<ITime> m_delay;
    IInputPinSignature* m_input = nullptr;
    IDatatype* m_output = nullptr;
    std::multimap<TIME, counted<IDatatype>> m_pending;
    std::atomic<bool> m_resetRequested{false};
};

}  // namespace Qev
