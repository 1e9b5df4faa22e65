#include "hosts/editor/bars/canvas_drop.h"

namespace qev::editor {

bool CanvasAccepts(const ICatalogDropTarget* target)
{
    return target && target->AcceptsNewBlocks();
}

bool DropOnCanvas(const CanvasDropItem& item, ICatalogDropTarget* target, double x, double y)
{
    if (!CanvasAccepts(target))
        return false;
    switch (item.kind) {
    case CatalogItemKind::BlockClass:
        if (item.classId.empty())
            return false;
        target->AddBlock(item.catalogId.c_str(), item.classId.c_str(), item.label.c_str(), x, y);
        return true;
    case CatalogItemKind::GuiObject:
        if (item.guiObject < 0)
            return false;
        target->AddGuiObject(item.guiObject, x, y);
        return true;
    default:
        return false;  // a library's other class, a folder
    }
}

}  // namespace qev::editor
