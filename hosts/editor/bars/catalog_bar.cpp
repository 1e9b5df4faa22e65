#include "hosts/editor/bars/catalog_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QSignalBlocker>
#include <QToolButton>

#include "hosts/editor/core/editor_settings.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/interaction/tree_ctrl_ex.h"

namespace qev::editor {

namespace {
constexpr int kButtonSize = 24;
}

CCatalogBar::CCatalogBar(EditorSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_button(new QToolButton(this)), m_combo(new QComboBox(this)),
      m_tree(new CTreeCtrlEx(this))
{
    const char* title = FindEditorString(1018);
    setWindowTitle(title ? title : "Library View");
    m_button->setFixedSize(kButtonSize, kButtonSize);
    m_button->setToolTip("Manage Filters");
    m_button->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_tree->setHeaderHidden(true);
    m_tree->setDragEnabled(false);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 2, 2, 0);
    layout->setHorizontalSpacing(4);
    layout->addWidget(m_button, 0, 0);
    layout->addWidget(m_combo, 0, 1);
    layout->addWidget(m_tree, 1, 0, 1, 2);
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (onFilterButton)
            onFilterButton();
    });
    connect(m_combo, &QComboBox::currentIndexChanged, this, &CCatalogBar::FilterChanged);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        const CatalogItem* item = CatalogItemOf(current);
        if (onDescription)
            onDescription(item ? CCatalogTree::Describe(*item) : CatalogDescription{});
    });
    RefreshFilterList();
}

CCatalogBar::~CCatalogBar() = default;

void CCatalogBar::RefreshFilterList()
{
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    for (int i = 0; i < m_settings.filters.GetCount(); ++i)
        m_combo->addItem(QString::fromUtf8(m_settings.filters.GetAt(i).GetName().GetString()));
    m_combo->setCurrentIndex(m_settings.currentFilter < m_settings.filters.GetCount() ? m_settings.currentFilter : -1);
}

void CCatalogBar::FilterChanged(int index)
{
    if (index < 0)
        return;
    // The combo's text names the filter (an unknown name is a logic fault).
    const CCatalogFilter& filter = m_settings.filters.Find(m_combo->itemText(index).toUtf8().constData());
    for (int i = 0; i < m_settings.filters.GetCount(); ++i)
        if (&m_settings.filters.GetAt(i) == &filter)
            m_settings.currentFilter = i;
    RefreshTree();
    m_tree->setFocus();
}

void CCatalogBar::LoadCatalogs(Qev::IKernelServices* services, CTQWinAppExt* app)
{
    m_services = services;
    if (app)
        m_model.LoadExpandedStates(*app);
    m_items.clear();
    m_records.clear();
    m_tree->clear();
    if (m_services)
        m_model.Rebuild(*m_services, m_settings.GetCurrentFilter(), nullptr);
    Fill();
}

void CCatalogBar::SyncExpansionToModel()
{
    for (const auto& [item, widget] : m_items)
        const_cast<CatalogItem*>(item)->expanded = widget->isExpanded();
}

void CCatalogBar::RefreshTree()
{
    if (!m_services)
        return;
    SyncExpansionToModel();
    const CatalogItem* first = CatalogItemOf(m_tree->itemAt(0, 0));
    m_model.Rebuild(*m_services, m_settings.GetCurrentFilter(), first);
    Fill();
}

void CCatalogBar::Fill()
{
    const QSignalBlocker block(m_tree);
    m_items.clear();
    m_records.clear();
    m_tree->clear();
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon block_icon = style()->standardIcon(QStyle::SP_FileIcon);
    std::function<void(QTreeWidgetItem*, const CatalogItem&)> add = [&](QTreeWidgetItem* parent, const CatalogItem& item) {
        auto* widget = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        widget->setText(0, QString::fromUtf8(item.text.c_str()));
        const bool isFolder = item.kind == CatalogItemKind::GuiFolder || item.kind == CatalogItemKind::Library;
        widget->setIcon(0, isFolder ? folder : block_icon);
        m_tree->SetItemTip(widget, item.tooltip.c_str());
        m_items[&item] = widget;
        m_records[widget] = &item;
        for (const auto& child : item.children)
            add(widget, *child);
    };
    for (const auto& root : m_model.Roots())
        add(nullptr, *root);
    for (const auto& [item, widget] : m_items)
        widget->setExpanded(item->expanded);
    if (QTreeWidgetItem* first = ItemOf(m_model.ApplyExpandedStates()))
        m_tree->scrollToItem(first, QAbstractItemView::PositionAtTop);
}

QTreeWidgetItem* CCatalogBar::ItemOf(const CatalogItem* item) const
{
    const auto found = m_items.find(item);
    return found == m_items.end() ? nullptr : found->second;
}

const CatalogItem* CCatalogBar::CatalogItemOf(QTreeWidgetItem* item) const
{
    const auto found = m_records.find(item);
    return found == m_records.end() ? nullptr : found->second;
}

bool CCatalogBar::LocateClass(const Qev::IObjectClass* cls)
{
    QTreeWidgetItem* item = ItemOf(m_model.FindClass(cls));
    if (!item) {
        if (!askClearFilter || !askClearFilter())
            return false;
        const char* none = FindEditorString(10512);
        m_combo->setCurrentIndex(m_combo->findText(QString::fromUtf8(none ? none : "(No Filter)")));
        item = ItemOf(m_model.FindClass(cls));
    }
    if (!item) {
        QApplication::beep();
        return false;
    }
    m_tree->scrollToItem(item);
    m_tree->setCurrentItem(item);
    m_tree->setFocus();
    return true;
}

void CCatalogBar::SaveTreeState(CTQWinAppExt& app)
{
    SyncExpansionToModel();
    m_model.SaveExpandedStates(CatalogItemOf(m_tree->itemAt(0, 0)));
    m_model.StoreExpandedStates(app);
}

}  // namespace qev::editor
