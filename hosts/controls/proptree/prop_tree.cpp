#include "hosts/controls/proptree/prop_tree.h"

#include <QHelpEvent>
#include <QToolTip>
#include <functional>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWheelEvent>

#include "hosts/controls/classic_draw.h"
#include "hosts/controls/controls_library.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/controls/model/shared_strings.h"
#include "hosts/controls/proptree/prop_tree_rows.h"
#include "hosts/controls/shared_resources.h"

using tqc::CTQPropTreeItem;
using tqc::CTQPropTreeModel;


namespace tqc {

CTQPropTreeRowWindow::~CTQPropTreeRowWindow() = default;

void PaintValueText(CTQRowPainter& p, const CTQRect& rect, const CTQPropTreeItem& row, const CTQString& text)
{
    if (text.IsEmpty())
        return;
    p.painter.setFont(row.IsReadOnly() ? p.normal : p.bold);
    p.painter.setPen(Qt::black);
    p.painter.drawText(ToQRect(rect), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       QString::fromUtf8(text.GetString()));
}

}  // namespace tqc

namespace {

QRect Q(const CTQRect& r) { return tqc::ToQRect(r); }

}  // namespace

// ---- The tree -------------------------------------------------------------------------------

CTQPropTree::CTQPropTree(QWidget* parent)
    : QWidget(parent),
      m_model(this),
      m_normal(QApplication::font("QMenu")),
      m_bold(m_normal),
      m_list(new CTQPropTreeList(this)),
      m_info(new CTQPropTreeInfo(this)),
      m_divider(new CTQPropTreeInfoDivider(this))
{
    m_bold.setWeight(QFont::Bold);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_list);
    m_model.SetEnabled(isEnabled());
}

CTQPropTree::~CTQPropTree()
{
    // Rows go while their editors (children of the list) still exist.
    m_model.SetNotifying(false);
    m_model.RemoveAllItems();
}

QWidget* CTQPropTree::GetListWindow() const { return m_list->viewport(); }

int CTQPropTree::NameColumnFor(const QString& name, int indent, bool checkShown) const
{
    constexpr int kRoomBeforeColumn = 4;
    return tqc::CTQPropTreeModel::NameTextLeft(indent, checkShown) + QFontMetrics(m_normal).horizontalAdvance(name) +
           kRoomBeforeColumn;
}

int CTQPropTree::WidestNameColumn() const
{
    int widest = 0;
    const std::function<void(const tqc::CTQPropTreeItem*, int)> walk = [&](const tqc::CTQPropTreeItem* row, int x) {
        for (const tqc::CTQPropTreeItem* child = row->GetFirstChild(); child; child = child->GetNextSibling()) {
            if (!child->IsTopLevel())
                widest = std::max(widest, NameColumnFor(QString::fromUtf8(child->GetLabel().GetString()), x,
                                                        child->IsCheckShown()));
            // As the layout indents: below a category as the category, below a row one level in.
            walk(child, child->IsTopLevel() ? x : x + tqc::CTQPropTreeModel::kLevelIndent);
        }
    };
    walk(const_cast<CTQPropTree*>(this)->m_model.GetRootItem(), 0);
    return widest;
}

void CTQPropTree::FitColumnToNames(int leastValue, int least)
{
    m_fitColumn = true;
    m_leastValue = leastValue;
    m_leastColumn = least;
    ApplyColumnFit();
}

void CTQPropTree::ApplyColumnFit()
{
    const int widest = WidestNameColumn();
    if (widest <= 0)
        return;
    const int x = std::max(m_leastColumn,
                           width() > 0 ? std::min(widest, std::max(width() - m_leastValue, width() / 2)) : widest);
    if (x == m_model.GetColumnPosition())
        return;
    m_model.SetClientSize({width(), height()});
    m_model.SetColumnPosition(x);
    m_model.RepositionEditors();
}

void CTQPropTree::SetColumnPosition(int x)
{
    m_fitColumn = false;
    m_model.SetClientSize({width(), height()});
    m_model.SetColumnPosition(x);
    m_model.RepositionEditors();
}

