#include "catalogs/base_strings/concatenate_strings.h"

#include <string>

#include "catalogs/base_strings/strings_messages.h"
#include "sdk/block_limits.h"

namespace Qev {

using namespace strings;

namespace {
std::string InputID(std::int32_t k) { return "input_" + std::to_string(k); }
}  // namespace

CConcatenateStringsImpl::CConcatenateStringsImpl(const OBJECT_CREATIONCTX* context) : CStringsBlock(context)
{
    ActivateOn({});
}

void CConcatenateStringsImpl::DeclareInput(std::int32_t k)
{
    const std::string number = std::to_string(k);
    const std::string id = InputID(k);
    RegisterKernelInput(pin_info(id)
                            .name(FormatIndexed(IDS_INPUT_STRING_N, number))
                            .description(FormatIndexed(IDS_INPUT_STRING_N_DESCRIPTION, number))
                            .required(false),
                        "string");
    GetSchedulingInfo()->GetEventBasedActivationInfo()->SetInputActivation(id.c_str(), true);
}

void CConcatenateStringsImpl::InitSignature()
{
    pin_info count("num_inputs");
    count.name(IDS_NUM_INPUTS).description(IDS_NUM_INPUTS_DESCRIPTION).run_time(false);
    count.int_domain(true).lower_bound(0, true).upper_bound(limits::kMaxDeclaredPins, true).bounds(BOUNDED_COUNT, limits::kMaxDeclaredPins);
    m_count = RegisterIntParameter(count, kDefaultInputCount);
    m_declaredCount = kDefaultInputCount;
    for (std::int32_t k = 1; k <= kDefaultInputCount; ++k)
        DeclareInput(k);
    RegisterKernelOutput(pin_info("output").name(IDS_OUTPUT_STRING).description(IDS_OUTPUT_STRING_DESCRIPTION),
                         "string");
}

void CConcatenateStringsImpl::CheckSignature()
{
    m_count = GetParameterDatatype<IInt>("num_inputs");
    GetOutputSignature("output");
    m_declaredCount = m_count->GetValue();
    for (std::int32_t k = 1; k <= m_declaredCount; ++k) {
        GetInputSignature(InputID(k).c_str());
        GetSchedulingInfo()->GetEventBasedActivationInfo()->SetInputActivation(InputID(k).c_str(), true);
    }
    if (Signature().GetInputs()->GetCount() != m_declaredCount)
        throw CLogicExceptionImpl("CConcatenateStringsImpl: wrong number of inputs\n");
}

void CConcatenateStringsImpl::DoneSignature() { m_count = nullptr; }

bool CConcatenateStringsImpl::OnChangingParameter(const std::string&, IDatatype*)
{
    m_declaredCount = m_count->GetValue();
    return true;
}

void CConcatenateStringsImpl::OnChangedParameter(const std::string& id)
{
    if (id != "num_inputs")
        return;
    try {
        const std::int32_t n = m_count->GetValue();
        const std::int32_t m = m_declaredCount;
        if (n == m)
            return;
        for (std::int32_t k = m + 1; k <= n; ++k)
            DeclareInput(k);
        for (std::int32_t k = n + 1; k <= m; ++k)
            RemoveInput(InputID(k).c_str());
        m_declaredCount = n;
        interface_cast<IIntDomain>(GetParameterSignature("num_inputs")->GetDomain())
            ->SetBounds(0, DOMAIN_BOUND_INCLUSIVE, 0, DOMAIN_BOUND_NONE);
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyMessage(MESSAGE_LEVEL_ERROR, e.GetDescription());
    }
}

bool CConcatenateStringsImpl::OnCheck()
{
    try {
        const std::int32_t count = m_count->GetValue();
        m_inputs.assign(static_cast<std::size_t>(count), nullptr);
        m_output = GetOutputDatatype<IString>("output");
        for (std::int32_t k = 1; k <= count; ++k) {
            IString* input = dynamic_cast<IString*>(GetInputSignature(InputID(k).c_str())->GetDatatype());
            m_inputs[static_cast<std::size_t>(k - 1)] = input;
            if (!input) {
                NotifyMessage(MESSAGE_LEVEL_ERROR, "All inputs must be available\n");
                return false;
            }
        }
        return true;
    } catch (const IException& e) {
        NotifyMessage(MESSAGE_LEVEL_ERROR, e.GetDescription());
        return false;
    }
}

bool CConcatenateStringsImpl::OnExecute()
{
    try {
        const TIME now = GetClock()->GetTime();
        std::string text;
        for (IString* input : m_inputs)
            text += input->GetValue();
        m_output->SetValue(text.c_str());
        m_output->SetCreationTime(now);
        return true;
    } catch (const IException& e) {
        NotifyMessage(MESSAGE_LEVEL_ERROR, e.GetDescription());
        return false;
    }
}

void CConcatenateStringsImpl::OnDone()
{
    m_output = nullptr;
    m_inputs.clear();
}

}  // namespace Qev
