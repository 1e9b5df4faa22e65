#pragma once
// The library view's tree without the toolkit: the kernel's catalogs that the
// current filter accepts, their libraries (folders of one name shared between
// catalogs) and classes, and the "GUI Objects" folder with the canvas objects
// and the kernel's own editing classes. It keeps the item paths, the expanded
// state of every branch from one run to the next, the description texts of a
// selection and what a drag carries onto a canvas.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/text/tq_string.h"
#include "hosts/editor/bars/canvas_drop.h"

namespace Qev {
class IKernelServices;
class ILibrary;
class IObjectClass;
}  // namespace Qev
class CCatalogFilter;
class CTQWinAppExt;

namespace qev::editor {

struct CatalogItem {
    CatalogItemKind kind = CatalogItemKind::GuiFolder;
    Qev::IObjectClass* object = nullptr;  // kinds 2 and 3
    int guiObject = -1;                   // kind 4: 0 Label, 1 PatchPin
    std::string text;
    std::string tooltip;
    bool expanded = false;
    CatalogItem* parent = nullptr;
    std::vector<std::unique_ptr<CatalogItem>> children;
};

// The title, short and long texts of the description page for a selection.
struct CatalogDescription {
    std::string title;
    std::string shortText;
    std::string longText;
};

// The canvas objects of the "GUI Objects" folder, 0 Label and 1 PatchPin.
inline constexpr int kGuiObjectCount = 2;
std::string GuiObjectName(int index);
std::string GuiObjectDescription(int index);

// The bitmap resources of the tree's icons (16 x 16, key colour RGB(0, 128, 128)).
enum : unsigned {
    kDefaultBlockBitmap = 104,
    kLibraryFolderBitmap = 137,
    kLegacyBlockBitmap = 138,
    kLabelObjectBitmap = 159,
    kGuiFolderBitmap = 163,
    kPatchPinObjectBitmap = 164,
};

class CCatalogTree {
 public:
    static constexpr const char* kStatesSection = "CatalogBar\\ExpandedStatus";
    static constexpr const char* kSection = "CatalogBar";
    static constexpr const char* kFirstVisibleEntry = "FirstVisible";

    // The kernel's editing classes, listed only under "GUI Objects".
    static const std::vector<const char*>& KernelEntries();

    // Rebuilds from the kernel; the current expansion is kept through it.
    // `firstVisible` is the tree's first visible item (or null).
    void Rebuild(Qev::IKernelServices& services, const CCatalogFilter& filter, const CatalogItem* firstVisible);

    const std::vector<std::unique_ptr<CatalogItem>>& Roots() const noexcept { return m_roots; }
    CatalogItem* FindClass(const Qev::IObjectClass* object) const;
    CatalogItem* FindGuiObject(int index) const;
    CatalogItem* FindPath(const std::string& path) const;
    static std::string ItemPath(const CatalogItem& item);

    // Records every item's expanded flag (an item with children only) and the first visible path.
    void SaveExpandedStates(const CatalogItem* firstVisible);
    // Sets the items' flags from the map; gives the item to show first.
    CatalogItem* ApplyExpandedStates();
    void LoadExpandedStates(CTQWinAppExt& app);
    // Replaces the stored section; only expanded branches are written.
    void StoreExpandedStates(CTQWinAppExt& app) const;
    const std::map<std::string, unsigned char>& ExpandedStates() const noexcept { return m_states; }
    const std::string& FirstVisiblePath() const noexcept { return m_firstVisible; }

    static CatalogDescription Describe(const CatalogItem& item);
    static bool CanDrag(const CatalogItem& item) noexcept;
    // The bitmap resource of an item's icon; 0 for a class that brings its own bitmap.
    static unsigned IconBitmap(const CatalogItem& item);
    static unsigned IconBitmap(CatalogItemKind kind, int guiObject, const Qev::IObjectClass* object);
    // Whether a drop of the item on the target would add something (a library's
    // other class is taken and ignored, as a block class is).
    static bool Accepts(const CatalogItem& item, const ICatalogDropTarget* target);
    // What a drag of the item carries onto a canvas.
    static CanvasDropItem DropItem(const CatalogItem& item);
    // Drops the item at the point; false when nothing was added.
    static bool Drop(const CatalogItem& item, ICatalogDropTarget* target, double x, double y);

 private:
    CatalogItem& InsertSorted(CatalogItem* parent, std::unique_ptr<CatalogItem> item);
    void InsertLibrary(CatalogItem* parent, Qev::ILibrary& library);
    void InsertClass(CatalogItem* parent, Qev::IObjectClass& cls, CatalogItemKind kind);
    void InsertGuiObjects(Qev::IKernelServices& services);

    std::vector<std::unique_ptr<CatalogItem>> m_roots;
    std::map<const Qev::IObjectClass*, CatalogItem*> m_classes;
    std::map<std::string, unsigned char> m_states;
    std::string m_firstVisible;
};

}  // namespace qev::editor