void CTQPropTree::SetInfoHeight(int height)
{
    m_model.SetInfoHeight(height);
    if (width() > 0 && this->height() > 0)
        LayoutChildWindows(width(), this->height());
}

void CTQPropTree::SetInfoShown(bool shown)
{
    m_model.SetInfoShown(shown);
    LayoutChildWindows(width(), height());
}

void CTQPropTree::LayoutChildWindows(int cx, int cy)
{
    const tqc::CTQPropTreeChildLayout layout = m_model.LayoutChildren(cx, cy);
    m_list->setGeometry(Q(layout.list));
    m_divider->setGeometry(Q(layout.divider));
    m_info->setGeometry(Q(layout.info));
    m_divider->setVisible(layout.infoShown);
    m_info->setVisible(layout.infoShown);
}

void CTQPropTree::resizeEvent(QResizeEvent*)
{
    tqc::CatchBoundary("CTQPropTree::resizeEvent", [&] {
        m_model.SetClientSize({width(), height()});
        LayoutChildWindows(width(), height());
        if (m_fitColumn)
            ApplyColumnFit();
    });
}

void CTQPropTree::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        m_model.SetEnabled(isEnabled());
        Invalidate();
    } else if (event->type() == QEvent::PaletteChange) {
        Invalidate();
    }
    QWidget::changeEvent(event);
}

void CTQPropTree::focusInEvent(QFocusEvent*) { m_list->setFocus(); }

LRESULT CTQPropTree::OnTreeNotify(int code, CTQPropTreeItem* row)
{
    emit notification(code, row);
    return m_hook ? m_hook(code, row) : 0;
}

LRESULT CTQPropTree::Notify(int code, CTQPropTreeItem* row) { return OnTreeNotify(code, row); }

void CTQPropTree::Invalidate()
{
    update();
    m_list->viewport()->update();
    m_info->update();
}

void CTQPropTree::UpdateNow() { m_list->viewport()->repaint(); }

// The rows changed (the range follows them): a column that fits the names follows too.
void CTQPropTree::ScrollBarChanged()
{
    m_list->SyncScrollBar();
    if (m_fitColumn)
        ApplyColumnFit();
}

void CTQPropTree::FocusList() { m_list->setFocus(); }

// ---- The list ---------------------------------------------------------------------------------

CTQPropTreeList::CTQPropTreeList(CTQPropTree* tree) : QAbstractScrollArea(tree), m_tree(tree)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_syncing)
            return;
        tqc::CatchBoundary("CTQPropTreeList::scroll", [&] {
            m_tree->Model().ScrollTo(value);
            m_tree->Model().RepositionEditors();
        });
    });
}

void CTQPropTreeList::SyncScrollBar()
{
    const CTQPropTreeModel& model = m_tree->Model();
    const int page = viewport()->height();
    m_syncing = true;
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(CTQPropTreeModel::kLineStep);
    verticalScrollBar()->setRange(0, std::max(0, model.GetScrollMaximum() - page - 1));
    verticalScrollBar()->setValue(model.GetScrollOffset());
    m_syncing = false;
}

void CTQPropTreeList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    tqc::CatchBoundary("CTQPropTreeList::resizeEvent", [&] {
        m_tree->Model().SetListSize({viewport()->width(), viewport()->height()});
        viewport()->update();
        m_tree->Model().RepositionEditors();
    });
}

void CTQPropTreeList::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    tqc::CatchBoundary("CTQPropTreeList::paintEvent", [&] {
        using namespace tqc;
        const int w = viewport()->width(), h = viewport()->height();
        const CTQRect client{0, 0, w, h};
        const CTQRect inner{2, 2, w - 2, h - 2};
        FillSolidRect(painter, client, GetSysColor(COLOR_BTNFACE));
        FillSolidRect(painter, inner, m_tree->isEnabled() ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNFACE));
        FillSolidRect(painter, {0, 0, 16, h}, GetSysColor(COLOR_BTNFACE));
        DrawEdge(painter, client, Edge::Sunken);
        painter.setClipRect(Q(inner));
        m_tree->Model().LayoutRows(inner, [&](const CTQPropTreeRowLayout& layout) { PaintRow(painter, layout, inner); });
        const int dragX = m_tree->Model().GetColumnDragX();
        if (dragX >= 0) {
            painter.setClipping(false);
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(QRect(dragX - 1, 0, 3, h), Qt::white);
        }
    });
}

