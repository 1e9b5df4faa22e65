#include "catalogs/imaging/image_converter.h"

#include <array>

#include "kernel/objects/datatype_helpers.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

// The module's texts of the block's pins.
enum : int {
    IDS_INPUT = 146,
    IDS_INPUT_DESCRIPTION = 147,
    IDS_OUTPUT = 148,
    IDS_OUTPUT_DESCRIPTION = 149,
    IDS_COLOR_MODEL = 150,
    IDS_COLOR_MODEL_DESCRIPTION = 151,
    IDS_COLOR_MODEL_SAME = 152,
    IDS_PIXEL_MODEL = 153,
    IDS_PIXEL_MODEL_DESCRIPTION = 154,
    IDS_PIXEL_MODEL_SAME = 155,  // then one text per pixel model
    IDS_SIZE = 160,
    IDS_SIZE_DESCRIPTION = 161,
    IDS_INTERPOLATION = 164,
    IDS_INTERPOLATION_DESCRIPTION = 165,
    IDS_INTERPOLATION_NEAREST = 166,  // then linear and cubic
};

constexpr const char* kPreserveRoiDescription =
    "Specifies whether a ROI is set on the output image, or not. If not, the output image has no ROI, if yes, the "
    "output ROI is set equalto the input ROI (or proportional to it in the case that the image size changes";

// The colour model codes of the combo's values 1 to 17: the combo lists RGBA
// before BGRA and ARGB before ABGR, the codes run the other way.
constexpr std::array<std::int32_t, CImageConvert::kColorModelItems> kColorModelOfValue = {
    COLOR_MODEL_NONE, COLOR_MODEL_BW,   COLOR_MODEL_RGB,  COLOR_MODEL_BGR,  COLOR_MODEL_YUV,  COLOR_MODEL_YUYV,
    COLOR_MODEL_UYVY, COLOR_MODEL_I420, COLOR_MODEL_YV12, COLOR_MODEL_HSV,  COLOR_MODEL_RGBA, COLOR_MODEL_BGRA,
    COLOR_MODEL_YUVA, COLOR_MODEL_HSVA, COLOR_MODEL_ARGB, COLOR_MODEL_ABGR, COLOR_MODEL_AYUV, COLOR_MODEL_AHSV,
};

// has_alpha of an older signature: the combo values of RGB, BGR, YUV and HSV
// and those of their alpha models.
struct AlphaValue {
    std::int32_t without;
    std::int32_t with;
};
constexpr AlphaValue kAlphaValues[] = {{2, 10}, {3, 11}, {4, 12}, {9, 13}};

EInterpolation InterpolationOf(std::int32_t value)
{
    switch (value) {
    case INTERPOLATION_LINEAR: return INTERPOLATION_LINEAR;
    case INTERPOLATION_CUBIC: return INTERPOLATION_CUBIC;
    default: return INTERPOLATION_NEAREST;
    }
}

}  // namespace

std::int32_t ConverterColorModel(std::int32_t value)
{
    if (value < 1 || value >= CImageConvert::kColorModelItems)
        return COLOR_MODEL_NONE;
    return kColorModelOfValue[static_cast<std::size_t>(value)];
}

CImageConvert::CImageConvert(const OBJECT_CREATIONCTX* context) : CImagingBlock(context) { ActivateOn({"input"}); }

