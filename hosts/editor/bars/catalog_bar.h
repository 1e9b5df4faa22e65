#pragma once
// The library view: a filter button (31001) and filter combo box (31002) above
// the catalog tree (59425), a tree control with item tips, filled from the
// toolkit-free catalog tree. The bar's owner answers the filter button (the
// options' filters page), takes the selection's description texts and names
// the canvas under the pointer when a class is dragged out of the tree.
#include <QIcon>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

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

// An icon of the library view: the bar's picture of the resource, or the
// class's own picture for 0 (`CCatalogTree::IconBitmap`). The search results
// show the same.
QIcon CatalogItemIcon(unsigned bitmap, const Qev::IObjectClass* cls);

// Where a dragged item would land: the canvas and the point in its client coordinates.
struct CatalogDropPlace {
    std::unique_ptr<ICatalogDropTarget> target;
    double x = 0;
    double y = 0;
};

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
    // Selects the item of the GUI object (0 label, 1 patch pin); false (and a beep) without one.
    bool LocateGuiObject(int index);
    // Writes the expansion to the settings store (not when Shift held the close).
    void SaveTreeState(CTQWinAppExt& app);
    // The filter button's tip and the items' tips on or off (off at first).
    void EnableBarToolTips(bool enable);
    bool ToolTipsEnabled() const noexcept { return m_toolTips; }

    std::function<void()> onFilterButton;
    std::function<bool()> askClearFilter;
    std::function<void(const CatalogDescription&)> onDescription;
    // The bar became the active one (its tree took the focus).
    std::function<void()> onActivate;
    // The canvas at a global point, given the widget there; no target where nothing is dropped.
    std::function<CatalogDropPlace(QWidget* widget, QPoint globalPoint)> dropPlaceAt;

    // The item being dragged (null when no drag runs), the picture that follows the pointer.
    const CatalogItem* DragItem() const noexcept;
    QWidget* DragImage() const noexcept;
    // Ends a running drag without a drop.
    void EndDrag();

    CTreeCtrlEx* Tree() const noexcept;
    QComboBox* FilterCombo() const noexcept { return m_combo; }
    QToolButton* FilterButton() const noexcept { return m_button; }
    const CCatalogTree& Model() const noexcept { return m_model; }
    QTreeWidgetItem* ItemOf(const CatalogItem* item) const;
    const CatalogItem* CatalogItemOf(QTreeWidgetItem* item) const;

 private:
    class CTreeCtrl;

    void FilterChanged(int index);
    // Selects, shows and focuses the located item; a beep for none.
    bool SelectLocated(QTreeWidgetItem* item);
    void SyncExpansionToModel();
    // The model rebuilt (or first built) and shown, under the wait cursor.
    void Rebuild(const CatalogItem* firstVisible);
    void Fill();

    EditorSettings& m_settings;
    Qev::IKernelServices* m_services = nullptr;
    bool m_toolTips = false;
    QToolButton* m_button;
    QComboBox* m_combo;
    CTreeCtrl* m_tree;
    CCatalogTree m_model;
    std::map<const CatalogItem*, QTreeWidgetItem*> m_items;
    std::map<QTreeWidgetItem*, const CatalogItem*> m_records;
};

}  // namespace qev::editor
