#include "catalogs/imaging/misc/change_interlace_mode.h"

namespace Qev {

namespace {

constexpr const char* kInput = "input_video_stream";
constexpr const char* kOutput = "output_video_stream";
constexpr const char* kMode = "mode";
constexpr const char* kOnlyMode = "only_mode";

// The module's texts of the block's pins.
enum : int {
    IDS_INPUT = 1520,
    IDS_INPUT_DESCRIPTION = 1521,
    IDS_OUTPUT = 1522,
    IDS_OUTPUT_DESCRIPTION = 1523,
    IDS_MODE = 1524,
    IDS_MODE_DESCRIPTION = 1525,
    IDS_MODE_PROGRESSIVE = 1526,
    IDS_ONLY_MODE = 1529,
    IDS_ONLY_MODE_DESCRIPTION = 1530,
};

}  // namespace

CImageChangeInterlaceModeImpl::CImageChangeInterlaceModeImpl(const OBJECT_CREATIONCTX* context)
    : CImagingBlock(context)
{
    ActivateOn({kInput});
}

void CImageChangeInterlaceModeImpl::InitSignature()
{
    RegisterInput(kInput, IDS_INPUT, IDS_INPUT_DESCRIPTION, "base", "image");
    RegisterOutput(pin_info(kOutput).name(IDS_OUTPUT).description(IDS_OUTPUT_DESCRIPTION).image_type().inplace_id(kInput));
    pin_info mode(kMode);
    mode.name(IDS_MODE).description(IDS_MODE_DESCRIPTION);
    combo_layout& items = mode.combo(kModeCount, true, true);
    for (std::int32_t value = 0; value < kModeCount; ++value)
        items.item(value, IDS_MODE_PROGRESSIVE + value);
    m_mode = RegisterIntParameter(mode, kDefaultMode);
    m_onlyMode =
        RegisterBoolParameter(pin_info(kOnlyMode).name(IDS_ONLY_MODE).description(IDS_ONLY_MODE_DESCRIPTION), false);
}

void CImageChangeInterlaceModeImpl::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
    m_mode = GetParameterDatatype<IInt>(kMode);
    m_onlyMode = GetParameterDatatype<IBool>(kOnlyMode);
}

bool CImageChangeInterlaceModeImpl::OnInit()
{
    try {
        m_input = GetInputDatatype<IImage>(kInput);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

bool CImageChangeInterlaceModeImpl::OnExecute()
{
    try {
        const std::int32_t mode = m_mode->GetValue();
        if (m_onlyMode->GetValue())
            m_input->SetInterlaceMode(mode);
        else
            m_input->ChangeInterlaceMode(mode);
        m_input->SetCreationTime(Now());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CImageChangeInterlaceModeImpl::OnDone() { m_input = nullptr; }

}  // namespace Qev
