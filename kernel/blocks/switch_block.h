#pragma once
// The switch: passes each input change to the output (by swap) while its
// condition is true, and leaves the output alone while it is false. "toggle",
// "open" (interrupt the flow) and "close" (let it flow) change the condition.
//
// Pins:
//   parameter "condition" (kernel, bool)     default true
//   parameter "toggle", "open", "close" (kernel, trigger)
//   input     "input"     (kernel, generic)  read-write
//   output    "output"    (kernel, generic)  inherited from "input"
#include "kernel/blocks/kernel_block.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

inline constexpr bool kSwitchConditionDefault = true;

class CSwitchImpl : public CKernelBlock {
public:
    CSwitchImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override { m_condition.reset(); }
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
    void SetCondition(bool value);

    counted<IBool> m_condition;
    IParameterPinSignature* m_conditionParameter = nullptr;
    IParameterPinSignature* m_toggle = nullptr;
    IParameterPinSignature* m_open = nullptr;
    IParameterPinSignature* m_close = nullptr;
    IDatatype* m_input = nullptr;
    IDatatype* m_output = nullptr;
};

}  // namespace Qev
