#include "hosts/controls/grid/grid_ctrl.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <ctime>

#include "hosts/controls/classic_draw.h"
#include "hosts/controls/controls_library.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/controls/paint_dc.h"

namespace tqc {

namespace {

constexpr int kAutoScrollInterval = 25;
constexpr int kHoverDelay = 1000;
constexpr unsigned kVkEscape = 27, kVkReturn = 13, kVkTab = 9, kVkBack = 8;

QRect CellQRect(const CTQRect& r)  // inclusive rectangle
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

QPoint PointOf(const QPointF& p)
{
    return p.toPoint();
}

GridModifiers ModifiersOf(Qt::KeyboardModifiers m)
{
    return {(m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0};
}

int TextFlags(unsigned format)
{
    int flags = 0;
    flags |= (format & DT_RIGHT) ? Qt::AlignRight : (format & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE))
        flags |= Qt::TextWordWrap;
    return flags;
}

void DrawCellText(QPainter& p, const QRect& r, unsigned format, const QString& text)
{
    QString shown = text;
    if ((format & DT_END_ELLIPSIS) && (format & DT_SINGLELINE))
        shown = p.fontMetrics().elidedText(text, Qt::ElideRight, r.width());
    if (format & DT_SINGLELINE)
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    p.drawText(r, TextFlags(format), shown);
}

COLORREF Resolve(COLORREF c, COLORREF fallback)
{
    if (c == CLR_DEFAULT)
        return fallback;
    COLORREF out = fallback;
    CatchBoundary("grid colour", [&] { out = TranslateColor(c, nullptr, CLR_DEFAULT); });
    return out;
}

}  // namespace

CTQGridCtrl::CTQGridCtrl(int rows, int cols, int fixedRows, int fixedCols, QWidget* parent)
    : QAbstractScrollArea(parent), m_model(*this), m_bkColor(GetSysColor(COLOR_BTNSHADOW))
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    setAcceptDrops(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetDefaultColours();
    QFontMetrics fm(font());
    CTQCellFont defaultFont{font().family().toStdString(), fm.height(), font().weight(), font().italic(), 0};
    m_model.SetDefaultFont(defaultFont, true);
    m_model.SetRowCount(rows);
    m_model.SetColumnCount(cols);
    m_model.SetFixedRowCount(fixedRows);
    m_model.SetFixedColumnCount(fixedCols);
    m_autoScrollTimer.setInterval(kAutoScrollInterval);
    connect(&m_autoScrollTimer, &QTimer::timeout, this, [this] {
        CatchBoundary("CTQGridCtrl auto scroll", [&] {
            const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
            m_model.OnAutoScroll({p.x(), p.y()});
        });
    });
    // Precise: a coarse timer may fire 5 % early, off the drag-scroll schedule.
    m_dragScrollTimer.setSingleShot(true);
    m_dragScrollTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_dragScrollTimer, &QTimer::timeout, this,
            [this] { CatchBoundary("CTQGridCtrl drag scroll", [&] { DragScrollTick(); }); });
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setTimerType(Qt::PreciseTimer);
    m_hoverTimer.setInterval(kHoverDelay);
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] {
        CatchBoundary("CTQGridCtrl drop hover", [&] { Notify(GVN_DROPHOVER, m_dropCell); });
    });
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        const bool vertical = bar == verticalScrollBar();
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, vertical](int action) {
            CatchBoundary("CTQGridCtrl scroll", [&] {
                using Code = CTQGridModel::ScrollCode;
                std::optional<Code> code;
                switch (action) {
                case QAbstractSlider::SliderSingleStepAdd: code = Code::LineDown; break;
                case QAbstractSlider::SliderSingleStepSub: code = Code::LineUp; break;
                case QAbstractSlider::SliderPageStepAdd: code = Code::PageDown; break;
                case QAbstractSlider::SliderPageStepSub: code = Code::PageUp; break;
                case QAbstractSlider::SliderToMinimum: code = Code::Top; break;
                case QAbstractSlider::SliderToMaximum: code = Code::Bottom; break;
                default: break;
                }
                if (code) {
                    const QSignalBlocker block(bar);
                    bar->setValue(m_model.GetScrollPos(vertical));
                    m_model.Scroll(vertical, *code);
                    bar->setSliderPosition(m_model.GetScrollPos(vertical));
                }
            });
        });
    }
}

CTQGridCtrl::~CTQGridCtrl()
{
    // The timers are members: no tick reaches a grid that has gone.
    if (m_edit)
        m_edit->disconnect(this);
}

void CTQGridCtrl::SetDefaultColours()
{
    for (bool fixedRow : {false, true})
        for (bool fixedCol : {false, true}) {
            CTQGridDefaultCell& d = m_model.GetDefaultCell(fixedRow, fixedCol);
            d.textClr = GetSysColor(COLOR_WINDOWTEXT);
            if (!fixedRow && !fixedCol) {
                d.backClr = GetSysColor(COLOR_WINDOW);
                d.selTextClr = GetSysColor(COLOR_HIGHLIGHTTEXT);
                d.selBackClr = GetSysColor(COLOR_HIGHLIGHT);
            } else {
                d.backClr = GetSysColor(COLOR_BTNFACE);
            }
        }
}

void CTQGridCtrl::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        CatchBoundary("CTQGridCtrl font", [&] {
            QFontMetrics fm(font());
            m_model.SetDefaultFont({font().family().toStdString(), fm.height(), font().weight(), font().italic(), 0});
        });
    }
}

void CTQGridCtrl::SetGridLineColor(COLORREF c)
{
    m_gridLineColor = c;
    viewport()->update();
}

void CTQGridCtrl::SetBkColor(COLORREF c)
{
    m_bkColor = c;
    viewport()->update();
}

