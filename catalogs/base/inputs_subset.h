#pragma once
// InputsSubset ("input_subset"): copies a chosen subset of its N double
// inputs to its M double outputs. The subset string lists, for each output,
// the index of the input it copies: tokens split at each space (quotes, ' or
// ", group spaces into a token and are dropped), each read as a decimal
// integer (no digits read as 0). A string of another token count writes
// nothing; one that names an index outside the inputs is refused with a
// Warning and writes nothing. M stays below N.
//
// Inputs:     input_00 ... (double; each activates)
// Outputs:    output_00 ... (double)
// Parameters: input_num (int, 6; design time only), output_num (int, 4;
//             design time only), output (string, the subset; empty)
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/base/base_block.h"

namespace Qev {

namespace base {

// The tokens of a subset string (none for an empty string).
std::vector<std::string> SubsetTokens(const std::string& text);

}  // namespace base

class CInputsSubset final : public base::CBaseBlock {
public:
    explicit CInputsSubset(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kDefaultInputs = 6;
    static constexpr std::int32_t kDefaultOutputs = 4;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;

private:
    void AddInput(std::int32_t index);
    void AddOutput(std::int32_t index);

    IInt* m_inputCount = nullptr;
    IInt* m_outputCount = nullptr;
    IString* m_subset = nullptr;
    std::int32_t m_n = kDefaultInputs;
    std::int32_t m_m = kDefaultOutputs;
    std::vector<IDouble*> m_inputs;
    std::vector<IDouble*> m_outputs;
};

}  // namespace Qev
