// The library view's tree over the real kernel's catalogs: the filters, the
// "GUI Objects" folder, the descriptions, the drop and the expanded states
// kept through a rebuild and through the settings store.
#include "hosts/editor/bars/catalog_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "common/files/scoped_env.h"
#include "common/files/settings_locations.h"
#include "common/files/xml_settings.h"
#include "hosts/editor/core/app_ext.h"
#include "hosts/editor/core/editor_kernel.h"
#include "hosts/editor/core/testing_kernel.h"
#include "qev/ICatalog.h"
#include "qev/IKernel.h"
#include "qev/IKernelServices.h"

namespace {

using namespace qev::editor;
using qev::editor::testing::EditorKernelTest;

void Walk(const std::vector<std::unique_ptr<CatalogItem>>& items, const std::function<void(CatalogItem&)>& visit)
{
    for (const auto& item : items) {
        visit(*item);
        Walk(item->children, visit);
    }
}

class CatalogTreeTest : public EditorKernelTest {
 protected:
    void SetUp() override { ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text; }
    void TearDown() override { kernel.Shutdown(); }
    Qev::IKernelServices& Services() { return *kernel.GetKernel()->GetKernelServices(); }
    const CCatalogFilter& Filter(const char* name) { return settings.filters.Find(name); }
    Qev::IBlockClass* KernelClass(const char* id) { return Services().GetBlockClass("kernel", id); }

