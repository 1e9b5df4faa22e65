#pragma once
// The search bar: an options button, an editable combo box that remembers the
// texts searched, a search button, and the classes found, each under its full
// library path with its description as the item's tip. A found block class is
// dragged onto a patch view to add a block, as from the catalog bar.
#include <QWidget>
#include <memory>
#include <vector>

#include "hosts/controls/subclass_chain.h"
#include "hosts/editor/bars/search_model.h"
#include "hosts/editor/interaction/tree_ctrl_ex.h"

class CTQComboBox;
class QToolButton;

namespace qev::editor {

// What the bar asks of the application.
class ISearchBarHost {
 public:
    virtual ~ISearchBarHost() = default;
    // The kernel searched; null finds nothing.
    virtual Qev::IKernelServices* GetSearchServices() = 0;
    virtual const CCatalogFilter& GetSearchFilter() = 0;
    virtual SearchSettings GetSearchSettings() = 0;
    // The options dialog on its "Search" page.
    virtual void ShowSearchOptions() {}
    // Whether a block class dropped on the widget (the one under the pointer) adds a block.
    virtual bool AcceptsBlockClass(QWidget* /*target*/) { return false; }
    // A found block class dropped at the global point on the widget: the
    // patch view there adds a block of it labelled with the path text.
    virtual void DropBlockClass(QWidget* /*target*/, QPoint /*globalPoint*/, const SearchResult& /*result*/) {}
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

 protected:
    void resizeEvent(QResizeEvent* event) override;

 private:
    class CComboSubclassWnd;
    class CResultTree;

    void Beep();

    ISearchBarHost* m_host;
    bool m_toolTips = false;
    QToolButton* m_optionsButton;
    CTQComboBox* m_searchBox;
    QToolButton* m_searchButton;
    CResultTree* m_tree;
    CSearchHistory m_history;
    std::unique_ptr<CComboSubclassWnd> m_enterHook;
    std::vector<SearchResult> m_results;
    int m_beeps = 0;
};

}  // namespace qev::editor
