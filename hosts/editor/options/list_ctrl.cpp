#include "hosts/editor/options/list_ctrl.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <utility>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace qev::editor {

namespace {

QColor Rgb(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

SCellRect ToCell(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

}  // namespace

QColor CTQListCtrl::ColourOf(std::uint32_t colour, const QColor& fallback)
{
    return colour == kDefaultColour ? fallback : Rgb(colour);
}

// ---- Header -----------------------------------------------------------------------------

CTQHeaderCtrl::CTQHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
}

void CTQHeaderCtrl::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    // The outer frame spans the items, not the empty rest.
    int total = 0;
    for (int i = 0; i < count(); ++i)
        total += sectionSize(i);
    if (total <= 0)
        return;
    QPainter p(viewport());
    const QPalette& pal = palette();
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(0, 0, total - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(0, height() - 1, total - 1, height() - 1);
    p.drawLine(total - 1, 0, total - 1, height() - 1);
}

void CTQHeaderCtrl::paintSection(QPainter* p, const QRect& rect, int logicalIndex) const
{
    const QPalette& pal = palette();
    p->fillRect(rect, pal.color(QPalette::Button));
    QRect r = rect.adjusted(kMargin, 0, -kMargin, 0);
    // A check image for the states 1 and 2; state 0 shows none.
    const int state = m_state ? m_state(logicalIndex) : 0;
    if (state != 0 && r.width() >= 1) {
        const int side = 13;
        QRect box(r.left(), r.top() + (r.height() - side) / 2, side, side);
        p->fillRect(box, pal.color(QPalette::Base));
        p->setPen(pal.color(QPalette::Dark));
        p->drawRect(box.adjusted(0, 0, -1, -1));
        if (state == kHeaderAllChecked) {
            p->setPen(QPen(pal.color(QPalette::Text), 2));
            p->drawPolyline(QPolygon({QPoint(box.left() + 3, box.top() + 6), QPoint(box.left() + 5, box.top() + 9),
                                      QPoint(box.left() + 10, box.top() + 3)}));
        }
        r.setLeft(r.left() + side + kMargin);
    }
    // The text is centred whatever the item's own alignment.
    const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    p->setPen(pal.color(QPalette::ButtonText));
    p->drawText(r, Qt::AlignCenter | Qt::TextSingleLine,
                fontMetrics().elidedText(text, Qt::ElideRight, std::max(r.width(), 0)));
    // Etched separator after every item but the last.
    if (visualIndex(logicalIndex) < count() - 1) {
        p->setPen(pal.color(QPalette::Dark));
        p->drawLine(rect.right() - 1, rect.top() + 2, rect.right() - 1, rect.bottom() - 2);
        p->setPen(pal.color(QPalette::Light));
        p->drawLine(rect.right(), rect.top() + 2, rect.right(), rect.bottom() - 2);
    }
}

// ---- Cells ------------------------------------------------------------------------------

class CellDelegate final : public QStyledItemDelegate {
 public:
    explicit CellDelegate(CTQListCtrl& list) : QStyledItemDelegate(&list), m_list(list) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        const int column = index.column();
        const SCellInfo* cell = m_list.m_cells.Cell(row, column);
        const std::string* stored = m_list.m_cells.Text(row, column);
        const QString text = stored ? QString::fromStdString(*stored) : QString();
        const QPalette& pal = m_list.palette();
        const bool enabled = m_list.m_cells.IsRowEnabled(row);
        QColor fore = cell ? CTQListCtrl::ColourOf(cell->textColour, pal.color(QPalette::Text)) : pal.color(QPalette::Text);
        QColor back = cell ? CTQListCtrl::ColourOf(cell->backColour, pal.color(QPalette::Base)) : pal.color(QPalette::Base);
        if (!enabled)
            fore = pal.color(QPalette::Disabled, QPalette::Text);
        if (option.state & QStyle::State_Selected) {
            if (m_list.hasFocus()) {
                fore = pal.color(QPalette::HighlightedText);
                back = pal.color(QPalette::Highlight);
            } else {
                fore = pal.color(QPalette::Text);
                back = pal.color(QPalette::Button);
            }
        }
        const QRect r = option.rect;
        p->save();
        p->fillRect(r, back);
        QFont font = option.font;
        if (cell && cell->bold)
            font.setBold(true);
        p->setFont(font);
        const Qt::Alignment align =
            Qt::Alignment(m_list.headerItem()->textAlignment(column) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
        if (cell && cell->combo && (option.state & QStyle::State_Selected)) {
            PaintCombo(p, r, *cell, text, enabled, pal);
        } else if (cell && cell->progress) {
            PaintProgress(p, r, *cell, fore, back, pal);
        } else if (cell && cell->check != -1) {
            const SCellRect box = CListCells::CheckBoxRect(ToCell(r), text.isEmpty());
            const QRect b(box.left, box.top, box.Width(), box.Height());
            p->fillRect(b, pal.color(QPalette::Base));
            p->setPen(pal.color(QPalette::Dark));
            p->drawRect(b.adjusted(1, 0, -1, -1));
            if (cell->check == 1) {
                // A long arm falling to the left and a short arm rising again.
                p->setPen(enabled ? QColor(Qt::black) : pal.color(QPalette::Disabled, QPalette::Text));
                const int tops[] = {3, 4, 5, 6, 7, 6, 5};
                for (int i = 0; i < 7; ++i)
                    p->drawLine(b.left() + 10 - i, b.top() + tops[i], b.left() + 10 - i, b.top() + tops[i] + 2);
            }
            if (!text.isEmpty()) {
                p->setPen(fore);
                p->drawText(QRect(b.right() + 5, r.top(), r.right() - b.right() - 5, r.height()),
                            Qt::AlignLeft | Qt::AlignVCenter, text);
            }
        } else {
            QRect t = r;
            if (cell && cell->image != -1 && !m_list.m_images.isEmpty()) {
                const QPixmap& image = m_list.m_images[std::clamp(cell->image, 0, int(m_list.m_images.size()) - 1)];
                const int x = r.left() + CTQHeaderCtrl::kMargin;
                p->drawPixmap(x, r.top() + (r.height() - image.height()) / 2, image);
                t.setLeft(x + image.width());
            }
            p->setPen(fore);
            p->drawText(t, align | Qt::TextSingleLine, text);
        }
        p->restore();
    }

