#include "kernel/blocks/bang_generator.h"

#include <unistd.h>

#include "kernel/objects/sdk_utilities.h"
#include "kernel/patch/timed_activation.h"

namespace Qev {

namespace {

constexpr const char* kBangID = "bang";
constexpr int kInitFailed = 6036;
constexpr int kSystemKeyPressName = 6063;
constexpr int kSystemKeyReleaseName = 6085;
constexpr const char* kPeriodNotPositive = "The period must be greater than 0 (units of 100 ns), not %lld.\n";
constexpr const char* kPeriodRefused = "a period must be greater than 0";

struct parameter_row {
    const char* id;
    const char* classID;
    int name;
    int description;
};

// In declaration order.
constexpr parameter_row kParameters[] = {
    {"bang", "trigger", 1060, 1061},
    {"patch_start", "bool", 6059, 6060},
    {"key_press", "bool", 6061, 6062},
    {"key_release", "bool", 6080, 6079},
    {"key", "acceleratorkey", 6078, 6077},
    {"system-key_press", "bool", kSystemKeyPressName, 6064},
    {"system-key_release", "bool", kSystemKeyReleaseName, 6084},
    {"systemkey", "acceleratorkey", 6087, 6086},
    {"periodic", "bool", 6065, 6066},
    {"period", "time", 6069, 6070},
    {"phase", "time", 6071, 6072},
    {"absolute", "bool", 6067, 6068},
    {"absolute_time_instant", "time", 6096, 6095},
};

std::uint32_t ProcessID() { return static_cast<std::uint32_t>(::getpid()); }

bool IsTimeParameter(const std::string& id)
{
    return id == "patch_start" || id == "period" || id == "phase" || id == "periodic" || id == "absolute" ||
           id == "absolute_time_instant";
}

}  // namespace

void CBangGeneratorImpl::InitSignature()
{
    for (const parameter_row& row : kParameters) {
        IParameterPinSignature* parameter = RegisterParameter(
            pin_info(row.id).name(row.name).description(row.description).type_catalog_id(kKernelCatalogID).type_class_id(
                row.classID));
        if (row.id == std::string(kBangID)) {
            parameter->SetRunTime(true);
            parameter->SetDesignTime(false);
        }
    }
    RegisterOutput(pin_info(kBangID).name(6034).description(6035).type_catalog_id(kKernelCatalogID).type_class_id(
        "trigger"));
    BindParameters();
    for (IBool* flag : {m_patchStart, m_keyPress, m_keyRelease, m_systemKeyPress, m_systemKeyRelease, m_periodic,
                        m_absolute})
        flag->SetValue(false);
    m_period->SetValue(kBangDefaultPeriod);
    m_phase->SetValue(0);
    m_absoluteTime->SetValue(0);
    ApplyActivation();
}

void CBangGeneratorImpl::BindParameters()
{
    GetParameterDatatype<ITrigger>(kBangID);
    m_patchStart = GetParameterDatatype<IBool>("patch_start");
    m_keyPress = GetParameterDatatype<IBool>("key_press");
    m_keyRelease = GetParameterDatatype<IBool>("key_release");
    m_key = GetParameterDatatype<IAcceleratorKey>("key");
    m_systemKeyPress = GetParameterDatatype<IBool>("system-key_press");
    m_systemKeyRelease = GetParameterDatatype<IBool>("system-key_release");
    m_systemKey = GetParameterDatatype<IAcceleratorKey>("systemkey");
    m_periodic = GetParameterDatatype<IBool>("periodic");
    m_period = GetParameterDatatype<ITime>("period");
    m_phase = GetParameterDatatype<ITime>("phase");
    m_absolute = GetParameterDatatype<IBool>("absolute");
    m_absoluteTime = GetParameterDatatype<ITime>("absolute_time_instant");
}

void CBangGeneratorImpl::CheckSignature()
{
    GetOutputSignature(kBangID);
    BindParameters();
    for (const char* id : {"absolute", "absolute_time_instant", "system-key_press", "system-key_release"})
        if (!GetParameterSignature(id)->IsEnabled())
            throw CLogicExceptionImpl();
    if (LoadResourceString(kSystemKeyPressName) != GetParameterSignature("system-key_press")->GetName() ||
        LoadResourceString(kSystemKeyReleaseName) != GetParameterSignature("system-key_release")->GetName())
        throw CLogicExceptionImpl();
    ApplyActivation();
}

void CBangGeneratorImpl::ApplyActivation()
{
    // A positive period shorter than a clock's shortest is raised to it (one
    // that is not positive is refused, and fails Init when stored).
    const TIME period = m_periodic->GetValue() && m_period->GetValue() > 0
                            ? ClockPeriodAtLeastTheShortest(*this, "period")
                            : m_period->GetValue();
    ApplyTimedActivation(*GetSchedulingInfo(), {m_patchStart->GetValue(), m_periodic->GetValue(), period,
                                                m_phase->GetValue(), m_absolute->GetValue(), m_absoluteTime->GetValue()});
}

// A period that is not positive would give no grid of activations: refused.
bool CBangGeneratorImpl::OnChangingParameter(const std::string& id, IDatatype* value)
{
    auto* period = dynamic_cast<ITime*>(value);
    return id != "period" || !period || period->GetValue() > 0 || RefuseValue(kPeriodRefused);
}

void CBangGeneratorImpl::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kBangID)
            RequestActivationNow();
        else if (IsTimeParameter(id))
            ApplyActivation();
        else if ((id == "key_press" || id == "key_release") && m_output)
            UpdateApplicationKeys();
        else if ((id == "system-key_press" || id == "system-key_release") && m_output)
            UpdateSystemKeys();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