void CTQPropTreeList::PaintRow(QPainter& painter, const tqc::CTQPropTreeRowLayout& l, const CTQRect& list)
{
    using namespace tqc;
    CTQPropTreeItem& row = *l.row;
    const bool top = row.IsTopLevel();
    const QColor shadow = SysColor(COLOR_BTNSHADOW);
    if (top)
        FillSolidRect(painter, {list.left, l.label.top, list.right + 1, l.label.bottom}, GetSysColor(COLOR_BTNFACE));
    if (l.expand.right > l.expand.left) {
        // A 9 by 9 square with a minus bar, and the plus's upright while collapsed.
        const QRect box(l.expand.left, l.expand.top, 9, 9);
        if (!top)
            painter.fillRect(box, Qt::white);
        painter.setPen(shadow);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.drawLine(box.left() + 2, box.top() + 4, box.left() + 6, box.top() + 4);
        if (!row.IsExpanded())
            painter.drawLine(box.left() + 4, box.top() + 2, box.left() + 4, box.top() + 6);
    }
    painter.save();
    if (!top)
        painter.setClipRect(Q(l.label), Qt::IntersectClip);
    if (!row.GetLabel().IsEmpty()) {
        const QFont& font = top ? m_tree->BoldFont() : m_tree->NormalFont();
        painter.setFont(font);
        const QString label = QString::fromUtf8(row.GetLabel().GetString());
        QRect text = Q(l.text);
        text.setWidth(std::min(text.width(), QFontMetrics(font).horizontalAdvance(label) + 1));
        QColor color = SysColor(COLOR_BTNTEXT);
        if (row.IsSelected()) {
            painter.fillRect(QRect(QPoint(16, l.label.top), QPoint(l.label.right - 1, l.label.bottom - 1)),
                             SysColor(COLOR_HIGHLIGHT));
            color = SysColor(COLOR_HIGHLIGHTTEXT);
        }
        if (!m_tree->isEnabled())
            color = SysColor(COLOR_GRAYTEXT);
        painter.setPen(color);
        painter.drawText(QRect(text.left(), l.label.top, text.width(), l.label.bottom - l.label.top),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
    }
    if (l.check.right > l.check.left) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = Q(l.check);
        option.state = QStyle::State_Enabled;
        if (!row.IsCheckEnabled())
            option.state &= ~QStyle::State_Enabled;
        option.state |= row.IsChecked() ? QStyle::State_On : row.IsMixed() ? QStyle::State_NoChange : QStyle::State_Off;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
    }
    painter.restore();
    // A dotted line along the last pixel row.
    painter.setPen(shadow);
    for (int x = 16; x < 16 + list.right - 15; x += 2)
        painter.drawPoint(x, l.label.bottom - 1);
    if (!top) {
        const int c = m_tree->GetColumnPosition();
        painter.setPen(shadow);
        painter.drawLine(c, l.label.top, c, l.label.bottom - 1);
        painter.setPen(SysColor(COLOR_BTNHIGHLIGHT));
        painter.drawLine(c + 1, l.label.top, c + 1, l.label.bottom - 1);
        painter.save();
        painter.setClipRect(Q(l.value), Qt::IntersectClip);
        CTQRowPainter p{painter, m_tree->NormalFont(), m_tree->BoldFont(), m_tree->isEnabled()};
        row.PaintValue(p, l.value);
        painter.restore();
    }
}

static CTQPoint Pt(const QPoint& p) { return {p.x(), p.y()}; }