    CEditorKernel kernel{console};
};

TEST_F(CatalogTreeTest, GuiObjectsComeFirstWithTheKernelsEditingClassesListedThereOnly)
{
    CCatalogTree tree;
    tree.Rebuild(Services(), Filter("(No Filter)"), nullptr);
    ASSERT_GT(tree.Roots().size(), 1u);
    const CatalogItem& gui = *tree.Roots().front();
    EXPECT_EQ(gui.text, "GUI Objects");
    EXPECT_EQ(gui.tooltip, "Decoration objects, not intervening in the patch execution");
    // The canvas objects, Label above PatchPin; the kernel's classes are sorted in among them.
    ASSERT_NE(tree.FindGuiObject(0), nullptr);
    ASSERT_NE(tree.FindGuiObject(1), nullptr);
    EXPECT_EQ(tree.FindGuiObject(0)->text, "Label");
    EXPECT_EQ(tree.FindGuiObject(1)->text, "PatchPin");
    const auto position = [&](const CatalogItem* item) {
        return std::find_if(gui.children.begin(), gui.children.end(), [&](const auto& c) { return c.get() == item; });
    };
    EXPECT_LT(position(tree.FindGuiObject(0)), position(tree.FindGuiObject(1)));

    // Every kernel entry the kernel knows is in the folder and nowhere else.
    int entries = 0;
    for (const char* id : CCatalogTree::KernelEntries()) {
        Qev::IBlockClass* cls = KernelClass(id);
        if (!cls)
            continue;
        ++entries;
        int shown = 0;
        Walk(tree.Roots(), [&](CatalogItem& item) { shown += item.object == cls; });
        EXPECT_EQ(shown, 1) << id;
        ASSERT_NE(tree.FindClass(cls), nullptr) << id;
        EXPECT_EQ(tree.FindClass(cls)->parent, &gui) << id;
        EXPECT_EQ(CCatalogTree::ItemPath(*tree.FindClass(cls)), std::string("GUI Objects.") + cls->GetName());
    }
    EXPECT_GE(entries, 5);

    // The kernel catalog's other blocks sit in its libraries, sorted without case.
    int libraryBlocks = 0;
    Walk(tree.Roots(), [&](CatalogItem& item) {
        if (item.kind == CatalogItemKind::BlockClass && item.parent != &gui)
            ++libraryBlocks;
        for (std::size_t i = 1; i < item.children.size(); ++i)
            EXPECT_LE(::strcasecmp(item.children[i - 1]->text.c_str(), item.children[i]->text.c_str()), 0)
                << CCatalogTree::ItemPath(item);
    });
    EXPECT_GT(libraryBlocks, 0);
}

TEST_F(CatalogTreeTest, AFilterThatExcludesTheKernelCatalogLeavesOnlyTheGuiObjectsOfIt)
{
    struct Case {
        const char* filter;
        bool kernelLibraries;
    } cases[] = {{"(No Filter)", true}, {"Kernel Catalog", true}, {"User Catalogs", false}};
    for (const Case& c : cases) {
        CCatalogTree tree;
        tree.Rebuild(Services(), Filter(c.filter), nullptr);
        bool inLibraries = false;
        Walk(tree.Roots(), [&](CatalogItem& item) {
            if (item.kind == CatalogItemKind::BlockClass && item.parent != tree.Roots().front().get())
                inLibraries |= std::string(item.object->GetCatalog()->GetID()) == "kernel";
        });
        EXPECT_EQ(inLibraries, c.kernelLibraries) << c.filter;
        EXPECT_EQ(tree.Roots().front()->text, "GUI Objects") << c.filter;
        EXPECT_NE(tree.FindClass(KernelClass("int_generator")), nullptr) << c.filter;
        EXPECT_NE(tree.FindGuiObject(0), nullptr) << c.filter;
    }
}

TEST_F(CatalogTreeTest, TheDescriptionOfAClassAndOfAGuiObject)
{
    CCatalogTree tree;
    tree.Rebuild(Services(), Filter("(No Filter)"), nullptr);
    Qev::IBlockClass* cls = KernelClass("int_generator");
    ASSERT_NE(cls, nullptr);
    const std::string name = cls->GetName();
    const CatalogDescription block = CCatalogTree::Describe(*tree.FindClass(cls));
    EXPECT_EQ(block.title, "Block: " + name);
    EXPECT_EQ(block.shortText, "Signature:\n   Class    : " + name + "\n\n");
    EXPECT_EQ(block.longText.rfind("Signature:\n   ID       : int_generator\n   Class    : " + name + "\n   Catalog  : " +
                                       cls->GetCatalog()->GetName() + "\n   FullPath : GUI Objects." + name +
                                       "\n\nBlock Description:\n   " + cls->GetDescription() + "\n\n",
                                   0),
              0u);
    const CatalogDescription pin = CCatalogTree::Describe(*tree.FindGuiObject(1));
    EXPECT_EQ(pin.title, "GUI Object: PatchPin");
    EXPECT_EQ(pin.longText, "Signature:\n   Class    : PatchPin\n   FullPath : GUI Objects.PatchPin\n\n"
                            "Block Description:\n   This object is a pin that can have an input link and several "
                            "output links.\n\n");
    EXPECT_EQ(CCatalogTree::Describe(*tree.Roots().front()).title, "");
}

class RecordingCanvas final : public ICatalogDropTarget {
 public:
    bool AcceptsNewBlocks() const override { return !running; }
    void AddBlock(const char* catalogId, const char* classId, const char* label, double x, double y) override
    {
        calls.push_back(std::string("block ") + catalogId + " " + classId + " " + label + " " +
                        std::to_string(int(x)) + "," + std::to_string(int(y)));
    }
    void AddGuiObject(int kind, double x, double y) override
    {
        calls.push_back("gui " + std::to_string(kind) + " " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    }
    bool running = false;
    std::vector<std::string> calls;
};

TEST_F(CatalogTreeTest, ADropAddsTheClassOrTheObjectAndARunningPatchRefusesIt)
{
    CCatalogTree tree;
    tree.Rebuild(Services(), Filter("(No Filter)"), nullptr);
    Qev::IBlockClass* cls = KernelClass("int_generator");
    ASSERT_NE(cls, nullptr);
    const CatalogItem& block = *tree.FindClass(cls);
    RecordingCanvas canvas;
    EXPECT_FALSE(CCatalogTree::CanDrag(*tree.Roots().front()));
    EXPECT_TRUE(CCatalogTree::CanDrag(block));

    canvas.running = true;
    EXPECT_FALSE(CCatalogTree::Drop(block, &canvas, 40, 30));
    EXPECT_FALSE(CCatalogTree::Drop(*tree.FindGuiObject(0), &canvas, 40, 30));
    EXPECT_TRUE(canvas.calls.empty());
    EXPECT_FALSE(CCatalogTree::Drop(block, nullptr, 40, 30));

    canvas.running = false;
    EXPECT_TRUE(CCatalogTree::Drop(block, &canvas, 40.7, 30.2));
    EXPECT_TRUE(CCatalogTree::Drop(*tree.FindGuiObject(0), &canvas, 5, 6));
    CatalogItem otherClass;
    otherClass.kind = CatalogItemKind::LibraryClass;
    otherClass.object = cls;
    EXPECT_FALSE(CCatalogTree::Drop(otherClass, &canvas, 1, 1));
    EXPECT_EQ(canvas.calls, (std::vector<std::string>{"block kernel int_generator GUI Objects." +
                                                          std::string(cls->GetName()) + " 40,30",
                                                      "gui 0 5,6"}));
    // What a drop would add is what the cursor promises.
    EXPECT_TRUE(CCatalogTree::Accepts(block, &canvas));
    EXPECT_TRUE(CCatalogTree::Accepts(*tree.FindGuiObject(1), &canvas));
    EXPECT_FALSE(CCatalogTree::Accepts(*tree.Roots().front(), &canvas));
    canvas.running = true;
    EXPECT_FALSE(CCatalogTree::Accepts(block, &canvas));
}

TEST_F(CatalogTreeTest, EachKindOfItemHasItsPictureAndAClassWithoutOneTheBlockPicture)
{
    CCatalogTree tree;
    tree.Rebuild(Services(), Filter("(No Filter)"), nullptr);
    EXPECT_EQ(CCatalogTree::IconBitmap(*tree.Roots().front()), kGuiFolderBitmap);
    EXPECT_EQ(CCatalogTree::IconBitmap(*tree.FindGuiObject(0)), kLabelObjectBitmap);
    EXPECT_EQ(CCatalogTree::IconBitmap(*tree.FindGuiObject(1)), kPatchPinObjectBitmap);
    Walk(tree.Roots(), [&](CatalogItem& item) {
        if (item.kind == CatalogItemKind::Library) {
            EXPECT_EQ(CCatalogTree::IconBitmap(item), kLibraryFolderBitmap) << item.text;
        } else if (item.kind == CatalogItemKind::BlockClass) {
            EXPECT_EQ(CCatalogTree::IconBitmap(item), item.object->GetBitmap() ? 0u : kDefaultBlockBitmap)
                << item.text;
        }
    });
}

TEST_F(CatalogTreeTest, TheExpandedBranchesAndTheFirstVisibleOneComeBackAfterARebuildAndARestart)
{
    tqc::testing::TestFolder folder;
    tqc::testing::ScopedEnv config("XDG_CONFIG_HOME", (folder / "config").c_str());
    // A library folder with children, to be expanded, and one to stay collapsed.
    CCatalogTree tree;
    tree.Rebuild(Services(), Filter("(No Filter)"), nullptr);
    std::vector<CatalogItem*> folders;
    Walk(tree.Roots(), [&](CatalogItem& item) {
        if (item.kind == CatalogItemKind::Library && !item.children.empty())
            folders.push_back(&item);
    });
    ASSERT_GE(folders.size(), 2u);
    tree.Roots().front()->expanded = true;
    folders[0]->expanded = true;
    const std::string expanded = CCatalogTree::ItemPath(*folders[0]);
    const std::string collapsed = CCatalogTree::ItemPath(*folders[1]);
    const std::string first = CCatalogTree::ItemPath(*folders[1]);

    // A filter change rebuilds and keeps them.
    tree.Rebuild(Services(), Filter("Kernel Catalog"), folders[1]);
    ASSERT_NE(tree.FindPath(expanded), nullptr);
    EXPECT_TRUE(tree.FindPath(expanded)->expanded);
    EXPECT_FALSE(tree.FindPath(collapsed)->expanded);
    EXPECT_TRUE(tree.Roots().front()->expanded);

    {
        CTQXmlSettings store;
        OpenUserStore(store);
        CTQWinAppExt app(store);
        app.SetBaseKeyPath("Qevra");
        tree.SaveExpandedStates(tree.FindPath(first));
        tree.StoreExpandedStates(app);
        EXPECT_TRUE(app.HasProfileEntry(CCatalogTree::kStatesSection, expanded.c_str()));
        EXPECT_TRUE(app.HasProfileEntry(CCatalogTree::kStatesSection, "GUI Objects"));
        // Collapsed branches and leaves write nothing.
        EXPECT_FALSE(app.HasProfileEntry(CCatalogTree::kStatesSection, collapsed.c_str()));
        EXPECT_FALSE(app.HasProfileEntry(CCatalogTree::kStatesSection, "GUI Objects.Label"));
        EXPECT_EQ(app.GetProfileString("CatalogBar", "FirstVisible").GetString(), first);
        store.Close();
    }
    CTQXmlSettings store;
    OpenUserStore(store);
    CTQWinAppExt app(store);
    app.SetBaseKeyPath("Qevra");
    CCatalogTree next;
    next.LoadExpandedStates(app);
    EXPECT_EQ(next.FirstVisiblePath(), first);
    next.Rebuild(Services(), Filter("(No Filter)"), nullptr);
    CatalogItem* shownFirst = next.ApplyExpandedStates();
    ASSERT_NE(shownFirst, nullptr);
    EXPECT_EQ(CCatalogTree::ItemPath(*shownFirst), first);
    int expandedCount = 0;
    Walk(next.Roots(), [&](CatalogItem& item) { expandedCount += item.expanded; });
    EXPECT_EQ(expandedCount, 2);
    EXPECT_TRUE(next.FindPath(expanded)->expanded);
    EXPECT_TRUE(next.Roots().front()->expanded);
}


// A canvas that makes the block a drop adds, as the patch view does, through
// the kernel services.
class MakingCanvas final : public ICatalogDropTarget {
 public:
    explicit MakingCanvas(Qev::IKernelServices& services) : m_services(services) {}
    ~MakingCanvas() override
    {
        for (Qev::IBlock* block : blocks)
            m_services.DestroyObject(block);
    }
    bool AcceptsNewBlocks() const override { return true; }
    void AddBlock(const char* catalogId, const char* classId, const char*, double, double) override
    {
        blocks.push_back(m_services.CreateBlock(catalogId, classId));
    }
    void AddGuiObject(int, double, double) override {}
    std::vector<Qev::IBlock*> blocks;

