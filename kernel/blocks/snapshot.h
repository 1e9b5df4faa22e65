#pragma once
// The snapshot: one stored copy of a datatype of any class. "load" stores the
// input at the next activation, "reset" replaces the memory by a default value;
// the memory goes to the output at every activation, or only after a command.
//
// Pins:
//   parameter "load", "reset"    (kernel, trigger)  run time only
//   parameter "continuous_output" (kernel, bool)    default true
//   input     "input"            (kernel, generic)  read-write
//   output    "output"           (kernel, generic)  inherited from "input"
#include <atomic>

#include "kernel/blocks/kernel_block.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

inline constexpr bool kSnapshotContinuousDefault = true;

class CSnapshotImpl : public CKernelBlock {
public:
    CSnapshotImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override { m_continuous.reset(); }
    void OnChangedParameter(IParameterPinSignature* parameter) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override
    {
        m_input = nullptr;
        m_output = nullptr;
    }

private:
    void Bind();

    counted<IBool> m_continuous;
    IParameterPinSignature* m_load = nullptr;
    IParameterPinSignature* m_reset = nullptr;
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
    counted<IDatatype> m_memory;
    // Set by the commands (any thread), taken by Execute.
    std::atomic<bool> m_loadPending{false};
    std::atomic<bool> m_resetPending{false};
};

}  // namespace Qev
