#include "catalogs/system/blocks/function_evaluator.h"

#include <cstdio>

#include "catalogs/system/blocks/formula/formula_picture.h"
#include "catalogs/system/system_messages.h"
#include "kernel/objects/module_bitmaps.h"
#include "sdk/block_limits.h"

namespace Qev {

using namespace system;

namespace {

constexpr const char* kExpression = "expression";
constexpr const char* kNumInputs = "num_inputs";
constexpr const char* kOutput = "output";
constexpr const char* kKernel = "kernel";
constexpr const char* kPatchStart = "patch-start";

std::string InputID(std::int32_t k) { return "input_" + std::to_string(k); }

// A string-table text with one integer filled in.
std::string Formatted(int stringID, std::int32_t value)
{
    const std::string format = LoadResourceString(stringID);
    const int length = std::snprintf(nullptr, 0, format.c_str(), value);
    if (length <= 0)
        return format;
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, format.c_str(), value);
    return text;
}

class InputValues final : public formula::Variables {
public:
    explicit InputValues(CFunctionEvaluator& block) : m_block(block) {}
    double Value(std::int32_t k) override { return m_block.InputValue(k); }

private:
    CFunctionEvaluator& m_block;
};

}  // namespace

CFunctionEvaluator::CFunctionEvaluator(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    m_displayWindow = false;
    GetSchedulingInfo()->SetEventBasedActivation(true);
}

void CFunctionEvaluator::AddOperandInput(std::int32_t k)
{
    const std::string id = InputID(k);
    const std::string name = Formatted(IDS_OPERAND_INPUT, k);
    // The description counts operands from 0.
    const std::string description = Formatted(IDS_OPERAND_INPUT_DESCRIPTION, k - 1);
    Signature().AddInputEx(id.c_str(), name.c_str(), description.c_str(), kKernel, "double", k == 1, false, 0);
    SetActivatingInput(id.c_str(), true);
}

void CFunctionEvaluator::RemoveOperandInput(std::int32_t k)
{
    const std::string id = InputID(k);
    SetActivatingInput(id.c_str(), false);
    RemoveInput(id.c_str());
}

void CFunctionEvaluator::SubscribePatchStart(bool subscribe)
{
    IEventBasedActivationInfo* events = GetSchedulingInfo()->GetEventBasedActivationInfo();
    const bool subscribed = events->GetEventIDs()->Contains(kKernel, kPatchStart);
    if (subscribe && !subscribed)
        events->AddKernelEvent(kKernel, kPatchStart);
    else if (!subscribe && subscribed)
        events->RemoveKernelEvent(kKernel, kPatchStart);
}

void CFunctionEvaluator::InitSignature()
{
    m_expression = RegisterStringParameter(
        pin_info(kExpression).name(IDS_EXPRESSION).description(IDS_EXPRESSION_DESCRIPTION).run_time(false), "");
    pin_info count(kNumInputs);
    count.name(IDS_NUM_INPUTS).description(IDS_NUM_INPUTS_DESCRIPTION).run_time(false);
    count.int_domain(true).lower_bound(0, true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_count = RegisterIntParameter(count, kDefaultInputCount);
    m_inputCount = kDefaultInputCount;
    AddOperandInput(1);
    RegisterKernelOutput(pin_info(kOutput).name(IDS_EVALUATOR_OUTPUT).description(IDS_EVALUATOR_OUTPUT_DESCRIPTION),
                         "double");
}

void CFunctionEvaluator::CheckSignature()
{
    m_expression = GetParameterDatatype<IString>(kExpression);
    m_count = GetParameterDatatype<IInt>(kNumInputs);
    m_inputCount = m_count->GetValue();
    for (std::int32_t k = 1; k <= m_inputCount; ++k)
        SetActivatingInput(InputID(k).c_str(), true);
    if (Signature().GetInputs()->GetCount() != m_inputCount)
        throw CLogicExceptionImpl("%s", LoadResourceString(IDS_INPUT_COUNT_MISMATCH).c_str());
    // A block saved without inputs runs when the patch starts, as it did
    // before it was saved.
    if (m_inputCount == 0)
        SubscribePatchStart(true);
    DrawPicture();
}

void CFunctionEvaluator::DoneSignature()
{
    m_expression = nullptr;
    m_count = nullptr;
}

bool CFunctionEvaluator::OnChangingParameter(const std::string&, IDatatype*)
{
    if (m_count)
        m_inputCount = m_count->GetValue();
    return true;
}

void CFunctionEvaluator::OnChangedParameter(const std::string& id)
{
    if (id == kExpression) {
        DrawPicture();
        return;
    }
    if (id != kNumInputs || !m_count)
        return;
    try {
        UpdateInputCount();
    } catch (const IException& e) {
        NotifyMessage(MESSAGE_LEVEL_ERROR, e.GetDescription());
    }
}

void CFunctionEvaluator::UpdateInputCount()
{
    const std::int32_t old = m_inputCount;
    const std::int32_t count = m_count->GetValue();
    if (count == old)
        return;
    if (count == 0)
        SubscribePatchStart(true);
    else if (old == 0)
        SubscribePatchStart(false);
    for (std::int32_t k = old + 1; k <= count; ++k)
        AddOperandInput(k);
    for (std::int32_t k = old; k > count; --k)
        RemoveOperandInput(k);
    m_inputCount = count;
    FireSignatureChanged();
}

void CFunctionEvaluator::DrawPicture()
{
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(GetLayout());
    if (!layout || !m_expression)
        return;
    HBITMAP__ picture{formula::DrawFormula(m_expression->GetValue())};
    layout->SetBitmap(&picture);
    NotifyBitmapChanged();
}

bool CFunctionEvaluator::OnInit()
{
    try {
        m_output = GetOutputDatatype<IDouble>(kOutput);
        m_output->Init(nullptr);
        const std::string expression = m_expression->GetValue();
        m_parsed = formula::Parse(expression);
        if (!m_parsed.full) {
            m_program = {};
            NotifyMessage(MESSAGE_LEVEL_ERROR, m_parsed.tooDeep ? formula::kTooDeepText
                                                                : formula::SyntaxErrorText(expression, m_parsed).c_str());
            return false;
        }
        m_program = formula::Program(*m_parsed.tree);
        m_inputIDs.clear();
        for (std::int32_t k = 1; k <= m_count->GetValue(); ++k)
            m_inputIDs.push_back(InputID(k));
        return true;
    } catch (const IException& e) {
        NotifyMessage(MESSAGE_LEVEL_ERROR, e.GetDescription());
        return false;
    }
}

double CFunctionEvaluator::InputValue(std::int32_t k)
{
    const bool known = k >= 1 && static_cast<std::size_t>(k) <= m_inputIDs.size();
    const std::string id = known ? std::string() : InputID(k);
    const char* pinID = known ? m_inputIDs[static_cast<std::size_t>(k - 1)].c_str() : id.c_str();
    IDatatype* value = GetInputSignature(pinID)->GetDatatype();
    if (!value)
        throw CLogicExceptionImpl("Input %s isn't connected", pinID);
    return interface_cast<IDouble>(value)->GetValue();
}

bool CFunctionEvaluator::OnExecute()
{
    try {
        InputValues inputs(*this);
        const double value = m_program.Evaluate(inputs);
        m_output->SetValue(value);
        m_output->SetCreationTime(Now());
    } catch (const IException& e) {
        NotifyMessage(MESSAGE_LEVEL_ERROR, e.GetDescription());
    }
    return true;
}

void CFunctionEvaluator::OnDone()
{
    if (m_output)
        m_output->Done();
    m_output = nullptr;
}

}  // namespace Qev
