#pragma once
// The search bar: an options button, an editable combo box that remembers the
// texts searched, a search button, and the classes found, each under its full
// library path with its description as the item's tip, the canvas objects found
// above them. A result is dragged onto a patch view as from the library view:
// a block class adds a block, a canvas object that object.
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "hosts/controls/subclass_chain.h"
#include "hosts/editor/bars/canvas_drag.h"
#include "hosts/editor/bars/catalog_tree.h"
#include "hosts/editor/bars/search_model.h"
#include "hosts/editor/interaction/tree_ctrl_ex.h"

class CTQComboBox;
class QToolButton;

namespace qev::editor {

// What the bar asks of the application; the canvases take its drops.
class ISearchBarHost : public ICanvasDropHost {
 public:
    virtual ~ISearchBarHost() = default;
    // The kernel searched; null finds nothing.
    virtual Qev::IKernelServices* GetSearchServices() = 0;
    virtual const CCatalogFilter& GetSearchFilter() = 0;
    virtual SearchSettings GetSearchSettings() = 0;
    // The options dialog on its "Search" page.
    virtual void ShowSearchOptions() {}
};

class CSearchBar : public QWidget {
 public:
    enum : int { kOptionsButtonId = 1000, kSearchBoxId = 1002, kSearchButtonId = 1001, kResultTreeId = 1003 };
    // The page of the options dialog that edits the search settings.
    static constexpr int kSearchOptionsPage = 6;

    explicit CSearchBar(ISearchBarHost* host, QWidget* parent = nullptr);
    ~CSearchBar() override;

    // Searches for the combo box's text; an empty text beeps.
    void RunSearch();
    // Empties the history and the combo box's list.
    void ClearHistory();
    void EnableBarToolTips(bool enable);
    // The result made current, described as the library view describes its
    // classes (nothing selected: empty texts).
    std::function<void(const CatalogDescription&)> onDescription;
    static CatalogDescription Describe(const SearchResult& result);

    // The history from the settings into the list, and back.
    void LoadHistory(const CTQWinAppExt& app);
    void SaveHistory(CTQWinAppExt& app) const;

    const CSearchHistory& GetHistory() const noexcept { return m_history; }
    const std::vector<SearchResult>& GetResults() const noexcept { return m_results; }
    CTQComboBox* GetSearchBox() const noexcept { return m_searchBox; }
    QToolButton* GetOptionsButton() const noexcept { return m_optionsButton; }
    QToolButton* GetSearchButton() const noexcept { return m_searchButton; }
    CTreeCtrlEx* GetResultTree() const noexcept;
    // How often an empty search beeped (the tests' count).
    int BeepCount() const noexcept { return m_beeps; }
    // The result being dragged, null when no drag runs.
    const SearchResult* GetDragItem() const noexcept;
    // The result's icon following the pointer, null when no drag runs.
    QWidget* GetDragImage() const noexcept;

 protected:
    void resizeEvent(QResizeEvent* event) override;

 private:
    class CComboSubclassWnd;

    void Beep();
    const SearchResult* ResultOf(QTreeWidgetItem* item) const;

    ISearchBarHost* m_host;
    bool m_toolTips = false;
    QToolButton* m_optionsButton;
    CTQComboBox* m_searchBox;
    QToolButton* m_searchButton;
    CTreeCtrlEx* m_tree;
    std::unique_ptr<CCanvasDrag> m_drag;
    CSearchHistory m_history;
    std::unique_ptr<CComboSubclassWnd> m_enterHook;
    std::vector<SearchResult> m_results;
    int m_beeps = 0;
};

}  // namespace qev::editor
