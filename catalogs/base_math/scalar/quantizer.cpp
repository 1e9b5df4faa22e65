#include "catalogs/base_math/scalar/quantizer.h"

#include <cmath>

namespace Qev {

CQuantizer::CQuantizer(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({}); }

double CQuantizer::Quantize(double x, double step)
{
    const double a = std::fabs(x);
    const double r = std::fmod(a, step);
    double q = a - r;
    if (r >= step * 0.5)
        q += step;
    if (!(x > 0))
        q *= -1.0;
    return q;
}

void CQuantizer::DeclareModeParameters(std::int32_t mode)
{
    const auto number = [this](const char* id, const char* name, const char* description, double value) {
        RegisterDoubleParameter(pin_info(id).name(name).description(description).design_time(true).run_time(true),
                                value);
    };
    if (mode == kStep) {
        number("step", "Step", "Step size", kDefaultStep);
        return;
    }
    number("start", "Start", "Start", kDefaultStart);
    number("stop", "Stop", "Stop", kDefaultStop);
    RegisterIntParameter(pin_info("num_step").name("NumStep").description("Number of steps").design_time(true).run_time(
                             true),
                         kDefaultStepCount);
}

void CQuantizer::InitSignature()
{
    RegisterKernelInput(pin_info("input_double").name("InputDouble").description("Input double number"), "double");
    SetActivatingInput("input_double", true);
    RegisterKernelOutput(pin_info("output_double").name("OutputQuantized").description("Output quantized"), "double");
    pin_info mode("parameter_mode");
    mode.name("Mode").description("Mode").run_time(false).combo({"Step", "Range"}, true, true);
    m_modeParameter = RegisterIntParameter(mode, kStep);
    DeclareModeParameters(kStep);
}

void CQuantizer::CheckSignature()
{
    GetInputSignature("input_double");
    GetOutputSignature("output_double");
    m_modeParameter = GetParameterDatatype<IInt>("parameter_mode");
    if (m_modeParameter->GetValue() != kStep) {
        GetParameterDatatype<IDouble>("start");
        GetParameterDatatype<IDouble>("stop");
        GetParameterDatatype<IInt>("num_step");
    } else {
        GetParameterDatatype<IDouble>("step");
    }
    SetActivatingInput("input_double", true);
}

void CQuantizer::OnChangedParameter(const std::string& id)
{
    if (id != "parameter_mode")
        return;
    if (m_modeParameter->GetValue() != kStep) {
        RemoveParameter("step");
        DeclareModeParameters(kRange);
    } else {
        RemoveParameter("start");
        RemoveParameter("stop");
        RemoveParameter("num_step");
        DeclareModeParameters(kStep);
    }
    FireSignatureChanged();
}

bool CQuantizer::OnInit()
{
    m_input = GetInputDatatype<IDouble>("input_double");
    m_output = GetOutputDatatype<IDouble>("output_double");
    m_mode = m_modeParameter->GetValue();
    return true;
}

bool CQuantizer::OnExecute()
{
    double step = 0;
    if (m_mode != kStep) {
        const double start = GetParameterDatatype<IDouble>("start")->GetValue();
        const double stop = GetParameterDatatype<IDouble>("stop")->GetValue();
        step = (stop - start) / static_cast<double>(GetParameterDatatype<IInt>("num_step")->GetValue());
    } else {
        step = GetParameterDatatype<IDouble>("step")->GetValue();
    }
    if (step <= 0) {
        NotifyError("CQuantizer::Execute: step is negative or zero\n");
        return false;
    }
    // An empty range over no steps (0 / 0) or a range over no steps (infinite).
    if (!std::isfinite(step)) {
        NotifyError("CQuantizer::Execute: step is not a finite number\n");
        return false;
    }
    m_output->SetValue(Quantize(m_input->GetValue(), step));
    Stamp(m_output);
    return true;
}

void CQuantizer::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
