#include "kernel/blocks/date_generator.h"

#include <ctime>

#include "kernel/blocks/operation_support.h"

namespace Qev {

namespace {

constexpr const char* kGenerationTypeID = "generation_type";
constexpr const char* kDateTimeID = "datetime";
constexpr TIME kTicksPerSecond = 10000000;

enum : std::int32_t { kCustom = 0, kLocalTime = 1 };

DATETIME_VALUE LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    DATETIME_VALUE value{};
    value.year = local.tm_year + 1900;
    value.month = local.tm_mon + 1;
    value.day = local.tm_mday;
    value.timeOfDay = (static_cast<TIME>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * kTicksPerSecond;
    return value;
}

}  // namespace

CDateGeneratorImpl::CDateGeneratorImpl(const OBJECT_CREATIONCTX* context, IKernel* kernel)
    : CKernelBlock(context, kernel)
{
    GetSchedulingInfo()->SetOnRequestActivation(true);
}

void CDateGeneratorImpl::InitSignature()
{
    SetOperationDomain(RegisterParameter(ComboPin(kGenerationTypeID, "Generation type", "Generation type",
                                               {"Custom", "Current local time"})),
                       2);
    RegisterParameter(
        KernelPin(kDateTimeID, "Datetime string", "Datetime string formatted YYYYMMDDThhmmss", "string"));
    RegisterOutput(KernelPin(kDateTimeID, "Datetime", "Datetime", "datetime"));
    m_text.reset(GetParameterDatatype<IString>(kDateTimeID));
    m_type.reset(GetParameterDatatype<IInt>(kGenerationTypeID));
}

void CDateGeneratorImpl::CheckSignature()
{
    GetOutputSignature(kDateTimeID);
    m_text.reset(GetParameterDatatype<IString>(kDateTimeID));
    m_type.reset(GetParameterDatatype<IInt>(kGenerationTypeID));
}

bool CDateGeneratorImpl::OnChangingParameter(const std::string& id, IDatatype* value)
{
    if (id == kDateTimeID)
        interface_cast<IString>(value);
    return true;
}

void CDateGeneratorImpl::OnChangedParameter(const std::string&)
{
    try {
        RequestActivationNow();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

bool CDateGeneratorImpl::OnInit()
{
    return ReportingErrors([this] { m_output.reset(GetOutputDatatype<IDateTime>(kDateTimeID)); });
}

bool CDateGeneratorImpl::OnExecute()
{
    return ReportingErrors([this] {
        switch (m_type->GetValue()) {
        case kCustom: {
            // A text that does not parse leaves the value as it was.
            m_output->UnserializeFromText(m_text->GetValue());
            break;
        }
        case kLocalTime: {
            const DATETIME_VALUE now = LocalTimeNow();
            m_output->SetValue(&now);
            break;
        }
        default:
            break;
        }
        Stamp(m_output.get());
    });
}

}  // namespace Qev
