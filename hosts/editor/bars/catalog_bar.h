#pragma once
// The library view: a filter button (31001) and filter combo box (31002) above
// the catalog tree (59425), a tree control with item tips, filled from the
// toolkit-free catalog tree. The bar's owner answers the filter button (the
// options' filters page) and takes the selection's description texts.
#include <QWidget>

#include <functional>
#include <map>

#include "hosts/editor/bars/catalog_tree.h"

class CTreeCtrlEx;
class QComboBox;
class QToolButton;
class QTreeWidgetItem;

namespace Qev {
class IKernelServices;
}

namespace qev::editor {

struct EditorSettings;

class CCatalogBar : public QWidget {
 public:
    static constexpr int kFilterButtonId = 31001;
    static constexpr int kFilterComboId = 31002;
    static constexpr int kTreeId = 59425;

    CCatalogBar(EditorSettings& settings, QWidget* parent = nullptr);
    ~CCatalogBar() override;

    // The first fill after the kernel's start: the tree, then the stored expansion.
    void LoadCatalogs(Qev::IKernelServices* services, CTQWinAppExt* app);
    void RefreshTree();
    void RefreshFilterList();
    // Selects the class's item. When the filter hides it, `askClearFilter`
    // (30148) may switch to "(No Filter)" first; false (and a beep) when the
    // class stays unshown.
    bool LocateClass(const Qev::IObjectClass* cls);
    // Writes the expansion to the settings store (not when Shift held the close).
    void SaveTreeState(CTQWinAppExt& app);

    std::function<void()> onFilterButton;
    std::function<bool()> askClearFilter;
    std::function<void(const CatalogDescription&)> onDescription;

    CTreeCtrlEx* Tree() const noexcept { return m_tree; }
    QComboBox* FilterCombo() const noexcept { return m_combo; }
    QToolButton* FilterButton() const noexcept { return m_button; }
    const CCatalogTree& Model() const noexcept { return m_model; }
    QTreeWidgetItem* ItemOf(const CatalogItem* item) const;
    const CatalogItem* CatalogItemOf(QTreeWidgetItem* item) const;

 private:
    void FilterChanged(int index);
    void SyncExpansionToModel();
    void Fill();

    EditorSettings& m_settings;
    Qev::IKernelServices* m_services = nullptr;
    QToolButton* m_button;
    QComboBox* m_combo;
    CTreeCtrlEx* m_tree;
    CCatalogTree m_model;
    std::map<const CatalogItem*, QTreeWidgetItem*> m_items;
    std::map<QTreeWidgetItem*, const CatalogItem*> m_records;
};

}  // namespace qev::editor
