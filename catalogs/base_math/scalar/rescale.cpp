#include "catalogs/base_math/scalar/rescale.h"

#include <cmath>

#include "catalogs/base_math/matrix/matrix_rescaler.h"
#include "kernel/objects/datatype_helpers.h"

namespace Qev {

CRescale::CRescale(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({}); }

void CRescale::InitSignature()
{
    RegisterKernelInput(pin_info("input").name("Input").description("Input value. "), "double");
    SetActivatingInput("input", true);
    RegisterKernelOutput(pin_info("output").name("Output").description("Output rescaled value."), "double");
    pin_info mode("param_mode");
    mode.name("Mode")
        .description("Set the input range mode parameter. In custom mode the user must provides the input range. In "
                     "automatic mode it is calculated setting end and start input range as maximum and minimum input "
                     "values.")
        .run_time(true)
        .combo({"Custom range", "Automatic range"}, true, true);
    RegisterIntParameter(mode, kCustom);
    const auto range = [this](const char* id, const char* name, const char* description, double value) {
        RegisterDoubleParameter(pin_info(id).name(name).description(description).design_time(true).run_time(true),
                                value);
    };
    range("param_start_range_output", "Start Range Output", "Start Range Output", kDefaultStart);
    range("param_end_range_output", "End Range Output", "End Range Output", kDefaultEnd);
    range("param_start_range_input", "Start Range Input", "Start Range Input. Ignored in automatic mode.",
          kDefaultStart);
    range("param_end_range_input", "End Range Input", "End Range Input. Ignored in automatic mode.", kDefaultEnd);
    const auto trigger = [this](const char* id, const char* name, const char* description) {
        RegisterParameter(
            pin_info(id).name(name).description(description).type_catalog_id("kernel").type_class_id("trigger").run_time(
                true));
    };
    trigger("param_update", "Update", "Use input value to update max and min values. Not used in custom mode.");
    trigger("param_not_update", "NotUpdate", "Use old max and min value. Not used in custom mode.");
    pin_info update("param_update_mode");
    update.name("Update mode")
        .description("It shows if the block is updating max and min values or not. Not used in custom mode.")
        .design_time(false)
        .run_time(false)
        .combo({"Updating", "NotUpdating"}, true, true);
    RegisterIntParameter(update, kUpdating);
    TakeParameters();
}

void CRescale::TakeParameters()
{
    m_mode = GetParameterDatatype<IInt>("param_mode");
    m_startOutput = GetParameterDatatype<IDouble>("param_start_range_output");
    m_endOutput = GetParameterDatatype<IDouble>("param_end_range_output");
    m_startInput = GetParameterDatatype<IDouble>("param_start_range_input");
    m_endInput = GetParameterDatatype<IDouble>("param_end_range_input");
    m_updateMode = GetParameterDatatype<IInt>("param_update_mode");
    GetParameterDatatype<ITrigger>("param_update");
    GetParameterDatatype<ITrigger>("param_not_update");
}

void CRescale::CheckSignature()
{
    GetInputSignature("input");
    GetOutputSignature("output");
    TakeParameters();
    SetActivatingInput("input", true);
}

void CRescale::SetUpdateMode(std::int32_t mode)
{
    m_updateMode->SetValue(mode);
    m_startInput->SetValue(m_minimum);
    m_endInput->SetValue(m_maximum);
    NotifyParameterValueChanged("param_update_mode", m_updateMode);
    NotifyParameterValueChanged("param_start_range_input", m_startInput);
    NotifyParameterValueChanged("param_end_range_input", m_endInput);
}

void CRescale::OnChangedParameter(const std::string& id)
{
    if (id == "param_update") {
        SetUpdateMode(kUpdating);
        m_firstSample = true;
    } else if (id == "param_not_update") {
        SetUpdateMode(kNotUpdating);
    }
}

bool CRescale::OnInit()
{
    m_input = GetInputDatatype<IDouble>("input");
    m_output = GetOutputDatatype<IDouble>("output");
    // A frozen automatic range carries over into the new run.
    if (m_mode->GetValue() == kAutomatic && m_updateMode->GetValue() == kNotUpdating) {
        m_minimum = m_startInput->GetValue();
        m_maximum = m_endInput->GetValue();
        m_firstSample = false;
    } else {
        m_firstSample = true;
    }
    return true;
}

void CRescale::Rescale(double x, double start, double end)
{
    const bool inside = (start <= x && x <= end) || (end <= x && x <= start);
    if (std::isnan(x)) {
        m_output->SetValue(x);
    } else {
        m_output->SetValue(math::Rescale(x, start, end, m_startOutput->GetValue(), m_endOutput->GetValue()));
    }
    if (inside || std::isnan(x))
        CopyTimeAttributes(m_output, m_input, GetClock()->GetTime());
    else
        Stamp(m_output);
}

bool CRescale::OnExecute()
{
    const double x = m_input->GetValue();
    switch (m_mode->GetValue()) {
    case kCustom:
        Rescale(x, m_startInput->GetValue(), m_endInput->GetValue());
        break;
    case kAutomatic:
        if (m_firstSample) {
            m_minimum = m_maximum = x;
            m_firstSample = false;
            m_output->SetValue(m_startOutput->GetValue());
            Stamp(m_output);
            break;
        }
        if (m_updateMode->GetValue() == kUpdating) {
            if (x > m_maximum)
                m_maximum = x;
            if (x < m_minimum)
                m_minimum = x;
        }
        Rescale(x, m_minimum, m_maximum);
        break;
    default:
        break;
    }
    return true;
}

void CRescale::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
