#pragma once
// FlipFlopD ("FlipFlipD", spelled so: patches store it): a D flip-flop over
// datatypes of any class. The value input is copied into the output at a
// clock event; a startup value is loaded at the patch start and at each new
// value on the reset input (a reset wins over a clock event).
//
// Inputs:     input_Value (any; never activates)
//             input_startup_value (any; while patch start or reset is on)
//             input_clock (bool in modes 0 and 1, any in mode 2)
//             input_reset (any; while "Has reset" is on; not required)
// Output:     output_value (the class of input_Value)
// Parameters: param_mode (combo up front, down front, trigger; default
//             trigger; design time only; picture 8147, 8145 or 8146)
//             param_patch_start (bool, default true; design time only)
//             param_reset (bool, default true; design time only)
//
// Modes 0 and 1 both latch on a clock going from false to true (the first
// clock value after Init only gives the level); mode 2 latches on every new
// clock value.
#include <cstdint>

#include "catalogs/base/base_block.h"

namespace Qev {

class CFlipFlopD final : public base::CBaseBlock {
public:
    explicit CFlipFlopD(const OBJECT_CREATIONCTX* context);

    enum Mode : std::int32_t { kUpFront = 0, kDownFront = 1, kTrigger = 2 };
    static constexpr std::int32_t kDefaultMode = kTrigger;
    static constexpr bool kDefaultPatchStart = true;
    static constexpr bool kDefaultReset = true;

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    bool HasStartup() const { return m_patchStart->GetValue() || m_hasReset->GetValue(); }
    void AddDynamicInputs();
    void RemoveDynamicInputs();
    void UpdateActivation();
    void Rebuild();

    IDatatype* m_value = nullptr;
    IDatatype* m_startup = nullptr;
    base::InputWatch m_clock;
    base::InputWatch m_reset;
    IInt* m_mode = nullptr;
    IBool* m_patchStart = nullptr;
    IBool* m_hasReset = nullptr;
    IDatatype* m_output = nullptr;
    std::int32_t m_lastLevel = -1;
    bool m_pending = true;
};

}  // namespace Qev
