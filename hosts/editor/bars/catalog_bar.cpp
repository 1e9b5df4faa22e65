#include "hosts/editor/bars/catalog_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QSignalBlocker>
#include <QToolButton>

#include <mutex>

#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/controls/shared_resources.h"
#include "hosts/editor/bars/bar_strings.h"
#include "hosts/editor/bars/canvas_drag.h"
#include "hosts/editor/core/editor_settings.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/interaction/tree_ctrl_ex.h"
#include "hosts/editor/widgets/editor_utilities.h"
#include "kernel/objects/module_bitmaps.h"
#include "qev/IObjectClass.h"

// The table made from resources/ at build time.
extern const tqc::ResourceData kBarPictures[];
extern const std::size_t kBarPicturesCount;

namespace qev::editor {

namespace {

constexpr int kButtonSize = 24;
constexpr int kIconSize = 16;
// The pixels of the key colour show white in the tree.
constexpr std::uint32_t kKeyColour = 0x808000;
constexpr std::uint32_t kIconBackground = 0xFFFFFF;

const char kBarsModule = 0;
const tqc::ModuleResourceTable kBarsTable = {kBarPictures, kBarPicturesCount, nullptr, 0};

QImage BarBitmap(unsigned id)
{
    static std::once_flag once;
    std::call_once(once, [] { tqc::RegisterControlsResources(&kBarsModule, &kBarsTable); });
    return tqc::LoadResourceImage(&kBarsModule, id, tqc::kBitmapType);
}

// A class's own picture as an image (straight-alpha BGRA rows are ARGB32 words).
QImage ClassBitmap(const Qev::IObjectClass& cls)
{
    const Qev::HBITMAP handle = cls.GetBitmap();
    if (!handle || handle->picture.empty())
        return QImage();
    const tqc::draw::ImageView view = handle->picture.view();
    return QImage(view.data, view.width, view.height, static_cast<qsizetype>(view.stride), QImage::Format_ARGB32)
        .copy();
}

QIcon TreeIcon(const QImage& bitmap)
{
    return QIcon(QPixmap::fromImage(ConvertBitmap(bitmap, kKeyColour, kIconBackground, kIconSize, kIconSize)));
}

}  // namespace

QIcon CatalogItemIcon(unsigned bitmap, const Qev::IObjectClass* cls)
{
    return TreeIcon(bitmap == 0 && cls ? ClassBitmap(*cls) : BarBitmap(bitmap));
}

// ---- The tree -----------------------------------------------------------------------------------

// The tree of the bar. Classes and GUI objects are dragged onto a canvas by the
// shared in-process drag (`CCanvasDrag`: the arrow over a canvas that takes the
// item, "no" elsewhere); the canvas under the pointer is the bar's `dropPlaceAt`.
class CCatalogBar::CTreeCtrl final : public CTreeCtrlEx, private ICanvasDropHost {
 public:
    explicit CTreeCtrl(CCatalogBar& bar)
        : CTreeCtrlEx(&bar),
          m_bar(bar),
          m_drag(*this, this,
                 [this](QTreeWidgetItem* item) -> std::optional<CanvasDropItem> {
                     const CatalogItem* dragged = m_bar.CatalogItemOf(item);
                     return dragged && CCatalogTree::CanDrag(*dragged)
                                ? std::optional(CCatalogTree::DropItem(*dragged))
                                : std::nullopt;
                 },
                 Qt::ArrowCursor)
    {
        setHeaderHidden(true);
    }

    const CatalogItem* DragItem() const noexcept { return m_bar.CatalogItemOf(m_drag.DragItem()); }
    QWidget* DragImage() const noexcept { return m_drag.DragImage(); }
    void EndDrag() { m_drag.EndDrag(); }
    void ShowTips(bool show)
    {
        m_showTips = show;
        if (!show) {
            // A tip on show goes as when the pointer leaves.
            QEvent leave(QEvent::Leave);
            CTreeCtrlEx::viewportEvent(&leave);
        }
    }

 protected:
    void focusInEvent(QFocusEvent* event) override
    {
        CTreeCtrlEx::focusInEvent(event);
        tqc::CatchBoundary("library view activation", [this] {
            if (m_bar.onActivate)
                m_bar.onActivate();
        });
    }

