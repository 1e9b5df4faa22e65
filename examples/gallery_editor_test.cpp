// The example gallery opened in the editor's document and patch view, as
// QevraGUI opens a file: every patch of the gallery (QEV_GALLERY_PATCHES), on
// the build's kernel folder, where every catalog module is registered. Every
// block and link reads its saved layout without a warning on the message
// console, no two blocks as drawn overlap, each link runs from left to right
// and none passes under a block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/editor/views/testing_views.h"
#include "hosts/editor/views/unplaced_layout.h"
#include "qev/ISubpatchPinBlocks.h"

namespace qev::editor {
namespace {

using namespace testing;

bool Overlap(const CTQRectReal& a, const CTQRectReal& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::vector<std::string> Split(const char* joined)
{
    std::vector<std::string> parts;
    std::stringstream in(joined);
    for (std::string part; std::getline(in, part, '|');)
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// The gallery's patches, by file name.
std::vector<std::string> GalleryPatches()
{
    std::vector<std::string> patches;
    for (const std::string& name : Split(QEV_GALLERY_PATCHES))
        patches.push_back(name + ".qevx");
    return patches;
}

class GalleryInEditor : public PatchViewKernelTest, public ::testing::WithParamInterface<std::string> {
 protected:
    static void SetUpTestSuite()
    {
        PatchViewKernelTest::SetUpTestSuite();
        s_folder->kernel = QEV_BUILD_KERNEL_LIBRARY;
        // The legacy example's classes are those of the simulated components.
        ::setenv("QEV_LEGACY_SIMULATED", "1", 1);
    }

    // The patch file opened in a patch view: no warning on the console, every
    // block and link with its view, the blocks apart and each link running from
    // left to right; then each subpatch, saved on its own, the same way.
    static void ExpectOpensLaidOut(Opened& opened, const std::string& text)
    {
        EXPECT_EQ(text.find("Error loading property"), std::string::npos) << text;
        EXPECT_EQ(text.find("hanging"), std::string::npos) << text;

        Qev::IPatch* patch = opened.document.GetPatch();
        std::vector<CBlockView*> blocks;
        for (CTQDrawObject* object : opened.canvas.GetObjects())
            if (auto* block = dynamic_cast<CBlockView*>(object))
                blocks.push_back(block);
        ASSERT_EQ(static_cast<std::int32_t>(blocks.size()), patch->GetBlocks()->GetCount());
        // The blocks as drawn: each body, its picture within it.
        std::size_t overlapping = 0;
        for (std::size_t i = 0; i < blocks.size(); ++i)
            for (std::size_t j = i + 1; j < blocks.size(); ++j)
                if (Overlap(blocks[i]->GetBodyRect(), blocks[j]->GetBodyRect())) {
                    ++overlapping;
                    ADD_FAILURE() << blocks[i]->GetLabel() << " and " << blocks[j]->GetLabel() << " overlap";
                }
        EXPECT_EQ(overlapping, 0u);

        const std::vector<CLinkView*> links = opened.Links();
        EXPECT_EQ(static_cast<std::int32_t>(links.size()), patch->GetLinks()->GetCount());
        for (CLinkView* link : links) {
            auto* from = dynamic_cast<CBlockView*>(link->GetSourcePin()->GetOwner());
            auto* to = dynamic_cast<CBlockView*>(link->GetTargetPin()->GetOwner());
            ASSERT_NE(from, nullptr);
            ASSERT_NE(to, nullptr);
            EXPECT_LT(from->GetBodyRect().right, to->GetBodyRect().left) << from->GetLabel() << " -> " << to->GetLabel();
        }
        // No link, through its bends, passes under a block, its own two included.
        std::size_t under = 0;
        for (CLinkView* link : links) {
            const std::vector<CTQPointReal>& points = link->GetPoints();
            for (std::size_t k = 0; k + 1 < points.size(); ++k)
                for (CBlockView* block : blocks)
                    if (SegmentCrosses(points[k], points[k + 1], block->GetBodyRect())) {
                        ++under;
                        auto* from = dynamic_cast<CBlockView*>(link->GetSourcePin()->GetOwner());
                        auto* to = dynamic_cast<CBlockView*>(link->GetTargetPin()->GetOwner());
                        ADD_FAILURE() << "the link " << (from ? from->GetLabel() : "?") << " -> "
                                      << (to ? to->GetLabel() : "?") << " passes under " << block->GetLabel();
                    }
        }
        EXPECT_EQ(under, 0u);
    }
};

TEST_P(GalleryInEditor, ItOpensLaidOutWithoutAWarning)
{
    Opened opened(*this, std::string(QEV_EXAMPLES) + "/" + GetParam());
    ASSERT_TRUE(opened.opened) << view.text;
    ExpectOpensLaidOut(opened, view.text);

    Qev::IPatch* patch = opened.document.GetPatch();
    for (std::int32_t i = 0; i < patch->GetBlocks()->GetCount(); ++i) {
        auto* subpatch = dynamic_cast<Qev::ISubpatchBlockOperations*>(patch->GetBlocks()->GetAt(i));
        if (subpatch == nullptr || !subpatch->HasPatch())
            continue;
        const std::string label = patch->GetBlockLabel(patch->GetBlocks()->GetAt(i));
        SCOPED_TRACE(label);
        const std::string inner = s_folder->folder / (label + ".qevx");
        subpatch->GetPatch()->SavePatch(inner.c_str(), "base", "qevx");
        view.text.clear();
        Opened alone(*this, inner);
        ASSERT_TRUE(alone.opened) << view.text;
        ExpectOpensLaidOut(alone, view.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, GalleryInEditor, ::testing::ValuesIn(GalleryPatches()), [](const auto& info) {
    std::string name = info.param;
    name = name.substr(0, name.find('.'));
    std::erase(name, '_');
    return name;
});

}  // namespace
}  // namespace qev::editor
