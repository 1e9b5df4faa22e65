#include "hosts/controls/color_picker.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include "hosts/controls/classic_draw.h"
#include "hosts/controls/controls_library.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/controls/paint_dc.h"

namespace {

using tqc::CatchBoundary;

CTQRect Deflate(const CTQRect& r, int d)
{
    return {r.left + d, r.top + d, r.right - d, r.bottom - d};
}

// The colour a COLORREF stands for in the picker's boxes; CTQCOMException for a
// colour the translation refuses.
COLORREF BoxColor(COLORREF effective)
{
    return tqc::TranslateColor(effective, nullptr, CLR_DEFAULT);
}

void DrawColorText(QPainter& painter, const CTQRect& area, const QString& text, COLORREF color)
{
    if (area.right <= area.left)
        return;
    const QRect rect = tqc::ToQRect(area);
    painter.setPen(tqc::ToQColor(color));
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width()));
}

}  // namespace

CTQColorPickerXP::CTQColorPickerXP(QWidget* parent) : QAbstractButton(parent)
{
    tqc::EnsureControlsStarted();
    m_state.SetDefaultColor(tqc::GetSysColor(COLOR_APPWORKSPACE));
    m_flatMenus = tqc::UseFlatMenus();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] { CatchBoundary("CTQColorPickerXP click", [&] { DropDown(); }); });
}

CTQColorPickerXP::~CTQColorPickerXP() = default;

void CTQColorPickerXP::SetColor(COLORREF color)
{
    m_state.SetColor(color);
    update();
}

void CTQColorPickerXP::SetDefaultColor(COLORREF color)
{
    m_state.SetDefaultColor(color);
    update();
}

void CTQColorPickerXP::ShowDefaultEntry(BOOL show)
{
    m_popup.ShowDefaultEntry(show != FALSE);
}

void CTQColorPickerXP::SetShowValuesWithNames(BOOL show)
{
    m_state.SetShowValuesWithNames(show != FALSE);
    update();
}

void CTQColorPickerXP::SetComboLook(BOOL combo)
{
    m_comboLook = combo != FALSE;
    if (m_comboLook)
        resize(width(), QFontMetrics(font()).height() + 8);
    update();
}

QSize CTQColorPickerXP::sizeHint() const
{
    const int height = QFontMetrics(font()).height() + 8;
    return {m_comboLook ? 8 * height : 3 * height, height};
}

void CTQColorPickerXP::ShowInPlace(const QRect& rect, QWidget* parent, int controlId, const QFont* font)
{
    if (parent && parentWidget() != parent)
        setParent(parent);
    m_controlId = controlId;
    setGeometry(rect);
    setFont(font ? *font : QApplication::font());
    show();
    setFocus(Qt::OtherFocusReason);
    DropDown();
}

void CTQColorPickerXP::DropDown()
{
    if (m_popup.IsOpen())
        return;
    const QPoint corner = mapToGlobal(QPoint(0, height()));
    m_popup.Open(corner.x(), corner.y(), m_state.GetValue(), this);
    m_state.SetDropped(true);
    update();
    Tell(TQCPN_DROPDOWN, m_state.GetValue());
}

void CTQColorPickerXP::Tell(unsigned code, COLORREF color)
{
    emit notification(code, color, m_controlId);
}

void CTQColorPickerXP::OnPopupNotification(unsigned code, COLORREF color)
{
    const std::vector<tqc::PickerNotification> told = m_state.OnPopupNotification(code, color);
    // A parent may delete the picker when it is told.
    const QPointer<CTQColorPickerXP> self(this);
    for (const tqc::PickerNotification& n : told) {
        Tell(n.code, n.color);
        if (!self)
            return;
    }
    if (code == TQCPN_SELENDOK || code == TQCPN_SELENDCANCEL) {
        update();
        OnChoiceEnded();
    } else if (code == TQCPN_SELCHANGE && m_state.GetTrackSelection()) {
        update();
    }
}

void CTQColorPickerXP::OnPopupKey(int key)
{
    OnForwardedKey(key);
}

void CTQColorPickerXP::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Down || key == Qt::Key_F4) {
        CatchBoundary("CTQColorPickerXP key", [&] { DropDown(); });
        return;
    }
    if (key == Qt::Key_Up)
        return;
    QAbstractButton::keyPressEvent(event);
}

