#include "hosts/controls/color_popup.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <utility>

#include "common/base/exceptions.h"
#include "hosts/controls/classic_draw.h"
#include "hosts/controls/controls_library.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/controls/model/shared_strings.h"

namespace {

using tqc::CatchBoundary;

CTQRect Deflate(const CTQRect& r, int dx, int dy)
{
    return {r.left + dx, r.top + dy, r.right - dx, r.bottom - dy};
}

bool IsEmpty(const CTQRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// The popup window: it hands its events to the popup object, until the object
// lets it go (then it only waits for its deletion).
class ColorPopupWindow final : public QWidget {
 public:
    ColorPopupWindow(CTQColorPopupXP& popup, QWidget* owner) : QWidget(owner, Qt::Popup), m_popup(&popup)
    {
        setAttribute(Qt::WA_NoMouseReplay);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        qApp->installEventFilter(this);
    }
    // Hidden, out of its owner (whose end must not delete it from inside one of
    // its own handlers) and deleted once the current event is done.
    void Release()
    {
        m_popup = nullptr;
        hide();
        setParent(nullptr);
        deleteLater();
    }

 protected:
    bool event(QEvent* event) override
    {
        if (!m_popup)
            return QWidget::event(event);
        switch (event->type()) {
        case QEvent::KeyPress: {
            // Before the focus chain: Tab ends the choice here.
            bool taken = false;
            CatchBoundary("CTQColorPopupXP key", [&] { taken = m_popup->OnKeyDown(*static_cast<QKeyEvent*>(event)); });
            if (taken)
                return true;
            break;
        }
        case QEvent::ToolTip: {
            auto* help = static_cast<QHelpEvent*>(event);
            QRect area;
            QString text;
            CatchBoundary("CTQColorPopupXP tool tip", [&] { text = m_popup->ToolTipAt(help->pos(), area); });
            if (text.isEmpty()) {
                QToolTip::hideText();
                event->ignore();
            } else {
                QToolTip::showText(help->globalPos(), text, this, area);
            }
            return true;
        }
        case QEvent::PaletteChange:
            update();
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_popup && watched == qApp && event->type() == QEvent::ApplicationStateChange &&
            static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
            CatchBoundary("CTQColorPopupXP deactivation", [&] { m_popup->OnApplicationDeactivated(); });
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_popup)
            CatchBoundary("CTQColorPopupXP paint", [&] { m_popup->OnPaint(painter); });
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_popup)
            CatchBoundary("CTQColorPopupXP mouse move", [&] { m_popup->OnMouseMove(event->position().toPoint()); });
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            QWidget::mousePressEvent(event);  // the toolkit closes the popup when it is beside it
            return;
        }
        if (m_popup)
            CatchBoundary("CTQColorPopupXP button down",
                          [&] { m_popup->OnLeftButtonDown(event->position().toPoint()); });
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (m_popup && event->button() == Qt::LeftButton)
            CatchBoundary("CTQColorPopupXP button up", [&] { m_popup->OnLeftButtonUp(event->position().toPoint()); });
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (m_popup)
            CatchBoundary("CTQColorPopupXP close", [&] { m_popup->OnClosedByToolkit(); });
        QWidget::closeEvent(event);
    }

 private:
    CTQColorPopupXP* m_popup;
};

void ReleaseWindow(QPointer<QWidget>& window)
{
    if (auto* popup = static_cast<ColorPopupWindow*>(window.data()))
        popup->Release();
    window = nullptr;
}

}  // namespace

CTQColorPopupXP::CTQColorPopupXP()
{
    m_customColors.fill(RGB(255, 255, 255));
}

CTQColorPopupXP::~CTQColorPopupXP()
{
    *m_alive = false;
    ReleaseWindow(m_window);
}

void CTQColorPopupXP::ShowDefaultEntry(bool show) noexcept
{
    m_layout.ShowEntries(show, m_layout.IsMoreColorsEntryShown());
}

