#include "kernel/blocks/get_current_time.h"

#include "kernel/blocks/operation_support.h"
#include "qev/IEngineServices.h"

namespace Qev {

namespace {

constexpr const char* kSelectorID = "selector";
constexpr const char* kTimeID = "time";

enum : std::int32_t { kCurrentTime = 0, kStepTime = 1 };

}  // namespace

void CGetCurrentTimeImpl::InitSignature()
{
    m_selector.reset(ComboDatatype(
        RegisterParameter(ComboPin(kSelectorID, "Time selector",
                                "Specifies whether to extract current time or step time (which is the time at which "
                                "the current activation steps started)",
                                {"Current time", "Step time"})),
        2));
    m_selector->SetValue(kCurrentTime);
    RegisterOutput(KernelPin(kTimeID, "Output", "", "time"));
}

void CGetCurrentTimeImpl::CheckSignature()
{
    m_selector.reset(GetParameterDatatype<IInt>(kSelectorID));
    GetOutputSignature(kTimeID);
}

bool CGetCurrentTimeImpl::OnInit()
{
    m_output.reset(GetOutputDatatype<ITime>(kTimeID));
    return true;
}

bool CGetCurrentTimeImpl::OnExecute()
{
    const TIME now = Now();
    switch (m_selector->GetValue()) {
    case kCurrentTime: m_output->SetValue(now); break;
    case kStepTime: m_output->SetValue(GetEngineServices()->GetCurrentTime()); break;
    default: break;
    }
    m_output->SetCreationTime(now);
    return true;
}

}  // namespace Qev
