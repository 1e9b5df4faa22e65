#include "catalogs/system_directx/display/image_display.h"

#include <exception>
#include <string>

#include "catalogs/system_directx/display/display_support.h"
#include "catalogs/system_directx/display/frame_selection.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/profiling.h"
#include "qev/IException.h"
#include "qev/IKernelEventDispatcher.h"
#include "sdk/shared_parameters.h"
#include "sdk/typed_access.h"

namespace Qev::directx {

namespace {

constexpr const char* kInput = "video_stream";
constexpr const char* kLetterbox = "letterbox_mode";
constexpr const char* kFiltering = "filtering";
constexpr const char* kDelay = "delay";
constexpr const char* kKeepAspectRatio = "keep_aspect_ratio";

std::string Text(unsigned id) { return DisplayText(id); }

TIME ActualTime(IDatatype* frame)
{
    return ActualPresentationTime(frame->GetPresentationTime(), frame->GetCreationTime(), frame->GetDuration());
}

}  // namespace

CImageDisplay::CImageDisplay(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
    m_ownerDrawn = true;
}

CImageDisplay::~CImageDisplay() = default;

void CImageDisplay::InitSignature()
{
    m_documentSize = {kInitialDocumentWidth, kInitialDocumentHeight};
    pin_info input(kInput);
    input.name(Text(101)).description(Text(102)).type_catalog_id("kernel").type_class_id("generic_datatype")
        .required(true).read_write(true);
    input.required_interfaces(false).image_conversion().image_roi();
    RegisterInput(input);
    m_letterboxParameter = RegisterIntParameter(MakeLetterboxModeParameterInfo(kLetterbox), m_defaultLetterbox);
    m_filterParameter = RegisterIntParameter(
        pin_info(kFiltering)
            .name(Text(103))
            .description(Text(103))
            .combo({Text(104), Text(105), Text(106), Text(107), Text(108)}, true, true)
            .owner(),
        kDefaultFilter);
    m_delayParameter =
        RegisterKernelParameter<ITime>(pin_info(kDelay).name(Text(109)).description(Text(109)), "time", kDefaultDelay);
    m_profiling = RenderingCounter(*this);
}

void CImageDisplay::CheckSignature()
{
    if (IParameterPinSignature* old = FindParameterSignature(kKeepAspectRatio)) {
        auto* value = dynamic_cast<IBool*>(old->GetDatatype());
        m_defaultLetterbox = value && value->GetValue() ? 1 : 0;
        throw CLogicExceptionImpl("Signature mismatch");
    }
    m_letterboxParameter = GetParameterDatatype<IInt>(kLetterbox);
    m_filterParameter = GetParameterDatatype<IInt>(kFiltering);
    m_delayParameter = GetParameterDatatype<ITime>(kDelay);
    m_profiling = RenderingCounter(*this);
}

void CImageDisplay::DoneSignature()
{
    m_letterboxParameter = nullptr;
    m_filterParameter = nullptr;
    m_delayParameter = nullptr;
}

bool CImageDisplay::OnInit()
{
    m_input = GetInputDatatype<IImage>(kInput);
    if (!m_input)
        throw CLogicExceptionImpl("The input is not an image.\n");
    const bool resized = m_documentSize.cx != m_input->GetWidth() || m_documentSize.cy != m_input->GetHeight();
    m_documentSize = {m_input->GetWidth(), m_input->GetHeight()};
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()); events && resized)
        events->FireDocumentSizeChanged(this);
    const std::int32_t model = m_input->GetColorModel();
    if (RefuseColourSpace(*this, model, false))
        return false;
    m_drawing.ImageChanged();
    return true;
}

TIME CImageDisplay::Now() const
{
    IClock* clock = GetClock();
    return clock ? clock->GetTime() : 0;
}

int CImageDisplay::SelectLocked(TIME target) const
{
    std::vector<FrameTimes> times;
    times.reserve(m_pending.size());
    for (const counted<IDatatype>& frame : m_pending)
        times.push_back({ActualTime(frame.get()), frame->GetDuration()});
    return SelectFrame(times, target);
}

bool CImageDisplay::OnExecute()
{
    const TIME now = Now();
    const TIME delay = m_delayParameter ? m_delayParameter->GetValue() : kDefaultDelay;
    m_delay = delay;
    TIME due = TIME_UNKNOWN;
    {
        const std::lock_guard drawing(m_drawing.Lock());
        if (m_drawing.Texture() && m_input) {
            counted<IDatatype> frame;
            {
                const std::lock_guard list(m_listLock);
                if (!m_free.empty()) {
                    frame = std::move(m_free.back());
                    m_free.pop_back();
                }
            }
            if (!frame)
                frame.reset(NewDatatypeOfClass(GetKernelServices(), m_input->GetClass(), m_input->GetInitInfo()));
            SwapDatatype(m_input, frame.get());
            due = SaturatingAdd(delay, ActualTime(frame.get()));
            const std::lock_guard list(m_listLock);
            m_pending.push_back(std::move(frame));
            const int selected = SelectLocked(SaturatingSub(SaturatingSub(now, delay), kMinimumFrameWindow));
            for (int i = 0; i < selected; ++i) {
                m_free.push_back(std::move(m_pending.front()));
                m_pending.pop_front();
            }
        }
    }
    m_letterbox = m_letterboxParameter ? m_letterboxParameter->GetValue() : m_defaultLetterbox;
    m_filter = m_filterParameter ? m_filterParameter->GetValue() : kDefaultFilter;
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
        events->FireOwnerDrawnAreaChanged(this, due);
    return true;
}

bool CImageDisplay::InvalidateDrawingResources(std::int32_t)
{
    m_drawing.WindowSetUp();
    return BuildState();
}

bool CImageDisplay::BuildState()
{
    if (!m_input)
        return false;
    return m_drawing.Build(*this, FindTextureFormat(m_input->GetColorModel(), true), m_input->GetWidth(),
                           m_input->GetHeight(), CGlImageQuad::Fill::WholeTexture);
}

bool CImageDisplay::ReleaseDrawingResources()
{
    m_drawing.Release();
    const std::lock_guard list(m_listLock);
    m_pending.clear();
    m_free.clear();
    return true;
}

bool CImageDisplay::InitOpenGL() { return InvalidateDrawingResources(0); }

bool CImageDisplay::DoneOpenGL() { return ReleaseDrawingResources(); }

bool CImageDisplay::DrawOpenGL(const BlockRect&, const BlockRect& destination, std::int32_t)
{
    try {
        profiling_scope scope(m_profiling.get(), 1);
        // A context gone: its texture is made again, the frames stay.
        if (m_drawing.NeedsBuild())
            BuildState();
        CGlImageQuad* texture = m_drawing.Texture();
        if (!texture || !m_input)
            return false;
        counted<IDatatype> frame;
        {
            const std::lock_guard list(m_listLock);
            const int selected = SelectLocked(SaturatingSub(Now(), m_delay.load()));
            if (selected >= 0) {
                for (int i = 0; i < selected; ++i) {
                    m_free.push_back(std::move(m_pending.front()));
                    m_pending.pop_front();
                }
                frame = std::move(m_pending.front());
                m_pending.pop_front();
            }
        }
        if (frame) {
            auto* image = dynamic_cast<IImage*>(frame.get());
            if (image)
                texture->Upload(image, m_letterbox);
            const std::lock_guard list(m_listLock);
            m_free.push_back(std::move(frame));
        }
        texture->Draw({0, 0, texture->TextureWidth(), texture->TextureHeight()}, destination, m_filter, 0);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
    return false;
}

}  // namespace Qev::directx