void CTQGridCtrl::SetPrintMarginInfo(int header, int footer, int left, int right, int top, int bottom, int gap)
{
    for (auto [value, field] : {std::pair{header, &m_printMargins.header}, {footer, &m_printMargins.footer},
                                {left, &m_printMargins.left}, {right, &m_printMargins.right},
                                {top, &m_printMargins.top}, {bottom, &m_printMargins.bottom},
                                {gap, &m_printMargins.gap}})
        if (value >= 0)
            *field = value;
}

QFont CTQGridCtrl::FontOf(const CTQCellFont* f) const
{
    QFont out = font();
    if (!f || f->family.empty())
        return out;
    out.setFamily(QString::fromStdString(f->family));
    if (f->height > 0)
        out.setPixelSize(std::max(1, f->height * 3 / 4));
    out.setWeight(static_cast<QFont::Weight>(std::clamp(f->weight, 1, 1000)));
    out.setItalic(f->italic);
    return out;
}

CTQSize CTQGridCtrl::MeasureText(std::string_view text, const CTQCellFont* f)
{
    const QFontMetrics fm(f ? FontOf(f) : font());
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return {fm.horizontalAdvance(s), fm.height()};
}

int CTQGridCtrl::MeasureWrappedHeight(std::string_view text, const CTQCellFont* f, int width)
{
    const QFontMetrics fm(f ? FontOf(f) : font());
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, s).height();
}

QColor CTQGridCtrl::ResolveTextColor(const CTQGridCell& cell) const
{
    const CTQGridDefaultCell& d = m_model.DefaultCellOf(cell);
    return ToQColor(Resolve(cell.textClr != CLR_DEFAULT ? cell.textClr : d.textClr, GetSysColor(COLOR_WINDOWTEXT)));
}

QColor CTQGridCtrl::ResolveBackColor(const CTQGridCell& cell) const
{
    const CTQGridDefaultCell& d = m_model.DefaultCellOf(cell);
    return ToQColor(Resolve(cell.backClr != CLR_DEFAULT ? cell.backClr : d.backClr, GetSysColor(COLOR_WINDOW)));
}

// --- Notifications and invalidation.

long CTQGridCtrl::Notify(int code, CTQCellID cell)
{
    emit notification(code, cell.row, cell.col);
    return m_notifyHandler ? m_notifyHandler(code, cell) : 0;
}

void CTQGridCtrl::InvalidateCell(CTQCellID cell)
{
    CTQRect r;
    if (m_model.GetAllowDraw() && m_model.GetCellRect(cell.row, cell.col, r))
        viewport()->update(CellQRect(r).adjusted(0, 0, 1, 1));
}

void CTQGridCtrl::InvalidateAll()
{
    if (m_model.GetAllowDraw())
        viewport()->update();
}

void CTQGridCtrl::ScrollBarsChanged()
{
    if (m_syncingBars)
        return;
    m_syncingBars = true;
    const GridScrollBars& bars = m_model.GetScrollBars();
    const auto sync = [&](QScrollBar* bar, bool shown, int max, int page, int pos, bool vertical) {
        const QSignalBlocker block(bar);
        bar->setRange(0, std::max(0, max - page + 1));
        bar->setPageStep(std::max(1, page));
        bar->setValue(pos);
        if (vertical)
            setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        else
            setHorizontalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    };
    sync(horizontalScrollBar(), bars.horzShown, bars.horzMax, bars.horzPage, m_model.GetScrollPos(false), false);
    sync(verticalScrollBar(), bars.vertShown, bars.vertMax, bars.vertPage, m_model.GetScrollPos(true), true);
    m_syncingBars = false;
    viewport()->update();
}

void CTQGridCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    CatchBoundary("CTQGridCtrl resize", [&] {
        if (m_syncingBars)
            return;
        EndEdit();
        const QRect area = contentsRect();
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        m_model.SetViewport({area.width(), area.height()}, bar, bar);
    });
}

void CTQGridCtrl::scrollContentsBy(int, int)
{
    CatchBoundary("CTQGridCtrl scroll", [&] {
        if (m_syncingBars)
            return;
        m_model.SetScrollPos(false, horizontalScrollBar()->value());
        m_model.SetScrollPos(true, verticalScrollBar()->value());
        viewport()->update();
    });
}

// --- Painting.

void CTQGridCtrl::paintEvent(QPaintEvent* event)
{
    QPainter target(viewport());
    const QRect clip = event->rect();
    CatchBoundary("CTQGridCtrl paint", [&] {
        if (m_doubleBuffer) {
            CTQMemDC buffer(target, clip, true);
            OnDraw(*buffer, clip);
        } else {
            OnDraw(target, clip);
        }
        const int line = m_model.GetSizingLine();
        if (line >= 0) {
            // The sizing line, drawn over the cells.
            const bool cols = m_model.GetMouseMode() == GridMouseMode::SizingCol;
            target.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            const QSize size = viewport()->size();
            target.fillRect(cols ? QRect(line - 1, 0, 2, size.height()) : QRect(0, line - 1, size.width(), 2),
                            Qt::white);
        }
    });
}

