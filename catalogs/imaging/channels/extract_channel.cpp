#include "catalogs/imaging/channels/extract_channel.h"

#include <algorithm>

namespace Qev {

namespace {

// The module's texts of the block's pins.
enum : int {
    IDS_INPUT = 7087,
    IDS_INPUT_DESCRIPTION = 7088,
    IDS_OUTPUT = 7089,
    IDS_OUTPUT_DESCRIPTION = 7090,
    IDS_INDEX = 7091,
    IDS_INDEX_DESCRIPTION = 7092,
};

}  // namespace

CImageExtractChannelImpl::CImageExtractChannelImpl(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({"input_video_stream"});
}

void CImageExtractChannelImpl::InitSignature()
{
    RegisterInput("input_video_stream", IDS_INPUT, IDS_INPUT_DESCRIPTION, "base", "image");
    RegisterOutput("output_video_stream", IDS_OUTPUT, IDS_OUTPUT_DESCRIPTION, "base", "image");
    pin_info index("index");
    index.name(IDS_INDEX).description(IDS_INDEX_DESCRIPTION);
    index.int_domain(true).lower_bound(0, true).upper_bound(kHighestIndex, true);
    m_index = RegisterIntParameter(index, kDefaultIndex);
}

void CImageExtractChannelImpl::DoneSignature() { m_index = nullptr; }

void CImageExtractChannelImpl::CheckSignature()
{
    GetInputSignature("input_video_stream");
    GetOutputSignature("output_video_stream");
    m_index = GetParameterDatatype<IInt>("index");
}

bool CImageExtractChannelImpl::OnInit()
{
    try {
        m_input = GetInputDatatype<IImage>("input_video_stream");
        m_output = GetOutputDatatype<IImage>("output_video_stream");
        const counted<IImageInitInfo> info = CloneDatatypeInitInfo(GetKernelServices(), m_input->GetInitInfo());
        CheckCastResult(info.get());
        info->SetColorModel(COLOR_MODEL_BW);
        // The output of an earlier run is initialised afresh.
        m_output->Done();
        m_output->Init(info.get());
        m_lastChannel = m_input->GetChannelCount() - 1;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

bool CImageExtractChannelImpl::OnExecute()
{
    try {
        const std::int32_t channel = std::max(std::min(m_index->GetValue(), m_lastChannel), 0);
        ROI_2D_INT roi{};
        m_input->GetRoi(&roi);
        m_output->SetRoi(roi);
        m_output->GetChannel(m_input, channel);
        m_output->SetCreationTime(Now());
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
    return true;
}

void CImageExtractChannelImpl::OnDone()
{
    m_input = nullptr;
    m_output = nullptr;
}

}  // namespace Qev
