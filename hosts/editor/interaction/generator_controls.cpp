#include "hosts/editor/interaction/generator_controls.h"

#include <QPainter>
#include <cmath>

#include "hosts/controls/controls_library.h"
#include "hosts/controls/picture.h"
#include "hosts/controls/shared_resources.h"
#include "hosts/editor/canvas/draw_object.h"
#include "hosts/editor/interaction/interaction_resources.h"
#include "hosts/editor/widgets/draw_view_widget.h"
#include "hosts/window_qt/qt_scroll_actions.h"

namespace {

COLORREF Colour(OLE_COLOR color) { return tqc::TranslateColor(color, nullptr, CLR_DEFAULT); }

}  // namespace

ScrollAction ScrollActionOf(int sliderAction) noexcept
{
    return tqc::windows::qt::ToScrollAction(sliderAction).value_or(ScrollAction::EndScroll);
}

// ---- Buttons ----------------------------------------------------------------

CGeneratorButtonCtrl::CGeneratorButtonCtrl(IGeneratorControlOwner& owner, QWidget* parent)
    : CTQButton(parent), m_owner(owner)
{
}

void CGeneratorButtonCtrl::UpdateAppearance()
{
    const GeneratorAppearance look = m_owner.GetAppearance();
    if (TakesFlatLook()) SetFlat(look.flat ? TRUE : FALSE, TRUE);
    QFont font(QString::fromStdString(look.fontFamily));
    font.setPixelSize(std::max(1, look.fontPixelSize));
    font.setWeight(static_cast<QFont::Weight>(look.fontWeight));
    font.setItalic(look.fontItalic);
    setFont(font);
    const COLORREF fill = Colour(look.fillColor);
    const COLORREF text = Colour(look.fontColor);
    for (int index : {2, 0, 4}) SetColour(index, fill, FALSE);
    for (int index : {3, 1, 5}) SetColour(index, text, FALSE);
    update();
}

QRect CGeneratorButtonCtrl::CaptionArea(const QRect& item) const { return item; }

void CGeneratorButtonCtrl::DrawCaption(QPainter& painter, const QString& text, const QRect& item, const QRect&,
                                       bool, bool, COLORREF)
{
    const GeneratorAppearance look = m_owner.GetAppearance();
    const double zoom = m_owner.GetZoom() > 0 ? m_owner.GetZoom() : 1.0;
    const QRect area = CaptionArea(item);
    const QByteArray caption = text.toUtf8();
    const std::string family = look.fontFamily;
    CTQTextInRect drawn;
    drawn.text = caption.constData();
    // The caption's area in canvas units, inset by 2 on each side.
    drawn.rect = {area.left() / zoom + 2, area.top() / zoom + 2, (area.right() + 1) / zoom - 2,
                  (area.bottom() + 1) / zoom - 2};
    drawn.orientation = look.orientation;
    drawn.hAlign = 2;
    drawn.vAlign = 2;
    drawn.fontFamily = family.c_str();
    drawn.fontSize = look.fontPixelSize;
    drawn.textColor = Colour(look.fontColor);
    drawn.backColor = Colour(look.fillColor);
    // The text is drawn at the zoom from the canvas units.
    painter.save();
    CTQPainterSurface surface(painter, item);
    surface.DrawTextInRect(drawn, zoom);
    painter.restore();
}

CBangGeneratorButtonCtrl::CBangGeneratorButtonCtrl(IGeneratorControlOwner& owner, QWidget* parent)
    : CGeneratorButtonCtrl(owner, parent)
{
    connect(this, &QPushButton::clicked, this, [this] { m_owner.FireBang(); });
}

CBoolGeneratorButtonCtrl::CBoolGeneratorButtonCtrl(IGeneratorControlOwner& owner, QWidget* parent)
    : CGeneratorButtonCtrl(owner, parent)
{
    SetButtonStyle(BS_AUTOCHECKBOX);
    // The lit lamp under the pointer (162), the resting one otherwise (163).
    m_icons = {InteractionPicture(162, tqc::kIconType), InteractionPicture(163, tqc::kIconType)};
    if (SetIcon(m_icons[0], m_icons[1]) == 0)
        UpdateIconSize(m_icons[0].size());
    connect(this, &QPushButton::clicked, this, [this] { m_owner.SetBoolValue(GetCheck() == TRUE); });
}

