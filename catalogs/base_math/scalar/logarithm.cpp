#include "catalogs/base_math/scalar/logarithm.h"

#include <cmath>

namespace Qev {

namespace {
const double kLog10Of2 = std::log10(2.0);
}

CLogarithm::CLogarithm(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({}); }

double CLogarithm::Of(double x, std::int32_t base, bool* validBase)
{
    *validBase = true;
    switch (base) {
    case kE:
        return std::log(x);
    case kTwo:
        return std::log10(x) / kLog10Of2;
    case kTen:
        return std::log10(x);
    default:
        *validBase = false;
        return 0.0;
    }
}

void CLogarithm::InitSignature()
{
    RegisterKernelInput(
        pin_info("Input").name("Input value").description("Input value: it must be a positive number."), "double");
    SetActivatingInput("Input", true);
    RegisterKernelOutput(pin_info("Output").name("Output value").description("The computed logarithm"), "double");
    pin_info base("Base");
    base.name("Base").description("The base for the logarithm: either e, or 2, or 10.").combo({"e", "2", "10"}, true,
                                                                                              true);
    m_baseParameter = RegisterIntParameter(base, kDefaultBase);
    m_base = m_baseParameter->GetValue();
}

void CLogarithm::CheckSignature()
{
    GetInputSignature("Input");
    GetOutputSignature("Output");
    m_baseParameter = GetParameterDatatype<IInt>("Base");
    m_base = m_baseParameter->GetValue();
    SetActivatingInput("Input", true);
}

void CLogarithm::OnChangedParameter(const std::string& id)
{
    if (id == "Base")
        m_base = GetParameterDatatype<IInt>("Base")->GetValue();
}

bool CLogarithm::OnInit()
{
    m_input = GetInputDatatype<IDouble>("Input");
    m_output = GetOutputDatatype<IDouble>("Output");
    m_base = GetParameterDatatype<IInt>("Base")->GetValue();
    return true;
}

bool CLogarithm::OnExecute()
{
    const double x = m_input->GetValue();
    double y = 0.0;
    if (x <= 0) {
        NotifyWarning("CLogarithm::Execute -- The current value is <= 0. The logarith cannot be computed . Please "
                      "provide a value > 0.\n");
    } else {
        bool validBase = false;
        y = Of(x, m_base, &validBase);
        if (!validBase)
            NotifyError("CLogarithm::Execute -- Wrong selection of the logarithm base.\n");
    }
    m_output->SetValue(y);
    Stamp(m_output);
    return true;
}

void CLogarithm::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
