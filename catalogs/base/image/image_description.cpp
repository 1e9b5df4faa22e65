#include "catalogs/base/image/image_description.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kInput = "input_image";
constexpr const char* kMode = "description_output_mode";
constexpr const char* kSingleID = "single_information";
constexpr const char* kSingleOutput = "out_sing_info";

struct Characteristic {
    const char* item;  // of the single-mode combo
    const char* parameter;
    const char* parameterName;
    const char* parameterDescription;
    bool enabled;
    const char* output;
    const char* outputName;
    const char* outputDescription;
};

constexpr Characteristic kTable[CImageGetDescription::kCharacteristics] = {
    {"Width              (single)", "par_mult_sizx", "width", "Enables the width output.", true, "out_mult_sizx",
     "Width", "This is the width of the input Image"},
    {"Height             (single)", "par_mult_sizy", "height", "Enables the height output.", true, "out_mult_sizy",
     "Height", "This is the height of the input Image"},
    {"Depth              (single)", "par_mult_dept", "depth", "Enables the depth output.", false, "out_mult_dept",
     "Depth", "This is the depth of the input Image"},
    {"Number of channels (single)", "par_mult_nchn", "number of channels", "Enables the number of channels output.",
     false, "out_mult_nchn", "Number of channels", "This is the number of channels of the input Image"},
    {"Color model        (single)", "par_mult_cmod", "color model", "Enables the color model output.", false,
     "out_mult_cmod", "Color Model", "This is the color model of the input Image"},
    {"Alpha channel      (single)", "par_mult_achn", "alpha channel", "Enables the alpha channel output.", false,
     "out_mult_Achn", "Alpha Channel", "This is the alpha channel of the input Image"},
    {"Step size          (single)", "par_mult_step", "step size", "Enables the step size output.", false,
     "out_mult_step", "Step size", "This is the step size of the input Image"},
};

}  // namespace

std::array<std::int32_t, CImageGetDescription::kCharacteristics> CImageGetDescription::Describe(const IImage& image)
{
    return {image.GetWidth(),        image.GetHeight(),     image.GetBitsPerChannel(),
            image.GetChannelCount(), image.GetColorModel(), IsColorModelAlphaLast(image.GetColorModel()) ? 1 : 0,
            image.GetStep()};
}

CImageGetDescription::CImageGetDescription(const OBJECT_CREATIONCTX* context) : CImageBlock(context)
{
    ActivateOn({kInput}, true);
}

void CImageGetDescription::InitSignature()
{
    Signature().GetInputs()->Clear();
    RegisterInput(pin_info(kInput)
                      .name("Input Image")
                      .description("This is the input Image from which to get the descriptions")
                      .image_type());
    SetActivatingInput(kInput, true);
    pin_info mode(kMode);
    mode.name("Single or multiple field description")
        .description("Get single or multiple field description.")
        .run_time(false)
        .combo({"Single Field", "Multiple Fields"}, true, true);
    m_modeParameter = RegisterIntParameter(mode, kDefaultMode);
    m_mode = kDefaultMode;
    Rebuild(kSingle);
}

void CImageGetDescription::Rebuild(std::int32_t mode)
{
    if (mode == kSingle) {
        for (const Characteristic& c : kTable)
            RemoveParameter(c.parameter);
        for (const Characteristic& c : kTable)
            Signature().RemoveOutput(c.output);
        m_enables = {};
        pin_info single(kSingleID);
        single.name("Field").description("Field of the input image.").run_time(true);
        auto& items = single.combo(kCharacteristics, true, true);
        for (int k = 0; k < kCharacteristics; ++k)
            items.item(k, kTable[k].item);
        m_single = RegisterIntParameter(single, kDefaultIndex);
        m_index = kDefaultIndex;
        RegisterKernelOutput(pin_info(kSingleOutput).name("Field").description("Field of the input image"), "int");
    } else if (mode == kMultiple) {
        RemoveParameter(kSingleID);
        Signature().RemoveOutput(kSingleOutput);
        m_single = nullptr;
        for (int k = 0; k < kCharacteristics; ++k)
            m_enables[k] = RegisterBoolParameter(pin_info(kTable[k].parameter)
                                                     .name(kTable[k].parameterName)
                                                     .description(kTable[k].parameterDescription)
                                                     .run_time(false),
                                                 kTable[k].enabled);
        for (int k = 0; k < kCharacteristics; ++k)
            if (kTable[k].enabled)
                RegisterCharacteristicOutput(k);
    }
}

void CImageGetDescription::RegisterCharacteristicOutput(int index)
{
    const Characteristic& c = kTable[index];
    RegisterKernelOutput(pin_info(c.output).name(c.outputName).description(c.outputDescription), "int");
}

void CImageGetDescription::CheckSignature()
{
    try {
        GetInputSignature(kInput);
        m_modeParameter = GetParameterDatatype<IInt>(kMode);
        m_mode = m_modeParameter->GetValue();
        if (m_mode == kSingle) {
            m_single = GetParameterDatatype<IInt>(kSingleID);
            m_index = m_single->GetValue();
        } else {
            for (int k = 0; k < kCharacteristics; ++k)
                m_enables[k] = GetParameterDatatype<IBool>(kTable[k].parameter);
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

void CImageGetDescription::DoneSignature()
{
    m_modeParameter = nullptr;
    m_single = nullptr;
    m_enables = {};
}

void CImageGetDescription::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kMode && m_modeParameter) {
            m_mode = m_modeParameter->GetValue();
            Rebuild(m_mode);
            FireSignatureChanged();
            return;
        }
        if (id == kSingleID) {
            if (m_single)
                m_index = m_single->GetValue();
            RequestActivation();
            return;
        }
        for (int k = 0; k < kCharacteristics; ++k)
            if (id == kTable[k].parameter && m_enables[k]) {
                if (m_enables[k]->GetValue())
                    RegisterCharacteristicOutput(k);
                else
                    Signature().RemoveOutput(kTable[k].output);
                FireSignatureChanged();
            }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

void CImageGetDescription::Deliver(bool stamp)
{
    const std::array<std::int32_t, kCharacteristics> values = Describe(*m_input);
    if (m_mode == kSingle) {
        if (m_index < 0 || m_index >= kCharacteristics)
            return;
        IInt* output = GetOutputDatatype<IInt>(kSingleOutput);
        output->SetValue(values[m_index]);
        if (stamp)
            Stamp(output);
        return;
    }
    for (int k = 0; k < kCharacteristics; ++k)
        if (m_enables[k] && m_enables[k]->GetValue()) {
            IInt* output = GetOutputDatatype<IInt>(kTable[k].output);
            output->SetValue(values[k]);
            if (stamp)
                Stamp(output);
        }
}

bool CImageGetDescription::OnInit()
{
    return Guarded(
        [&] {
            m_input = GetInputDatatype<IImage>(kInput);
            m_mode = m_modeParameter->GetValue();
            if (m_mode == kSingle)
                m_index = m_single->GetValue();
            Deliver(false);
            return true;
        },
        false);
}

bool CImageGetDescription::OnExecute()
{
    return Guarded(
        [&] {
            Deliver(true);
            return true;
        },
        true);
}

}  // namespace Qev