void CImageConvert::InitSignature()
{
    pin_info input("input");
    input.name(IDS_INPUT).description(IDS_INPUT_DESCRIPTION);
    input.required_interfaces(true).image_conversion();
    RegisterInput(input);
    RegisterKernelOutput(
        pin_info("output").name(IDS_OUTPUT).description(IDS_OUTPUT_DESCRIPTION).inherited_id("input"),
        "generic_datatype");

    pin_info colorModel("color_model");
    colorModel.name(IDS_COLOR_MODEL).description(IDS_COLOR_MODEL_DESCRIPTION).run_time(false);
    combo_layout& colors = colorModel.combo(kColorModelItems, true, true);
    colors.item(0, IDS_COLOR_MODEL_SAME);
    for (std::int32_t value = 1; value < kColorModelItems; ++value)
        colors.item(value, ColorModelName(kColorModelOfValue[static_cast<std::size_t>(value)]));
    m_colorModel = RegisterIntParameter(colorModel, 0);

    pin_info pixelModel("pixel_model");
    pixelModel.name(IDS_PIXEL_MODEL).description(IDS_PIXEL_MODEL_DESCRIPTION).run_time(false);
    combo_layout& pixels = pixelModel.combo(kPixelModelItems, true, true);
    for (std::int32_t value = 0; value < kPixelModelItems; ++value)
        pixels.item(value, IDS_PIXEL_MODEL_SAME + value);
    m_pixelModel = RegisterIntParameter(pixelModel, 0);

    RegisterParameter(pin_info("size").name(IDS_SIZE).description(IDS_SIZE_DESCRIPTION).size2d_int_type().run_time(false));
    m_size = GetParameterDatatype<ISize2DInt>("size");
    m_size->SetValue(m_oldWidth, m_oldHeight);

    m_letterboxMode = RegisterIntParameter(MakeLetterboxModeParameterInfo("letterbox_mode"), m_oldKeepAspectRatio);
    m_preserveRoi =
        RegisterBoolParameter(pin_info("preserve_roi").name("Preserve ROI").description(kPreserveRoiDescription), false);

    pin_info interpolation("interpolation");
    interpolation.name(IDS_INTERPOLATION).description(IDS_INTERPOLATION_DESCRIPTION);
    combo_layout& methods = interpolation.combo(kInterpolationItems, true, true);
    for (std::int32_t value = 0; value < kInterpolationItems; ++value)
        methods.item(value, IDS_INTERPOLATION_NEAREST + value);
    m_interpolation = RegisterIntParameter(interpolation, kDefaultInterpolation);
}

void CImageConvert::DoneSignature()
{
    m_colorModel = m_pixelModel = m_interpolation = m_letterboxMode = nullptr;
    m_size = nullptr;
    m_preserveRoi = nullptr;
}

void CImageConvert::CheckSignature()
{
    if (IBool* keepAspectRatio = FindParameterDatatype<IBool>("keep_aspect_ratio")) {
        m_oldKeepAspectRatio = keepAspectRatio->GetValue() ? 1 : 0;
        throw CLogicExceptionImpl("Wrong signature: unexpected keep_aspect_ratio");
    }
    m_preserveRoi = GetParameterDatatype<IBool>("preserve_roi");
    m_letterboxMode = GetParameterDatatype<IInt>("letterbox_mode");
    const IObjectClassReferenceCollection* interfaces = GetInputSignature("input")->GetRequiredInterfaces();
    if (!interfaces || interfaces->GetCount() == 0)
        throw CLogicExceptionImpl();
    GetOutputSignature("output");
    m_colorModel = GetParameterDatatype<IInt>("color_model");
    m_pixelModel = GetParameterDatatype<IInt>("pixel_model");
    IInt* width = FindParameterDatatype<IInt>("width");
    IInt* height = FindParameterDatatype<IInt>("height");
    if (width || height) {
        m_oldWidth = width ? width->GetValue() : 0;
        m_oldHeight = height ? height->GetValue() : 0;
        throw CLogicExceptionImpl();
    }
    m_size = GetParameterDatatype<ISize2DInt>("size");
    m_interpolation = GetParameterDatatype<IInt>("interpolation");
    if (IInt* hasAlpha = FindParameterDatatype<IInt>("has_alpha")) {
        if (hasAlpha->GetValue() == 1)
            for (const AlphaValue& pair : kAlphaValues)
                if (m_colorModel->GetValue() == pair.without) {
                    m_colorModel->SetValue(pair.with);
                    break;
                }
        throw CLogicExceptionImpl();
    }
    if (GetParameterComboItemCount("color_model") != kColorModelItems)
        throw CLogicExceptionImpl();
}

