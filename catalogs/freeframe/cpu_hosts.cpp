#include "catalogs/freeframe/cpu_hosts.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/patch/counted.h"
#include "qev/IImageInitInfo.h"

namespace Qev::freeframe {

namespace {

constexpr const char* kOutputID = "output";
constexpr const char* kFirstInputID = "input1";
constexpr const char* kProcessingError = "FreeFrame error in processing the input image.\n";
constexpr const char* kInputsChanged =
    "The input images changed their format after Init: the FreeFrame plugin is not given them.\n";
constexpr const char* kOutputChanged =
    "The output image changed its format after Init: the FreeFrame plugin is not given it.\n";

std::string InputID(std::int32_t number) { return "input" + std::to_string(number); }

pin_info OutputPin()
{
    return pin_info(kOutputID).name("Output").description("This is the output of free frame plugin").image_type();
}

IImageInitInfo* ImageInitInfoOf(IImage* image)
{
    return image ? dynamic_cast<IImageInitInfo*>(image->GetInitInfo()) : nullptr;
}

// FreeFrame's bit depth of the frames of a model: 32-bit with alpha, else 24-bit.
std::uint32_t BitDepthOf(std::int32_t colorModel)
{
    return IsColorModelWithAlpha(colorModel) ? FF_DEPTH_32 : FF_DEPTH_24;
}

}  // namespace

// ---- Effect -------------------------------------------------------------------------------------------------

CFreeFrameCPUEffectHost::CFreeFrameCPUEffectHost(const OBJECT_CREATIONCTX* context)
    : CFreeFrameHostBase(context),
      m_frameCopy(Plugin().GetProcessingPreference() == FF_CAP_PREFER_COPY),
      m_inputCount(std::max(Plugin().GetMinInputFrames(), 0))
{
    CheckKind(FF_EFFECT, false);
}

void CFreeFrameCPUEffectHost::InitSignature()
{
    CFreeFrameHostBase::InitSignature();
    GetSchedulingInfo()->SetEventBasedActivation(true);
    for (std::int32_t i = 1; i <= m_inputCount; ++i) {
        RegisterInput(InputPin(i).required(true));
        SetActivatingInput(InputID(i).c_str(), true);
    }
    m_disable = RegisterDisableParameter(false);
    pin_info output = OutputPin();
    if (!m_frameCopy)
        output.inplace_id(kFirstInputID);
    RegisterOutput(output);
}

void CFreeFrameCPUEffectHost::CheckSignature()
{
    CFreeFrameHostBase::CheckSignature();
    GetSchedulingInfo()->SetEventBasedActivation(true);
    for (std::int32_t i = 1; i <= m_inputCount; ++i) {
        GetInputSignature(InputID(i).c_str());
        SetActivatingInput(InputID(i).c_str(), true);
    }
    m_disable = FetchDisableParameter();
    if (m_frameCopy || m_inputCount == 0)
        GetOutputSignature(kOutputID);
    else
        GetInPlaceOutputSignature(kOutputID, kFirstInputID);
}

void CFreeFrameCPUEffectHost::DoneSignature()
{
    m_disable = nullptr;
    CFreeFrameHostBase::DoneSignature();
}

bool CFreeFrameCPUEffectHost::InitFormats()
{
    for (std::int32_t i = 1; i <= m_inputCount; ++i)
        m_inputs.push_back(GetInputDatatype<IImage>(InputID(i).c_str()));
    m_output = GetOutputDatatype<IImage>(kOutputID);
    IImageInitInfo* first = m_inputs.empty() ? nullptr : ImageInitInfoOf(m_inputs.front());
    if (!m_inputs.empty()) {
        if (!first) {
            NotifyError("Only images with the BGR or BGRA color models are supported.\n");
            return false;
        }
        const std::int32_t colorModel = first->GetColorModel();
        if (colorModel != COLOR_MODEL_BGR && colorModel != COLOR_MODEL_BGRA) {
            NotifyError("Only images with the BGR or BGRA color models are supported.\n");
            return false;
        }
        if (first->GetPixelModel() != PIXEL_MODEL_8U) {
            NotifyError("Only images with unsigned 8-bit pixel model are supported.\n");
            return false;
        }
        if (colorModel == COLOR_MODEL_BGRA && !Plugin().Supports32BitVideo()) {
            NotifyError("The input images are RGB32 images, but this FreeFrame plugin does not support this format.\n");
            return false;
        }
        if (colorModel == COLOR_MODEL_BGR && !Plugin().Supports24BitVideo()) {
            if (!Plugin().Supports16BitVideo()) {
                NotifyError(
                    "The input images are RGB24 images, but this FreeFrame plugin does not support this format.\n");
                return false;
            }
            m_16BitMode = true;
            m_inputBuffers.resize(m_inputs.size());
        }
        for (std::size_t i = 1; i < m_inputs.size(); ++i) {
            IImageInitInfo* other = ImageInitInfoOf(m_inputs[i]);
            if (!other || !other->IsEqual(first)) {
                NotifyError("All the input images must have the same format.\n");
                return false;
            }
        }
    }
    if (m_frameCopy) {
        counted<IImageInitInfo> info = NewInitInfo<IImageInitInfo>("base", "image");
        if (first) {
            info->CopyFrom(first);
        } else {
            info->SetColorModel(COLOR_MODEL_BGRA);
            info->SetPixelModel(PIXEL_MODEL_8U);
            info->SetWidth(kInputlessOutputWidth);
            info->SetHeight(kInputlessOutputHeight);
        }
        info->SetStepSize(0);
        m_output->Init(info.get());
    }
    return true;
}

bool CFreeFrameCPUEffectHost::OnInit()
{
    if (!InitFormats())
        return false;
    m_width = m_output->GetWidth();
    m_height = m_output->GetHeight();
    m_colorModel = m_output->GetColorModel();
    // 24-bit frames are asked for in 16-bit mode too: the plug-in gets RGB565 copies.
    return InitialiseAndInstantiate(m_width, m_height, BitDepthOf(m_colorModel), FF_ORIENTATION_TL);
}

bool CFreeFrameCPUEffectHost::FormatsAsInitialised() const
{
    const auto same = [this](const IImage* image) {
        return image->GetWidth() == m_width && image->GetHeight() == m_height &&
               image->GetColorModel() == m_colorModel && image->GetPixelModel() == PIXEL_MODEL_8U &&
               image->GetBuffer() != nullptr;
    };
    return same(m_output) && std::all_of(m_inputs.begin(), m_inputs.end(), same);
}

bool CFreeFrameCPUEffectHost::OnExecute()
{
    if (m_disable && m_disable->GetValue()) {
        if (m_frameCopy && !m_inputs.empty())
            m_output->CopyFrom(m_inputs.front());
        StampOutput(m_output);
        return true;
    }
    // A plug-in reads and writes whole frames of the size it was given.
    if (!FormatsAsInitialised()) {
        NotifyError("%s", kInputsChanged);
        return true;
    }
    if (m_frameCopy)
        ProcessByCopy();
    else
        ProcessInPlace();
    return true;
}

void CFreeFrameCPUEffectHost::ProcessByCopy()
{
    std::vector<void*> frames(std::max<std::size_t>(m_inputs.size(), 1), nullptr);
    void* output = nullptr;
    if (m_16BitMode) {
        for (std::size_t i = 0; i < m_inputs.size(); ++i) {
            m_inputBuffers[i].Load(*m_inputs[i]);
            frames[i] = m_inputBuffers[i].Frame();
        }
        m_outputBuffer.Load(*m_output);
        output = m_outputBuffer.Frame();
    } else {
        m_inputFrames.resize(m_inputs.size());
        for (std::size_t i = 0; i < m_inputs.size(); ++i)
            frames[i] = m_inputFrames[i].Load(*m_inputs[i]);
        // Without inputs the output is the plug-in's input too.
        output = m_outputFrame.Load(*m_output, m_inputs.empty());
        if (m_inputs.empty())
            frames[0] = output;
    }
    if (!output)
        return;
    if (!Plugin().ProcessFrameCopy(static_cast<std::uint32_t>(frames.size()), frames.data(), output)) {
        NotifyError("%s", kProcessingError);
        return;
    }
    if (m_16BitMode)
        m_outputBuffer.Store(*m_output);
    else
        m_outputFrame.Store(*m_output);
    StampOutput(m_output);
}

void CFreeFrameCPUEffectHost::ProcessInPlace()
{
    if (m_inputs.empty())
        return;
    IImage* input = m_inputs.front();
    void* frame = nullptr;
    if (m_16BitMode) {
        m_inputBuffers.front().Load(*input);
        frame = m_inputBuffers.front().Frame();
    } else {
        m_inputFrames.resize(1);
        frame = m_inputFrames.front().Load(*input);
    }
    if (!frame)
        return;
    if (!Plugin().ProcessFrame(frame)) {
        NotifyError("%s", kProcessingError);
        return;
    }
    if (m_16BitMode)
        m_inputBuffers.front().Store(*m_output);
    else
        m_inputFrames.front().Store(*m_output);
    StampOutput(m_output);
}

void CFreeFrameCPUEffectHost::OnDone()
{
    Plugin().Deinstantiate();
    CFreeFrameHostBase::OnDone();
}

// ---- Source -------------------------------------------------------------------------------------------------

CFreeFrameCPUSourceHost::CFreeFrameCPUSourceHost(const OBJECT_CREATIONCTX* context)
    : CFreeFrameSourceHostBase(context),
      m_frameCopy(Plugin().GetProcessingPreference() == FF_CAP_PREFER_COPY ||
                  Plugin().GetProcessingPreference() == FF_CAP_PREFER_BOTH)
{
    CheckKind(FF_SOURCE, false);
}

void CFreeFrameCPUSourceHost::InitSignature()
{
    RegisterSourceSignature();
    RegisterOutput(OutputPin());
}

void CFreeFrameCPUSourceHost::CheckSignature()
{
    FetchSourceSignature();
    GetOutputSignature(kOutputID);
}

bool CFreeFrameCPUSourceHost::OnInit()
{
    m_output = GetOutputDatatype<IImage>(kOutputID);
    counted<IImageInitInfo> info = NewInitInfo<IImageInitInfo>("base", "image");
    info->SetColorModel(m_hasAlpha->GetValue() ? COLOR_MODEL_BGRA : COLOR_MODEL_BGR);
    info->SetPixelModel(PIXEL_MODEL_8U);
    info->SetWidth(m_size->GetWidth());
    info->SetHeight(m_size->GetHeight());
    info->SetStepSize(0);
    m_output->Init(info.get());
    m_width = m_output->GetWidth();
    m_height = m_output->GetHeight();
    m_colorModel = m_output->GetColorModel();
    return InitialiseAndInstantiate(m_width, m_height, BitDepthOf(m_colorModel),
                                    m_flip->GetValue() ? FF_ORIENTATION_BL : FF_ORIENTATION_TL);
}

bool CFreeFrameCPUSourceHost::OnExecute()
{
    if (!m_output->GetBuffer())
        return true;
    if (m_output->GetWidth() != m_width || m_output->GetHeight() != m_height ||
        m_output->GetColorModel() != m_colorModel) {
        NotifyError("%s", kOutputChanged);
        return true;
    }
    void* frame = m_outputFrame.Load(*m_output, !m_frameCopy);
    const bool processed = m_frameCopy ? Plugin().ProcessFrameCopy(0, nullptr, frame) : Plugin().ProcessFrame(frame);
    if (processed) {
        m_outputFrame.Store(*m_output);
        StampOutput(m_output);
    } else
        NotifyError("%s", kProcessingError);
    return true;
}

void CFreeFrameCPUSourceHost::OnDone()
{
    Plugin().Deinstantiate();
    CFreeFrameHostBase::OnDone();
}

}  // namespace Qev::freeframe
