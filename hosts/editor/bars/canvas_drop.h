#pragma once
// What the library view and the search bar drop on a patch view's canvas: a
// block class adds a block of it labelled with the item's path, a canvas object
// (label or patch pin) adds that object, a library's other class adds nothing.
#include <string>

namespace qev::editor {

// The kinds of the library view's items; the search results are of kinds 2 to 4.
enum class CatalogItemKind { GuiFolder = 0, Library = 1, BlockClass = 2, LibraryClass = 3, GuiObject = 4 };

// The canvas a drop lands on.
class ICatalogDropTarget {
 public:
    virtual ~ICatalogDropTarget() = default;
    // False while the patch is initialised for running: nothing is dropped.
    virtual bool AcceptsNewBlocks() const = 0;
    virtual void AddBlock(const char* catalogId, const char* classId, const char* label, double x, double y) = 0;
    virtual void AddGuiObject(int kind, double x, double y) = 0;
};

// What a dragged item carries.
struct CanvasDropItem {
    CatalogItemKind kind = CatalogItemKind::BlockClass;
    std::string catalogId;
    std::string classId;
    std::string label;   // a block's label: the item's path
    int guiObject = -1;  // kind 4: 0 Label, 1 PatchPin
};

// Whether the canvas takes a drop now (the drag's cursor over it): not while its patch runs.
bool CanvasAccepts(const ICatalogDropTarget* target);
// Drops the item at the canvas's client point; false when nothing was added.
bool DropOnCanvas(const CanvasDropItem& item, ICatalogDropTarget* target, double x, double y);

}  // namespace qev::editor