void CTQColorPopupXP::ShowMoreColorsEntry(bool show) noexcept
{
    m_layout.ShowEntries(m_layout.IsDefaultEntryShown(), show);
}

void CTQColorPopupXP::LoadTexts()
{
    tqc::LoadSharedString(m_defaultText, tqc::kDefaultColorTextId);
    tqc::LoadSharedString(m_moreColorsText, tqc::kMoreColorsTextId);
    for (std::size_t i = 0; i < m_names.size(); ++i)
        tqc::LoadSharedString(m_names[i], tqc::PaletteColors()[i].nameId);
}

void CTQColorPopupXP::Open(int x, int y, COLORREF color, ITQColorPopupOwner* owner)
{
    tqc::EnsureControlsStarted();
    LoadTexts();
    ReleaseWindow(m_window);
    m_owner = owner;
    m_selection.Open(color, m_layout.PickedIndex(color));
    m_flatMenus = tqc::UseFlatMenus();
    m_menu = tqc::GetSysColor(COLOR_MENU);
    m_highlight = tqc::GetSysColor(COLOR_HIGHLIGHT);
    m_selectionFill = tqc::GetSysColor(COLOR_MENUHILIGHT);
    m_highlightText = tqc::GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_menuText = tqc::GetSysColor(COLOR_MENUTEXT);
    m_pickedFill = tqc::PickedEntryFill(m_menu, m_highlight);
    m_font = QApplication::font();
    m_buttonDown = false;
    m_colorDialogOpen = false;

    auto* window = new ColorPopupWindow(*this, owner ? owner->GetPopupParent() : nullptr);
    m_window = window;
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, tqc::ToQColor(m_menu));
    window->setPalette(palette);
    window->setFont(m_font);
    window->move(x, y);
    m_ended = false;
    CalcLayout();
    window->show();
    window->setFocus(Qt::PopupFocusReason);
}

void CTQColorPopupXP::CalcLayout()
{
    if (!m_window)
        return;
    const QFontMetrics metrics(m_font);
    const auto measure = [&](const CTQString& text) {
        const QSize size = metrics.size(Qt::TextSingleLine, tqc::ToQString(text));
        return CTQSize{size.width(), size.height()};
    };
    const QPoint origin = m_window->pos();
    CTQRect workArea = tqc::ToRect(m_window->screen() ? m_window->screen()->availableGeometry() : QRect());
    CTQRect around{origin.x(), origin.y(), origin.x() + 1, origin.y() + 1};
    try {
        CTQMonitor monitor;
        CTQMonitor::GetMonitorFromRect(around, monitor);
        workArea = monitor.GetWorkArea();
    } catch (const CTQWin32Exception&) {
        // No monitor: the window's own screen, if any.
    }
    m_layout.CalcLayout({origin.x(), origin.y()}, tqc::kEdgeWidth, measure(m_defaultText), measure(m_moreColorsText),
                        workArea);
    m_window->setGeometry(tqc::ToQRect(m_layout.GetWindowRect()));
}

void CTQColorPopupXP::SetCurrent(int index)
{
    if (!IsOpen())
        return;
    const int old = m_selection.GetCurrentIndex();
    m_window->update(tqc::ToQRect(m_layout.EntryRect(old)));
    const COLORREF told = m_selection.SetCurrent(index);
    m_window->update(tqc::ToQRect(m_layout.EntryRect(m_selection.GetCurrentIndex())));
    if (m_owner)
        m_owner->OnPopupNotification(TQCPN_SELCHANGE, told);
}