void CTQGridCtrl::OnDraw(QPainter& p, const QRect& clip)
{
    if (!m_model.GetAllowDraw())
        return;
    CTQRect visibleRect;
    const CTQCellRange visible = m_model.GetVisibleNonFixedCellRange(&visibleRect);
    const int W = m_model.GetFixedColumnWidth(), H = m_model.GetFixedRowHeight();
    const int R = visibleRect.right, B = visibleRect.bottom;
    const auto back = [&](bool fixedRow, bool fixedCol) {
        return ToQColor(Resolve(m_model.GetDefaultCell(fixedRow, fixedCol).backClr, GetSysColor(COLOR_BTNFACE)));
    };
    // Background.
    p.fillRect(QRect(QPoint(clip.left(), clip.top()), QPoint(W - 1, H - 1)), back(true, true));
    p.fillRect(QRect(QPoint(clip.left(), clip.top()), QPoint(W - 1, B - 1)).intersected(clip).adjusted(0, H, 0, 0),
               back(false, true));
    p.fillRect(QRect(QPoint(W - 1, clip.top()), QPoint(R - 1, H - 1)).intersected(clip), back(true, false));
    p.fillRect(QRect(QPoint(std::max(W, clip.left()), std::max(H, clip.top())), QPoint(R - 1, B - 1))
                   .intersected(clip),
               back(false, false));
    p.fillRect(QRect(QPoint(R, clip.top()), clip.bottomRight()), ToQColor(m_bkColor));
    p.fillRect(QRect(QPoint(clip.left(), B), QPoint(R - 1, clip.bottom())), ToQColor(m_bkColor));
    if (m_model.GetVirtualMode())
        CacheHint(visible);

    const int fixedRows = m_model.GetFixedRowCount(), fixedCols = m_model.GetFixedColumnCount();
    const auto drawRows = [&](int firstRow, int endRow, int top, int firstCol, int endCol, int left) {
        int y = top;
        for (int r = firstRow; r < endRow; ++r) {
            const int h = m_model.GetRowHeight(r);
            if (h <= 0)
                continue;
            if (y > clip.bottom())
                break;
            const int rowTop = y;
            y += h;
            if (y <= clip.top())
                continue;
            int x = left;
            for (int c = firstCol; c < endCol; ++c) {
                const int w = m_model.GetColumnWidth(c);
                if (w <= 0)
                    continue;
                if (x > clip.right())
                    break;
                const int colLeft = x;
                x += w;
                if (x <= clip.left())
                    continue;
                DrawCell(p, r, c, {colLeft, rowTop, x - 1, y - 1}, false);
            }
        }
    };
    const int endRow = visible.maxRow + 1, endCol = visible.maxCol + 1;
    drawRows(0, fixedRows, 0, 0, fixedCols, 0);
    if (visible.minRow >= 0)
        drawRows(visible.minRow, endRow, H, 0, fixedCols, 0);
    if (visible.minCol >= 0)
        drawRows(0, fixedRows, 0, visible.minCol, endCol, W);
    if (visible.minRow >= 0 && visible.minCol >= 0)
        drawRows(visible.minRow, endRow, H, visible.minCol, endCol, W);

    // Grid lines of the ordinary cells; fixed cells draw their own borders.
    p.setPen(QPen(ToQColor(m_gridLineColor), 0));
    const int lines = m_model.GetGridLines();
    if ((lines & GVL_VERT) && visible.minCol >= 0) {
        int x = W;
        for (int c = visible.minCol; c < endCol; ++c) {
            const int w = m_model.GetColumnWidth(c);
            if (w <= 0)
                continue;
            x += w;
            p.drawLine(x - 1, H, x - 1, B - 1);
        }
    }
    if ((lines & GVL_HORZ) && visible.minRow >= 0) {
        int y = H;
        for (int r = visible.minRow; r < endRow; ++r) {
            const int h = m_model.GetRowHeight(r);
            if (h <= 0)
                continue;
            y += h;
            p.drawLine(W, y - 1, R - 1, y - 1);
        }
    }
    if (m_model.GetVirtualMode())
        CacheHint({});
}

