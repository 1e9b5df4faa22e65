#include "catalogs/imaging/channels/color_to_rgb.h"

namespace Qev {

namespace {

// The module's texts of the two parameters.
enum : int {
    IDS_INPUT_TYPE = 110,
    IDS_INPUT_TYPE_DESCRIPTION = 111,
    IDS_OUTPUT_TYPE = 112,
    IDS_OUTPUT_TYPE_DESCRIPTION = 113,
};

constexpr const char* kFormTexts[] = {"RGB decimal values", "RGB integer values", "RGB color value",
                                      "HSV decimal values", "HSV integer values"};
constexpr const char* kRgbInputs[] = {"InputR", "InputG", "InputB"};
constexpr const char* kRgbInputNames[] = {"Red color", "Green color", "Blue color"};
constexpr const char* kHsvInputs[] = {"InputH", "InputS", "InputV"};
constexpr const char* kHsvInputNames[] = {"Hue color", "Saturation color", "Value color"};
constexpr const char* kAllInputs[] = {"InputR", "InputG", "InputB", "InputRGB", "InputH", "InputS", "InputV"};
constexpr const char* kRgbOutputs[] = {"OutputR", "OutputG", "OutputB"};
constexpr const char* kInputDefault = "Warning::ColorToRGB::Input::default\n";

pin_info Named(const char* id, const char* name)
{
    pin_info info(id);
    info.name(name).description(name);
    return info;
}

std::int32_t Truncated(double value) { return static_cast<std::int32_t>(value * ColorToRGB::kFullScale); }

}  // namespace

ColorToRGB::ColorToRGB(const OBJECT_CREATIONCTX* context) : CImagingBlock(context) { ActivateOn({}); }

void ColorToRGB::DeclareInputs(std::int32_t form)
{
    if (form < 0 || form >= kInputForms) {
        NotifyDebug("%s", "Warning::SetInps::type::default\n");
        return;
    }
    if (form == kInputRgbColor) {
        RegisterInput(Named("InputRGB", "RGB color").rgbcolor_type());
    } else {
        const bool hsv = IsHsv(form);
        const bool integers = form == kInputRgbIntegers || form == kInputHsvIntegers;
        for (int k = 0; k < 3; ++k) {
            pin_info input = Named(hsv ? kHsvInputs[k] : kRgbInputs[k], hsv ? kHsvInputNames[k] : kRgbInputNames[k]);
            RegisterInput(integers ? input.int_type() : input.double_type());
        }
    }
    FireSignatureChanged();
}

void ColorToRGB::DeclareOutputs(std::int32_t form)
{
    if (form == kOutputRgbColor) {
        RegisterOutput(Named("Output", "RGB Color").rgbcolor_type());
    } else if (form == kOutputRgbFractions || form == kOutputRgbIntegers) {
        for (int k = 0; k < 3; ++k) {
            pin_info output = Named(kRgbOutputs[k], kRgbInputNames[k]);
            RegisterOutput(form == kOutputRgbIntegers ? output.int_type() : output.double_type());
        }
    } else {
        NotifyDebug("%s", "Warning::SetOuts::type::default\n");
    }
    FireSignatureChanged();
}

void ColorToRGB::InitSignature()
{
    DeclareInputs(kDefaultInputForm);
    pin_info input("InputType");
    input.name(IDS_INPUT_TYPE).description(IDS_INPUT_TYPE_DESCRIPTION);
    combo_layout& inputs = input.combo(kInputForms, true, true);
    for (std::int32_t form = 0; form < kInputForms; ++form)
        inputs.item(form, kFormTexts[form]);
    m_inputType = RegisterIntParameter(input, kDefaultInputForm);
    pin_info output("OutputType");
    output.name(IDS_OUTPUT_TYPE).description(IDS_OUTPUT_TYPE_DESCRIPTION);
    combo_layout& outputs = output.combo(kOutputForms, true, true);
    for (std::int32_t form = 0; form < kOutputForms; ++form)
        outputs.item(form, kFormTexts[form]);
    m_outputType = RegisterIntParameter(output, kDefaultOutputForm);
    DeclareOutputs(kDefaultOutputForm);
}

void ColorToRGB::CheckSignature()
{
    m_inputType = GetParameterDatatype<IInt>("InputType");
    m_outputType = GetParameterDatatype<IInt>("OutputType");
    try {
        const std::int32_t input = m_inputType->GetValue();
        if (input == kInputRgbColor) {
            GetInputSignature("InputRGB");
        } else if (input >= 0 && input < kInputForms) {
            const char* const* ids = IsHsv(input) ? kHsvInputs : kRgbInputs;
            for (int k = 0; k < 3; ++k)
                GetInputSignature(ids[k]);
        } else {
            NotifyDebug("%s", kInputDefault);
        }
        const std::int32_t output = m_outputType->GetValue();
        if (output == kOutputRgbColor) {
            GetOutputSignature("Output");
        } else if (output == kOutputRgbFractions || output == kOutputRgbIntegers) {
            for (const char* id : kRgbOutputs)
                GetOutputSignature(id);
        } else {
            NotifyDebug("%s", kInputDefault);
            return;
        }
    } catch (const IException& e) {
        // The block base declares the pins afresh, the stored forms kept.
        NotifyDebug("%s", e.GetDescription());
        throw;
    }
}

void ColorToRGB::ShowForms()
{
    SetBlockBitmap(BitmapOf(m_inputType->GetValue(), m_outputType->GetValue()));
    NotifyBitmapChanged();
}

void ColorToRGB::OnChangedParameter(const std::string& id)
{
    if (!m_inputType || !m_outputType)
        return;
    try {
        if (id == "InputType") {
            Signature().GetInputs()->Clear();
            for (const char* input : kAllInputs)
                SetActivatingInput(input, false);
            FireSignatureChanged();
            DeclareInputs(m_inputType->GetValue());
        } else if (id == "OutputType") {
            Signature().GetOutputs()->Clear();
            FireSignatureChanged();
            DeclareOutputs(m_outputType->GetValue());
        }
        ShowForms();
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool ColorToRGB::OnInit()
{
    try {
        for (auto& held : m_inputs)
            held.reset();
        for (auto& held : m_outputs)
            held.reset();
        m_boundInputForm = m_inputType->GetValue();
        m_boundOutputForm = m_outputType->GetValue();
        switch (m_boundInputForm) {
        case kInputRgbFractions:
        case kInputRgbIntegers:
        case kInputHsvFractions:
        case kInputHsvIntegers: {
            const bool integers = m_boundInputForm == kInputRgbIntegers || m_boundInputForm == kInputHsvIntegers;
            const char* const* ids = IsHsv(m_boundInputForm) ? kHsvInputs : kRgbInputs;
            for (int k = 0; k < 3; ++k) {
                m_inputs[k].reset(integers ? static_cast<IDatatype*>(GetInputDatatype<IInt>(ids[k]))
                                           : GetInputDatatype<IDouble>(ids[k]));
                SetActivatingInput(ids[k], true);
            }
            break;
        }
        case kInputRgbColor:
            m_inputs[0].reset(GetInputDatatype<IRGBColor>("InputRGB"));
            SetActivatingInput("InputRGB", true);
            break;
        default: NotifyDebug("%s", kInputDefault); break;
        }
        switch (m_boundOutputForm) {
        case kOutputRgbFractions:
        case kOutputRgbIntegers:
            for (int k = 0; k < 3; ++k)
                m_outputs[k].reset(m_boundOutputForm == kOutputRgbIntegers
                                       ? static_cast<IDatatype*>(GetOutputDatatype<IInt>(kRgbOutputs[k]))
                                       : GetOutputDatatype<IDouble>(kRgbOutputs[k]));
            break;
        case kOutputRgbColor: m_outputs[0].reset(GetOutputDatatype<IRGBColor>("Output")); break;
        default: NotifyDebug("%s", kInputDefault); break;
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

bool ColorToRGB::OnExecute()
{
    try {
        double rgb[3] = {};
        std::int32_t integers[3] = {};
        const auto fromFractions = [&] {
            for (int k = 0; k < 3; ++k)
                integers[k] = Truncated(rgb[k]);
        };
        switch (m_boundInputForm) {
        case kInputRgbFractions:
            for (int k = 0; k < 3; ++k)
                rgb[k] = interface_cast<IDouble>(m_inputs[k].get())->GetValue();
            fromFractions();
            break;
        case kInputRgbIntegers:
            for (int k = 0; k < 3; ++k) {
                integers[k] = interface_cast<IInt>(m_inputs[k].get())->GetValue();
                rgb[k] = integers[k] / kFullScale;
            }
            break;
        case kInputRgbColor: {
            const RGB_COLOR_VALUE* colour = interface_cast<IRGBColor>(m_inputs[0].get())->GetValue();
            rgb[0] = colour->red;
            rgb[1] = colour->green;
            rgb[2] = colour->blue;
            fromFractions();
            break;
        }
        case kInputHsvFractions:
        case kInputHsvIntegers: {
            double hsv[3];
            for (int k = 0; k < 3; ++k)
                hsv[k] = m_boundInputForm == kInputHsvFractions
                             ? interface_cast<IDouble>(m_inputs[k].get())->GetValue()
                             : interface_cast<IInt>(m_inputs[k].get())->GetValue() / kFullScale;
            const RgbTriple colour = HsvToRgb(hsv[0], hsv[1], hsv[2]);
            rgb[0] = colour.red;
            rgb[1] = colour.green;
            rgb[2] = colour.blue;
            fromFractions();
            break;
        }
        default:
            // No colour without an input form: nothing is written.
            NotifyDebug("%s", "Warning::ColorToRGB::Execute::input::default\n");
            return true;
        }
        const TIME now = Now();
        switch (m_boundOutputForm) {
        case kOutputRgbFractions:
        case kOutputRgbIntegers:
            for (int k = 0; k < 3; ++k) {
                if (m_boundOutputForm == kOutputRgbIntegers)
                    interface_cast<IInt>(m_outputs[k].get())->SetValue(integers[k]);
                else
                    interface_cast<IDouble>(m_outputs[k].get())->SetValue(rgb[k]);
                m_outputs[k]->SetCreationTime(now);
            }
            break;
        case kOutputRgbColor: {
            const RGB_COLOR_VALUE colour{rgb[0], rgb[1], rgb[2]};
            interface_cast<IRGBColor>(m_outputs[0].get())->SetValue(&colour);
            m_outputs[0]->SetCreationTime(now);
            break;
        }
        default: NotifyDebug("%s", "Warning::ColorToRGB::Execute::output::default\n"); break;
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void ColorToRGB::OnDone()
{
    for (auto& held : m_inputs)
        held.reset();
    for (auto& held : m_outputs)
        held.reset();
    m_boundInputForm = m_boundOutputForm = -1;
}

}  // namespace Qev