bool CTQColorPopupXP::RunColorDialog(COLORREF& color)
{
    // The dialog's custom colours belong to the whole application: ours go in for
    // this run and come back out, and the others are put back afterwards.
    std::array<QColor, kCustomColorCount> others;
    for (int i = 0; i < kCustomColorCount; ++i) {
        others[static_cast<std::size_t>(i)] = QColorDialog::customColor(i);
        QColorDialog::setCustomColor(i, tqc::ToQColor(m_customColors[static_cast<std::size_t>(i)]));
    }
    QColorDialog dialog(tqc::ToQColor(m_selection.GetInitialColor()), m_owner ? m_owner->GetPopupParent() : nullptr);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    m_colorDialogOpen = true;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    m_colorDialogOpen = false;
    for (int i = 0; i < kCustomColorCount; ++i) {
        m_customColors[static_cast<std::size_t>(i)] = tqc::ToColorRef(QColorDialog::customColor(i));
        QColorDialog::setCustomColor(i, others[static_cast<std::size_t>(i)]);
    }
    if (accepted)
        color = tqc::ToColorRef(dialog.selectedColor());
    return accepted;
}

void CTQColorPopupXP::EndSelection(unsigned message)
{
    // One ending per opening; while the colour dialog runs, the popup is left alone.
    if (m_ended || m_colorDialogOpen)
        return;
    COLORREF result = m_selection.Result(message);
    if (m_selection.NeedsColorDialog(message)) {
        // The dialog takes the place of the popup, which the toolkit would close.
        m_window->hide();
        if (!RunColorDialog(result)) {
            message = TQCPN_SELENDCANCEL;
            result = m_selection.Result(message);
        }
    }
    m_ended = true;
    // The owner may go (and this popup with it) while it is told.
    const std::shared_ptr<bool> alive = m_alive;
    if (m_owner)
        m_owner->OnPopupNotification(message, result);
    if (!*alive)
        return;
    ReleaseWindow(m_window);
    if (m_owner)
        m_owner->OnPopupNotification(TQCPN_CLOSEUP, result);
}

// ---- Events ------------------------------------------------------------------------

void CTQColorPopupXP::OnMouseMove(QPoint point)
{
    if (!IsOpen())
        return;
    const int index = m_layout.HitTest({point.x(), point.y()});
    if (index != m_selection.GetCurrentIndex())
        SetCurrent(index);
}

void CTQColorPopupXP::OnLeftButtonDown(QPoint point)
{
    OnMouseMove(point);
    m_buttonDown = true;
}

void CTQColorPopupXP::OnLeftButtonUp(QPoint point)
{
    if (!IsOpen() || !m_buttonDown)
        return;
    OnMouseMove(point);
    EndSelection(m_window->rect().contains(point) ? TQCPN_SELENDOK : TQCPN_SELENDCANCEL);
}

bool CTQColorPopupXP::OnKeyDown(const QKeyEvent& event)
{
    if (!IsOpen())
        return false;
    const int key = event.key();
    // Ends the choice, then hands the key to the owner (if it is still there).
    const auto end = [&](unsigned message) {
        const std::shared_ptr<bool> alive = m_alive;
        EndSelection(message);
        if (*alive && m_owner)
            m_owner->OnPopupKey(key);
        return true;
    };
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return end(TQCPN_SELENDOK);
    case Qt::Key_Escape:
        return end(TQCPN_SELENDCANCEL);
    default:
        break;
    }
    static constexpr std::pair<int, tqc::PaletteKey> kArrows[] = {{Qt::Key_Left, tqc::PaletteKey::Left},
                                                                  {Qt::Key_Up, tqc::PaletteKey::Up},
                                                                  {Qt::Key_Right, tqc::PaletteKey::Right},
                                                                  {Qt::Key_Down, tqc::PaletteKey::Down}};
    for (const auto& [arrow, move] : kArrows)
        if (key == arrow) {
            SetCurrent(m_layout.Move(m_selection.GetCurrentIndex(), move));
            return true;
        }
    return false;
}

void CTQColorPopupXP::OnClosedByToolkit()
{
    EndSelection(TQCPN_SELENDCANCEL);
}

void CTQColorPopupXP::OnApplicationDeactivated()
{
    EndSelection(TQCPN_SELENDCANCEL);
}

QString CTQColorPopupXP::ToolTipAt(QPoint point, QRect& area) const
{
    const int index = m_layout.HitTest({point.x(), point.y()});
    if (index < 0)
        return {};
    area = tqc::ToQRect(m_layout.EntryRect(index));
    return tqc::ToQString(m_names[static_cast<std::size_t>(index)]);
}

