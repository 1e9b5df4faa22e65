#pragma once
// The subpatch output pin block: inside an inner patch it stands for one output
// of the subpatch block. Each new value on its input "input" is captured (by
// swap while "is_inplace", else by copy); after the run of the inner patch the
// subpatch block has it published to the subpatch output, always by swap.
//
// Pins:
//   input "input" (the pin's datatype class, generic while it has none)
//   the parameters of CSubpatchDataFlowPinBlockImpl
#include "kernel/blocks/subpatch/subpatch_pin_block.h"
#include "qev/IPins.h"

namespace Qev {

class CSubpatchOutputPinBlockImpl : public CSubpatchDataFlowPinBlockImpl<ISubpatchOutputPinBlock> {
public:
    CSubpatchOutputPinBlockImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

    // The subpatch block's output pin that this block feeds.
    void SetSubpatchOutputPin(IOutputPin* pin) { m_outerPin.reset(pin); }
    // Hands the value captured since the last publication to the subpatch
    // output, stamped with the clock time; nothing when none was captured.
    void PublishOutputValue();
    // The captured value has the datatype's class object and an equal init info.
    bool IsCompatibleWith(IDatatype* datatype) const;
    // The value captured in the current run, or null.
    IDatatype* GetCapturedValue() const { return m_captured ? m_capturedValue.get() : nullptr; }
    // The object that captures values, from Init to Done.
    IDatatype* GetCapturedValueObject() const { return m_capturedValue.get(); }

protected:
    void OnDatatypeClassChanged() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    counted<IOutputPin> m_outerPin;
    counted<IDatatype> m_outerDatatype;
    counted<IDatatype> m_inputDatatype;
    counted<IDatatype> m_capturedValue;
    bool m_captured = false;
};

}  // namespace Qev