HWND CBangGeneratorImpl::HostWindow() const
{
    const IKernelServices* services = GetKernelServices();
    return services ? services->GetHostWindow() : nullptr;
}

void CBangGeneratorImpl::UpdateApplicationKeys()
{
    if (m_keyPress->GetValue() || m_keyRelease->GetValue())
        ListenToApplicationKeys(this, HostWindow());
    else
        StopListeningToApplicationKeys(this);
}

void CBangGeneratorImpl::UpdateSystemKeys()
{
    if (m_systemKeyPress->GetValue() || m_systemKeyRelease->GetValue())
        ListenToSystemKeys(this, ProcessID(), HostWindow());
    else
        StopListeningToSystemKeys(this, ProcessID());
}

bool CBangGeneratorImpl::OnInit()
{
    // A stored period that was never checked.
    if (m_periodic->GetValue() && m_period->GetValue() <= 0) {
        NotifyError(kPeriodNotPositive, static_cast<long long>(m_period->GetValue()));
        return false;
    }
    try {
        m_output = GetOutputDatatype<ITrigger>(kBangID);
        m_output->Init(nullptr);
        if (m_keyPress->GetValue() || m_keyRelease->GetValue())
            ListenToApplicationKeys(this, HostWindow());
        if (m_systemKeyPress->GetValue() || m_systemKeyRelease->GetValue())
            ListenToSystemKeys(this, ProcessID(), HostWindow());
        ApplyActivation();
        return true;
    } catch (const IException& e) {
        NotifyError(LoadResourceString(kInitFailed).c_str(), e.GetDescription());
        return false;
    }
}

void CBangGeneratorImpl::OnDone()
{
    if (m_output)
        m_output->Done();
    m_output = nullptr;
    StopListening();
}

void CBangGeneratorImpl::StopListening()
{
    StopListeningToApplicationKeys(this);
    StopListeningToSystemKeys(this, ProcessID());
}

bool CBangGeneratorImpl::KeyMatches(IAcceleratorKey* key, std::uint16_t virtualKey, bool shift, bool control,
                                    bool alt) const
{
    return key->GetKey() == virtualKey && key->GetShift() == shift && key->GetControl() == control &&
           key->GetAlt() == alt;
}

bool CBangGeneratorImpl::OnApplicationKey(std::uint16_t virtualKey, bool released, bool shift, bool control,
                                          bool alt)
{
    try {
        if (!KeyMatches(m_key, virtualKey, shift, control, alt) ||
            !(released ? m_keyRelease : m_keyPress)->GetValue())
            return false;
        RequestActivationNow();
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CBangGeneratorImpl::OnSystemKey(std::uint16_t virtualKey, bool released, bool shift, bool control, bool alt)
{
    try {
        if (KeyMatches(m_systemKey, virtualKey, shift, control, alt) &&
            (released ? m_systemKeyRelease : m_systemKeyPress)->GetValue())
            RequestActivationNow();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

}  // namespace Qev