bool CImageConvert::OnInit()
{
    m_input = GetInputDatatype<IDatatype>("input");
    m_output = GetOutputDatatype<IDatatype>("output");
    m_inputConversion = interface_cast<IImageConversion>(m_input);
    m_outputConversion = interface_cast<IImageConversion>(m_output);
    m_inputRoi = interface_cast<IImageRoi>(m_input);
    m_outputRoi = interface_cast<IImageRoi>(m_output);
    m_outputPin = interface_cast<IOutputPin>(GetOutputSignature("output")->GetPin());

    IBaseImageInitInfo* inputInfo = interface_cast<IBaseImageInitInfo>(m_input->GetInitInfo());
    const counted<IBaseImageInitInfo> info =
        CloneDatatypeInitInfo<IBaseImageInitInfo>(GetKernelServices(), m_input->GetInitInfo());
    CheckCastResult(info.get());
    if (const std::int32_t value = m_colorModel->GetValue(); value != 0)
        info->SetColorModel(ConverterColorModel(value));
    // A pair of colour models that the image datatype does not convert
    // (into 4:2:0 planes or an alpha-first model, say) fails at every frame
    // with the datatype's text: said once here, with the pair.
    if (const std::string reason =
            RefusedConversion("base", "image", {inputInfo->GetColorModel(), inputInfo->GetPixelModel()},
                              {info->GetColorModel(), info->GetPixelModel()}, false);
        !reason.empty())
        NotifyWarning("The colour model %s cannot be made of a %s picture (%s): every frame will fail\n",
                      ColorModelName(info->GetColorModel()).c_str(), ColorModelName(inputInfo->GetColorModel()).c_str(),
                      reason.c_str());
    if (const std::int32_t value = m_pixelModel->GetValue(); value != 0)
        info->SetPixelModel(value - 1);
    const std::int32_t width = m_size->GetWidth(), height = m_size->GetHeight();
    if (width != 0)
        info->SetWidth(width);
    if (height != 0)
        info->SetHeight(height);

    m_inputWidth = inputInfo->GetWidth();
    m_inputHeight = inputInfo->GetHeight();
    m_preserveRoiFlag = m_preserveRoi->GetValue();
    // The parameter's own values are compared: (0, 0) counts as a change.
    m_sizeDiffers = width != m_inputWidth || height != m_inputHeight;
    m_outputWidth = info->GetWidth();
    m_outputHeight = info->GetHeight();
    // The output of an earlier run is initialised afresh.
    m_output->Done();
    m_output->Init(info.get());
    return true;
}

void CImageConvert::SetOutputRoi()
{
    if (!m_preserveRoiFlag) {
        m_outputRoi->ResetRoi();
        return;
    }
    ROI_2D_INT roi{};
    m_inputRoi->GetRequestedRoi(&roi);
    if (m_sizeDiffers && (m_inputWidth < 1 || m_inputHeight < 1)) {
        // No fractions of an empty input: nothing is converted either.
        m_outputRoi->ResetRoi();
        return;
    }
    if (m_sizeDiffers) {
        const double x = static_cast<double>(roi.x) / m_inputWidth;
        const double y = static_cast<double>(roi.y) / m_inputHeight;
        const double w = static_cast<double>(roi.width) / m_inputWidth;
        const double h = static_cast<double>(roi.height) / m_inputHeight;
        roi = {static_cast<std::int32_t>(x * m_outputWidth), static_cast<std::int32_t>(y * m_outputHeight),
               static_cast<std::int32_t>(w * m_outputWidth), static_cast<std::int32_t>(h * m_outputHeight)};
    }
    m_outputRoi->SetRoi(roi);
}

bool CImageConvert::OnExecute()
{
    if (!m_outputPin || !m_outputPin->IsLinked())
        return true;
    try {
        const EInterpolation interpolation = InterpolationOf(m_interpolation->GetValue());
        const ELetterboxMode letterbox = m_letterboxMode->GetValue();
        SetOutputRoi();
        m_outputConversion->ConvertFrom(m_input, interpolation, kPixelConversion, letterbox);
        CopyTimeAttributes(m_output, m_input);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return true;
}

void CImageConvert::OnDone()
{
    m_inputConversion = nullptr;
    m_outputConversion = nullptr;
    m_outputPin = nullptr;
}

}  // namespace Qev