bool CTQPropTreeList::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QAbstractScrollArea::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    QString shown;
    tqc::CatchBoundary("CTQPropTreeList::viewportEvent", [&] {
        using namespace tqc;
        CTQPropTreeModel& model = m_tree->Model();
        const CTQPropTreeItem* row = model.ItemAtPoint(Pt(help->pos()));
        if (!row || row->IsTopLevel())
            return;
        const int column = model.GetColumnPosition();
        if (help->pos().x() < column) {
            // The name, where it runs past the column.
            const QString label = QString::fromUtf8(row->GetLabel().GetString());
            if (m_tree->NameColumnFor(label, row->GetPosition().x, row->IsCheckShown()) > column)
                shown = label;
        } else if (const auto* value = dynamic_cast<const CTQPropTreeValueItem*>(row)) {
            // The value, where it runs past the list.
            const QString text = QString::fromUtf8(value->GetValueText().GetString());
            const QFont& font = row->IsReadOnly() ? m_tree->NormalFont() : m_tree->BoldFont();
            if (column + 5 + QFontMetrics(font).horizontalAdvance(text) > viewport()->width() - 2)
                shown = text;
        }
    });
    if (shown.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), shown, viewport());
    }
    return true;
}

void CTQPropTreeList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    tqc::CatchBoundary("CTQPropTreeList::mousePressEvent", [&] { m_tree->Model().LeftButtonDown(Pt(event->pos())); });
}

void CTQPropTreeList::mouseReleaseEvent(QMouseEvent* event)
{
    tqc::CatchBoundary("CTQPropTreeList::mouseReleaseEvent", [&] {
        if (tqc::CTQPropTreeRowWindow* tracking = m_tree->GetTrackingRow()) {
            tracking->TrackPointer(event->pos());
            tracking->EndTracking();
            return;
        }
        if (event->button() == Qt::LeftButton)
            m_tree->Model().LeftButtonUp(Pt(event->pos()));
    });
}

void CTQPropTreeList::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    tqc::CatchBoundary("CTQPropTreeList::mouseDoubleClickEvent",
                       [&] { m_tree->Model().LeftButtonDoubleClick(Pt(event->pos())); });
}

void CTQPropTreeList::mouseMoveEvent(QMouseEvent* event)
{
    tqc::CatchBoundary("CTQPropTreeList::mouseMoveEvent", [&] {
        if (tqc::CTQPropTreeRowWindow* tracking = m_tree->GetTrackingRow()) {
            tracking->TrackPointer(event->pos());
            return;
        }
        CTQPropTreeModel& model = m_tree->Model();
        model.MouseMove(Pt(event->pos()));
        const int hit = model.HitTestPoint(Pt(event->pos()));
        if (hit == tqc::HitColumn || model.GetColumnDragX() >= 0)
            viewport()->setCursor(tqc::LoadSharedCursor(101));
        else if (hit == tqc::HitExpand || hit == tqc::HitCheckBox)
            viewport()->setCursor(tqc::LoadSharedCursor(102));
        else
            viewport()->unsetCursor();
    });
}

void CTQPropTreeList::wheelEvent(QWheelEvent* event)
{
    tqc::CatchBoundary("CTQPropTreeList::wheelEvent", [&] {
        if (m_tree->Model().Wheel(event->angleDelta().y())) {
            m_tree->Model().RepositionEditors();
            event->accept();
        }
    });
}

