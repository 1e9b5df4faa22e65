#include "hosts/editor/bars/search_bar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

#include "hosts/controls/edit.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/editor/bars/catalog_bar.h"
#include "hosts/editor/core/editor_strings.h"

namespace qev::editor {

// ---- The parts ----------------------------------------------------------------------------------

// Enter released in the combo box runs the search and goes no further.
class CSearchBar::CComboSubclassWnd final : public CTQSubclassWnd {
 public:
    explicit CComboSubclassWnd(CSearchBar& bar) : m_bar(bar) {}

 protected:
    bool HandleMessage(QEvent* event) override
    {
        if (event->type() != QEvent::KeyRelease)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        tqc::CatchBoundary("search", [this] { m_bar.RunSearch(); });
        return true;
    }

 private:
    CSearchBar& m_bar;
};

// ---- The bar ------------------------------------------------------------------------------------

CSearchBar::CSearchBar(ISearchBarHost* host, QWidget* parent)
    : QWidget(parent),
      m_host(host),
      m_optionsButton(new QToolButton(this)),
      m_searchBox(new CTQComboBox),
      m_searchButton(new QToolButton(this)),
      m_tree(new CTreeCtrlEx(this)),
      m_drag(std::make_unique<CCanvasDrag>(*m_tree, host,
                             [this](QTreeWidgetItem* item) -> std::optional<CanvasDropItem> {
                                 // Every result is dragged (a library's other class adds nothing).
                                 const SearchResult* result = ResultOf(item);
                                 return result ? std::optional(result->DropItem()) : std::nullopt;
                             })),
      m_enterHook(std::make_unique<CComboSubclassWnd>(*this))
{
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_optionsButton->setObjectName("SearchOptions-1000");
    m_optionsButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_optionsButton->setGeometry(0, 2, 24, 24);
    m_searchBox->Create(TQCBF_EDITABLE, QRect(), this, kSearchBoxId);
    m_searchBox->setObjectName("SearchBox-1002");
    m_searchBox->setInsertPolicy(QComboBox::NoInsert);
    m_searchBox->setMaxVisibleItems(100 / std::max(1, m_searchBox->fontMetrics().height()) + 1);
    m_searchButton->setObjectName("SearchButton-1001");
    m_searchButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_tree->setObjectName("SearchResults-1003");
    // The keys typed into the edit reach the combo box, which keeps the focus
    // and hands them to its edit directly: the hook sits on the combo box.
    m_enterHook->Subclass(m_searchBox);
    QObject::connect(m_optionsButton, &QToolButton::clicked, this, [this] {
        tqc::CatchBoundary("search options", [this] {
            if (m_host)
                m_host->ShowSearchOptions();
            if (m_toolTips)
                EnableBarToolTips(true);
        });
    });
    QObject::connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!onDescription)
            return;
        const SearchResult* result = ResultOf(item);
        onDescription(result ? Describe(*result) : CatalogDescription{});
    });
    QObject::connect(m_searchButton, &QToolButton::clicked, this, [this] {
        tqc::CatchBoundary("search", [this] {
            RunSearch();
            if (m_toolTips)
                EnableBarToolTips(true);
        });
    });
}

CSearchBar::~CSearchBar()
{
    m_enterHook->Subclass(nullptr);
}

CTreeCtrlEx* CSearchBar::GetResultTree() const noexcept { return m_tree; }

CatalogDescription CSearchBar::Describe(const SearchResult& result)
{
    CatalogItem item;
    // A library's class is described as the class it is.
    item.kind = result.kind == CatalogItemKind::LibraryClass ? CatalogItemKind::BlockClass : result.kind;
    item.object = result.objectClass;
    item.guiObject = result.guiObject;
    item.text = result.pathText;
    item.tooltip = result.description;
    return CCatalogTree::Describe(item);
}

const SearchResult* CSearchBar::ResultOf(QTreeWidgetItem* item) const
{
    const int index = item ? m_tree->indexOfTopLevelItem(item) : -1;
    return index >= 0 && static_cast<std::size_t>(index) < m_results.size() ? &m_results[index] : nullptr;
}

const SearchResult* CSearchBar::GetDragItem() const noexcept { return ResultOf(m_drag->DragItem()); }
QWidget* CSearchBar::GetDragImage() const noexcept { return m_drag->DragImage(); }

void CSearchBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    m_searchBox->setGeometry(28, 2, std::max(0, w - 56), m_searchBox->sizeHint().height());
    m_searchButton->setGeometry(w - 24, 2, 24, 24);
    m_tree->setGeometry(0, 28, w, std::max(0, h - 30));
}

void CSearchBar::Beep()
{
    ++m_beeps;
    QApplication::beep();
}

void CSearchBar::RunSearch()
{
    const CTQString text(m_searchBox->currentText().toStdString().c_str());
    if (text.IsEmpty()) {
        Beep();
        return;
    }
    if (m_history.Add(text))
        m_searchBox->addItem(QString::fromUtf8(text.GetString()));
    // The wait cursor and the tree's update lock end also when the kernel throws.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct SearchEnd {
        QWidget* tree;
        ~SearchEnd()
        {
            tree->setUpdatesEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } searchEnd{m_tree};
    m_drag->EndDrag();
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    m_results.clear();
    if (m_host)
        m_results = SearchClasses(m_host->GetSearchServices(), m_host->GetSearchFilter(), m_host->GetSearchSettings(),
                                  text);
    for (const SearchResult& result : m_results) {
        auto* item = new QTreeWidgetItem(m_tree, {QString::fromUtf8(result.pathText.c_str())});
        const unsigned bitmap = CCatalogTree::IconBitmap(result.kind, result.guiObject, result.objectClass);
        item->setIcon(0, CatalogItemIcon(bitmap, result.objectClass));
        m_tree->SetItemTip(item, result.description.empty() ? nullptr : result.description.c_str());
    }
}

void CSearchBar::ClearHistory()
{
    m_history.Clear();
    m_searchBox->clear();
}

void CSearchBar::EnableBarToolTips(bool enable)
{
    const auto text = [enable](unsigned id) {
        const char* found = enable ? FindEditorString(id) : nullptr;
        return found ? QString::fromUtf8(found) : QString();
    };
    m_optionsButton->setToolTip(text(1016));
    m_searchButton->setToolTip(text(1017));
    m_toolTips = enable;
}

void CSearchBar::LoadHistory(const CTQWinAppExt& app)
{
    m_history.Load(app);
    std::list<CTQString> items(m_history.Entries().begin(), m_history.Entries().end());
    m_searchBox->SetItems(items);
    m_searchBox->setCurrentIndex(-1);
}

void CSearchBar::SaveHistory(CTQWinAppExt& app) const { m_history.Save(app); }

}  // namespace qev::editor