// ---- Painting ----------------------------------------------------------------------

void CTQColorPopupXP::DrawEntry(QPainter& painter, int index)
{
    CTQRect r = m_layout.EntryRect(index);
    if (IsEmpty(r))
        return;
    const bool text = index == tqc::TQCP_DEFAULT_ENTRY || index == tqc::TQCP_MORE_COLORS;
    const int outer = text ? 2 : 0;
    const int inner = text ? 3 : 2;
    const bool current = index == m_selection.GetCurrentIndex();
    const bool picked = !current && index == m_selection.GetPickedIndex();
    const bool framed = current || picked;
    const COLORREF fill = current ? m_selectionFill : m_pickedFill;
    const COLORREF textColor = current && m_flatMenus ? m_highlightText : m_menuText;

    if (framed) {
        if (outer != 0) {
            tqc::FillSolidRect(painter, r, m_menu);
            r = Deflate(r, outer, outer);
        }
        if (m_flatMenus) {
            tqc::FillSolidRect(painter, r, fill);
            tqc::FrameRect(painter, r, m_highlight);
            r = Deflate(r, inner - 1, inner - 1);
        } else {
            tqc::FillSolidRect(painter, r, m_menu);
            if (current)
                tqc::Draw3dRect(painter, r, tqc::GetSysColor(COLOR_BTNHIGHLIGHT), tqc::GetSysColor(COLOR_BTNSHADOW));
            else
                tqc::Draw3dRect(painter, r, tqc::GetSysColor(COLOR_BTNSHADOW), tqc::GetSysColor(COLOR_BTNHIGHLIGHT));
            r = Deflate(r, inner, inner);
        }
    } else {
        tqc::FillSolidRect(painter, r, m_menu);
        r = Deflate(r, outer + inner, outer + inner);
    }

    if (text) {
        painter.setFont(m_font);
        painter.setPen(tqc::ToQColor(textColor));
        painter.drawText(tqc::ToQRect(r), Qt::AlignCenter | Qt::TextSingleLine,
                         tqc::ToQString(index == tqc::TQCP_DEFAULT_ENTRY ? m_defaultText : m_moreColorsText));
        // The separator between the entry and the colours.
        const CTQRect e = m_layout.EntryRect(index);
        const int y = index == tqc::TQCP_DEFAULT_ENTRY ? e.bottom - 1 : e.top - 1;
        if (m_flatMenus) {
            tqc::FillSolidRect(painter, {e.left + 2, y, e.right - 2, y + 1}, tqc::GetSysColor(COLOR_GRAYTEXT));
        } else {
            tqc::FillSolidRect(painter, {e.left + 2, y, e.right - 2, y + 1}, tqc::GetSysColor(COLOR_BTNSHADOW));
            tqc::FillSolidRect(painter, {e.left + 2, y + 1, e.right - 2, y + 2}, tqc::GetSysColor(COLOR_BTNHIGHLIGHT));
        }
        return;
    }
    const CTQRect box = Deflate(r, 1, 1);
    tqc::FillSolidRect(painter, box, tqc::PaletteColors()[static_cast<std::size_t>(index)].color);
    tqc::FrameRect(painter, box, tqc::GetSysColor(COLOR_BTNSHADOW));
}

void CTQColorPopupXP::OnPaint(QPainter& painter)
{
    if (!m_window)
        return;
    const CTQRect client = tqc::ToRect(m_window->rect());
    tqc::FillSolidRect(painter, client, m_menu);
    DrawEntry(painter, tqc::TQCP_DEFAULT_ENTRY);
    for (int i = 0; i < tqc::kPaletteColorCount; ++i)
        DrawEntry(painter, i);
    DrawEntry(painter, tqc::TQCP_MORE_COLORS);
    if (m_flatMenus)
        tqc::FrameRect(painter, client, tqc::GetSysColor(COLOR_GRAYTEXT));
    else
        tqc::DrawEdge(painter, client, tqc::Edge::Raised);
}