void CTQPropTreeList::keyPressEvent(QKeyEvent* event)
{
    using tqc::EPropTreeKey;
    EPropTreeKey key;
    switch (event->key()) {
    case Qt::Key_Tab: key = (event->modifiers() & Qt::ShiftModifier) ? EPropTreeKey::BackTab : EPropTreeKey::Tab; break;
    case Qt::Key_Backtab: key = EPropTreeKey::BackTab; break;
    case Qt::Key_Up: key = EPropTreeKey::Up; break;
    case Qt::Key_Down: key = EPropTreeKey::Down; break;
    case Qt::Key_Home: key = EPropTreeKey::Home; break;
    case Qt::Key_End: key = EPropTreeKey::End; break;
    case Qt::Key_Left: key = EPropTreeKey::Left; break;
    case Qt::Key_Right: key = EPropTreeKey::Right; break;
    case Qt::Key_Escape: key = EPropTreeKey::Escape; break;
    case Qt::Key_Space: key = EPropTreeKey::Space; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key = EPropTreeKey::Enter; break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    tqc::CatchBoundary("CTQPropTreeList::keyPressEvent", [&] { m_tree->Model().KeyDown(key); });
}

void CTQPropTreeList::keyReleaseEvent(QKeyEvent* event)
{
    tqc::CatchBoundary("CTQPropTreeList::keyReleaseEvent", [&] {
        if (tqc::CTQPropTreeRowWindow* tracking = m_tree->GetTrackingRow())
            tracking->EndTracking();
    });
    QAbstractScrollArea::keyReleaseEvent(event);
}

// ---- Info pane and divider ---------------------------------------------------------------------

CTQPropTreeInfo::CTQPropTreeInfo(CTQPropTree* tree) : QWidget(tree), m_tree(tree) {}

void CTQPropTreeInfo::GetTexts(CTQString& title, CTQString& text) const
{
    if (const CTQPropTreeItem* focus = m_tree->GetFocusItem()) {
        title = focus->GetLabel();
        text = focus->GetInfoText();
        return;
    }
    tqc::LoadSharedString(title, 5500);
    tqc::LoadSharedString(text, 5501);
}

void CTQPropTreeInfo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    tqc::CatchBoundary("CTQPropTreeInfo::paintEvent", [&] {
        using namespace tqc;
        const CTQRect client{0, 0, width(), height()};
        FillSolidRect(painter, client, GetSysColor(COLOR_BTNFACE));
        DrawEdge(painter, client, Edge::Sunken);
        CTQString title, text;
        GetTexts(title, text);
        const QRect inside = rect().adjusted(4, 4, -4, -4);
        painter.setPen(SysColor(m_tree->isEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        painter.setFont(m_tree->BoldFont());
        QRect used;
        painter.drawText(inside, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromUtf8(title.GetString()),
                         &used);
        painter.setFont(m_tree->NormalFont());
        painter.drawText(inside.adjusted(0, used.height(), 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         QString::fromUtf8(text.GetString()));
    });
}

CTQPropTreeInfoDivider::CTQPropTreeInfoDivider(CTQPropTree* tree) : QWidget(tree), m_tree(tree)
{
    tqc::CatchBoundary("CTQPropTreeInfoDivider", [&] { setCursor(tqc::LoadSharedCursor(107)); });
}

void CTQPropTreeInfoDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), tqc::SysColor(COLOR_BTNFACE));
    if (m_dragging) {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(rect(), Qt::white);
    }
}

void CTQPropTreeInfoDivider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressY = mapToParent(event->pos()).y();
    m_offset = 0;
    m_dragging = true;
    update();
}

void CTQPropTreeInfoDivider::ShowBand(int offset)
{
    if (m_band == nullptr) {
        m_band = new QLabel(m_tree);
        m_band->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_offset = offset;
    // The divider's rectangle moved by the offset, kept on the tree.
    QRect area = geometry().translated(0, offset);
    area.moveTop(std::clamp(area.top(), 0, std::max(0, m_tree->height() - area.height())));
    m_band->hide();
    QImage under = m_tree->grab(area).toImage();
    under.invertPixels();
    m_band->setPixmap(QPixmap::fromImage(under));
    m_band->setGeometry(area);
    m_band->show();
    m_band->raise();
}

void CTQPropTreeInfoDivider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    tqc::CatchBoundary("CTQPropTreeInfoDivider::mouseMoveEvent",
                       [&] { ShowBand(mapToParent(event->pos()).y() - m_pressY); });
}

void CTQPropTreeInfoDivider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (m_band != nullptr)
        m_band->hide();
    tqc::CatchBoundary("CTQPropTreeInfoDivider::mouseReleaseEvent", [&] {
        const int offset = mapToParent(event->pos()).y() - m_pressY;
        m_tree->SetInfoHeight(m_tree->Model().DividerDragResult(offset));
    });
    update();
}
