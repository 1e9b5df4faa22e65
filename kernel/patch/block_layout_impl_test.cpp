#include "kernel/patch/block_layout_impl.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kernel/objects/module_bitmaps.h"
#include "kernel/patch/testing/fake_patch_services.h"

namespace Qev::testing {
namespace block_layout_impl_test {

class BlockLayoutTest : public ::testing::Test {
protected:
    counted<FakeBlock> MakeBlock(bool ownerDrawn)
    {
        return counted<FakeBlock>(new FakeBlock(services, blockClass, ownerDrawn));
    }
    static CBlockLayoutImpl& LayoutOf(FakeBlock& block) { return *dynamic_cast<CBlockLayoutImpl*>(block.GetLayout()); }

    FakePatchServices services;
    FakeBlockClass blockClass{"scope"};
};

TEST_F(BlockLayoutTest, DisplayLayoutOnlyForDisplayBlocks)
{
    auto plain = MakeBlock(false);
    auto display = MakeBlock(true);
    EXPECT_EQ(LayoutOf(*plain).GetBlockDisplayLayout(), nullptr);
    IBlockDisplayLayout* drawing = LayoutOf(*display).GetBlockDisplayLayout();
    ASSERT_NE(drawing, nullptr);
    EXPECT_TRUE(drawing->GetOwnerDrawnFlag());
    EXPECT_TRUE(LayoutOf(*display).IsDisplayBlock());
    EXPECT_EQ(LayoutOf(*plain).GetBlock(), plain.get());
}

TEST_F(BlockLayoutTest, ParameterLayoutsAndFlags)
{
    auto block = MakeBlock(false);
    CBlockLayoutImpl& layout = LayoutOf(*block);
    layout.SetParameterFlag("mode", true);
    IDatatypeLayout* combo = layout.CreateParameterLayout("mode", "kernel", "combo");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(layout.GetParameterLayout("mode"), combo);
    EXPECT_FALSE(layout.GetParameterFlag("mode"));

    // An empty class id removes the layout.
    EXPECT_EQ(layout.CreateParameterLayout("mode", "kernel", ""), nullptr);
    EXPECT_EQ(layout.GetParameterLayout("mode"), nullptr);

    // A class the services cannot make changes nothing.
    layout.CreateParameterLayout("file", "kernel", "filename");
    layout.SetParameterFlag("file", true);
    EXPECT_NE(ThrownText([&] { layout.CreateParameterLayout("file", "kernel", "nothing"); }), "");
    EXPECT_NE(layout.GetParameterLayout("file"), nullptr);
    EXPECT_TRUE(layout.GetParameterFlag("file"));

    layout.RemoveParameterLayout("absent");
    layout.RemoveAllParameterLayouts();
    EXPECT_EQ(layout.GetParameterLayout("file"), nullptr);
    EXPECT_TRUE(layout.GetParameterFlag("file"));
}

TEST_F(BlockLayoutTest, EachParameterKeepsItsOwnLayoutAndFlag)
{
    auto block = MakeBlock(false);
    CBlockLayoutImpl& layout = LayoutOf(*block);
    // Layouts and flags of several parameters, made in an order of their own.
    const char* ids[] = {"op_type", "scalar_value", "a", "z_last", ""};
    std::vector<IDatatypeLayout*> made;
    for (const char* id : ids)
        made.push_back(layout.CreateParameterLayout(id, "kernel", "combo"));
    layout.SetParameterFlag("scalar_value", true);
    layout.SetParameterFlag("flag_only", true);
    EXPECT_EQ(layout.GetLayoutParameterIDs(), (std::set<std::string>{"", "a", "op_type", "scalar_value", "z_last"}));
    for (std::size_t i = 0; i < std::size(ids); ++i)
        EXPECT_EQ(layout.GetParameterLayout(ids[i]), made[i]) << ids[i];
    EXPECT_EQ(layout.GetParameterLayout(nullptr), made.back());
    EXPECT_TRUE(layout.GetParameterFlag("scalar_value"));
    EXPECT_TRUE(layout.GetParameterFlag("flag_only"));
    EXPECT_EQ(layout.GetParameterLayout("flag_only"), nullptr);
    EXPECT_FALSE(layout.GetParameterFlag("op_type"));

    // Removing a layout keeps the parameter's flag and every other parameter.
    layout.RemoveParameterLayout("scalar_value");
    EXPECT_EQ(layout.GetParameterLayout("scalar_value"), nullptr);
    EXPECT_TRUE(layout.GetParameterFlag("scalar_value"));
    EXPECT_EQ(layout.GetParameterLayout("z_last"), made[3]);
    layout.SetParameterFlag("flag_only", false);
    EXPECT_FALSE(layout.GetParameterFlag("flag_only"));
    EXPECT_EQ(layout.GetLayoutParameterIDs(), (std::set<std::string>{"", "a", "op_type", "z_last"}));

    // A new layout clears the flag; removing them all keeps the flags.
    layout.SetParameterFlag("a", true);
    IDatatypeLayout* again = layout.CreateParameterLayout("a", "kernel", "combo");
    EXPECT_NE(again, nullptr);
    EXPECT_FALSE(layout.GetParameterFlag("a"));
    layout.RemoveAllParameterLayouts();
    EXPECT_TRUE(layout.GetLayoutParameterIDs().empty());
    EXPECT_TRUE(layout.GetParameterFlag("scalar_value"));
    EXPECT_FALSE(layout.GetParameterFlag("a"));
}

TEST_F(BlockLayoutTest, KeepsItsOwnBitmap)
{
    auto block = MakeBlock(false);
    CBlockLayoutImpl& layout = LayoutOf(*block);
    HBITMAP mine = new HBITMAP__{tqc::draw::CTQBitmap(4, 3)};
    layout.SetBitmap(mine);
    DeleteBitmap(mine);
    ASSERT_NE(layout.GetBitmap(), nullptr);
    EXPECT_EQ(layout.GetBitmap()->picture.width(), 4);
    layout.RemoveAllParameterLayouts();
    EXPECT_EQ(layout.GetBitmap(), nullptr);
    EXPECT_EQ(ThrownText([&] { CBlockLayoutImpl orphan(nullptr); }), "Null pointer to block.\n");
}

// Layouts that show the same picture hold one copy of it; a layout shows the
// picture as it was handed over, whatever becomes of the caller's bitmap.
TEST_F(BlockLayoutTest, LayoutsShowingTheSamePictureShareOneCopy)
{
    auto first = MakeBlock(false);
    auto second = MakeBlock(false);
    auto third = MakeBlock(false);
    HBITMAP__ teal{tqc::draw::CTQBitmap(4, 3, {0, 128, 128, 255})};
    LayoutOf(*first).SetBitmap(&teal);
    teal.picture.setPixel(0, 0, {255, 0, 0, 255});
    LayoutOf(*second).SetBitmap(&teal);
    HBITMAP__ same{tqc::draw::CTQBitmap(4, 3, {0, 128, 128, 255})};
    LayoutOf(*third).SetBitmap(&same);

    ASSERT_NE(LayoutOf(*first).GetBitmap(), nullptr);
    EXPECT_EQ(LayoutOf(*first).GetBitmap()->picture.pixel(0, 0).r, 0);
    EXPECT_EQ(LayoutOf(*second).GetBitmap()->picture.pixel(0, 0).r, 255);
    EXPECT_EQ(LayoutOf(*third).GetBitmap(), LayoutOf(*first).GetBitmap());
    EXPECT_NE(LayoutOf(*second).GetBitmap(), LayoutOf(*first).GetBitmap());

    // The shared copy stays while a layout shows it.
    first = {};
    EXPECT_EQ(LayoutOf(*third).GetBitmap()->picture, same.picture);
    LayoutOf(*third).SetBitmap(nullptr);
    EXPECT_EQ(LayoutOf(*third).GetBitmap(), nullptr);
}

TEST_F(BlockLayoutTest, WindowOperationsReachTheBlock)
{
    auto block = MakeBlock(false);
    CBlockLayoutImpl& layout = LayoutOf(*block);
    EXPECT_TRUE(layout.HasDisplayWindow());
    EXPECT_FALSE(layout.HasCustomWindow());
    EXPECT_EQ(ThrownText([&] { layout.CreateInfoWindow(nullptr); }),
              "Method has not been overriden inderived classes.\n");
}

}  // namespace block_layout_impl_test
}  // namespace Qev::testing
