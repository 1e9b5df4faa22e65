#include "catalogs/system/display/base_gdi_display.h"

#include "catalogs/system/system_messages.h"

namespace Qev {

using namespace system;

namespace {

constexpr const char* kDoubleBuffering = "double_buffering";

}  // namespace

CBaseGdiDisplay::CBaseGdiDisplay(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    m_ownerDrawn = true;
}

CBaseGdiDisplay::~CBaseGdiDisplay() = default;

void CBaseGdiDisplay::InitSignature()
{
    m_documentSize = {kInitialDocumentWidth, kInitialDocumentHeight};
    m_doubleBuffering = RegisterBoolParameter(
        pin_info(kDoubleBuffering).name(IDS_DOUBLE_BUFFERING).description(IDS_DOUBLE_BUFFERING_DESCRIPTION),
        kDefaultDoubleBuffering);
    m_doubleBufferingSignature = FindParameterSignature(kDoubleBuffering);
}

void CBaseGdiDisplay::CheckSignature()
{
    m_doubleBufferingSignature = FindParameterSignature(kDoubleBuffering);
    m_doubleBuffering = GetParameterDatatype<IBool>(kDoubleBuffering);
}

void CBaseGdiDisplay::DoneSignature()
{
    m_doubleBuffering = nullptr;
    m_doubleBufferingSignature = nullptr;
}

void CBaseGdiDisplay::OnChangedParameter(IParameterPinSignature* parameter)
{
    if (IsRunning() && parameter && parameter == m_doubleBufferingSignature)
        ReleaseBackBuffer();
    CCatalogBlock::OnChangedParameter(parameter);
}

bool CBaseGdiDisplay::InvalidateDrawingResources(std::int32_t window)
{
    CCatalogBlock::InvalidateDrawingResources(window);
    m_window = true;
    return true;
}

bool CBaseGdiDisplay::ReleaseDrawingResources()
{
    ReleaseBackBuffer();
    m_window = false;
    return CCatalogBlock::ReleaseDrawingResources();
}

void CBaseGdiDisplay::ReleaseBackBuffer()
{
    m_back.reset();
    m_backPixels.clear();
    m_backPixels.shrink_to_fit();
    m_backWidth = m_backHeight = 0;
}

bool CBaseGdiDisplay::PrepareBackBuffer(const BlockRect& destination)
{
    const bool doubleBuffered = m_doubleBuffering && m_doubleBuffering->GetValue();
    const auto width = static_cast<std::int32_t>(destination.width);
    const auto height = static_cast<std::int32_t>(destination.height);
    if (doubleBuffered && m_back && width == m_backWidth && height == m_backHeight)
        return true;
    ReleaseBackBuffer();
    if (!doubleBuffered || !m_window || width <= 0 || height <= 0)
        return false;
    m_backPixels.assign(std::size_t(width) * std::size_t(height) * 4, 255);
    m_back = std::make_unique<tqc::draw::CTQImageCanvas>();
    if (!m_back->attach({m_backPixels.data(), width, height, width * 4, tqc::draw::PixelFormat::Bgrx32})) {
        ReleaseBackBuffer();
        return false;
    }
    m_backWidth = width;
    m_backHeight = height;
    return true;
}

void CBaseGdiDisplay::DrawOwnerDrawnArea(BlockCanvas* canvas, const BlockRect& source,
                                         const BlockRect& destination, std::int32_t areaIndex)
{
    if (!PrepareBackBuffer(destination)) {
        DrawContent(canvas, source, destination, areaIndex);
        return;
    }
    // The back buffer holds the destination rectangle from its origin.
    m_back->save();
    m_back->setTransform(tqc::draw::Matrix::translation(-destination.x, -destination.y));
    DrawContent(m_back.get(), source, destination, areaIndex);
    m_back->restore();
    m_back->flush();
    const tqc::draw::ImageView pixels{m_backPixels.data(), m_backWidth, m_backHeight, m_backWidth * 4,
                                      tqc::draw::PixelFormat::Bgrx32};
    canvas->blit(pixels, {0, 0, m_backWidth, m_backHeight},
                 {destination.x, destination.y, double(m_backWidth), double(m_backHeight)});
}

}  // namespace Qev
