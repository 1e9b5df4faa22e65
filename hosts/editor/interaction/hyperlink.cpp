#include "hosts/editor/interaction/hyperlink.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include "hosts/controls/controls_library.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/core/shell.h"
#include "hosts/editor/interaction/hyperlink_errors.h"

CTQHyperLink::CTQHyperLink(const QString& text, const QString& target, QWidget* parent)
    : QLabel(text.isEmpty() ? target : text, parent), m_target(target.isEmpty() ? text : target)
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(m_target);
    setMouseTracking(true);
    m_hoverTimer.setInterval(kHoverTimerMs);
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] { CheckHover(); });
    ApplyFont(m_underlineMode == kUnderlineAlways);
    AdjustSize();
}

void CTQHyperLink::SetTarget(const QString& target)
{
    m_target = target;
    setToolTip(target);
}

void CTQHyperLink::setText(const QString& text)
{
    QLabel::setText(text);
    AdjustSize();
}

void CTQHyperLink::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    AdjustSize();
}

void CTQHyperLink::AdjustSize()
{
    if (!m_autoSize) return;
    QFont underlined = font();
    underlined.setUnderline(true);
    const QSize text = QFontMetrics(underlined).size(Qt::TextSingleLine, this->text());
    const QMargins margins = contentsMargins();
    const QSize size(text.width() + margins.left() + margins.right() + 2 * margin(),
                     text.height() + margins.top() + margins.bottom() + 2 * margin());
    QRect r = geometry();
    const Qt::Alignment align = alignment();
    const int top = align & Qt::AlignVCenter ? r.center().y() - size.height() / 2 : r.top();
    int left = r.left();
    if (align & Qt::AlignHCenter)
        left = r.center().x() - size.width() / 2;
    else if (align & Qt::AlignRight)
        left = r.right() + 1 - size.width();
    setGeometry(left, top, size.width(), size.height());
}

void CTQHyperLink::ApplyFont(bool underlined)
{
    QFont f = font();
    if (f.underline() == underlined) return;
    f.setUnderline(underlined);
    setFont(f);
    update();
}

void CTQHyperLink::SetUnderlineMode(int mode)
{
    if (mode == m_underlineMode) return;
    m_underlineMode = mode;
    ApplyFont(mode == kUnderlineAlways || (mode == kUnderlineHover && m_hovering));
}

void CTQHyperLink::SetVisited(bool visited)
{
    m_visited = visited;
    update();
}

COLORREF CTQHyperLink::CurrentColour() const noexcept
{
    return m_hovering ? hoverColour : m_visited ? visitedColour : linkColour;
}

void CTQHyperLink::StartHover()
{
    if (m_hovering) return;
    m_hovering = true;
    if (m_underlineMode == kUnderlineHover) ApplyFont(true);
    update();
    m_hoverTimer.start();
}

void CTQHyperLink::CheckHover()
{
    if (rect().contains(mapFromGlobal(QCursor::pos())) && isVisible()) return;
    m_hovering = false;
    m_hoverTimer.stop();
    if (m_underlineMode != kUnderlineAlways) ApplyFont(false);
    update();
}

void CTQHyperLink::enterEvent(QEnterEvent* event)
{
    StartHover();
    QLabel::enterEvent(event);
}

void CTQHyperLink::mouseMoveEvent(QMouseEvent* event)
{
    StartHover();
    QLabel::mouseMoveEvent(event);
}

void CTQHyperLink::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Open();
    QLabel::mouseReleaseEvent(event);
}

void CTQHyperLink::Open()
{
    m_hovering = false;
    m_hoverTimer.stop();
    if (m_underlineMode != kUnderlineAlways) ApplyFont(false);
    int code = 0;
    if (ShellOpen(m_target.toUtf8().constData(), 5 /* show */, &code)) {
        SetVisited(true);
        return;
    }
    m_visited = false;
    update();
    QApplication::beep();
    const char* title = qev::editor::FindEditorString(qev::editor::IDS_WARNING_TITLE);
    QMessageBox::warning(this, title ? title : "", QString::fromStdString(qev::editor::HyperlinkErrorMessage(code)));
}

void CTQHyperLink::paintEvent(QPaintEvent*)
{
    // The parent's face shows through; the text in the colour of its state.
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(tqc::ToQColor(CurrentColour()));
    painter.drawText(contentsRect().adjusted(margin(), margin(), -margin(), -margin()), alignment(), text());
}