QRect CBoolGeneratorButtonCtrl::IconRect(const QRect& item, QSize icon, int orientation, double zoom)
{
    const int w = static_cast<int>(std::lround(icon.width() * zoom));
    const int h = static_cast<int>(std::lround(icon.height() * zoom));
    const int gap = static_cast<int>(std::lround(kIconGap * zoom));
    const int cx = item.left() + (item.width() - w) / 2;
    const int cy = item.top() + (item.height() - h) / 2;
    switch (orientation) {
    case 2: return {cx, item.top() + gap, w, h};
    case 3: return {item.right() + 1 - w - gap, cy, w, h};
    case 4: return {cx, item.bottom() + 1 - h - gap, w, h};
    default: return {item.left() + gap, cy, w, h};
    }
}

QRect CBoolGeneratorButtonCtrl::CaptionBesideIcon(const QRect& item, QSize icon, int orientation, double zoom)
{
    const QRect at = IconRect(item, icon, orientation, zoom);
    const int gap = static_cast<int>(std::lround(kIconGap * zoom));
    QRect area = item;
    switch (orientation) {
    case 2: area.setTop(at.bottom() + 1 + gap); break;
    case 3: area.setRight(at.left() - 1); break;
    case 4: area.setBottom(at.top() - 1); break;
    default: area.setLeft(at.right() + 1 + gap); break;
    }
    return area;
}

QRect CBoolGeneratorButtonCtrl::CaptionArea(const QRect& item) const
{
    const int orientation = m_owner.GetAppearance().orientation;
    const QRect area = m_iconSize.isEmpty() ? item : CaptionBesideIcon(item, m_iconSize, orientation, m_owner.GetZoom());
    // The caption is inset across the text's direction only.
    const double zoom = m_owner.GetZoom() > 0 ? m_owner.GetZoom() : 1.0;
    const int inset = static_cast<int>(std::lround(2 * zoom));
    return orientation == 1 || orientation == 3 ? area.adjusted(-inset, 0, inset, 0) : area.adjusted(0, -inset, 0, inset);
}

void CBoolGeneratorButtonCtrl::DrawIcon(QPainter& painter, bool hasCaption, const QRect& item, const QRect& icon,
                                        bool pressed, bool disabled, bool outIcon)
{
    if (m_iconSize.isEmpty()) {
        CTQButton::DrawIcon(painter, hasCaption, item, icon, pressed, disabled, outIcon);
        return;
    }
    const QRect at = IconRect(item, m_iconSize, m_owner.GetAppearance().orientation, m_owner.GetZoom());
    // The button's own icon rule picks the picture; it is drawn zoomed at the placed square.
    const QImage& picture = m_icons[outIcon ? 1 : 0];
    const QImage image =
        picture.size() == at.size() ? picture : picture.scaled(at.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (disabled)
        tqc::DrawEmbossed(painter, image, at.x(), at.y());
    else
        painter.drawImage(at.topLeft(), image);
}

// ---- Sliders ----------------------------------------------------------------

CIntGeneratorSliderCtrl::CIntGeneratorSliderCtrl(IGeneratorControlOwner& owner, Qt::Orientation orientation,
                                                 QWidget* parent)
    : CGeneratorSliderCtrl(owner, orientation, parent)
{
    SetRange(0, 100, 1, false);
}

void CIntGeneratorSliderCtrl::SetRange(int minimum, int maximum, int step, bool invert)
{
    m_model.SetRange(minimum, maximum, step, invert, orientation() == Qt::Vertical);
    const QSignalBlocker quiet(this);
    setRange(minimum, maximum);
    setSingleStep(step);
    setPageStep(m_model.PageStep());
}

void CIntGeneratorSliderCtrl::SetValue(int value)
{
    const QSignalBlocker quiet(this);
    setSliderPosition(m_model.PositionOf(value));
    if (isEnabled()) update();
}

CDoubleGeneratorSliderCtrl::CDoubleGeneratorSliderCtrl(IGeneratorControlOwner& owner, Qt::Orientation orientation,
                                                       QWidget* parent)
    : CGeneratorSliderCtrl(owner, orientation, parent)
{
    SetRange(0.0, 1.0, 0.01, false);
}

void CDoubleGeneratorSliderCtrl::SetRange(double minimum, double maximum, double step, bool invert)
{
    m_model.SetRange(minimum, maximum, step, invert, orientation() == Qt::Vertical);
    const QSignalBlocker quiet(this);
    setRange(-CDoubleSliderModel::kHalfRange, CDoubleSliderModel::kHalfRange);
    const int span = 2 * CDoubleSliderModel::kHalfRange;
    setSingleStep(std::max(1, static_cast<int>(std::lround(step / (maximum - minimum) * span))));
    setPageStep(std::max(1, static_cast<int>(std::lround(m_model.PageStep() / (maximum - minimum) * span))));
}

void CDoubleGeneratorSliderCtrl::SetValue(double value)
{
    const QSignalBlocker quiet(this);
    setSliderPosition(m_model.PositionOf(value));
}
