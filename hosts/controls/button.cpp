#include "hosts/controls/button.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include "common/text/tq_string.h"
#include "hosts/controls/classic_draw.h"
#include "hosts/controls/controls_library.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/controls/logic/picture_pixels.h"
#include "hosts/controls/logic/resource_handle.h"
#include "hosts/controls/picture.h"
#include "hosts/controls/shared_resources.h"

namespace {

using tqc::CatchBoundary;

// The grey copy of an icon: every pixel that is not black in its grey level.
QImage GreyCopy(const QImage& icon)
{
    QImage grey = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y)
        tqc::GreyNonBlackPixels(grey.scanLine(y), grey.width());
    return grey;
}

}  // namespace

CTQButton::CTQButton(QWidget* parent) : CTQButton(QString(), parent) {}

CTQButton::CTQButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    tqc::EnsureControlsStarted();
    m_look.SetDefaultColors();
    setMouseTracking(true);
    // The system colours changed: the colours go back to their defaults.
    if (tqc::CTQSystemColorEvents* events = tqc::SystemColorEvents())
        connect(events, &tqc::CTQSystemColorEvents::changed, this,
                [this] { CatchBoundary("CTQButton colour change", [&] { SetDefaultColours(TRUE); }); });
}

CTQButton::~CTQButton() = default;

void CTQButton::Repaint(BOOL repaint)
{
    if (repaint)
        update();
}

void CTQButton::SetButtonStyle(UINT style)
{
    m_type = style & BS_TYPEMASK;
    setCheckable((style & BS_CHECKBOX) != 0);
    if (m_type == BS_DEFPUSHBUTTON) {
        setDefault(true);
        m_type = BS_PUSHBUTTON;
    } else if (m_type == BS_PUSHBUTTON) {
        setDefault(false);
    }
    update();
}

void CTQButton::SetFlat(BOOL flat, BOOL repaint)
{
    m_look.SetFlat(flat != FALSE);
    Repaint(repaint);
}

int CTQButton::SetColour(int index, COLORREF colour, BOOL repaint)
{
    const int result = m_look.SetColor(index, colour);
    if (result == tqc::TQBTN_OK)
        Repaint(repaint);
    return result;
}

void CTQButton::SetDefaultColours(BOOL repaint)
{
    m_look.SetDefaultColors();
    Repaint(repaint);
}

int CTQButton::SetPressedOffset(int style, BOOL repaint)
{
    const int result = m_look.SetPressedOffset(style);
    if (result == tqc::TQBTN_OK)
        Repaint(repaint);
    return result;
}

void CTQButton::SetDrawBorder(BOOL draw, BOOL repaint)
{
    m_look.SetDrawBorder(draw != FALSE);
    Repaint(repaint);
}

void CTQButton::SetDrawFlatFocus(BOOL draw, BOOL repaint)
{
    m_look.SetDrawFlatFocus(draw != FALSE);
    Repaint(repaint);
}

void CTQButton::SetCheck(BOOL checked, BOOL repaint)
{
    if (!isCheckable())
        return;
    setChecked(checked != FALSE);
    Repaint(repaint);
}

int CTQButton::SetIcon(int inIconId, int outIconId)
{
    const tqc::ModuleHandle module = tqc::GetResourceHandle();
    const auto load = [&](int id) {
        return id > 0 ? tqc::LoadResourceImage(module, static_cast<unsigned>(id), tqc::kIconType) : QImage();
    };
    const QImage in = load(inIconId);
    if (outIconId != TQBTN_NO_OUT_ICON && outIconId != TQBTN_GREY_OUT_ICON) {
        const QImage out = load(outIconId);
        if (out.isNull()) {
            SetIcon(QImage());
            return 1;
        }
        return SetIcon(in, out);
    }
    return SetIcon(in, QImage(), outIconId == TQBTN_GREY_OUT_ICON);
}

int CTQButton::SetIcon(const QImage& inIcon, const QImage& outIcon, bool greyOutIcon)
{
    m_inIcon = QImage();
    m_outIcon = QImage();
    int result = 0;
    if (inIcon.isNull()) {
        result = 1;
    } else {
        m_inIcon = inIcon.convertToFormat(QImage::Format_ARGB32);
        m_outIcon = greyOutIcon ? GreyCopy(m_inIcon) : outIcon.convertToFormat(QImage::Format_ARGB32);
    }
    update();
    return result;
}

void CTQButton::SetTooltipText(unsigned stringId, BOOL activate)
{
    CTQString text;
    if (tqc::LoadControlsString(text, tqc::GetResourceHandle(), stringId) && !text.IsEmpty())
        SetTooltipText(tqc::ToQString(text), activate);
}

void CTQButton::SetTooltipText(const QString& text, BOOL activate)
{
    m_tooltip = text;
    m_tooltipActive = activate != FALSE;
}

void CTQButton::ActivateTooltip(BOOL activate)
{
    if (!m_tooltip.isEmpty())
        m_tooltipActive = activate != FALSE;
}

void CTQButton::LeaveHot()
{
    if (m_look.LeaveHot())
        update();
}

bool CTQButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (m_tooltipActive && !m_tooltip.isEmpty())
            QToolTip::showText(help->globalPos(), m_tooltip, this, rect());
        else
            QToolTip::hideText();
        return true;
    }
    default:
        break;
    }
    return QPushButton::event(event);
}

