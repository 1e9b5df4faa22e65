#pragma once
// FunctionEvaluator ("function_evaluator"): evaluates a formula over its
// inputs each time one of them changes.
//
// Parameters: expression (string, empty by default, design time only): the
//             formula, over x1 .. xN (blocks/formula/formula_language.h)
//             num_inputs (int >= 0, default 1, design time only): N, the
//             inputs input_1 .. input_N (double, input_1 required), each of
//             which activates the block; with none the block runs once when
//             the patch starts
// Output:     output (double): the formula's value, stamped with the clock's
//             time
//
// Init fails with "Syntax error" unless the whole expression parses; a
// variable whose input is missing or unlinked is reported at each Execute,
// the output left as it was. The block's picture is the formula typeset.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/system/blocks/formula/formula_language.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CFunctionEvaluator final : public CCatalogBlock {
public:
    explicit CFunctionEvaluator(const OBJECT_CREATIONCTX* context);

    // The value of variable xK: the double on input "input_K".
    double InputValue(std::int32_t k);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    static constexpr std::int32_t kDefaultInputCount = 1;

    void AddOperandInput(std::int32_t k);
    void RemoveOperandInput(std::int32_t k);
    void SubscribePatchStart(bool subscribe);
    void UpdateInputCount();
    void DrawPicture();

    IString* m_expression = nullptr;
    IInt* m_count = nullptr;
    std::int32_t m_inputCount = 0;
    IDouble* m_output = nullptr;
    system::formula::ParseResult m_parsed;
    system::formula::Program m_program;
    // "input_K" for K = 1 .. the count at Init.
    std::vector<std::string> m_inputIDs;
};

}  // namespace Qev
