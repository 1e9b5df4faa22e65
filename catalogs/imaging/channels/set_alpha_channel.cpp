#include "catalogs/imaging/channels/set_alpha_channel.h"

#include "qev/IBlockSchedulingInfo.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

constexpr const char* kInputDescription = "This is the image when the alpha channel is overwritten.";
constexpr const char* kAlphaDescription =
    "The pixel values of this image is used to set the new input image alpha channel values. The color space of this "
    "image must be BW, the size and pixel depht must be the same of the input image";
constexpr const char* kInvertDescription = "All pixel values of the output image alpha channel is inverted (negated).";
constexpr const char* kScaleDescription =
    "This parameter enable or disable the scaling of the alpha channel intensity.";
constexpr const char* kOutputDescription =
    "This image is the result of block operations. The pixels is always the same of input image, only the alpha "
    "channel differ.";
constexpr const char* kScaleValueDescription = "This value multiply the alpha channel intensity of output image.";
constexpr const char* kSizeWarning = "Input image and alpha channel have different size";
constexpr const char* kColorModelWarning = "The alpha channel image must use BW color space.";

}  // namespace

CImageSetAlphaChannel::CImageSetAlphaChannel(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({"InputImage"}, true);
    GetSchedulingInfo()->GetEventBasedActivationInfo()->AddKernelEvent("kernel", "patch-start");
}

void CImageSetAlphaChannel::InitSignature()
{
    RegisterInput(pin_info("InputImage").name("image").description(kInputDescription).image_type().read_write(true));
    RegisterInput(pin_info("InputAlphaChannel")
                      .name("alphaChannel")
                      .description(kAlphaDescription)
                      .image_type()
                      .read_write(true));
    m_invert = RegisterBoolParameter(pin_info("AlphaInvert").name("Invert alpha").description(kInvertDescription), false);
    m_scale = RegisterBoolParameter(
        pin_info("AlphaScale").name("Scale alpha").description(kScaleDescription).run_time(false), false);
    RegisterOutput(pin_info("OutputImage").name("OutputImage").description(kOutputDescription).image_type());
    if (m_scale->GetValue())
        DeclareScaleValue();
}

void CImageSetAlphaChannel::DeclareScaleValue()
{
    m_scaleValue = RegisterDoubleParameter(
        pin_info("AlphaScaleValue").name("Scale value").description(kScaleValueDescription), m_savedScale);
}

void CImageSetAlphaChannel::DoneSignature()
{
    m_invert = m_scale = nullptr;
    m_scaleValue = nullptr;
}

void CImageSetAlphaChannel::CheckSignature()
{
    GetInputSignature("InputImage");
    GetInputSignature("InputAlphaChannel");
    m_invert = GetParameterDatatype<IBool>("AlphaInvert");
    m_scale = GetParameterDatatype<IBool>("AlphaScale");
    const IParameterPinSignature* invert = GetParameterSignature("AlphaInvert");
    const IParameterPinSignature* scale = GetParameterSignature("AlphaScale");
    if (!invert->IsDesignTime() || !invert->IsRunTime() || !scale->IsDesignTime() || scale->IsRunTime())
        throw CLogicExceptionImpl();
    const IOutputPinSignature* output = GetOutputSignature("OutputImage");
    if (output->HasInPlaceId() && output->GetInPlaceId()[0] != '\0')
        throw CLogicExceptionImpl();
    if (m_scale->GetValue()) {
        m_scaleValue = GetParameterDatatype<IDouble>("AlphaScaleValue");
        const IParameterPinSignature* value = GetParameterSignature("AlphaScaleValue");
        if (!value->IsDesignTime() || !value->IsRunTime())
            throw CLogicExceptionImpl();
        m_savedScale = m_scaleValue->GetValue();
    }
}

void CImageSetAlphaChannel::OnChangedParameter(const std::string& id)
{
    try {
        if (id == "AlphaScale") {
            if (!m_scale)
                return;
            if (m_scaleValue && !m_scale->GetValue())
                m_savedScale = m_scaleValue->GetValue();
            RemoveParameter("AlphaScaleValue");
            m_scaleValue = nullptr;
            if (m_scale->GetValue())
                DeclareScaleValue();
            FireSignatureChanged();
        } else if (id == "AlphaInvert" || id == "AlphaScaleValue") {
            if (IsRunning())
                RequestActivation();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool CImageSetAlphaChannel::OnInit()
{
    try {
        m_input = GetInputDatatype<IImage>("InputImage");
        m_alpha = GetInputDatatype<IImage>("InputAlphaChannel");
        const counted<IImageInitInfo> info = CloneDatatypeInitInfo(GetKernelServices(), m_input->GetInitInfo());
        CheckCastResult(info.get());
        m_width = info->GetWidth();
        m_height = info->GetHeight();
        const std::int32_t model = m_input->GetColorModel();
        m_alphaLast = IsColorModelAlphaLast(model);
        // A model without an alpha form (grey, the subsampled ones) is
        // refused, where every activation failed with "Invalid channel number".
        if (!m_alphaLast && GetColorModelWithAlpha(model) == model) {
            NotifyError("The %s image has no model with alpha: colour images (RGB, BGR, YUV, HSV) take an alpha "
                        "channel",
                        ColorModelName(model).c_str());
            return false;
        }
        m_working.reset();
        if (!m_alphaLast) {
            info->SetColorModel(GetColorModelWithAlpha(model));
            m_working = NewDatatype<IImage>("base", "image");
            m_working->Init(info.get());
        }
        m_output = GetOutputDatatype<IImage>("OutputImage");
        // The output of an earlier run is initialised afresh.
        m_output->Done();
        m_output->Init(info.get());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

bool CImageSetAlphaChannel::OnCheck()
{
    if (!m_alpha)
        return false;
    const auto* alphaInfo = dynamic_cast<IBaseImageInitInfo*>(m_alpha->GetInitInfo());
    if (!alphaInfo || alphaInfo->GetWidth() != m_width || alphaInfo->GetHeight() != m_height) {
        NotifyWarning("%s", kSizeWarning);
        return false;
    }
    if (m_alpha->GetColorModel() != COLOR_MODEL_BW) {
        NotifyWarning("%s", kColorModelWarning);
        return false;
    }
    return true;
}

bool CImageSetAlphaChannel::OnExecute()
{
    try {
        if (m_invert->GetValue())
            m_alpha->Not();
        if (m_scale->GetValue() && m_scaleValue)
            m_alpha->MultiplyDouble(m_scaleValue->GetValue());
        if (m_alphaLast) {
            m_output->Swap(m_input);
            m_output->SetChannel(m_alpha, 3);
        } else {
            // The whole picture, whatever the input's region (which stays).
            auto& region = dynamic_cast<IImageRoi&>(*m_input);
            ROI_2D_INT requested{};
            region.GetRequestedRoi(&requested);
            region.ResetRoi();
            m_working->CopyPixelsFrom(m_input);
            region.SetRoi(requested);
            m_working->SetChannel(m_alpha, 3);
            m_output->Swap(m_working.get());
        }
        m_output->SetCreationTime(Now());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CImageSetAlphaChannel::OnDone()
{
    m_input = m_alpha = m_output = nullptr;
    m_working.reset();
}

}  // namespace Qev
