#include "kernel/blocks/extract_time.h"

#include <cstdint>

#include "kernel/blocks/operation_support.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev {

namespace {

constexpr const char* kSelectorID = "selector";
constexpr const char* kModeID = "mode";
constexpr const char* kInputID = "input";
constexpr const char* kTimeID = "time";
constexpr int kExtractInitFailed = 6120;

enum : std::int32_t { kCreation, kPresentation, kDuration, kMediaTime, kMediaDuration, kRemaining };
enum : std::int32_t { kActual = 0, kRaw = 1 };

}  // namespace

TIME RemainingTime(TIME mediaDuration, TIME mediaTime, TIME duration)
{
    if (mediaDuration == TIME_INFINITE || mediaDuration == TIME_UNKNOWN)
        return mediaDuration;
    if (mediaTime == TIME_INFINITE || duration == TIME_INFINITE || duration == TIME_UNKNOWN)
        return TIME_UNKNOWN;
    // Two's-complement arithmetic, as 64-bit times wrap.
    return static_cast<TIME>(static_cast<std::uint64_t>(mediaDuration) - static_cast<std::uint64_t>(duration) -
                             static_cast<std::uint64_t>(mediaTime));
}

CExtractTimeImpl::CExtractTimeImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : CKernelBlock(context, kernel)
{
    ActivateOnInputs({kInputID});
}

void CExtractTimeImpl::InitSignature()
{
    m_selector.reset(ComboDatatype(
        RegisterParameter(ComboPin(kSelectorID, "Selector", "Selects which of the timestamps to provide as output.",
                                {"Creation time", "Presentation time", "Duration", "Media time", "Media duration",
                                 "Remaining Time"})),
        6));
    m_selector->SetValue(kCreation);
    m_mode.reset(ComboDatatype(
        RegisterParameter(ComboPin(kModeID, "Mode", "Specifies whether to extract the actual values or the raw values",
                                {"Actual", "Raw"})),
        2));
    m_mode->SetValue(kActual);
    RegisterInput(KernelPin(kInputID, "Input", "The datatype whose timestamp will be extracted", "generic_datatype")
                      .required(true));
    RegisterOutput(KernelPin(kTimeID, "Time", "The timestamp of the input datatype", "time"));
}

void CExtractTimeImpl::CheckSignature()
{
    m_selector.reset(GetParameterDatatype<IInt>(kSelectorID));
    m_mode.reset(GetParameterDatatype<IInt>(kModeID));
    RequireComboItems(GetLayout(), kModeID, 2);
    GetInputSignature(kInputID);
    GetOutputSignature(kTimeID);
}

bool CExtractTimeImpl::OnInit()
{
    try {
        m_input.reset(interface_cast<IDatatype>(GetInputSignature(kInputID)->GetDatatype()));
        m_output.reset(GetOutputDatatype<ITime>(kTimeID));
        m_output->Init(nullptr);
        return true;
    } catch (const IException& e) {
        NotifyError(LoadResourceString(kExtractInitFailed).c_str(), e.GetDescription());
        return false;
    }
}

bool CExtractTimeImpl::OnExecute()
{
    if (!m_selector || !m_mode || !m_output)
        throw CLogicExceptionImpl();
    const IDatatype* input = m_input.get();
    const std::int32_t mode = m_mode->GetValue();
    const bool actual = mode == kActual;
    if (mode == kActual || mode == kRaw) {
        switch (m_selector->GetValue()) {
        case kCreation: m_output->SetValue(input->GetCreationTime()); break;
        case kPresentation:
            m_output->SetValue(actual ? GetActualPresentationTime(input) : input->GetPresentationTime());
            break;
        case kDuration: m_output->SetValue(input->GetDuration()); break;
        case kMediaTime: m_output->SetValue(actual ? GetActualMediaTime(input) : input->GetMediaTime()); break;
        case kMediaDuration:
            m_output->SetValue(actual ? GetActualMediaDuration(input) : input->GetMediaDuration());
            break;
        case kRemaining:
            if (actual)
                m_output->SetValue(RemainingTime(GetActualMediaDuration(input), GetActualMediaTime(input),
                                                 input->GetDuration()));
            break;
        default: break;
        }
    }
    Stamp(m_output.get());
    return true;
}

void CExtractTimeImpl::OnDone()
{
    if (!m_output)
        throw CLogicExceptionImpl();
    m_output->Done();
    m_output.reset();
    m_input.reset();
}

}  // namespace Qev