void CTQButton::mouseMoveEvent(QMouseEvent* event)
{
    QPushButton::mouseMoveEvent(event);
    CatchBoundary("CTQButton mouse move", [&] {
        if (!rect().contains(event->position().toPoint())) {
            LeaveHot();
            return;
        }
        if (m_look.OnMouseOver((event->buttons() & Qt::LeftButton) != 0, QApplication::activeWindow() != nullptr))
            update();
    });
}

void CTQButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click is a press like any other.
    mousePressEvent(event);
}

void CTQButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    CatchBoundary("CTQButton enter", [&] {
        if (m_look.OnMouseOver((QGuiApplication::mouseButtons() & Qt::LeftButton) != 0,
                               QApplication::activeWindow() != nullptr))
            update();
    });
}

void CTQButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    LeaveHot();
}

void CTQButton::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    LeaveHot();
}

void CTQButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if ((event->type() == QEvent::EnabledChange && !isEnabled()) ||
        (event->type() == QEvent::ActivationChange && !isActiveWindow()))
        LeaveHot();
}

void CTQButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CatchBoundary("CTQButton paint", [&] {
        m_look.SetCheckBox(isCheckable());
        m_look.SetChecked(isChecked());
        m_look.SetDefaultButton(isDefault());
        const tqc::TQButtonItemState state{isDown(), hasFocus(), !isEnabled()};
        const QString caption = text();
        const CTQSize iconSize = m_inIcon.isNull() ? CTQSize{0, 0} : CTQSize{m_inIcon.width(), m_inIcon.height()};
        const tqc::TQButtonPaintPlan plan =
            m_look.Plan(tqc::ToRect(rect()), state, iconSize, !m_outIcon.isNull(), !caption.isEmpty());
        const QRect item = tqc::ToQRect(plan.rect);
        if (plan.blackFrame)
            tqc::FrameRect(painter, tqc::ToRect(rect()), RGB(0, 0, 0));
        DrawBackground(painter, item, plan.background);
        switch (plan.border) {
        case tqc::TQButtonBorder::None:
            break;
        case tqc::TQButtonBorder::ShadowFrame:
            tqc::FrameRect(painter, plan.rect, tqc::GetSysColor(COLOR_BTNSHADOW));
            break;
        case tqc::TQButtonBorder::ClassicRaised:
            tqc::Draw3dRect(painter, plan.rect, tqc::GetSysColor(COLOR_BTNHIGHLIGHT), tqc::GetSysColor(COLOR_3DDKSHADOW));
            tqc::Draw3dRect(painter,
                            {plan.rect.left + 1, plan.rect.top + 1, plan.rect.right - 1, plan.rect.bottom - 1},
                            tqc::GetSysColor(COLOR_3DLIGHT), tqc::GetSysColor(COLOR_BTNSHADOW));
            break;
        case tqc::TQButtonBorder::FlatSunken:
        case tqc::TQButtonBorder::FlatRaised:
            DrawBorder(painter, item, plan.border == tqc::TQButtonBorder::FlatSunken);
            break;
        }
        if (plan.drawIcon)
            DrawIcon(painter, !caption.isEmpty(), item, tqc::ToQRect(plan.icon), plan.pressed, state.disabled,
                     plan.useOutIcon);
        if (!caption.isEmpty())
            DrawCaption(painter, caption, item, tqc::ToQRect(plan.caption), plan.pressed, state.disabled, plan.text);
        if (plan.focusRect)
            tqc::DrawFocusRect(painter, plan.focus);
    });
}

void CTQButton::DrawBackground(QPainter& painter, const QRect& rect, COLORREF colour)
{
    tqc::FillSolidRect(painter, tqc::ToRect(rect), colour);
}

void CTQButton::DrawBorder(QPainter& painter, const QRect& rect, bool pressed)
{
    const COLORREF shadow = tqc::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = tqc::GetSysColor(COLOR_BTNHIGHLIGHT);
    tqc::Draw3dRect(painter, tqc::ToRect(rect), pressed ? shadow : highlight, pressed ? highlight : shadow);
}

void CTQButton::DrawIcon(QPainter& painter, bool, const QRect&, const QRect& icon, bool, bool disabled,
                         bool outIcon)
{
    const QImage& image = outIcon ? m_outIcon : m_inIcon;
    if (disabled)
        tqc::DrawEmbossed(painter, image, icon.x(), icon.y());
    else
        painter.drawImage(icon.topLeft(), image);
}

void CTQButton::DrawCaption(QPainter& painter, const QString& text, const QRect&, const QRect& caption, bool,
                            bool disabled, COLORREF textColour)
{
    constexpr int kFlags = Qt::AlignCenter | Qt::TextWordWrap;
    painter.setFont(font());
    if (disabled) {
        painter.setPen(tqc::SysColor(COLOR_BTNHIGHLIGHT));
        painter.drawText(caption.translated(1, 1), kFlags, text);
        painter.setPen(tqc::SysColor(COLOR_BTNSHADOW));
        painter.drawText(caption, kFlags, text);
        return;
    }
    painter.setPen(tqc::ToQColor(textColour));
    painter.drawText(caption, kFlags, text);
}
