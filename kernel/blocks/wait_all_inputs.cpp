#include "kernel/blocks/wait_all_inputs.h"

#include <algorithm>
#include <limits>

#include "kernel/blocks/operand_inputs.h"
#include "kernel/objects/datatype_helpers.h"
#include "qev/IDatatypeDomains.h"

namespace Qev {

namespace {

constexpr const char* kPeriodID = "period";
constexpr const char* kInputsMismatch =
    "The number of inputs of the signature does not match the value specified by the parameter of the block.\n";
constexpr const char* kOutputsMismatch =
    "The number of outputs of the signature does not match the value specified by the parameter of the block.\n";

}  // namespace

CAllInputsChangedImpl::CAllInputsChangedImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : CKernelBlock(context, kernel)
{
    GetSchedulingInfo()->SetEventBasedActivation(true);
}

void CAllInputsChangedImpl::InitSignature()
{
    IParameterPinSignature* count = RegisterParameter(pin_info(kNumInputsID)
                                                          .name("Number of inputs")
                                                          .description("Specifies the number of inputs of this block.")
                                                          .type_catalog_id(kKernelCatalogID)
                                                          .type_class_id("int")
                                                          .domain_catalog_id(kKernelCatalogID)
                                                          .domain_class_id("int-domain")
                                                          .run_time(false)
                                                          .bounds(BOUNDED_COUNT, kMaxOperandInputs));
    interface_cast<IIntDomain>(count->GetDomain())
        ->SetBounds(kMinOperandInputs, DOMAIN_BOUND_INCLUSIVE, kMaxOperandInputs, DOMAIN_BOUND_INCLUSIVE);
    m_count.reset(interface_cast<IInt>(count->GetDatatype()));
    m_pinCount = kMinOperandInputs;
    m_count->SetValue(kMinOperandInputs);
    m_period.reset(interface_cast<ITime>(
        RegisterParameter(pin_info(kPeriodID)
                              .name("Period")
                              .description("Time interval in which inputs changing must be included. If they are not "
                                           "changed inside this range, they are considered unchanged. A value of "
                                           "zero means non constraints of time.")
                              .type_catalog_id(kKernelCatalogID)
                              .type_class_id("time"))
            ->GetDatatype()));
    m_period->SetValue(0);
    for (int position = 0; position < kMinOperandInputs; ++position)
        AddPair(position);
}

void CAllInputsChangedImpl::AddPair(int position)
{
    const std::string input = Formatted("input_%d", position + 1);
    RegisterInput(pin_info(input)
                      .name(Formatted("Input %d", position + 1))
                      .description(Formatted("This input represent the %dth datatype to be waited.", position))
                      .type_catalog_id(kKernelCatalogID)
                      .type_class_id("generic_datatype")
                      .required(true));
    SetTriggeringInput(input.c_str(), true);
    RegisterOutput(pin_info(Formatted("output_%d", position + 1))
                       .name(Formatted("Output %d", position + 1))
                       .description(Formatted("%dth output.", position))
                       .type_catalog_id(kKernelCatalogID)
                       .type_class_id("generic_datatype")
                       .inherited_id("input_1"));
}

void CAllInputsChangedImpl::RemovePair(int position)
{
    Signature().RemoveInput(Formatted("input_%d", position + 1).c_str());
    Signature().RemoveOutput(Formatted("output_%d", position + 1).c_str());
}

void CAllInputsChangedImpl::CheckSignature()
{
    m_count.reset(GetParameterDatatype<IInt>(kNumInputsID));
    m_period.reset(GetParameterDatatype<ITime>(kPeriodID));
    m_pinCount = m_count->GetValue();
    if (m_pinCount < kMinOperandInputs || m_pinCount > kMaxOperandInputs)
        throw CLogicExceptionImpl(kInputsMismatch);
    for (int position = 0; position < m_pinCount; ++position)
        SetTriggeringInput(GetInputSignature(Formatted("input_%d", position + 1).c_str())->GetID(), true);
    if (Signature().GetInputs()->GetCount() != m_pinCount)
        throw CLogicExceptionImpl(kInputsMismatch);
    for (int position = 0; position < m_pinCount; ++position)
        if (!GetOutputSignature(Formatted("output_%d", position + 1).c_str())->HasInheritedId())
            throw CLogicExceptionImpl();
    if (Signature().GetOutputs()->GetCount() != m_pinCount)
        throw CLogicExceptionImpl(kOutputsMismatch);
}

bool CAllInputsChangedImpl::OnChangingParameter(const std::string&, IDatatype*)
{
    if (!m_count)
        throw CLogicExceptionImpl();
    m_pinCount = m_count->GetValue();
    return true;
}

void CAllInputsChangedImpl::OnChangedParameter(const std::string&)
{
    ReportingErrors([this] {
        const std::int32_t wanted = m_count->GetValue();
        if (wanted == m_pinCount)
            return;
        for (int position = m_pinCount; position < wanted; ++position)
            AddPair(position);
        for (int position = wanted; position < m_pinCount; ++position)
            RemovePair(position);
        m_pinCount = wanted;
        FireSignatureChanged();
    });
}

bool CAllInputsChangedImpl::OnInit()
{
    return ReportingErrors([this] {
        const auto count = static_cast<std::size_t>(Signature().GetOutputs()->GetCount());
        m_inputs.assign(count, nullptr);
        m_outputs.assign(count, nullptr);
        m_lastTimes.assign(count, 0);
        for (std::size_t i = 0; i < count; ++i) {
            const int number = static_cast<int>(i) + 1;
            IDatatype* input = interface_cast<IDatatype>(
                GetInputSignature(Formatted("input_%d", number).c_str())->GetDatatype());
            IDatatype* output = interface_cast<IDatatype>(
                GetOutputSignature(Formatted("output_%d", number).c_str())->GetDatatype());
            output->Init(input->GetInitInfo());
            m_inputs[i] = input;
            m_outputs[i] = output;
            // The value an input holds at Init is not new: only a value
            // received afterwards counts.
            m_lastTimes[i] = input->GetCreationTime();
        }
    });
}

bool CAllInputsChangedImpl::OnExecute()
{
    return ReportingErrors([this] {
        bool all = true;
        TIME earliest = std::numeric_limits<TIME>::max();
        TIME latest = std::numeric_limits<TIME>::min();
        for (std::size_t i = 0; i < m_inputs.size(); ++i) {
            const TIME created = m_inputs[i]->GetCreationTime();
            all = all && created != m_lastTimes[i];
            earliest = std::min(earliest, created);
            latest = std::max(latest, created);
        }
        if (!all)
            return;
        const TIME period = m_period->GetValue();
        if (period > 0 && latest - earliest > period)
            return;
        const TIME now = Now();
        for (std::size_t i = 0; i < m_inputs.size(); ++i) {
            CopyDatatype(m_outputs[i], m_inputs[i], now);
            m_lastTimes[i] = m_inputs[i]->GetCreationTime();
        }
    });
}

void CAllInputsChangedImpl::OnDone()
{
    m_inputs.clear();
    m_outputs.clear();
    m_lastTimes.clear();
}

}  // namespace Qev
