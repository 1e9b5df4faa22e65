#include "hosts/editor/views/subpatch_pin_view.h"

#include <algorithm>
#include <cmath>

#include "common/base/exceptions.h"
#include "hosts/editor/views/patch_view.h"
#include "hosts/editor/views/view_look.h"

namespace qev::editor {

int CaptionDirection(int orientation)
{
    // The caption reads along the box: across the pins' axis.
    switch (orientation) {
    case 1: return 4;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    default: throw CTQLogicException("The pin's orientation is outside 1-4");
    }
}

// ---- Pin views --------------------------------------------------------------------------------

CSubpatchPinView::CSubpatchPinView()
{
    SetKeepSize(true);
    SetSize(kPinBoxWidth, kPinBoxHeight);
}

CSubpatchPinView::~CSubpatchPinView() { UnregisterPinInfo(); }

void CSubpatchPinView::OnAttached()
{
    CBlockView::OnAttached();
    // After the block view's sinks, which attach the shared sink base to this thread.
    m_pinInfoDispatcher = PatchViewOf(*this).GetEventDispatcher();
    if (m_pinInfoDispatcher != nullptr)
        m_pinInfoDispatcher->RegisterSubpatchPinInfoChangedCallback(KernelBlock(), this);
}

void CSubpatchPinView::OnDetach()
{
    UnregisterPinInfo();
    CBlockView::OnDetach();
}

void CSubpatchPinView::UnregisterPinInfo()
{
    if (m_pinInfoDispatcher == nullptr)
        return;
    m_pinInfoDispatcher->UnregisterSubpatchPinInfoChangedCallback(KernelBlock(), this);
    m_pinInfoDispatcher = nullptr;
}

void CSubpatchPinView::HandleSubpatchPinInfoChanged(const Qev::IObject* /*source*/) { Invalidate(false); }

bool CSubpatchPinView::GetToolTip(CTQPointReal /*point*/, int /*hitCode*/, int /*part*/, CTQString& /*text*/) const
{
    return true;
}

void CSubpatchPinView::RecalcBounds()
{
    CBlockView::RecalcBounds();
    SetFrame(GetBodyRect(), GetBodyRect());
}

void CSubpatchPinView::SetFrame(const CTQRectReal& frame, const CTQRectReal& caption)
{
    m_frame = frame;
    m_caption = caption;
    tqc::UnionRect(m_rect, m_rect, m_frame);
    ChooseFont();
}

void CSubpatchPinView::ChooseFont()
{
    const int orientation = GetOrientation();
    const double width = m_frame.right - m_frame.left, height = m_frame.bottom - m_frame.top;
    const bool small = ((orientation == 1 || orientation == 3) && width < kSmallCaptionBelow) ||
                       ((orientation == 2 || orientation == 4) && height < kSmallCaptionBelow);
    if (small) {
        m_font.emplace("Small", kSmallCaptionPixels);
        return;
    }
    const LOGFONTA frameFont = FrameFont();
    m_font.emplace(frameFont.lfFaceName, FontPixels(frameFont));
}

void CSubpatchPinView::Draw(IDrawSurface& surface)
{
    const CTQDrawView* view = GetView();
    const COLORREF pen = IsSelected() ? kSelectedOutline : IsActive() ? kActiveOutline : kInactiveOutline;
    const double zoom = view->GetZoom();
    const CTQRect frame = RoundRectReal(view->ZoomRect(m_frame));
    const int corner = RoundPixel(kCorner * zoom);
    surface.RoundRect(frame, corner, corner, pen);
    surface.RoundRect({frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1}, std::max(corner - 2, 0),
                      std::max(corner - 2, 0), kSubpatchPinFill);
    CTQTextInRect caption;
    caption.text = GetCaption();
    caption.rect = m_caption;
    caption.marginX = kSubpatchCaptionMargin;
    caption.marginY = 0;
    caption.orientation = CaptionDirection(GetOrientation());
    caption.hAlign = 2;
    caption.vAlign = 2;
    caption.fontFamily = m_font ? m_font->first.c_str() : nullptr;
    caption.fontSize = m_font ? m_font->second : kSmallCaptionPixels;
    caption.textColor = pen;
    caption.backColor = RGB(255, 255, 255);
    view->DrawTextInRect(surface, caption);
    // The pins and handles over the box, without the block's body and bitmap.
    CTQDrawRectOutlineObject<CTQDrawOrientableObject<CObjectView>>::Draw(surface);
}

// ---- Parameter pin view -----------------------------------------------------------------------

CSubpatchParamPinView::CSubpatchParamPinView()
{
    // The orientation first: a turn between the axes turns the size too.
    OrientationProperty().SetValue(CTQValue(2L), nullptr);
    CTQDomainT<double> side;
    side.lowerType = CTQDomainT<double>::bdInclusive;
    side.lower = kParamPinMinSide;
    SizeProperty().SetDomains(side, side);
    SetSize(kParamPinWidth, kParamPinHeight);
}

void CSubpatchParamPinView::RecalcBounds()
{
    CBlockView::RecalcBounds();
    const CTQRectReal frame = GetBodyRect();
    CTQRectReal caption = frame;
    CTQRectReal strip = frame;
    const int orientation = GetOrientation();
    switch (orientation) {
    case 1: strip.left = caption.right = frame.right - kParamPinStrip; break;
    case 2: strip.top = caption.bottom = frame.bottom - kParamPinStrip; break;
    case 3: strip.right = caption.left = frame.left + kParamPinStrip; break;
    case 4: strip.bottom = caption.top = frame.top + kParamPinStrip; break;
    default: break;
    }
    // The pin block's output is the box's one pin.
    for (const auto& record : GetOutputRecords())
        if (record->id == "output" && record->linkPinIndex >= 0) {
            CTQLinkPin* pin = GetLinkPin(record->linkPinIndex);
            pin->SetSide(orientation);
            pin->SetRect(strip);
        }
    SetFrame(frame, caption);
}

}  // namespace qev::editor
