// A drop of a library view item or a search result on a canvas: what each kind
// adds, and when the canvas refuses it.
#include "hosts/editor/bars/canvas_drop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qev::editor {
namespace canvas_drop_test {

class Canvas final : public ICatalogDropTarget {
 public:
    bool AcceptsNewBlocks() const override { return !running; }
    void AddBlock(const char* catalogId, const char* classId, const char* label, double x, double y) override
    {
        calls.push_back(std::string("block ") + catalogId + " " + classId + " " + label + " " + Point(x, y));
    }
    void AddGuiObject(int kind, double x, double y) override
    {
        calls.push_back("gui " + std::to_string(kind) + " " + Point(x, y));
    }
    static std::string Point(double x, double y) { return std::to_string(x).substr(0, 4) + "," + std::to_string(y).substr(0, 4); }

    bool running = false;
    std::vector<std::string> calls;
};

TEST(CanvasDropTest, EachKindOnACanvasThatTakesItOrRefusesIt)
{
    const CanvasDropItem block{CatalogItemKind::BlockClass, "kernel", "int_generator", "Math.IntGenerator", -1};
    const CanvasDropItem label{CatalogItemKind::GuiObject, "", "", "Label", 0};
    const CanvasDropItem pin{CatalogItemKind::GuiObject, "", "", "PatchPin", 1};
    const CanvasDropItem other{CatalogItemKind::LibraryClass, "base", "a_type", "Types.AType", -1};
    const CanvasDropItem folder{CatalogItemKind::Library, "", "", "Math", -1};
    const CanvasDropItem noClass{CatalogItemKind::BlockClass, "kernel", "", "Math", -1};
    struct Case {
        const CanvasDropItem& item;
        bool running;
        bool accepts;        // the cursor over the canvas
        const char* added;   // null: nothing
    };
    const Case cases[] = {
        {block, false, true, "block kernel int_generator Math.IntGenerator 12.5,7.25"},
        {block, true, false, nullptr},
        {label, false, true, "gui 0 12.5,7.25"},
        {pin, false, true, "gui 1 12.5,7.25"},
        {pin, true, false, nullptr},
        {other, false, true, nullptr},  // taken like a block class, added nothing
        {other, true, false, nullptr},
        {folder, false, true, nullptr},
        {noClass, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.label + (c.running ? " running" : ""));
        Canvas canvas;
        canvas.running = c.running;
        EXPECT_EQ(CanvasAccepts(&canvas), c.accepts);
        EXPECT_EQ(DropOnCanvas(c.item, &canvas, 12.5, 7.25), c.added != nullptr);
        EXPECT_EQ(canvas.calls, c.added ? std::vector<std::string>{c.added} : std::vector<std::string>{});
    }
    EXPECT_FALSE(CanvasAccepts(nullptr));
    EXPECT_FALSE(DropOnCanvas(block, nullptr, 1, 1));
}

}  // namespace canvas_drop_test
}  // namespace qev::editor
