#include "catalogs/base/image/image_split.h"

#include <algorithm>

namespace Qev {

using namespace base;

namespace {

constexpr const char* kInput = "input_image";
constexpr const char* kMode = "param_mode";
constexpr const char* kOutputs = "param_outs";
constexpr const char* kPosition = "param_pos";
constexpr const char* kRightTopID = "output_image_rt";
constexpr const char* kLeftBottomID = "output_image_lb";

}  // namespace

CImageSplit::CImageSplit(const OBJECT_CREATIONCTX* context) : CImageBlock(context) { ActivateOn({kInput}); }

void CImageSplit::InitSignature()
{
    RegisterInput(
        pin_info(kInput).name("Input image").description("The input image to be split").image_type().required(true));
    pin_info mode(kMode);
    mode.name("Splitting mode")
        .description("The image can be split in horizzontal or vertical mode")
        .design_time(true)
        .run_time(true);
    mode.int_domain(true).lower_bound(kColumns, true).upper_bound(kRows, true);
    mode.combo(2, false, false).item(kColumns, "Left - Right splitting").item(kRows, "Bottom - Top splitting");
    m_mode = RegisterIntParameter(mode, kDefaultMode);
    pin_info outputs(kOutputs);
    outputs.name("Output type")
        .description("The outputs can be: Right/Top only, Left/Bottom only or both Right/Top and Left/Bottom")
        .design_time(true)
        .run_time(true);
    outputs.int_domain(true).lower_bound(kNone, true).upper_bound(kBoth, true);
    outputs.combo(4, false, false)
        .item(kNone, "None")
        .item(kRightTop, "Right/Top output only")
        .item(kLeftBottom, "Left/Bottom output only")
        .item(kBoth, "Right/Top and Left/Bottom both outputs");
    m_outputs = RegisterIntParameter(outputs, kDefaultOutputs);
    m_position = RegisterIntParameter(pin_info(kPosition)
                                          .name("Splitting position")
                                          .description("Specifies the splitting start position")
                                          .design_time(true)
                                          .run_time(true),
                                      kDefaultPosition);
    RegisterOutput(pin_info(kRightTopID).name("Right/Top").description("The Right/Top output image").image_type());
    RegisterOutput(
        pin_info(kLeftBottomID).name("Left/Bottom").description("The Left/Bottom output image").image_type());
}

void CImageSplit::CheckSignature()
{
    GetInputSignature(kInput);
    m_mode = GetParameterDatatype<IInt>(kMode);
    m_outputs = GetParameterDatatype<IInt>(kOutputs);
    m_position = GetParameterDatatype<IInt>(kPosition);
    OnChangedParameter(kMode);
    GetOutputSignature(kRightTopID);
    GetOutputSignature(kLeftBottomID);
}

void CImageSplit::DoneSignature()
{
    m_mode = nullptr;
    m_outputs = nullptr;
    m_position = nullptr;
}

void CImageSplit::OnChangedParameter(const std::string& id)
{
    try {
        if (id != kMode || !m_mode)
            return;
        const std::int32_t mode = m_mode->GetValue();
        if (mode == kColumns)
            SetBlockBitmap(kColumnsBitmap);
        else if (mode == kRows)
            SetBlockBitmap(kRowsBitmap);
        NotifyBitmapChanged();
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
}

bool CImageSplit::OnInit()
{
    return Guarded(
        [&] {
            m_input = GetInputDatatype<IImage>(kInput);
            m_rightTop = GetOutputDatatype<IImage>(kRightTopID);
            m_leftBottom = GetOutputDatatype<IImage>(kLeftBottomID);
            Prepare();
            return true;
        },
        false);
}

void CImageSplit::Prepare()
{
    m_layout = ImageLayout::Of(*m_input);
    counted<IImageInitInfo> whole = InitInfoLike(*m_input);
    Reinitialise(*m_rightTop, whole.get());
    Reinitialise(*m_leftBottom, whole.get());
}

void CImageSplit::Fill(IImage& output, const ROI_2D_INT& copied, const ROI_2D_INT& zeroed,
                       const ROI_2D_INT& inputRoi)
{
    m_input->SetRoi(copied);
    output.SetRoi(copied);
    ROI_2D_INT region{};
    output.GetRoi(&region);
    if (region.width > 0 && region.height > 0)
        output.CopyFromBuffer(m_input->GetRoiData(), static_cast<std::uint32_t>(m_layout.step));
    output.SetRoi(zeroed);
    output.Fill(0.0, 0.0, 0.0, 0.0);
    output.SetRoi(inputRoi);
    Stamp(&output);
}

bool CImageSplit::OnExecute()
{
    return Guarded(
        [&] {
            if (ImageLayout::Of(*m_input) != m_layout)
                Prepare();
            const std::int32_t outputs = m_outputs->GetValue();
            const bool rows = m_mode->GetValue() == kRows;
            ROI_2D_INT inputRoi{};
            m_input->GetRequestedRoi(&inputRoi);
            ROI_2D_INT current{};
            m_input->GetRoi(&current);
            const std::int32_t w = current.width;
            const std::int32_t h = current.height;
            const std::int32_t p = std::clamp(m_position->GetValue(), 0, rows ? h : w);
            const ROI_2D_INT a = rows ? ROI_2D_INT{0, 0, w, p} : ROI_2D_INT{0, 0, p, h};
            const ROI_2D_INT b = rows ? ROI_2D_INT{0, p, w, h - p} : ROI_2D_INT{p, 0, w - p, h};
            if (outputs & kRightTop)
                Fill(*m_rightTop, a, b, inputRoi);
            if (outputs & kLeftBottom)
                Fill(*m_leftBottom, b, a, inputRoi);
            m_input->SetRoi(inputRoi);
            return true;
        },
        true);
}

void CImageSplit::OnDone()
{
    m_input = nullptr;
    m_rightTop = nullptr;
    m_leftBottom = nullptr;
}

}  // namespace Qev