 private:
    static void PaintCombo(QPainter* p, const QRect& cellRect, const SCellInfo& cell, const QString& text,
                           bool enabled, const QPalette& pal)
    {
        const QRect r = cellRect.adjusted(1, 0, -2, 0);
        p->fillRect(r, pal.color(QPalette::Dark));
        p->fillRect(r.adjusted(1, 1, -1, -2), Qt::white);
        const int side = r.height() - 2;
        const QRect button(r.right() - side, r.top() + 1, side, side - 1);
        p->setPen(enabled ? pal.color(QPalette::Text) : pal.color(QPalette::Disabled, QPalette::Text));
        p->drawText(QRect(r.left() + 2, r.top(), button.left() - r.left() - 3, r.height()),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        p->fillRect(button, pal.color(QPalette::Button));
        const int shift = cell.comboOpen ? 1 : 0;
        p->setPen(cell.comboOpen ? pal.color(QPalette::Dark) : pal.color(QPalette::Light));
        p->drawLine(button.topLeft(), button.topRight());
        p->drawLine(button.topLeft(), button.bottomLeft());
        p->setPen(cell.comboOpen ? pal.color(QPalette::Light) : pal.color(QPalette::Dark));
        p->drawLine(button.bottomLeft(), button.bottomRight());
        p->drawLine(button.topRight(), button.bottomRight());
        // A down arrow of three lines, 5, 3 and 1 pixels long.
        p->setPen(pal.color(QPalette::ButtonText));
        const int cx = button.center().x() + shift;
        const int cy = button.center().y() - 1 + shift;
        for (int i = 0; i < 3; ++i)
            p->drawLine(cx - 2 + i, cy + i, cx + 2 - i, cy + i);
    }

    static void PaintProgress(QPainter* p, const QRect& cellRect, const SCellInfo& cell, const QColor& fore,
                              const QColor& back, const QPalette& pal)
    {
        const QRect r = cellRect.adjusted(1, 0, -2, -1);
        p->setPen(pal.color(QPalette::Dark));
        p->drawRect(r.adjusted(0, 0, -1, -1));
        p->fillRect(r.adjusted(1, 1, -1, -1), QColor(224, 224, 224));
        p->setPen(Qt::black);
        p->drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
        p->drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
        if (cell.percent <= 0)
            return;
        const SCellRect inner = ToCell(r);
        const QRect bar(r.left() + 2, r.top() + 2, CListCells::ProgressBarRight(inner, cell.percent) - r.left() - 2,
                        r.height() - 3);
        p->fillRect(bar, pal.color(QPalette::Highlight));
        if (!cell.showProgressText)
            return;
        const QString text = QString::fromStdString(CListCells::ProgressText(cell));
        const QRect t = cellRect.adjusted(1, 1, -1, -1);
        p->save();
        p->setClipRect(bar);
        p->setPen(back);
        p->drawText(t, Qt::AlignCenter, text);
        p->setClipRegion(QRegion(t).subtracted(QRegion(bar)));
        p->setPen(fore);
        p->drawText(t, Qt::AlignCenter, text);
        p->restore();
    }

    CTQListCtrl& m_list;
};

CTQListCtrl::CTQListCtrl(QWidget* parent) : QTreeWidget(parent), m_header(new CTQHeaderCtrl(this))
{
    setHeader(m_header);
    m_header->setSectionsClickable(true);
    m_header->SetCheckStateOf([this](int column) { return m_cells.GetHeaderCheckState(column); });
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);  // full-row selection
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new CellDelegate(*this));
    setColumnCount(0);
    m_refocus.setInterval(100);
    connect(&m_refocus, &QTimer::timeout, this, &CTQListCtrl::OnDropDownTimer);
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_cells.ColumnClick(column)) {
            m_header->viewport()->update();
            viewport()->update();
        }
    });
}

