#include "catalogs/base/image/bayer_to_rgb.h"

namespace Qev {

using namespace base;

namespace {

constexpr const char* kImage = "INPUT_MATRIX";
constexpr const char* kType = "type";
constexpr const char* kNotAMosaic = "BayerToRgb: the input image must be an 8-bit grey (BW) image.\n";

}  // namespace

std::unique_ptr<KRLibs::KRDemosaicingBase> CBayer2RGB::MakeDemosaicing(std::int32_t type)
{
    switch (type) {
    case kGRBG:
        return std::make_unique<KRLibs::KRDemosaicingBilinearInterpolationGRBG>();
    case kBGGR:
        return std::make_unique<KRLibs::KRDemosaicingBilinearInterpolationBGGR>();
    case kGBRG:
        return std::make_unique<KRLibs::KRDemosaicingBilinearInterpolationGBRG>();
    default:
        return std::make_unique<KRLibs::KRDemosaicingBilinearInterpolationRGGB>();
    }
}

CBayer2RGB::CBayer2RGB(const OBJECT_CREATIONCTX* context) : CImageBlock(context) { ActivateOn({kImage}); }

void CBayer2RGB::InitSignature()
{
    RegisterInput(pin_info(kImage).name("Image").description("Input image").image_type().required(true));
    RegisterOutput(pin_info(kImage).name("Image").description("Output image").image_type());
    pin_info type(kType);
    type.name("Type Sensor CCD/CMOS")
        .description("Type Sensor CCD/CMOS")
        .design_time(true)
        .run_time(true)
        .combo({"RG", "GR", "BG", "GB"}, true, true);
    m_type = RegisterIntParameter(type, kDefaultType);
}

void CBayer2RGB::CheckSignature()
{
    GetInputSignature(kImage);
    GetOutputSignature(kImage);
    m_type = GetParameterDatatype<IInt>(kType);
}

void CBayer2RGB::OnChangedParameter(const std::string&)
{
    try {
        if (IsRunning() && m_prepared)
            CreateDemosaicing();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

bool CBayer2RGB::OnInit()
{
    return Guarded(
        [&] {
            m_input = GetInputDatatype<IImage>(kImage);
            m_output = GetOutputDatatype<IImage>(kImage);
            return Prepare();
        },
        false);
}

bool CBayer2RGB::Prepare()
{
    m_prepared = false;
    m_layout = ImageLayout::Of(*m_input);
    if (m_layout.colorModel != COLOR_MODEL_BW || m_layout.pixelModel != PIXEL_MODEL_8U) {
        NotifyError("%s", kNotAMosaic);
        return false;
    }
    counted<IImageInitInfo> colour = InitInfoLike(*m_input);
    colour->SetColorModel(COLOR_MODEL_BGR);
    colour->SetStepSize(0);
    Reinitialise(*m_output, colour.get());
    CreateDemosaicing();
    m_prepared = true;
    return true;
}

void CBayer2RGB::CreateDemosaicing()
{
    std::unique_ptr<KRLibs::KRDemosaicingBase> demosaicing = MakeDemosaicing(m_type->GetValue());
    demosaicing->SetSize(m_layout.width, m_layout.height);
    demosaicing->SetSourceStep(m_layout.step);
    demosaicing->SetDestinationStep(m_output->GetStep());
    CallLab([&] { demosaicing->Prepare(); });
    m_demosaicing = std::move(demosaicing);
}

bool CBayer2RGB::OnExecute()
{
    return Guarded(
        [&] {
            if (ImageLayout::Of(*m_input) != m_layout && !Prepare())
                return true;
            if (!m_prepared)
                return true;
            m_demosaicing->SetBuffers(static_cast<const std::uint8_t*>(m_input->GetBuffer()),
                                      static_cast<std::uint8_t*>(m_output->GetBuffer()));
            CallLab([&] { m_demosaicing->Process(); });
            Stamp(m_output);
            return true;
        },
        true);
}

void CBayer2RGB::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
    m_prepared = false;
    m_demosaicing.reset();
}

}  // namespace Qev