bool CTQGridCtrl::DrawCell(QPainter& p, int row, int col, const CTQRect& cellRect, bool erase)
{
    const CTQGridCell* found = m_model.GetCell(row, col);
    if (!found || cellRect.right < cellRect.left || cellRect.bottom < cellRect.top)
        return false;
    const CTQGridCell cell = *found;  // virtual mode shares one cell object
    const CTQGridDefaultCell& d = m_model.DefaultCellOf(cell);
    const CTQSaveDC save(p);
    QRect rect = CellQRect(cellRect);
    QColor text = ResolveTextColor(cell);
    QColor backColor = ResolveBackColor(cell);
    if (cell.backClr != CLR_DEFAULT)
        erase = true;
    const bool gridLines = m_model.GetGridLines() != GVL_NONE;
    const auto selText = [&] {
        return ToQColor(Resolve(cell.selTextClr != CLR_DEFAULT ? cell.selTextClr : d.selTextClr,
                                GetSysColor(COLOR_HIGHLIGHTTEXT)));
    };
    const auto selBack = [&] {
        return ToQColor(
            Resolve(cell.selBackClr != CLR_DEFAULT ? cell.selBackClr : d.selBackClr, GetSysColor(COLOR_HIGHLIGHT)));
    };
    if (cell.IsFocused() || cell.IsDropHighlighted()) {
        if (cell.IsSelected()) {
            backColor = selBack();
            text = selText();
            erase = true;
        }
        rect.adjust(0, 0, 1, 1);
        if (erase)
            p.fillRect(rect, backColor);
        if (gridLines)
            rect.adjust(0, 0, -1, -1);
        if (m_model.GetFrameFocusCell()) {
            p.setPen(QPen(text, 0));
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect.adjusted(0, 0, -1, -1));
        }
        rect.adjust(0, 1, gridLines ? -1 : -2, gridLines ? -1 : -2);
    } else if (cell.IsSelected()) {
        p.fillRect(rect.adjusted(0, 0, 1, 1), selBack());
        text = selText();
    } else if (erase) {
        p.fillRect(rect.adjusted(0, 0, 1, 1), backColor);
    }
    if (cell.IsFixed() && gridLines) {
        const CTQCellID focus = m_model.GetFocusCell();
        const CTQRect r{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
        if (m_model.GetTrackFocusCell() && m_model.IsValid(focus) && (row == focus.row || col == focus.col))
            Draw3dRect(p, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        else
            Draw3dRect(p, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        rect.adjust(1, 1, -1, -1);
    }
    p.setFont(FontOf(m_model.EffectiveFont(cell)));
    const int margin = m_model.EffectiveMargin(cell);
    rect.adjust(margin, 0, -margin, 0);
    if (row == 0 && col == m_model.GetSortColumn()) {
        // The sort arrow at the right edge: up for ascending order.
        const int size = std::min(p.fontMetrics().boundingRect(QStringLiteral("M")).height() - 4, rect.height() - 4);
        if (size > 0 && size < rect.width()) {
            const int x = rect.right() - size, y = rect.top() + (rect.height() - size) / 2;
            const bool up = m_model.GetSortAscending();
            const QPoint tip(x + size / 2, up ? y : y + size);
            const QPoint a(x, up ? y + size : y), b(x + size, up ? y + size : y);
            p.setPen(QPen(SysColor(COLOR_BTNHIGHLIGHT), 0));
            p.drawLine(tip, b);
            p.drawLine(a, b);
            p.setPen(QPen(SysColor(COLOR_BTNSHADOW), 0));
            p.drawLine(a, tip);
            rect.setRight(x - 1);
        }
    }
    const CTQRect textRect =
        m_model.GetTextRect(row, col, {rect.left(), rect.top(), rect.right(), rect.bottom()});
    p.setPen(text);
    DrawCellText(p, CellQRect(textRect), m_model.EffectiveFormat(cell) | DT_NOPREFIX,
                 QString::fromStdString(cell.text));
    return true;
}

// --- Keyboard.

bool CTQGridCtrl::focusNextPrevChild(bool next)
{
    // With tab handling on, Tab moves between cells.
    if (m_model.GetHandleTabKey())
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void CTQGridCtrl::keyPressEvent(QKeyEvent* event)
{
    bool handled = false;
    CatchBoundary("CTQGridCtrl key", [&] {
        HideTitleTip();
        GridModifiers mods = ModifiersOf(event->modifiers());
        GridKey key = GridKey::Other;
        switch (event->key()) {
        case Qt::Key_Left: key = GridKey::Left; break;
        case Qt::Key_Right: key = GridKey::Right; break;
        case Qt::Key_Up: key = GridKey::Up; break;
        case Qt::Key_Down: key = GridKey::Down; break;
        case Qt::Key_Tab: key = GridKey::Tab; break;
        case Qt::Key_Backtab: key = GridKey::Tab; mods.shift = true; break;
        case Qt::Key_PageUp: key = GridKey::PageUp; break;
        case Qt::Key_PageDown: key = GridKey::PageDown; break;
        case Qt::Key_Home: key = GridKey::Home; break;
        case Qt::Key_End: key = GridKey::End; break;
        case Qt::Key_Delete: key = GridKey::Delete; break;
        case Qt::Key_F2: key = GridKey::F2; break;
        case Qt::Key_Insert: key = GridKey::Insert; break;
        case Qt::Key_C: key = GridKey::C; break;
        case Qt::Key_X: key = GridKey::X; break;
        case Qt::Key_V: key = GridKey::V; break;
        case Qt::Key_A: key = GridKey::A; break;
        default: break;
        }
        handled = m_model.OnKeyDown(key, mods);
        if (!handled) {
            unsigned character = 0;
            if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
                character = kVkReturn;
            else if (event->key() == Qt::Key_Backspace)
                character = kVkBack;
            else if (event->key() == Qt::Key_Escape)
                character = kVkEscape;
            else if (!event->text().isEmpty() && event->text().at(0).isPrint())
                character = event->text().at(0).unicode();
            if (character)
                handled = m_model.OnChar(character, mods.ctrl);
        }
    });
    if (!handled)
        QAbstractScrollArea::keyPressEvent(event);
}

// --- Mouse.

void CTQGridCtrl::UpdateCursor()
{
    switch (m_model.GetCursor()) {
    case GridCursor::SizeWE: viewport()->setCursor(Qt::SizeHorCursor); break;
    case GridCursor::SizeNS: viewport()->setCursor(Qt::SizeVerCursor); break;
    case GridCursor::Arrow: viewport()->setCursor(Qt::ArrowCursor); break;
    }
}

void CTQGridCtrl::mousePressEvent(QMouseEvent* event)
{
    CatchBoundary("CTQGridCtrl press", [&] {
        HideTitleTip();
        setFocus(Qt::MouseFocusReason);
        const QPoint p = PointOf(event->position());
        if (event->button() == Qt::LeftButton) {
            m_model.OnLButtonDown({p.x(), p.y()}, ModifiersOf(event->modifiers()));
            if (m_model.IsAutoScrolling())
                m_autoScrollTimer.start();
            UpdateCursor();
        }
    });
}

void CTQGridCtrl::mouseMoveEvent(QMouseEvent* event)
{
    CatchBoundary("CTQGridCtrl move", [&] {
        const QPoint p = PointOf(event->position());
        m_model.OnMouseMove({p.x(), p.y()}, (event->buttons() & Qt::LeftButton) != 0);
        UpdateCursor();
        if (m_model.GetMouseMode() == GridMouseMode::None && !(event->buttons() & Qt::LeftButton)) {
            const CTQCellID cell = m_model.GetCellFromPt({p.x(), p.y()});
            if (cell != m_tipCell)
                HideTitleTip();
            if (m_titleTips && m_model.IsValid(cell) && !m_model.IsEditing(cell.row, cell.col))
                ShowTitleTip(cell);
        }
    });
}

void CTQGridCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    CatchBoundary("CTQGridCtrl release", [&] {
        const QPoint p = PointOf(event->position());
        if (event->button() == Qt::LeftButton) {
            m_autoScrollTimer.stop();
            m_model.OnLButtonUp({p.x(), p.y()});
            UpdateCursor();
        } else if (event->button() == Qt::RightButton) {
            m_model.OnRButtonUp({p.x(), p.y()});
        }
    });
}

void CTQGridCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    CatchBoundary("CTQGridCtrl double click", [&] {
        HideTitleTip();
        const QPoint p = PointOf(event->position());
        if (event->button() == Qt::LeftButton) {
            // The button is down again: a press, then the double click.
            m_model.SetLeftButtonDown(true);
            m_model.OnLButtonDblClk({p.x(), p.y()});
        }
    });
}

void CTQGridCtrl::wheelEvent(QWheelEvent* event)
{
    CatchBoundary("CTQGridCtrl wheel", [&] {
        const int lines = QApplication::wheelScrollLines();
        const int notches = event->angleDelta().y() / 120;
        for (int i = 0; i < std::abs(notches) * std::max(1, lines); ++i)
            m_model.Scroll(true, notches > 0 ? CTQGridModel::ScrollCode::LineUp : CTQGridModel::ScrollCode::LineDown);
    });
    event->accept();
}

bool CTQGridCtrl::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        CatchBoundary("CTQGridCtrl leave", [&] {
            if (m_model.GetMouseMode() == GridMouseMode::OverColDivide ||
                m_model.GetMouseMode() == GridMouseMode::OverRowDivide) {
                m_model.SetMouseMode(GridMouseMode::None);
                viewport()->setCursor(Qt::ArrowCursor);
            }
        });
    return QAbstractScrollArea::viewportEvent(event);
}