 private:
    Qev::IKernelServices& m_services;
};

// Whether the file is mapped into this process.
bool Mapped(const std::string& file)
{
    const std::string maps = qev::editor::testing::ReadFile("/proc/self/maps");
    return maps.find(std::filesystem::canonical(file).string()) != std::string::npos;
}

// The tree over a kernel folder with a catalog module registered: its
// catalog, libraries, classes and texts come from the description cache, and
// the module is loaded only once a block of it is dropped onto a canvas.
class CatalogTreeFromCachesTest : public CatalogTreeTest {
 protected:
    static void SetUpTestSuite()
    {
        CatalogTreeTest::SetUpTestSuite();
        s_folder->Register(QEV_HOST_FIXTURE_MODULE);
    }
};

TEST_F(CatalogTreeFromCachesTest, FillsFromTheCachesAndTheModuleLoadsWithTheFirstDroppedBlock)
{
    CCatalogTree tree;
    tree.Rebuild(Services(), Filter("(No Filter)"), nullptr);
    Qev::IBlockClass* ticker = Services().GetBlockClass("host_fixture", "ticker");
    ASSERT_NE(ticker, nullptr);
    const CatalogItem* item = tree.FindClass(ticker);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(CCatalogTree::Describe(*item).title, std::string("Block: ") + ticker->GetName());
    // Filed under its library, as the cache names it.
    ASSERT_NE(item->parent, nullptr);
    EXPECT_FALSE(item->parent->text.empty());
    EXPECT_FALSE(Mapped(QEV_HOST_FIXTURE_MODULE)) << "the tree loaded the module";

    MakingCanvas canvas(Services());
    ASSERT_TRUE(CCatalogTree::Drop(*item, &canvas, 10, 10));
    ASSERT_EQ(canvas.blocks.size(), 1u);
    ASSERT_NE(canvas.blocks[0], nullptr);
    EXPECT_TRUE(Mapped(QEV_HOST_FIXTURE_MODULE));
}

}  // namespace
