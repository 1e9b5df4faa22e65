#include "catalogs/base_math/scalar/domain_conversion.h"

#include <cmath>
#include <limits>

namespace Qev {

DomainConversion::DomainConversion(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({}); }

std::int32_t DomainConversion::ToInt(double value)
{
    constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
    const double truncated = std::trunc(value);
    // NaN fails both comparisons.
    if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0))
        return kLowest;
    return static_cast<std::int32_t>(truncated);
}

void DomainConversion::DeclarePins(std::int32_t direction)
{
    const bool toInt = direction != kIntToDouble;
    RegisterKernelInput(pin_info("Input").name("Input").description("Input").required(true).read_write(false),
                        toInt ? "double" : "int");
    RegisterKernelOutput(pin_info("Output").name("Output").description("Output"), toInt ? "int" : "double");
    SetActivatingInput("Input", true);
}

void DomainConversion::InitSignature()
{
    DeclarePins(kIntToDouble);
    pin_info type("Type");
    type.name("Type").description("Type").design_time(true).run_time(false);
    type.combo({"Integer -> Double", "Double -> Interger"}, true, true);
    m_type = RegisterIntParameter(type, kIntToDouble);
}

void DomainConversion::CheckSignature()
{
    GetInputSignature("Input");
    GetOutputSignature("Output");
    m_type = GetParameterDatatype<IInt>("Type");
    SetActivatingInput("Input", true);
}

void DomainConversion::OnChangedParameter(const std::string& id)
{
    if (id != "Type")
        return;
    try {
        DeclarePins(m_type->GetValue());
        FireSignatureChanged();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool DomainConversion::OnInit()
{
    try {
        m_direction = m_type->GetValue();
        if (m_direction != kIntToDouble) {
            m_doubleInput = GetInputDatatype<IDouble>("Input");
            m_intOutput = GetOutputDatatype<IInt>("Output");
        } else {
            m_intInput = GetInputDatatype<IInt>("Input");
            m_doubleOutput = GetOutputDatatype<IDouble>("Output");
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool DomainConversion::OnExecute()
{
    if (m_direction != kIntToDouble) {
        m_intOutput->SetValue(ToInt(m_doubleInput->GetValue()));
        Stamp(m_intOutput);
    } else {
        m_doubleOutput->SetValue(m_intInput->GetValue());
        Stamp(m_doubleOutput);
    }
    return true;
}

void DomainConversion::OnDone()
{
    m_intInput = nullptr;
    m_doubleInput = nullptr;
    m_intOutput = nullptr;
    m_doubleOutput = nullptr;
}

}  // namespace Qev
