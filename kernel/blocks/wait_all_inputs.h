#pragma once
// Wait all inputs changed: copies every input to its output, all at once, only
// when each input has received a new value since the last firing, optionally
// only when the new values were created within "period" of each other.
//
// Pins:
//   parameter "num_inputs"        (kernel, int)      2 ... 256, design time only; default 2
//   parameter "period"            (kernel, time)     maximum spread of the creation times; 0: none
//   inputs    "input_1" ... "input_N"   (kernel, generic)  triggering
//   outputs   "output_1" ... "output_N" (kernel, generic)  inherited from "input_1"
#include <string>
#include <vector>

#include "kernel/blocks/kernel_block.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CAllInputsChangedImpl : public CKernelBlock {
public:
    CAllInputsChangedImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override
    {
        m_count.reset();
        m_period.reset();
    }
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void AddPair(int position);
    void RemovePair(int position);

    counted<IInt> m_count;
    counted<ITime> m_period;
    std::int32_t m_pinCount = 0;
    std::vector<TIME> m_lastTimes;
    std::vector<IDatatype*> m_inputs;
    std::vector<IDatatype*> m_outputs;
};

}  // namespace Qev
