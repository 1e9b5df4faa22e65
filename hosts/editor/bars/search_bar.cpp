#include "hosts/editor/bars/search_bar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include "hosts/controls/edit.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/editor/core/editor_strings.h"

namespace qev::editor {

// ---- The parts ----------------------------------------------------------------------------------

// Enter released in the combo box's edit runs the search and goes no further.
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

// The result tree. Every item can be dragged: the drag runs in the process,
// the tree holding the mouse until the button is released over a patch view
// (the drop) or elsewhere, or Escape ends it.
class CSearchBar::CResultTree final : public CTreeCtrlEx {
 public:
    explicit CResultTree(CSearchBar& bar) : CTreeCtrlEx(&bar), m_bar(bar)
    {
        setHeaderHidden(true);
        setRootIsDecorated(false);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }
    const SearchResult* DragItem() const noexcept { return m_drag >= 0 ? &m_bar.m_results[m_drag] : nullptr; }
    void EndDrag()
    {
        if (m_drag < 0)
            return;
        m_drag = -1;
        releaseMouse();
        unsetCursor();
    }

 protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        CTreeCtrlEx::mousePressEvent(event);
        m_pressed = event->button() == Qt::LeftButton ? ResultAt(event->position().toPoint()) : -1;
        m_pressPoint = event->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_drag >= 0) {
            QWidget* target = QApplication::widgetAt(event->globalPosition().toPoint());
            const bool accepted = target && m_bar.m_host && m_bar.m_host->AcceptsBlockClass(target);
            setCursor(accepted ? Qt::DragCopyCursor : Qt::ForbiddenCursor);
            return;
        }
        if (m_pressed >= 0 &&
            (event->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            m_drag = m_pressed;
            m_pressed = -1;
            grabMouse();
            setCursor(Qt::ForbiddenCursor);
            return;
        }
        CTreeCtrlEx::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        m_pressed = -1;
        if (m_drag < 0) {
            CTreeCtrlEx::mouseReleaseEvent(event);
            return;
        }
        const SearchResult result = m_bar.m_results[m_drag];
        EndDrag();
        const QPoint global = event->globalPosition().toPoint();
        QWidget* target = QApplication::widgetAt(global);
        // A library's other class adds nothing.
        if (target && result.kind == ESearchResultKind::kBlockClass && m_bar.m_host &&
            m_bar.m_host->AcceptsBlockClass(target))
            tqc::CatchBoundary("search bar drop", [&] { m_bar.m_host->DropBlockClass(target, global, result); });
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (m_drag >= 0 && event->key() == Qt::Key_Escape) {
            EndDrag();
            return;
        }
        CTreeCtrlEx::keyPressEvent(event);
    }

 private:
    int ResultAt(QPoint point) const
    {
        QTreeWidgetItem* item = itemAt(point);
        const int index = item ? indexOfTopLevelItem(item) : -1;
        return index >= 0 && static_cast<std::size_t>(index) < m_bar.m_results.size() ? index : -1;
    }

    CSearchBar& m_bar;
    int m_pressed = -1;
    int m_drag = -1;
    QPoint m_pressPoint;
};

// ---- The bar ------------------------------------------------------------------------------------

CSearchBar::CSearchBar(ISearchBarHost* host, QWidget* parent)
    : QWidget(parent),
      m_host(host),
      m_optionsButton(new QToolButton(this)),
      m_searchBox(new CTQComboBox),
      m_searchButton(new QToolButton(this)),
      m_tree(new CResultTree(*this)),
      m_enterHook(std::make_unique<CComboSubclassWnd>(*this))
{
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
    if (QLineEdit* edit = m_searchBox->lineEdit())
        m_enterHook->Subclass(edit);
    QObject::connect(m_optionsButton, &QToolButton::clicked, this, [this] {
        tqc::CatchBoundary("search options", [this] {
            if (m_host)
                m_host->ShowSearchOptions();
            if (m_toolTips)
                EnableBarToolTips(true);
        });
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

const SearchResult* CSearchBar::GetDragItem() const noexcept { return m_tree->DragItem(); }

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
    m_tree->EndDrag();
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    m_results.clear();
    if (m_host)
        m_results = SearchClasses(m_host->GetSearchServices(), m_host->GetSearchFilter(), m_host->GetSearchSettings(),
                                  text);
    const QIcon blockIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const SearchResult& result : m_results) {
        auto* item = new QTreeWidgetItem(m_tree, {QString::fromUtf8(result.pathText.c_str())});
        item->setIcon(0, blockIcon);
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
