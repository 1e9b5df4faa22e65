#include "hosts/editor/interaction/tree_ctrl_ex.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace {

// Where an item keeps its tip: a role of the first column that no other part of
// the editor uses.
constexpr int kItemTipRole = Qt::UserRole + 0x7100;

}  // namespace

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : QTreeWidget(parent)
{
    viewport()->setMouseTracking(true);
    // A tip never outlives its item.
    m_removals[0] = connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { HideTip(); });
    m_removals[1] = connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { HideTip(); });
}

CTreeCtrlEx::~CTreeCtrlEx()
{
    // The model goes with the base, emptied after this part is gone.
    for (const QMetaObject::Connection& connection : m_removals) disconnect(connection);
    delete m_tip;
}

void CTreeCtrlEx::SetItemTip(QTreeWidgetItem* item, const char* text)
{
    if (!item) return;
    if (text)
        item->setData(0, kItemTipRole, QString::fromUtf8(text));
    else
        item->setData(0, kItemTipRole, QVariant());
    if (item == m_tipItem) HideTip();
}

std::optional<QString> CTreeCtrlEx::GetItemTip(const QTreeWidgetItem* item) const
{
    if (!item) return std::nullopt;
    const QVariant tip = item->data(0, kItemTipRole);
    if (!tip.isValid()) return std::nullopt;
    return tip.toString();
}

QTreeWidgetItem* CTreeCtrlEx::ItemLabelAt(QPoint viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    if (!index.isValid()) return nullptr;
    // The label: the cell's icon and text, not the rest of the cell.
    const QModelIndex first = index.siblingAtColumn(0);
    QRect label = visualRect(first);
    const QStyleOptionViewItem option = [&] {
        QStyleOptionViewItem o;
        initViewItemOption(&o);
        return o;
    }();
    const int textWidth = fontMetrics().horizontalAdvance(first.data(Qt::DisplayRole).toString());
    const int iconWidth = first.data(Qt::DecorationRole).isValid() ? option.decorationSize.width() + 4 : 0;
    label.setWidth(std::min(label.width(), iconWidth + textWidth + 8));
    if (!label.contains(viewportPoint)) return nullptr;
    return itemFromIndex(first);
}

QWidget* CTreeCtrlEx::ShownTip() const { return m_tip && m_tip->isVisible() ? m_tip.data() : nullptr; }

void CTreeCtrlEx::ShowTip(QTreeWidgetItem* item, const QString& text, QPoint globalPoint)
{
    if (!m_tip) {
        m_tip = new QLabel(nullptr, Qt::ToolTip | Qt::BypassGraphicsProxyWidget);
        m_tip->setAttribute(Qt::WA_ShowWithoutActivating);
        m_tip->setForegroundRole(QPalette::ToolTipText);
        m_tip->setBackgroundRole(QPalette::ToolTipBase);
        m_tip->setPalette(QToolTip::palette());
        m_tip->setFont(QToolTip::font());
        m_tip->setMargin(3);
        m_tip->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_tip->setTextFormat(Qt::PlainText);
        m_tip->setWordWrap(true);
    }
    m_tipItem = item;
    m_tip->setText(text);
    // Wrapped at the widest a tip may be, else as wide as its longest line.
    m_tip->setMaximumWidth(kTipMaxWidth);
    m_tip->setMinimumWidth(0);
    const int natural = m_tip->fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), 0, text).width() +
                        2 * (m_tip->margin() + m_tip->frameWidth());
    m_tip->resize(std::min(natural, kTipMaxWidth), 1);
    m_tip->resize(m_tip->width(), m_tip->heightForWidth(m_tip->width()));
    m_tip->move(globalPoint + kTipOffset);
    m_tip->show();
}

void CTreeCtrlEx::HideTip()
{
    m_tipItem = nullptr;
    if (m_tip) m_tip->hide();
}

bool CTreeCtrlEx::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        QTreeWidgetItem* item = ItemLabelAt(help->pos());
        const std::optional<QString> tip = GetItemTip(item);
        if (!item || !tip) {
            HideTip();
            // Off a label no tip at all; an item without a stored tip shows its own.
            if (!item) {
                event->ignore();
                return true;
            }
            return QTreeWidget::viewportEvent(event);
        }
        QToolTip::hideText();
        ShowTip(item, *tip, help->globalPos());
        return true;
    }
    case QEvent::MouseMove:
        if (m_tipItem && ItemLabelAt(static_cast<QMouseEvent*>(event)->position().toPoint()) != m_tipItem) HideTip();
        break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::Hide:
        HideTip();
        break;
    default:
        break;
    }
    return QTreeWidget::viewportEvent(event);
}

void CTreeCtrlEx::scrollContentsBy(int dx, int dy)
{
    HideTip();
    QTreeWidget::scrollContentsBy(dx, dy);
}

void CTreeCtrlEx::keyPressEvent(QKeyEvent* event)
{
    HideTip();
    QTreeWidget::keyPressEvent(event);
}
