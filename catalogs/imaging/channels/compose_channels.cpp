#include "catalogs/imaging/channels/compose_channels.h"

#include <array>

#include "common/primitives/copy.h"
#include "sdk/shared_parameters.h"

namespace Qev {

namespace {

// The module's texts of the block's pins.
enum : int {
    IDS_COLOR_MODEL = 7093,
    IDS_COLOR_MODEL_DESCRIPTION = 7094,
    IDS_COLOR_MODEL_RGB = 7095,  // then the other seven models
    IDS_INPUT_1 = 7103,          // name and description of inputs 1 to 3
    IDS_ALPHA = 7109,
};

constexpr const char* kInputIDs[] = {"input_video_stream_1", "input_video_stream_2", "input_video_stream_3",
                                     "input_video_stream_4"};
constexpr const char* kAlphaInputID = "input_video_stream_4";

constexpr std::array<std::int32_t, CImageComposeChannelsImpl::kColorModelItems> kColorModelOfValue = {
    COLOR_MODEL_RGB,  COLOR_MODEL_BGR,  COLOR_MODEL_YUV,  COLOR_MODEL_HSV,
    COLOR_MODEL_RGBA, COLOR_MODEL_BGRA, COLOR_MODEL_YUVA, COLOR_MODEL_HSVA,
};

}  // namespace

std::int32_t ComposedColorModel(std::int32_t value)
{
    if (value < 0 || value >= CImageComposeChannelsImpl::kColorModelItems)
        return COLOR_MODEL_RGB;
    return kColorModelOfValue[static_cast<std::size_t>(value)];
}

CImageComposeChannelsImpl::CImageComposeChannelsImpl(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInputIDs[0], kInputIDs[1], kInputIDs[2]});
}

void CImageComposeChannelsImpl::InitSignature()
{
    for (int k = 0; k < 3; ++k)
        RegisterInput(kInputIDs[k], IDS_INPUT_1 + 2 * k, IDS_INPUT_1 + 2 * k + 1, "base", "image");
    RegisterOutput(pin_info("output_video_stream").name("Output").description("Output multichannel image.").image_type());
    pin_info colorModel("color_model");
    colorModel.name(IDS_COLOR_MODEL).description(IDS_COLOR_MODEL_DESCRIPTION).run_time(false);
    combo_layout& models = colorModel.combo(kColorModelItems, true, true);
    for (std::int32_t value = 0; value < kColorModelItems; ++value)
        models.item(value, IDS_COLOR_MODEL_RGB + value);
    m_colorModel = RegisterIntParameter(colorModel, kDefaultColorModel);
    OnChangedParameter("color_model");
}

void CImageComposeChannelsImpl::DoneSignature() { m_colorModel = nullptr; }

void CImageComposeChannelsImpl::CheckSignature()
{
    m_colorModel = FindParameterDatatype<IInt>("color_model");
    for (int k = 0; k < 3; ++k)
        GetInputSignature(kInputIDs[k]);
    if (IBool* hasAlpha = FindParameterDatatype<IBool>("has_alpha")) {
        if (hasAlpha->GetValue() && m_colorModel)
            m_colorModel->SetValue(m_colorModel->GetValue() + kAlphaItemOffset);
        throw CLogicExceptionImpl();
    }
    if (!m_colorModel)
        throw CLogicExceptionImpl();
    if (m_colorModel->GetValue() >= kAlphaItemOffset)
        GetInputSignature(kAlphaInputID);
    GetOutputSignature("output_video_stream");
}

void CImageComposeChannelsImpl::OnChangedParameter(const std::string&)
{
    if (IsRunning() || !m_colorModel)
        return;
    if (IsColorModelAlphaLast(ComposedColorModel(m_colorModel->GetValue()))) {
        RegisterInput(kAlphaInputID, IDS_ALPHA, IDS_ALPHA, "base", "image");
        SetActivatingInput(kAlphaInputID, true);
    } else {
        SetActivatingInput(kAlphaInputID, false);
        if (Signature().GetInputs()->Contains(kAlphaInputID))
            RemoveInput(kAlphaInputID);
    }
    FireSignatureChanged();
}

bool CImageComposeChannelsImpl::OnInit()
{
    try {
        const std::int32_t model = ComposedColorModel(m_colorModel->GetValue());
        m_alpha = IsColorModelAlphaLast(model);
        for (int k = 0; k < (m_alpha ? 4 : 3); ++k) {
            m_inputs[k] = GetInputDatatype<IImage>(kInputIDs[k]);
            // Each input is one channel: a colour picture was read as one and
            // gave stripes.
            if (m_inputs[k]->GetColorModel() != COLOR_MODEL_BW) {
                NotifyError("The input %s is a %s image: each input is one channel, a BW image", kInputIDs[k],
                            ColorModelName(m_inputs[k]->GetColorModel()).c_str());
                return false;
            }
        }
        m_output = GetOutputDatatype<IImage>("output_video_stream");
        const counted<IImageInitInfo> info = CloneDatatypeInitInfo(GetKernelServices(), m_inputs[0]->GetInitInfo());
        CheckCastResult(info.get());
        info->SetColorModel(model);
        // The output of an earlier run is initialised afresh.
        m_output->Done();
        m_output->Init(info.get());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

namespace {

template <class T>
bool MergeAs(IImage* const* inputs, int count, IImage& output)
{
    prim::CView<T> planes[4];
    for (int k = 0; k < count; ++k)
        planes[k] = {static_cast<const T*>(inputs[k]->GetBuffer()), inputs[k]->GetStep()};
    const prim::View<T> to{static_cast<T*>(output.GetBuffer()), output.GetStep()};
    return prim::ok(prim::merge<T>(planes, count, to, {output.GetWidth(), output.GetHeight()}));
}

}  // namespace

bool CImageComposeChannelsImpl::MergedInOnePass()
{
    const int count = m_alpha ? 4 : 3;
    const std::int32_t pixelModel = m_output->GetPixelModel();
    for (int k = 0; k < count; ++k) {
        const IImage& input = *m_inputs[k];
        if (input.GetColorModel() != COLOR_MODEL_BW || input.GetPixelModel() != pixelModel ||
            input.GetWidth() != m_output->GetWidth() || input.GetHeight() != m_output->GetHeight() ||
            !input.GetBuffer())
            return false;
    }
    if (!m_output->GetBuffer())
        return false;
    switch (pixelModel) {
    case PIXEL_MODEL_8U: return MergeAs<prim::u8>(m_inputs, count, *m_output);
    case PIXEL_MODEL_16U: return MergeAs<prim::u16>(m_inputs, count, *m_output);
    case PIXEL_MODEL_16S: return MergeAs<prim::s16>(m_inputs, count, *m_output);
    case PIXEL_MODEL_32F: return MergeAs<prim::f32>(m_inputs, count, *m_output);
    default: return false;
    }
}

bool CImageComposeChannelsImpl::OnExecute()
{
    try {
        // Inputs that are planes of the output's own layout go in in one pass;
        // any other is written channel by channel, and the image refuses what
        // does not fit it.
        if (!MergedInOnePass())
            for (int k = 0; k < (m_alpha ? 4 : 3); ++k)
                m_output->SetChannel(m_inputs[k], k);
        m_output->SetCreationTime(Now());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CImageComposeChannelsImpl::OnDone()
{
    for (IImage*& input : m_inputs)
        input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
