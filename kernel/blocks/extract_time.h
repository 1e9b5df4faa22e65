#pragma once
// Outputs one time attribute of any input.
//
// Pins:
//   parameter "selector" (kernel, int)  0 Creation time, 1 Presentation time, 2 Duration, 3 Media time,
//                                       4 Media duration, 5 Remaining Time; default 0
//   parameter "mode"     (kernel, int)  0 Actual (the attribute with its fallbacks), 1 Raw; default 0
//   input     "input"    (kernel, generic)
//   output    "time"     (kernel, time)
#include "kernel/blocks/kernel_block.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

// The remaining time of a datatype: its actual media duration less its
// duration and its actual media time; infinite or not set when one of them is.
TIME RemainingTime(TIME mediaDuration, TIME mediaTime, TIME duration);

class CExtractTimeImpl final : public CKernelBlock {
public:
    CExtractTimeImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override
    {
        m_selector.reset();
        m_mode.reset();
    }
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    counted<IInt> m_selector;
    counted<IInt> m_mode;
    counted<IDatatype> m_input;
    counted<ITime> m_output;
};

}  // namespace Qev
