// The library view over a real kernel with the base catalogs: the tree and its
// tips, the filter combo, a locate, the description of the selection and the
// expansion brought back by a new bar. Off-screen and under Xvfb; screenshots
// go to the folder QEV_EDITOR_SCREENSHOTS names.
#include "hosts/editor/bars/catalog_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <functional>

#include "common/files/scoped_env.h"
#include "common/files/settings_locations.h"
#include "common/files/xml_settings.h"
#include "hosts/editor/core/app_ext.h"
#include "hosts/editor/core/editor_kernel.h"
#include "hosts/editor/core/testing_kernel.h"
#include "hosts/editor/interaction/tree_ctrl_ex.h"
#include "qev/ICatalog.h"
#include "qev/IKernel.h"
#include "qev/IKernelServices.h"

namespace qev::editor {
namespace {

using testing::EditorKernelTest;

void Save(QWidget& widget, const char* name)
{
    QApplication::processEvents();
    if (const char* folder = std::getenv("QEV_EDITOR_SCREENSHOTS"))
        widget.grab().toImage().save(QString(folder) + "/" + name);
}

class CatalogBarTest : public EditorKernelTest {
 protected:
    static void SetUpTestSuite()
    {
        EditorKernelTest::SetUpTestSuite();
        for (const char* module : {QEV_BASE_DATATYPES_MODULE, QEV_BASE_MODULE, QEV_BASE_MATH_MODULE})
            s_folder->Register(module);
    }
    void SetUp() override { ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text; }
    void TearDown() override { kernel.Shutdown(); }
    Qev::IKernelServices* Services() { return kernel.GetKernel()->GetKernelServices(); }

    CEditorKernel kernel{console};
};

TEST_F(CatalogBarTest, TheTreeShowsTheCatalogsFiltersThemAndLocatesAClass)
{
    CCatalogBar bar(settings);
    std::vector<CatalogDescription> descriptions;
    bar.onDescription = [&](const CatalogDescription& d) { descriptions.push_back(d); };
    int filterButton = 0;
    bar.onFilterButton = [&] { ++filterButton; };
    bar.resize(260, 420);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_EQ(bar.windowTitle(), "Library View");
    EXPECT_EQ(bar.FilterCombo()->count(), settings.filters.GetCount());
    EXPECT_EQ(bar.FilterCombo()->currentText(), "(No Filter)");
    EXPECT_EQ(bar.Tree()->topLevelItemCount(), 0);  // empty until the catalogs are loaded

    bar.LoadCatalogs(Services(), nullptr);
    const int all = bar.Tree()->topLevelItemCount();
    ASSERT_GT(all, 2);
    QTreeWidgetItem* gui = bar.Tree()->topLevelItem(0);
    EXPECT_EQ(gui->text(0), "GUI Objects");
    EXPECT_EQ(bar.Tree()->GetItemTip(gui).value_or(""), "Decoration objects, not intervening in the patch execution");
    gui->setExpanded(true);
    if (QTreeWidgetItem* last = bar.Tree()->topLevelItem(all - 1))
        last->setExpanded(true);
    Save(bar, "catalog_bar.png");

    // A class of a base catalog: located, selected, described.
    Qev::IBlockClass* cls = Services()->GetBlockClass("kernel", "int_generator");
    ASSERT_NE(cls, nullptr);
    ASSERT_TRUE(bar.LocateClass(cls));
    EXPECT_EQ(bar.Tree()->currentItem()->text(0), cls->GetName());
    ASSERT_FALSE(descriptions.empty());
    EXPECT_EQ(descriptions.back().title, std::string("Block: ") + cls->GetName());

    // The kernel catalog's filter: fewer folders; the user catalogs: the kernel's libraries go.
    bar.FilterCombo()->setCurrentText("User Catalogs");
    EXPECT_EQ(settings.GetCurrentFilter().GetName().GetString(), std::string("User Catalogs"));
    EXPECT_LT(bar.Tree()->topLevelItemCount(), all);
    EXPECT_TRUE(bar.Tree()->topLevelItem(0)->isExpanded());  // kept through the rebuild
    Save(bar, "catalog_bar_user_catalogs.png");
    bar.FilterCombo()->setCurrentText("(No Filter)");
    EXPECT_EQ(bar.Tree()->topLevelItemCount(), all);

    QTest::mouseClick(bar.FilterButton(), Qt::LeftButton);
    EXPECT_EQ(filterButton, 1);
}

TEST_F(CatalogBarTest, ANewBarShowsTheBranchesTheLastOneLeftExpanded)
{
    tqc::testing::TestFolder folder;
    tqc::testing::ScopedEnv config("XDG_CONFIG_HOME", (folder / "config").c_str());
    CTQXmlSettings store;
    OpenUserStore(store);
    CTQWinAppExt app(store);
    app.SetBaseKeyPath("Qevra");
    QString expanded;
    {
        CCatalogBar bar(settings);
        bar.LoadCatalogs(Services(), &app);
        QTreeWidgetItem* last = bar.Tree()->topLevelItem(bar.Tree()->topLevelItemCount() - 1);
        ASSERT_GT(last->childCount(), 0);
        last->setExpanded(true);
        expanded = last->text(0);
        bar.SaveTreeState(app);
    }
    EXPECT_TRUE(app.HasProfileEntry("CatalogBar\\ExpandedStatus", expanded.toUtf8().constData()));
    CCatalogBar bar(settings);
    bar.LoadCatalogs(Services(), &app);
    int shown = 0;
    for (int i = 0; i < bar.Tree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = bar.Tree()->topLevelItem(i);
        EXPECT_EQ(item->isExpanded(), item->text(0) == expanded) << item->text(0).toStdString();
        shown += item->isExpanded();
    }
    EXPECT_EQ(shown, 1);
}

TEST_F(CatalogBarTest, LocatingAClassTheFilterHidesAsksAndOnYesClearsTheFilter)
{
    CCatalogBar bar(settings);
    bar.LoadCatalogs(Services(), nullptr);
    // A class of a base catalog.
    const Qev::IObjectClass* base = nullptr;
    std::function<void(const std::vector<std::unique_ptr<CatalogItem>>&)> find = [&](const auto& items) {
        for (const auto& item : items) {
            if (!base && item->kind == CatalogItemKind::BlockClass &&
                std::string(item->object->GetCatalog()->GetID()) != "kernel")
                base = item->object;
            find(item->children);
        }
    };
    find(bar.Model().Roots());
    ASSERT_NE(base, nullptr);
    int asked = 0;
    bool answer = false;
    bar.askClearFilter = [&] {
        ++asked;
        return answer;
    };
    bar.FilterCombo()->setCurrentText("Kernel Catalog");
    EXPECT_FALSE(bar.LocateClass(base));  // No: the filter stays
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(bar.FilterCombo()->currentText(), "Kernel Catalog");
    answer = true;
    EXPECT_TRUE(bar.LocateClass(base));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(bar.FilterCombo()->currentText(), "(No Filter)");
    EXPECT_EQ(bar.CatalogItemOf(bar.Tree()->currentItem())->object, base);
}

}  // namespace
}  // namespace qev::editor