void CTQListCtrl::InsertColumn(int column, const QString& text, Qt::Alignment alignment, int width)
{
    const int count = m_cells.GetColumnCount() + 1;
    setColumnCount(count);
    m_cells.SetColumnCount(count);
    headerItem()->setText(column, text);
    headerItem()->setTextAlignment(column, alignment);
    setColumnWidth(column, width);
}

int CTQListCtrl::InsertRow(int index, const QString& text, std::uint32_t textColour, std::uint32_t backColour)
{
    const int row = m_cells.InsertRow(index, text.toStdString(), textColour, backColour);
    if (row < 0)
        return -1;
    insertTopLevelItem(row, new QTreeWidgetItem(QStringList(text)));
    return row;
}

bool CTQListCtrl::SetCellText(int row, int column, const QString& text)
{
    if (!m_cells.SetCellText(row, column, text.toStdString()))
        return false;
    topLevelItem(row)->setText(column, text);
    RedrawCell(row, column);
    return true;
}

bool CTQListCtrl::SetCellTextAndColours(int row, int column, const QString* text, std::uint32_t textColour,
                                        std::uint32_t backColour)
{
    const std::string stored = text ? text->toStdString() : std::string();
    if (!m_cells.SetCellTextAndColours(row, column, text ? &stored : nullptr, textColour, backColour))
        return false;
    if (text)
        topLevelItem(row)->setText(column, *text);
    RedrawCell(row, column);
    return true;
}

bool CTQListCtrl::SetCellCheck(int row, int column, int state)
{
    if (!m_cells.SetCellCheck(row, column, state))
        return false;
    RedrawCell(row, column);
    m_header->viewport()->update();
    return true;
}

bool CTQListCtrl::EnableRow(int row, bool enabled)
{
    if (!m_cells.EnableRow(row, enabled))
        return false;
    viewport()->update();
    return true;
}

int CTQListCtrl::GetFirstSelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.front());
}

void CTQListCtrl::SetHeaderCheckState(int column, int state)
{
    m_cells.SetHeaderCheckState(column, state);
    m_header->viewport()->update();
}

void CTQListCtrl::RedrawCell(int row, int column)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        viewport()->update(visualRect(indexFromItem(item, column)));
}

void CTQListCtrl::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    bool notify = false;
    if (index.isValid() && !m_cells.Press(index.row(), index.column(), notify))
        return;  // a disabled row: no toggle, no message, no selection
    const SCellInfo* cell = index.isValid() ? m_cells.Cell(index.row(), index.column()) : nullptr;
    if (cell && cell->combo) {
        QTreeWidget::mousePressEvent(event);  // the row is selected first
        if (CListCells::InComboButton(ToCell(visualRect(index)), event->position().toPoint().x()))
            OpenDropDown(index.row(), index.column());
        return;
    }
    if (m_dropDown)
        CloseDropDown(false);
    if (notify) {
        RedrawCell(index.row(), index.column());
        m_header->viewport()->update();
        emit checkBoxClicked(index.row(), index.column());
    }
    QTreeWidget::mousePressEvent(event);
}

void CTQListCtrl::OpenDropDown(int row, int column)
{
    if (m_dropDown)
        CloseDropDown(false);
    const int selected = m_cells.OpenCombo(row, column);
    const SCellInfo* cell = m_cells.Cell(row, column);
    topLevelItem(row)->setText(column, QString::fromStdString(*m_cells.Text(row, column)));
    m_dropDown = new CTQComboList(*this);
    for (const std::string& entry : cell->comboEntries)
        if (!entry.empty())
            m_dropDown->addItem(QString::fromStdString(entry));
    const QRect r = visualRect(model()->index(row, column)).adjusted(1, 0, -3, 0);
    const QRect whole = visualRect(model()->index(row, column));
    m_buttonRect = QRect(whole.right() + 1 - whole.height(), whole.top(), whole.height(), whole.height());
    // A whole number of entries (as many as it holds, up to the cell's
    // drop-down height), each as high as the list draws it.
    const int rows = std::max(1, std::min(cell->dropDownHeight, m_dropDown->count()));
    const int entry = std::max(m_dropDown->sizeHintForRow(0), std::max(r.height() - 2, 1));
    m_dropDown->setGeometry(QRect(viewport()->mapToGlobal(QPoint(r.left(), r.bottom())),
                                  QSize(r.width(), rows * entry + 2 * m_dropDown->frameWidth())));
    m_dropDown->setCurrentRow(std::max(selected, 0));
    // The entry before the selection on top.
    if (QListWidgetItem* top = m_dropDown->item(std::max(selected - 1, 0)))
        m_dropDown->scrollToItem(top, QAbstractItemView::PositionAtTop);
    RedrawCell(row, column);
    m_dropDown->show();
    m_dropDown->setFocus();
    m_refocus.start();
}