// --- Title tips.

void CTQGridCtrl::ShowTitleTip(CTQCellID cell)
{
    const CTQGridCell* c = m_model.GetCell(cell.row, cell.col);
    CTQRect rect;
    if (!c || c->text.empty() || !m_model.GetCellRect(cell.row, cell.col, rect))
        return;
    if (m_tip && m_tip->isVisible())
        return;
    const int margin = m_model.EffectiveMargin(*c);
    const CTQRect textRect = m_model.GetTextRect(cell.row, cell.col, rect);
    const QFont f = FontOf(m_model.EffectiveFont(*c));
    const QString padded = QStringLiteral(" ") + QString::fromStdString(c->text) + QStringLiteral(" ");
    const int width = QFontMetrics(f).horizontalAdvance(padded);
    const int available = textRect.right - textRect.left + 1 - 2 * margin;
    if (available >= width)
        return;  // the text fits its cell
    if (!m_tip) {
        m_tip = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
        m_tip->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_tip->setAttribute(Qt::WA_ShowWithoutActivating);
        m_tip->setAutoFillBackground(true);
        m_tip->setContentsMargins(0, 0, 0, 0);
        m_tip->setMargin(0);
        m_tip->setIndent(0);
    }
    QPalette palette = m_tip->palette();
    palette.setColor(QPalette::Window, SysColor(COLOR_INFOBK));
    palette.setColor(QPalette::WindowText, SysColor(COLOR_INFOTEXT));
    m_tip->setPalette(palette);
    m_tip->setFont(f);
    m_tip->setText(padded);
    m_tip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The padded text's first character stands before the cell's text.
    const int space = QFontMetrics(f).horizontalAdvance(QLatin1Char(' '));
    const QPoint topLeft = viewport()->mapToGlobal(QPoint(textRect.left + margin - space, textRect.top));
    m_tip->setGeometry(QRect(topLeft, QSize(width, rect.bottom - rect.top + 1)));
    m_tip->show();
    m_tipCell = cell;
}

void CTQGridCtrl::HideTitleTip()
{
    if (m_tip)
        m_tip->hide();
    m_tipCell = {};
}

// --- In-place editing.

void CTQGridCtrl::StartEdit(CTQCellID cell, const CTQRect& rect, CTQPoint, unsigned character)
{
    const CTQGridCell* c = m_model.GetCell(cell.row, cell.col);
    if (!c)
        return;
    if (m_edit) {
        // An editor is open: the character goes to it.
        if (character > 1)
            m_edit->insert(QString(QChar(character)));
        return;
    }
    const unsigned format = m_model.EffectiveFormat(*c);
    const Qt::Alignment alignment = (format & DT_RIGHT)    ? Qt::AlignRight
                                    : (format & DT_CENTER) ? Qt::AlignHCenter
                                                           : Qt::AlignLeft;
    m_edit = new CTQInPlaceEdit(viewport(), CellQRect(rect), alignment, cell.row, cell.col,
                                QString::fromStdString(c->text), character);
    connect(m_edit, &CTQInPlaceEdit::editEnded, this, &CTQGridCtrl::OnEditEnded);
}

void CTQGridCtrl::EndEdit()
{
    if (m_edit)
        m_edit->EndEdit();
}

void CTQGridCtrl::OnEditEnded(int row, int col, const QString& text, unsigned lastKey)
{
    CatchBoundary("CTQGridCtrl end of edit", [&] {
        // The editor closes itself; the grid takes the text.
        if (sender() == m_edit)
            m_edit = nullptr;
        setFocus();
        m_model.OnEndInPlaceEdit(row, col, text.toStdString(), lastKey);
        viewport()->update();
    });
}

CTQInPlaceEdit::CTQInPlaceEdit(QWidget* parent, const QRect& rect, Qt::Alignment alignment, int row, int col,
                               const QString& text, unsigned character)
    : QLineEdit(parent), m_row(row), m_col(col), m_initial(text), m_exitOnArrows(character != 1)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrame(true);
    setAlignment(alignment | Qt::AlignVCenter);
    setGeometry(rect.adjusted(0, 0, 1, 1));
    setFont(parent->font());
    setText(text);
    show();
    setFocus(Qt::OtherFocusReason);
    if (character == 1 || character == kVkReturn) {
        end(false);
    } else if (character == kVkBack) {
        end(false);
        backspace();
    } else if (character == kVkTab || (character >= 32 && character <= 40)) {
        selectAll();
    } else {
        selectAll();
        insert(QString(QChar(character)));
    }
}

