#include "catalogs/system_directx/display/d3d_image_display.h"

#include <exception>
#include <string>

#include "catalogs/system_directx/display/display_support.h"
#include "kernel/objects/profiling.h"
#include "qev/IException.h"
#include "sdk/shared_parameters.h"

namespace Qev::directx {

namespace {

constexpr const char* kImageFlip = "ImageFlip";
constexpr const char* kFiltering = "filtering";

std::string Text(unsigned id) { return DisplayText(id); }

}  // namespace

CImageDisplay2::CImageDisplay2(const OBJECT_CREATIONCTX* context) : CBaseDisplayBlock(context) {}

CImageDisplay2::~CImageDisplay2() = default;

void CImageDisplay2::InitSignature()
{
    CBaseDisplayBlock::InitSignature();
    m_flipParameter = RegisterIntParameter(
        pin_info(kImageFlip)
            .name("Flip image")
            .description("Flip image over Y (flipping), X (flopping) or both axis.")
            .combo({"none", "vertical (Y axis)", "horizontal (X axis)", "vertical & horizontal (both axis)"}, true,
                   true)
            .owner(),
        kDefaultFlip);
    m_filterParameter = RegisterIntParameter(
        pin_info(kFiltering)
            .name(Text(200))
            .description(Text(201))
            .combo({Text(202), Text(204), Text(206), Text(208), Text(210)}, true, true)
            .owner(),
        kDefaultFilter);
    m_flip = kDefaultFlip;
    m_profiling = RenderingCounter(*this);
}

void CImageDisplay2::FetchParameters()
{
    m_filterParameter = GetParameterDatatype<IInt>(kFiltering);
    m_flipParameter = GetParameterDatatype<IInt>(kImageFlip);
    m_profiling = RenderingCounter(*this);
}

void CImageDisplay2::CheckSignature()
{
    CBaseDisplayBlock::CheckSignature();
    try {
        FetchParameters();
    } catch (...) {
        NotifyWarning("Load of parameter values failed.\r\n");
        throw;
    }
}

void CImageDisplay2::DoneSignature()
{
    CBaseDisplayBlock::DoneSignature();
    m_flipParameter = nullptr;
    m_filterParameter = nullptr;
}

void CImageDisplay2::OnChangedParameter(const std::string& id)
{
    try {
        CBaseDisplayBlock::OnChangedParameter(id);
        if (id == kImageFlip && m_flipParameter) {
            m_flip = m_flipParameter->GetValue();
            if (IsRunning())
                RequestActivation();
        } else if (id == kFiltering && m_filterParameter) {
            m_filter = m_filterParameter->GetValue();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
}

bool CImageDisplay2::OnInit()
{
    const bool based = CBaseDisplayBlock::OnInit();
    (void)based;
    try {
        m_filter = m_filterParameter ? m_filterParameter->GetValue() : kDefaultFilter;
        m_flip = m_flipParameter ? m_flipParameter->GetValue() : kDefaultFlip;
        const std::int32_t model = InputImage()->GetColorModel();
        if (RefuseColourSpace(*this, model, true))
            return false;
        m_drawing.ImageChanged();
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyDebug("%s", e.what());
    }
    return false;
}

bool CImageDisplay2::InvalidateDrawingResources(std::int32_t)
{
    m_drawing.WindowSetUp();
    return BuildState();
}

bool CImageDisplay2::BuildState()
{
    try {
        IImage* input = InputImage();
        if (!input)
            return false;
        // BGRA has no texture here: the window stays without drawing.
        const TextureFormat* format = input->GetColorModel() == COLOR_MODEL_BGRA
                                          ? nullptr
                                          : FindTextureFormat(input->GetColorModel(), false);
        m_lastRegion = {0, 0, 0, 0};
        return m_drawing.Build(*this, format, input->GetWidth(), input->GetHeight(), CGlImageQuad::Fill::Region);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
    return false;
}

bool CImageDisplay2::ReleaseDrawingResources()
{
    m_drawing.Release();
    return true;
}

bool CImageDisplay2::InitOpenGL() { return InvalidateDrawingResources(0); }

bool CImageDisplay2::DoneOpenGL() { return ReleaseDrawingResources(); }

bool CImageDisplay2::DrawOpenGL(const BlockRect& source, const BlockRect& destination, std::int32_t)
{
    try {
        profiling_scope scope(m_profiling.get(), 1);
        // A context made anew (the old one lost) takes its texture again.
        if (m_drawing.NeedsBuild())
            BuildState();
        CGlImageQuad* texture = m_drawing.Texture();
        if (!texture)
            return false;
        const std::unique_lock frame = PrepareDrawing(source, destination);
        IImage* current = CurrentImage();
        // Without a frame the texture shows what it holds.
        if (current)
            m_lastRegion = texture->Upload(current, 0);
        texture->Draw(m_lastRegion, destination, m_filter, m_flip);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyError("%s", e.what());
    }
    return false;
}

}  // namespace Qev::directx