void CTQColorPickerXP::enterEvent(QEnterEvent* event)
{
    m_hot = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CTQColorPickerXP::leaveEvent(QEvent* event)
{
    m_hot = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CTQColorPickerXP::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CatchBoundary("CTQColorPickerXP paint", [&] {
        CTQMemDC dc(painter, rect(), true);
        DrawItem(*dc, rect(), {isDown(), hasFocus(), !isEnabled()});
    });
}

void CTQColorPickerXP::DrawDropButton(QPainter& painter, const QRect& button, bool hot, const ItemState& state)
{
    // The classic drop button has no hot look.
    tqc::DrawDropButton(painter, tqc::ToRect(button), state.selected, state.disabled);
}

void CTQColorPickerXP::DrawItem(QPainter& painter, const QRect& itemRect, const ItemState& state)
{
    const CTQRect item = tqc::ToRect(itemRect);
    const bool selected = state.selected || (!m_comboLook && m_state.IsDropped());
    const ItemState drawn{selected, state.focused, state.disabled};
    const tqc::ColorPickerGeometry g = tqc::LayoutColorPicker(item, m_comboLook, selected, tqc::kEdgeWidth);
    bool focusFill = false;
    if (m_comboLook) {
        const CTQRect inner = tqc::DrawEdge(painter, item, tqc::Edge::Sunken);
        tqc::FillSolidRect(painter, inner, tqc::GetSysColor(state.disabled ? COLOR_BTNFACE : COLOR_WINDOW));
        DrawDropButton(painter, tqc::ToQRect(g.dropButton), m_hot, drawn);
        if (state.focused) {
            const CTQRect area = Deflate(g.content, 1);
            const COLORREF highlight = tqc::GetSysColor(COLOR_HIGHLIGHT);
            tqc::FillSolidRect(painter, area, highlight);
            tqc::FrameRect(painter, area, ~highlight & 0x00FFFFFFu);
            tqc::DrawFocusRect(painter, area);
            focusFill = true;
        }
    } else {
        tqc::DrawPushButtonFrame(painter, item, selected);
        const COLORREF arrow = tqc::GetSysColor(state.disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
        tqc::FillSolidRect(painter, {g.arrow.left, g.arrow.top, g.arrow.right, g.arrow.top + 1}, arrow);
        tqc::FillSolidRect(painter, {g.arrow.left + 1, g.arrow.top + 1, g.arrow.right - 1, g.arrow.bottom}, arrow);
        tqc::DrawEtchedLine(painter, g.separator, g.content.top, g.content.bottom, m_flatMenus);
        if (state.focused)
            tqc::DrawFocusRect(painter, Deflate(item, 3));
    }
    if (state.disabled)
        return;
    const COLORREF frame = tqc::GetSysColor(focusFill ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    tqc::FillSolidRect(painter, g.colorBox, BoxColor(m_state.GetColor()));
    tqc::FrameRect(painter, g.colorBox, frame);
    if (m_comboLook) {
        painter.setFont(font());
        DrawColorText(painter, g.text, tqc::ToQString(m_state.ValueText()), frame);
    }
}

void CTQColorPickerXP::DrawValue(QPainter& painter, const QRect& rect, const QFont* font, OLE_COLOR textColor,
                                 OLE_COLOR backgroundColor) const
{
    const COLORREF text = tqc::TranslateColor(textColor, nullptr, CLR_DEFAULT);
    const COLORREF background = tqc::TranslateColor(backgroundColor, nullptr, CLR_DEFAULT);
    CTQMemDC dc(painter, rect, false);
    const CTQRect cell = tqc::ToRect(rect);
    tqc::FillSolidRect(*dc, cell, background);
    const tqc::ColorPickerGeometry g = tqc::LayoutColorValue(cell, m_comboLook, tqc::kEdgeWidth);
    tqc::FillSolidRect(*dc, g.colorBox, BoxColor(m_state.GetColor()));
    tqc::FrameRect(*dc, g.colorBox, tqc::GetSysColor(COLOR_WINDOWTEXT));
    if (m_comboLook) {
        dc->setFont(font ? *font : QApplication::font());
        DrawColorText(*dc, g.text, tqc::ToQString(m_state.ValueText()), text);
    }
}

// ---- In place ----------------------------------------------------------------------

CTQInPlaceColorPickerXP::CTQInPlaceColorPickerXP(QWidget* parent) : CTQColorPickerXP(parent) {}

bool CTQInPlaceColorPickerXP::event(QEvent* event)
{
    // Tab goes to the parent rather than along the focus chain.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return CTQColorPickerXP::event(event);
}

void CTQInPlaceColorPickerXP::keyPressEvent(QKeyEvent* event)
{
    CTQColorPickerXP::keyPressEvent(event);
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter ||
        key == Qt::Key_Escape) {
        PassToParent(key, event->modifiers());
        event->accept();
    }
}

void CTQInPlaceColorPickerXP::OnChoiceEnded()
{
    hide();
    if (QWidget* parent = parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
}

void CTQInPlaceColorPickerXP::OnForwardedKey(int key)
{
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter ||
        key == Qt::Key_Escape)
        PassToParent(key, Qt::NoModifier);
}

void CTQInPlaceColorPickerXP::PassToParent(int key, Qt::KeyboardModifiers modifiers)
{
    if (QWidget* parent = parentWidget()) {
        QKeyEvent forwarded(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(parent, &forwarded);
    }
}