void CTQListCtrl::OnDropDownTimer()
{
    if (!m_dropDown)
        return;
    // While held, the button comes up when the mouse button is let go or the
    // pointer leaves it; afterwards the drop-down keeps the focus.
    const SCellInfo* cell = m_cells.Cell(m_cells.ComboRow(), m_cells.ComboColumn());
    if (cell && cell->comboOpen) {
        const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton) || !m_buttonRect.contains(pointer))
            if (m_cells.ReleaseComboButton())
                RedrawCell(m_cells.ComboRow(), m_cells.ComboColumn());
        return;
    }
    if (!m_dropDown->hasFocus())
        m_dropDown->setFocus();
}

void CTQListCtrl::CloseDropDown(bool commit)
{
    CTQComboList* dropDown = std::exchange(m_dropDown, nullptr);
    if (!dropDown)
        return;
    m_refocus.stop();
    const int row = m_cells.ComboRow();
    const int column = m_cells.ComboColumn();
    bool committed = false;
    if (commit)
        committed = m_cells.CommitCombo(dropDown->currentRow());
    else
        m_cells.CancelCombo();
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setText(column, QString::fromStdString(*m_cells.Text(row, column)));
    RedrawCell(row, column);
    dropDown->hide();
    dropDown->deleteLater();
    if (committed)
        emit comboSelection(row, column);
}

CTQComboList::CTQComboList(CTQListCtrl& owner) : QListWidget(&owner), m_owner(owner)
{
    setWindowFlags(Qt::Popup);
    setObjectName("ComboList");
    m_hover.setInterval(kHoverMs);
    connect(&m_hover, &QTimer::timeout, this, &CTQComboList::OnHover);
    connect(this, &QListWidget::currentRowChanged, this, [this](int entry) {
        if (m_owner.m_dropDown == this && !m_hovering) {
            m_owner.m_cells.PreviewCombo(entry);
            const int row = m_owner.m_cells.ComboRow();
            const int column = m_owner.m_cells.ComboColumn();
            if (QTreeWidgetItem* item = m_owner.topLevelItem(row))
                item->setText(column, QString::fromStdString(*m_owner.m_cells.Text(row, column)));
        }
    });
}

void CTQComboList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_owner.CloseDropDown(true);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        m_owner.CloseDropDown(false);
        return;
    }
    QListWidget::keyPressEvent(event);
}

void CTQComboList::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    if (m_owner.m_dropDown == this)
        m_owner.CloseDropDown(true);
}

void CTQComboList::showEvent(QShowEvent* event)
{
    QListWidget::showEvent(event);
    m_hover.start();
}

void CTQComboList::OnHover()
{
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(QCursor::pos()));
    if (!index.isValid() || index.row() == currentRow())
        return;
    m_hovering = true;
    setCurrentRow(index.row());
    m_hovering = false;
}

void CTQComboList::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    // The list takes the focus back twice; the third loss gives up.
    if (++m_focusLosses >= kCancelFocusLoss && m_owner.m_dropDown == this)
        m_owner.CloseDropDown(false);
}

void CTQComboList::hideEvent(QHideEvent* event)
{
    m_hover.stop();
    QListWidget::hideEvent(event);
    // Closed by a click outside: the text as it was.
    if (m_owner.m_dropDown == this)
        m_owner.CloseDropDown(false);
}

QString CTQListCtrl::ToolTipText(const std::string& text)
{
    // At most 80 characters, never half of one.
    QString tip = QString::fromStdString(text);
    if (tip.size() > kToolTipChars)
        tip.truncate(tip.at(kToolTipChars - 1).isHighSurrogate() ? kToolTipChars - 1 : kToolTipChars);
    return tip;
}

bool CTQListCtrl::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const SCellInfo* cell = index.isValid() ? m_cells.Cell(index.row(), index.column()) : nullptr;
        if (cell && !cell->toolTip.empty())
            QToolTip::showText(help->globalPos(), ToolTipText(cell->toolTip), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

}  // namespace qev::editor