bool CTQInPlaceEdit::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Alt+key combinations stay in the editor and reach no menu or shortcut.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & Qt::AltModifier) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            Leave(kVkTab);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CTQInPlaceEdit::keyPressEvent(QKeyEvent* event)
{
    bool done = false;
    CatchBoundary("CTQInPlaceEdit key", [&] {
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        if ((event->modifiers() & Qt::AltModifier) && !ctrl) {
            // Alt+key is swallowed: it types nothing and goes no further.
            event->accept();
            done = true;
            return;
        }
        switch (event->key()) {
        case Qt::Key_Escape:
            setText(m_initial);
            Leave(kVkEscape);
            done = true;
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Leave(kVkReturn);
            done = true;
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            if (m_exitOnArrows || ctrl) {
                static const std::pair<int, unsigned> codes[] = {{Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34},
                                                                 {Qt::Key_Left, 37},   {Qt::Key_Up, 38},
                                                                 {Qt::Key_Right, 39},  {Qt::Key_Down, 40}};
                for (const auto& [k, vk] : codes)
                    if (k == event->key())
                        Leave(vk);
                done = true;
            }
            return;
        default:
            return;
        }
    });
    if (done)
        return;
    QLineEdit::keyPressEvent(event);
    CatchBoundary("CTQInPlaceEdit grow", [&] { Grow(); });
}

void CTQInPlaceEdit::Grow()
{
    const QFontMetrics fm(font());
    const int width = fm.horizontalAdvance(text() + QStringLiteral("  ")) + 2 * 3;
    if (width <= this->width())
        return;
    const int right = std::min(x() + width, parentWidget()->width());
    resize(std::max(this->width(), right - x()), height());
}

void CTQInPlaceEdit::Leave(unsigned key)
{
    m_lastKey = key;
    EndEdit();
}

void CTQInPlaceEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    CatchBoundary("CTQInPlaceEdit focus out", [&] { EndEdit(); });
}

void CTQInPlaceEdit::EndEdit()
{
    if (m_ending)
        return;
    m_ending = true;
    emit editEnded(m_row, m_col, text(), m_lastKey);
    hide();
    close();
}

// --- Clipboard.

void CTQGridCtrl::OnEditCopy()
{
    if (const auto text = m_model.CopyTextFromGrid())
        QApplication::clipboard()->setText(QString::fromStdString(*text));
}

void CTQGridCtrl::OnEditCut()
{
    if (!m_model.IsEditable())
        return;
    OnEditCopy();
    m_model.CutSelectedText();
}

void CTQGridCtrl::OnEditPaste()
{
    if (!m_model.IsEditable())
        return;
    const CTQCellID cell = m_model.GetPasteCell();
    if (!m_model.IsValid(cell))
        return;
    if (m_edit && m_model.IsEditing(cell.row, cell.col)) {
        m_edit->paste();
        return;
    }
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    m_model.PasteTextToGrid(cell, data->text().toStdString(), true);
}

// --- Drag and drop.

void CTQGridCtrl::BeginDrag()
{
    if (!m_model.GetDragAndDrop())
        return;
    const auto text = m_model.CopyTextFromGrid();
    if (!text)
        return;
    Notify(GVN_BEGINDRAG, m_model.GetSelectedRange().TopLeft());
    m_model.SetMouseMode(GridMouseMode::Dragging);
    m_model.SetLeftButtonDown(false);
    m_autoScrollTimer.stop();
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(*text));
    drag->setMimeData(data);
    // The drag image: the focus cell as drawn.
    CTQRect focusRect;
    const CTQCellID focus = m_model.GetFocusCell();
    if (m_model.GetCellRect(focus.row, focus.col, focusRect)) {
        const QRect r = CellQRect(focusRect);
        drag->setPixmap(viewport()->grab(r));
        drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - r.topLeft());
    }
    m_dragFromHere = true;
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    m_dragFromHere = false;
    m_model.SetMouseMode(GridMouseMode::None);
}

bool CTQGridCtrl::DropAllowed(const QMimeData* data) const
{
    return m_model.GetDragAndDrop() && data && data->hasText();
}

void CTQGridCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    CatchBoundary("CTQGridCtrl drag enter", [&] {
        m_dragScroll.Enter();
        if (!DropAllowed(event->mimeData())) {
            event->ignore();
            return;
        }
        // Accepted so that moves keep coming; each move decides the effect.
        event->accept();
        dragMoveEvent(event);
    });
}

void CTQGridCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    CatchBoundary("CTQGridCtrl drag move", [&] {
        const QPoint p = PointOf(event->position());
        m_lastDragPoint = p;
        // Scrolling at the edges first, as the drop target is asked before each move.
        const CTQCellID edgeCell = m_model.GetCellFromPt({p.x(), p.y()}, true);
        if (m_dragScroll.Over(edgeCell, m_model.GetVisibleNonFixedCellRange()) != CTQDragScrollSchedule::None) {
            if (!m_dragScrollTimer.isActive())
                m_dragScrollTimer.start(m_dragScroll.Delay());
        } else {
            m_dragScrollTimer.stop();
        }
        if (!DropAllowed(event->mimeData()) || !m_model.IsEditable()) {
            event->ignore();
            return;
        }
        const CTQCellID cell = m_model.GetCellFromPt({p.x(), p.y()}, false);
        if (!m_model.IsValid(cell)) {
            ClearDropTarget();
            event->ignore(QRect(p, QSize(1, 1)));
            return;
        }
        if (!m_model.IsCellEditable(cell.row, cell.col)) {
            event->ignore();
            return;
        }
        if (cell != m_dropCell) {
            if (m_model.IsValid(m_dropCell)) {
                m_model.SetItemState(m_dropCell.row, m_dropCell.col,
                                     m_model.GetItemState(m_dropCell.row, m_dropCell.col) & ~GVIS_DROPHILITED);
                InvalidateCell(m_dropCell);
            }
            m_dropCell = cell;
            if (m_dropHover)
                m_hoverTimer.start();
            m_model.SetItemState(cell.row, cell.col, m_model.GetItemState(cell.row, cell.col) | GVIS_DROPHILITED);
            InvalidateCell(cell);
        }
        if (m_dragFromHere && m_model.GetSelectedRange().InRange(cell)) {
            event->ignore();
            return;
        }
        event->setDropAction((event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
    });
}

void CTQGridCtrl::DragScrollTick()
{
    const auto direction = m_dragScroll.Tick();
    using Code = CTQGridModel::ScrollCode;
    switch (direction) {
    case CTQDragScrollSchedule::Down: m_model.Scroll(true, Code::LineDown); break;
    case CTQDragScrollSchedule::Up: m_model.Scroll(true, Code::LineUp); break;
    case CTQDragScrollSchedule::Left: m_model.Scroll(false, Code::LineUp); break;
    case CTQDragScrollSchedule::Right: m_model.Scroll(false, Code::LineDown); break;
    case CTQDragScrollSchedule::None: return;
    }
    // Moves come only while the pointer moves: while it rests over an edge the
    // next step is armed here, with the shorter delay.
    const QPoint p = m_lastDragPoint;
    const CTQCellID cell = m_model.GetCellFromPt({p.x(), p.y()}, true);
    if (m_dragScroll.Over(cell, m_model.GetVisibleNonFixedCellRange()) != CTQDragScrollSchedule::None)
        m_dragScrollTimer.start(m_dragScroll.Delay());
}

void CTQGridCtrl::ClearDropTarget()
{
    if (m_model.IsValid(m_dropCell)) {
        m_model.SetItemState(m_dropCell.row, m_dropCell.col,
                             m_model.GetItemState(m_dropCell.row, m_dropCell.col) & ~GVIS_DROPHILITED);
        InvalidateCell(m_dropCell);
    }
    m_dropCell = {};
    m_hoverTimer.stop();
}

void CTQGridCtrl::dragLeaveEvent(QDragLeaveEvent*)
{
    CatchBoundary("CTQGridCtrl drag leave", [&] {
        ClearDropTarget();
        m_dragScrollTimer.stop();
    });
}

void CTQGridCtrl::dropEvent(QDropEvent* event)
{
    CatchBoundary("CTQGridCtrl drop", [&] {
        m_model.SetMouseMode(GridMouseMode::None);
        const CTQCellID target = m_dropCell;
        if (!DropAllowed(event->mimeData()) || !m_model.IsCellEditable(target.row, target.col)) {
            event->ignore();
            return;
        }
        ClearDropTarget();
        m_dragScrollTimer.stop();
        const bool move = event->dropAction() == Qt::MoveAction;
        // Only a drag from this grid cuts its own selection: a move from
        // elsewhere never erases the user's cells.
        if (move && m_dragFromHere)
            m_model.CutSelectedText();
        const CTQCellRange range = m_model.GetSelectedRange();
        const int n = range.IsValid() ? range.RowSpan() : 0;
        if (m_model.GetListMode() && m_dragFromHere) {
            if (n == 1 && range.minRow == target.row) {
                event->acceptProposedAction();
                return;
            }
            for (int i = 0; i < n; ++i)
                m_model.InsertRow(std::string(), target.row);
        }
        m_model.PasteTextToGrid(target, event->mimeData()->text().toStdString(), false);
        if (m_model.GetListMode() && m_dragFromHere && move)
            for (int i = 0; i < n; ++i)
                m_model.DeleteRow(range.minRow < target.row ? range.minRow : range.minRow + n);
        event->acceptProposedAction();
    });
}

// --- Printing.

QString CTQGridCtrl::PageText(int page, int pages)
{
    return QString::asprintf("Page %d of %d", page, pages);
}

int CTQGridCtrl::BeginPrinting(QSize devicePage, int dpiX, int dpiY)
{
    m_printerFont = QFont(QStringLiteral("Arial"));
    m_printerFont.setPixelSize(10);
    const QFontMetrics fm(m_printerFont);
    const QString sample = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ");
    CTQGridPrintMetrics m = m_printMargins;
    m.charWidth = std::max(1, fm.horizontalAdvance(sample) / 52);
    m.charHeight = std::max(1, fm.height());
    const QScreen* screen = QApplication::primaryScreen();
    const int screenDpiX = screen ? int(screen->logicalDotsPerInchX()) : 96;
    const int screenDpiY = screen ? int(screen->logicalDotsPerInchY()) : 96;
    const CTQSize page = CTQGridPagination::PageSize(m_model, m, m_printToScale, devicePage.width(),
                                                     devicePage.height(), dpiX, dpiY, screenDpiX, screenDpiY);
    m.pageWidth = page.cx;
    m.pageHeight = page.cy;
    m_printMargins = m;
    m_printDevicePage = devicePage;
    m_pagination = std::make_unique<CTQGridPagination>(m_model, m, m_printToScale);
    return m_pagination->PageCount();
}

void CTQGridCtrl::PrintCell(QPainter& p, int row, int col, const CTQRect& cellRect, bool colourPrinter)
{
    const CTQGridCell* found = m_model.GetCell(row, col);
    if (!found)
        return;
    const CTQGridCell cell = *found;
    const CTQGridDefaultCell& d = m_model.DefaultCellOf(cell);
    const CTQSaveDC save(p);
    QRect rect = CellQRect(cellRect);
    QColor text = Qt::black;
    if (m_printColours) {
        std::optional<QColor> back;
        if (cell.IsFixed())
            back = ResolveBackColor(cell);
        else if (cell.backClr != CLR_DEFAULT && cell.backClr != d.backClr)
            back = ResolveBackColor(cell);
        text = ResolveTextColor(cell);
        if (!back && !colourPrinter) {
            text = QColor(int(text.red() * 0.3), int(text.green() * 0.59), int(text.blue() * 0.11));
        }
        if (back)
            p.fillRect(rect.adjusted(0, 0, 1, 1), *back);
    }
    p.setFont(m_printerFont);
    if (cell.IsFixed() && m_model.GetGridLines() != GVL_NONE) {
        Draw3dRect(p, {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}, GetSysColor(COLOR_BTNHIGHLIGHT),
                   GetSysColor(COLOR_3DDKSHADOW));
        rect.adjust(1, 1, -1, -1);
    }
    const int margin = m_model.EffectiveMargin(cell);
    rect.adjust(margin, 0, -margin, 0);
    p.setPen(text);
    DrawCellText(p, rect, m_model.EffectiveFormat(cell) | DT_NOPREFIX, QString::fromStdString(cell.text));
}

void CTQGridCtrl::PrintPage(QPainter& p, int page, const QRect& target)
{
    if (!m_pagination)
        return;
    const CTQGridPrintMetrics& m = m_printMargins;
    const CTQGridPagination& layout = *m_pagination;
    const CTQSaveDC save(p);
    p.setWindow(0, 0, m.pageWidth, m.pageHeight);
    p.setViewport(target.isValid() ? target : QRect(QPoint(0, 0), m_printDevicePage));
    p.translate(m.charWidth * m.left, 0);
    const int width = m.pageWidth - (m.left + m.right) * m.charWidth;
    QFont bold = m_printerFont;
    bold.setBold(true);

    // Header: the first window title up the parent chain centred, the application title right.
    {
        const QRect header(0, 0, width, m.header * m.charHeight);
        QString text;
        for (const QWidget* w = this; w && text.isEmpty(); w = w->parentWidget())
            text = w->windowTitle();
        p.setFont(bold);
        p.setPen(Qt::black);
        p.drawText(header, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
        p.drawText(header, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_printTitle);
        p.drawLine(header.left(), header.bottom(), header.right(), header.bottom());
    }
    const int top = (m.header + m.gap) * m.charHeight;
    const int fixedW = m_model.GetFixedColumnWidth(), fixedH = m_model.GetFixedRowHeight();
    const int firstRow = layout.FirstRow(page), endRow = layout.EndRow(page);
    const int firstCol = layout.FirstColumn(page), endCol = layout.EndColumn(page);
    const int lines = m_model.GetGridLines();
    const bool colourPrinter = p.device() && p.device()->depth() > 1;
    std::vector<int> columns;
    for (int c = 0; c < m_model.GetFixedColumnCount(); ++c)
        columns.push_back(c);
    for (int c = firstCol; c < endCol; ++c)
        columns.push_back(c);
    std::vector<int> rows;
    for (int r = 0; r < m_model.GetFixedRowCount(); ++r)
        rows.push_back(r);
    for (int r = firstRow; r < endRow; ++r)
        rows.push_back(r);
    int y = top;
    for (int r : rows) {
        const int h = m_model.GetRowHeight(r);
        if (h <= 0)
            continue;
        if (r >= m_model.GetFixedRowCount() && y + h - top - fixedH > layout.UsableHeight())
            break;
        int x = 0;
        for (int c : columns) {
            const int w = m_model.GetColumnWidth(c);
            if (w <= 0)
                continue;
            if (c >= m_model.GetFixedColumnCount() && x + w - fixedW > layout.UsableWidth())
                break;
            const CTQRect rect{x, y, x + w - 1, y + h - 1};
            PrintCell(p, r, c, rect, colourPrinter);
            if (!m_model.IsCellFixed(r, c)) {
                p.setPen(QPen(Qt::black, 0));
                if (lines & GVL_HORZ) {
                    p.drawLine(rect.left, rect.bottom, rect.right, rect.bottom);
                    if (r == firstRow)
                        p.drawLine(rect.left, rect.top, rect.right, rect.top);
                }
                if (lines & GVL_VERT) {
                    p.drawLine(rect.right, rect.top, rect.right, rect.bottom);
                    if (c == firstCol)
                        p.drawLine(rect.left, rect.top, rect.left, rect.bottom);
                }
            }
            x += w;
        }
        y += h;
    }
    // Footer: the page left, the date and time right, a line above.
    {
        const QRect footer(0, m.pageHeight - m.footer * m.charHeight, width, m.footer * m.charHeight);
        char date[128] = {};
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(date, sizeof date, "%c", &local);
        p.setPen(QPen(Qt::black, 0));
        p.drawLine(footer.left(), footer.top(), footer.right(), footer.top());
        p.setFont(bold);
        p.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   PageText(page, layout.PageCount()));
        p.drawText(footer, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromLocal8Bit(date));
    }
}

int CTQGridCtrl::Print(QPrinter& printer)
{
    int pages = 0;
    CatchBoundary("CTQGridCtrl print", [&] {
        const QRect pageRect = printer.pageLayout().paintRectPixels(printer.resolution());
        pages = BeginPrinting(pageRect.size(), printer.logicalDpiX(), printer.logicalDpiY());
        printer.setFromTo(1, pages);
        QPainter painter;
        if (!painter.begin(&printer)) {
            pages = 0;
            return;
        }
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                printer.newPage();
            PrintPage(painter, page);
        }
        painter.end();
    });
    m_pagination.reset();
    return pages;
}

}  // namespace tqc
