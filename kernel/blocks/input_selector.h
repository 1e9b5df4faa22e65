#pragma once
// The input selector: a multiplexer. "active_input" chooses which input
// reaches the output; a value that arrives on another input meanwhile is kept
// (the latest one per input) and emitted once that input is selected, unless
// a newer value arrives on it first. Values move by swapping contents.
//
// Pins:
//   parameter "num_inputs"                   (kernel, int)   1 ... 256, design time only; default 2
//   parameter "active_input"                 (kernel, int)   0 ... num_inputs - 1; default 0
//   parameter "activate_on_selection_change" (kernel, bool)  run at once when the selection
//                                                            changes; design time only; default false
//   inputs    "input_1" ... "input_N"        (kernel, generic)  read-write; only the first is required
//   output    "output"                       (kernel, generic)  inherited from "input_1"
//
// Only the selected input triggers the block. An input whose value was never
// set (creation time not set) has no pending value.
#include <atomic>
#include <vector>

#include "kernel/blocks/operand_inputs.h"

namespace Qev {

inline constexpr std::int32_t kInputSelectorDefaultInputs = 2;

class CInputSelectorImpl final : public COperandInputsBlock {
public:
    CInputSelectorImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnCheck() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    struct input_record {
        IInputPinSignature* input = nullptr;
        counted<IDatatype> value;
        // The latest value that arrived while the input was not selected; a
        // creation time of 0 means none is pending.
        counted<IDatatype> store;
    };

    void SetActiveDomain(std::int32_t count);
    void ApplyTriggeringInput(std::int32_t active);

    counted<IInt> m_active;
    counted<IBool> m_activateOnChange;
    IDatatype* m_output = nullptr;
    bool m_requestOnChange = false;
    std::vector<input_record> m_records;
    std::atomic<std::int32_t> m_appliedIndex{0};
};

}  // namespace Qev