    bool viewportEvent(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip && !m_showTips) {
            event->ignore();
            return true;
        }
        return CTreeCtrlEx::viewportEvent(event);
    }

 private:
    ICatalogDropTarget* CanvasDropTarget(QWidget* widget, QPoint globalPoint, QPointF& clientPoint) override
    {
        m_place = m_bar.dropPlaceAt ? m_bar.dropPlaceAt(widget, globalPoint) : CatalogDropPlace{};
        clientPoint = {m_place.x, m_place.y};
        return m_place.target.get();
    }

    CCatalogBar& m_bar;
    CatalogDropPlace m_place;  // the canvas under the pointer
    CCanvasDrag m_drag;
    bool m_showTips = false;
};

// ---- The bar ------------------------------------------------------------------------------------

CCatalogBar::CCatalogBar(EditorSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_button(new QToolButton(this)), m_combo(new QComboBox(this)),
      m_tree(new CTreeCtrl(*this))
{
    const char* title = FindEditorString(1018);
    setWindowTitle(title ? title : "Library View");
    m_button->setFixedSize(kButtonSize, kButtonSize);
    m_button->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 2, 2, 0);
    layout->setHorizontalSpacing(4);
    layout->addWidget(m_button, 0, 0);
    layout->addWidget(m_combo, 0, 1);
    layout->addWidget(m_tree, 1, 0, 1, 2);
    connect(m_button, &QToolButton::clicked, this, [this] {
        tqc::CatchBoundary("library view filters", [this] {
            if (onFilterButton)
                onFilterButton();
            if (m_toolTips)
                EnableBarToolTips(true);
        });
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

CTreeCtrlEx* CCatalogBar::Tree() const noexcept { return m_tree; }
const CatalogItem* CCatalogBar::DragItem() const noexcept { return m_tree->DragItem(); }
QWidget* CCatalogBar::DragImage() const noexcept { return m_tree->DragImage(); }
void CCatalogBar::EndDrag() { m_tree->EndDrag(); }

void CCatalogBar::EnableBarToolTips(bool enable)
{
    m_button->setToolTip(enable ? QString::fromStdString(BarString(IDS_MANAGE_FILTERS)) : QString());
    m_tree->ShowTips(enable);
    m_toolTips = enable;
}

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
        Rebuild(nullptr);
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
    Rebuild(CatalogItemOf(m_tree->itemAt(0, 0)));
}

void CCatalogBar::Rebuild(const CatalogItem* firstVisible)
{
    // A running drag's item goes with the rebuild.
    EndDrag();
    // The wait cursor and the tree's update lock end also when the kernel throws.
    struct Busy {
        QWidget& tree;
        explicit Busy(QWidget& t) : tree(t)
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            tree.setUpdatesEnabled(false);
        }
        ~Busy()
        {
            tree.setUpdatesEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } busy(*m_tree);
    m_model.Rebuild(*m_services, m_settings.GetCurrentFilter(), firstVisible);
    Fill();
}

void CCatalogBar::Fill()
{
    const QSignalBlocker block(m_tree);
    m_items.clear();
    m_records.clear();
    m_tree->clear();
    // The image list: the folder and block pictures once, a class's own picture for its item.
    std::map<unsigned, QIcon> icons;
    const auto iconOf = [&](const CatalogItem& item) {
        const unsigned id = CCatalogTree::IconBitmap(item);
        if (id == 0)
            return CatalogItemIcon(0, item.object);
        auto [at, added] = icons.try_emplace(id);
        if (added)
            at->second = CatalogItemIcon(id, nullptr);
        return at->second;
    };
    std::function<void(QTreeWidgetItem*, const CatalogItem&)> add = [&](QTreeWidgetItem* parent, const CatalogItem& item) {
        auto* widget = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        widget->setText(0, QString::fromUtf8(item.text.c_str()));
        widget->setIcon(0, iconOf(item));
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
    return SelectLocated(item);
}

bool CCatalogBar::LocateGuiObject(int index)
{
    // The GUI objects' folder is there under every filter.
    return SelectLocated(ItemOf(m_model.FindGuiObject(index)));
}

bool CCatalogBar::SelectLocated(QTreeWidgetItem* item)
{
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
