#pragma once
// The base of the blocks that combine two or more operand inputs of one
// datatype ("input_1" ... "input_N", N from the parameter "num_inputs"): the
// declaration, addition and removal of the inputs, their check against a stored
// signature, and the operand list that Init and Check fill once per run.
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/blocks/kernel_block.h"

namespace Qev {

inline constexpr const char* kNumInputsID = "num_inputs";
inline constexpr std::int32_t kMinOperandInputs = 2;
// More operand inputs than this are refused (the parameter's domain, stored signatures).
inline constexpr std::int32_t kMaxOperandInputs = 256;

// What differs between the blocks that use operand inputs.
struct operand_inputs_class {
    const char* nameFormat;         // "%d": position + 1
    const char* descriptionFormat;  // "%d": zero-based position
    bool firstReadWrite;            // read-write flag of "input_1"
    bool storedOptionalRequired;    // stored inputs after the first must not be required
    const char* requiredInterfaceID;  // null: none required
    const char* typesMessage;     // input 1 name, catalog, class; input k name, catalog, class
    const char* initInfoMessage;  // input 1 name, init info; input k name, init info
    std::int32_t minimumCount = kMinOperandInputs;
    bool allReadWrite = false;      // every input read-write, not only as firstReadWrite says
    bool everyInputTriggers = true;  // else the block chooses its triggering inputs
    const char* countName = "Number of inputs";
    const char* countDescription = "Specifies the number of inputs of this block.";
    const char* unlinkedMessage = nullptr;  // "%s": input id; null: the operations' own text
};

class COperandInputsBlock : public CKernelBlock {
public:
    COperandInputsBlock(const OBJECT_CREATIONCTX* context, IKernel* kernel, const operand_inputs_class& kind);

protected:
    static std::string OperandID(int position);

    // Declares "num_inputs" and the first two operand inputs.
    void DeclareOperandInputs();
    // Binds a stored signature's "num_inputs" and operand inputs.
    void AttachOperandInputs();
    void ReleaseOperandCount() { m_count.reset(); }

    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    // Adds or removes the highest operand inputs after a change of "num_inputs";
    // true when the id was "num_inputs".
    bool OnOperandCountChanged(const std::string& id);

    // Init: an empty list of one entry per input, entry 0 taken from "input_1".
    IDatatype* PrepareOperands();
    // Init of a fold: the operand list, and the output initialised like input_1.
    IDatatype* PrepareFold(const char* outputID);
    // Check: the other entries, each of input_1's class and init info.
    void CollectOperands();
    void ReleaseOperands() { m_operands.clear(); }

    const std::vector<counted<IDatatype>>& Operands() const { return m_operands; }

private:
    void AddOperandInput(int position);
    void AttachOperandInput(int position);
    void CheckOperandTypes(int position);
    IDatatype* FirstOperand();

    const operand_inputs_class& m_kind;
    counted<IInt> m_count;
    std::int32_t m_pinCount = 0;
    std::vector<counted<IDatatype>> m_operands;
};

}  // namespace Qev
