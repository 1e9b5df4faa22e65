// The options dialog over a real kernel (in a kernel folder of the test's own),
// off-screen or under Xvfb: every page opens with its content, OK gives the
// values back and Cancel keeps them, the kernel page writes and warns, the
// device page keeps the aliases of classes it does not show. Screenshots of
// every page.
#include <dlfcn.h>

#include <QApplication>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include "hosts/controls/model/property_kinds.h"
#include "hosts/controls/proptree/property_ctrl.h"
#include "hosts/controls/testing/combo_lists.h"
#include "hosts/controls/testing/screenshots.h"
#include "hosts/editor/app/testing_app.h"
#include "hosts/editor/core/console.h"
#include "hosts/editor/core/editor_kernel.h"
#include "hosts/editor/core/testing_kernel.h"
#include "hosts/editor/options/list_ctrl.h"
#include "hosts/editor/options/options_dlg.h"
#include "hosts/editor/options/options_takeover.h"
#include "qev/IException.h"

namespace qev::editor::testing {
namespace options_dlg_test {

class SearchHost final : public IOptionsHost {
 public:
    void ApplyMDITabbed(bool) override {}
    void RefillCatalogBar() override {}
    void RefreshCatalogBar() override {}
    void RefreshPatchViews() override {}
    void ClearSearchHistory() override { ++cleared; }
    int cleared = 0;
};

class OptionsDlgTest : public EditorKernelTest {
 protected:
    void SetUp() override { ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text; }
    void TearDown() override { kernel.Shutdown(); }
    CEditorKernel kernel{console};
    SearchHost host;
};

TEST_F(OptionsDlgTest, EveryPageOpensWithItsContentAndIsPhotographed)
{
    EditorSettings copy = CopyForOptions(settings);
    COptionsDlg dialog(copy, kernel.GetKernel(), console, presenter, &host, kPageGeneral);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The tree: eleven pages under five top nodes, opened on the start page.
    QTreeWidget* tree = dialog.Tree();
    EXPECT_EQ(tree->topLevelItemCount(), 6);
    EXPECT_EQ(tree->topLevelItem(5)->text(0), "Advanced");
    EXPECT_EQ(tree->topLevelItem(5)->childCount(), 3);
    EXPECT_EQ(dialog.GetActiveIndex(), kPageGeneral);
    const char* names[] = {"general", "editor", "catalog_view", "filters", "messages", "logging",
                           "search", "advanced", "catalog_classes", "kernel", "device_mapping"};
    for (int page = 0; page < kOptionsPageCount; ++page) {
        ASSERT_TRUE(dialog.SetActivePage(page));
        QApplication::processEvents();
        EXPECT_TRUE(dialog.GetPage(page)->isVisible()) << page;
        tqc::testing::SaveScreenshot(dialog.grab().toImage(), std::string("options_") + names[page] + ".png");
    }
    // Real content: the kernel's own properties, the loaded catalogs in the filter page.
    EXPECT_GT(dialog.KernelSet().GetCount(), 3);
    EXPECT_NE(dialog.GetControls().kernelProperties->GetItemFromProperty(dialog.KernelSet().GetProperty(0)), nullptr);
}

TEST_F(OptionsDlgTest, WithTheTreeOffEveryPageIsATabWithItsCaptionAsItStands)
{
    EditorSettings copy = CopyForOptions(settings);
    COptionsDlg dialog(copy, kernel.GetKernel(), console, presenter, &host, kPageKernel);
    ASSERT_TRUE(dialog.EnablePageTree(false, false, false, false));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(dialog.Tabs()->count(), kOptionsPageCount);
    EXPECT_FALSE(dialog.Tree()->isVisible());
    EXPECT_EQ(dialog.Tabs()->tabText(kPageFilters), "Catalog View::Filters");
    EXPECT_EQ(dialog.Tabs()->currentIndex(), kPageKernel);
    EXPECT_TRUE(dialog.GetPage(kPageKernel)->isVisible());
    tqc::testing::SaveScreenshot(dialog.grab().toImage(), "options_tabs_kernel.png");
    QTest::mouseClick(dialog.Tabs(), Qt::LeftButton, {}, dialog.Tabs()->tabRect(dialog.Tabs()->currentIndex() + 1).center());
    EXPECT_EQ(dialog.GetActiveIndex(), kPageDeviceMapping);
    QApplication::processEvents();
    tqc::testing::SaveScreenshot(dialog.grab().toImage(), "options_tabs_device_mapping.png");
}

TEST_F(OptionsDlgTest, CtrlTabWalksThePagesAndTheLastPageIsRecorded)
{
    EditorSettings copy = CopyForOptions(settings);
    COptionsDlg dialog(copy, kernel.GetKernel(), console, presenter, &host, kPageLogging);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.GetActiveIndex(), kPageLogging);
    dialog.activateWindow();
    dialog.Tree()->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(dialog.GetActiveIndex(), kPageSearch);
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialog.GetActiveIndex(), kPageLogging);
    // Tab leads from the tree into the page, through its controls (the
    // folder and quota are off with logging off), then to OK and Cancel.
    dialog.Tree()->setFocus();
    QTest::keyClick(dialog.Tree(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog.GetControls().logging);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QPushButton*>(next), nullptr);
    EXPECT_EQ(qobject_cast<QPushButton*>(next)->text(), "OK");
    QTest::keyClick(next, Qt::Key_Tab);
    ASSERT_NE(qobject_cast<QPushButton*>(QApplication::focusWidget()), nullptr);
    EXPECT_EQ(qobject_cast<QPushButton*>(QApplication::focusWidget())->text(), "Cancel");
}

TEST_F(OptionsDlgTest, OkGivesTheOpenedPagesValuesBackAndUnopenedPagesKeepTheirs)
{
    EditorSettings copy = CopyForOptions(settings);
    copy.snapToGrid = 0;
    copy.logging = 0;
    COptionsDlg dialog(copy, kernel.GetKernel(), console, presenter, &host, kPageEditor);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const auto& c = dialog.GetControls();
    // Snap off: the dependent controls are disabled; ticking enables them at once.
    const QWidget* dependent[] = {c.showGrid, c.gridWidth, c.gridHeight, c.orientation};
    for (const QWidget* w : dependent)
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    c.snap->click();
    for (const QWidget* w : dependent)
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    // The grid range holds: 51 and 1 cannot be entered.
    c.gridWidth->setValue(51);
    EXPECT_EQ(c.gridWidth->value(), 50);
    c.gridHeight->setValue(1);
    EXPECT_EQ(c.gridHeight->value(), 2);
    dialog.SetActivePage(kPageLogging);
    const QWidget* logControls[] = {c.logFolder, c.logQuota, c.browse};
    for (const QWidget* w : logControls)
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    c.logging->click();
    for (const QWidget* w : logControls)
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    c.logQuota->setValue(2000000);
    EXPECT_EQ(c.logQuota->value(), 1048576);
    c.logQuota->setValue(0);
    dialog.SetActivePage(kPageMessages);
    // A click on the Enabled cell of the Debug row clears it and says so.
    QSignalSpy clicked(c.levels, &CTQListCtrl::checkBoxClicked);
    const QRect cell = c.levels->visualRect(c.levels->model()->index(0, 1));
    QTest::mouseClick(c.levels->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.front().at(0).toInt(), 0);
    EXPECT_EQ(c.levels->GetCellCheck(0, 1), 0);
    dialog.SetActivePage(kPageCatalogClasses);
    // The Kernel row is disabled: a click changes nothing.
    QTest::mouseClick(c.catalogClasses->viewport(), Qt::LeftButton, {},
                      c.catalogClasses->visualRect(c.catalogClasses->model()->index(0, 1)).center());
    EXPECT_EQ(c.catalogClasses->GetCellCheck(0, 1), 1);
    dialog.SetActivePage(kPageSearch);
    dialog.findChild<QPushButton*>("ResetSearchHistory")->click();
    EXPECT_EQ(host.cleared, 1);
    tqc::testing::SaveScreenshot(dialog.grab().toImage(), "options_search_after_reset.png");
    dialog.ApplyPages();
    EXPECT_EQ(copy.snapToGrid, 1);
    EXPECT_EQ(copy.gridWidth, 50);
    EXPECT_EQ(copy.gridHeight, 2);
    EXPECT_EQ(copy.logging, 1);
    EXPECT_EQ(copy.logQuota, 0);
    EXPECT_EQ(copy.messageFilter[0], 0u);
    EXPECT_EQ(copy.catalogClassEnabled[0], 1u);
    // The general page was never opened: its values come back unchanged.
    EXPECT_EQ(copy.reloadDocs, settings.reloadDocs);
}

TEST_F(OptionsDlgTest, TheFiltersPageEditsTheCopyAndMarksTheCurrentFilter)
{
    EditorSettings copy = CopyForOptions(settings);
    COptionsDlg dialog(copy, kernel.GetKernel(), console, presenter, &host, kPageFilters);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const auto& c = dialog.GetControls();
    const int builtIn = copy.filters.GetCount();
    EXPECT_TRUE(c.filters->item(copy.currentFilter)->text().endsWith("\t<SELECTED>"));
    // A built-in filter: shown, not editable; "-" only beeps.
    c.filters->setCurrentRow(0);
    EXPECT_FALSE(c.filterName->isEnabled());
    EXPECT_FALSE(c.exclude->isEnabled());
    dialog.RemoveFilter();
    EXPECT_EQ(copy.filters.GetCount(), builtIn);
    // "+" adds "New Filter 1" at the end, selected and editable; the loaded catalogs are available.
    dialog.AddFilter();
    ASSERT_EQ(copy.filters.GetCount(), builtIn + 1);
    EXPECT_EQ(c.filters->currentRow(), builtIn);
    EXPECT_EQ(c.filterName->text(), "New Filter 1");
    EXPECT_TRUE(c.filterName->isEnabled());
    ASSERT_GT(c.available->count(), 0);
    const int available = c.available->count();
    c.available->setCurrentRow(0);
    dialog.AddCatalogToFilter();
    EXPECT_EQ(c.selected->count(), 1);
    EXPECT_EQ(c.available->count(), available - 1);
    // "Selected Catalogs" shows identifiers, "Available Catalogs" display names.
    EXPECT_EQ(copy.filters.GetAt(builtIn).GetCatalogs().front().GetString(), c.selected->item(0)->text().toStdString());
    // "Sel." moves the mark; removing the current filter makes the first one current.
    dialog.SelectCurrentFilter();
    EXPECT_EQ(copy.currentFilter, builtIn);
    EXPECT_TRUE(c.filters->item(builtIn)->text().endsWith("\t<SELECTED>"));
    // A name already taken is refused with 30036 and the name stays.
    c.filterName->setText(QString::fromUtf8(copy.filters.GetAt(1).GetName().GetString()));
    emit c.filterName->editingFinished();
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_NE(presenter.boxes[0].find("Duplicate filter name specified"), std::string::npos);
    EXPECT_STREQ(copy.filters.GetAt(builtIn).GetName().GetString(), "New Filter 1");
    // Differing only in case is another name.
    c.filterName->setText(QString::fromUtf8(copy.filters.GetAt(1).GetName().GetString()).toUpper());
    emit c.filterName->editingFinished();
    EXPECT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(QString::fromUtf8(copy.filters.GetAt(builtIn).GetName().GetString()), c.filterName->text());
    tqc::testing::SaveScreenshot(dialog.grab().toImage(), "options_filters_user.png");
    c.filters->setCurrentRow(builtIn);
    dialog.RemoveFilter();
    EXPECT_EQ(copy.filters.GetCount(), builtIn);
    EXPECT_EQ(copy.currentFilter, 0);
    // The application's own list was never touched.
    EXPECT_EQ(settings.filters.GetCount(), builtIn);
}

TEST_F(OptionsDlgTest, TheLevelColoursKeepTheDefaultAsDefaultAndComeBackAsTheTable)
{
    EditorSettings copy = CopyForOptions(settings);
    copy.messageColors = {1, 2, 3, 4, 5};
    COptionsDlg dialog(copy, kernel.GetKernel(), console, presenter, &host, kPageMessages);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    CTQListCtrl* levels = dialog.GetControls().levels;
    EXPECT_EQ(levels->Cells().Cell(2, 0)->textColour, 3u);
    // "Default Windows Color" on the Message row stores the default itself.
    levels->setCurrentItem(levels->topLevelItem(1));
    dialog.findChild<QPushButton*>("DefaultWindowColour")->click();
    EXPECT_EQ(copy.messageColors[1], kSystemTextColor);
    EXPECT_EQ(levels->Cells().Cell(1, 0)->textColour, kDefaultColour);
    dialog.findChild<QPushButton*>("SetDefaultColours")->click();
    EXPECT_EQ(copy.messageColors, (std::array<std::uint32_t, 5>{0x808080, kSystemTextColor, 0xFF0000, 0x0000FF, 0xFF00FF}));
    EXPECT_EQ(levels->Cells().Cell(4, 0)->textColour, 0xFF00FFu);
    // The shown flags are not touched by the colours.
    EXPECT_EQ(levels->GetCellCheck(0, 1), 1);
}

TEST_F(OptionsDlgTest, TheKernelPageWritesOnlyWhenEditedAndWarnsOnce)
{
    {
        EditorSettings copy = CopyForOptions(settings);
        COptionsDlg dialog(copy, kernel.GetKernel(), console, presenter, &host, kPageKernel);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.ApplyPages();
        EXPECT_TRUE(presenter.boxes.empty());
    }
    EditorSettings copy = CopyForOptions(settings);
    COptionsDlg dialog(copy, kernel.GetKernel(), console, presenter, &host, kPageKernel);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    CTQProperty* edited = nullptr;
    for (CTQProperty* p : dialog.KernelSet().GetProperties())
        if (p->GetKind() == CTQProperty::pkInteger) {
            edited = p;
            break;
        }
    ASSERT_NE(edited, nullptr);
    const std::int32_t value = edited->GetValue().GetInt() + 1;
    edited->SetValue(CTQValue(static_cast<long>(value)), nullptr);
    EXPECT_TRUE(dialog.IsKernelModified());
    dialog.ApplyPages();
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_NE(presenter.boxes[0].find("Some kernel properties were changed"), std::string::npos);
    EXPECT_EQ(kernel.GetServices()->GetPropertyInt("kernel", edited->GetName().GetString()), value);
    EXPECT_TRUE(presenter.types[0] == MB_ICONWARNING);
}

TEST_F(OptionsDlgTest, AnEditSavesTheWholeSetWith30149AndTheResetBringsTheDefaultsBackWith30149)
{
    const std::string file = s_folder->folder / "kernel_properties.qevl";
    const bool existed = fs::exists(file);
    const std::string kept = existed ? ReadFile(file) : std::string();
    Qev::IKernelServices* services = kernel.GetServices();
    // The defaults to start from, whatever an earlier test saved.
    kernel.GetKernel()->DefineKernelProperties();
    std::int32_t initial = 0;
    CTQProperty* edited = nullptr;
    std::int32_t value = 0;
    std::string editedName;
    std::vector<std::string> names;
    {
        EditorSettings copy = CopyForOptions(settings);
        COptionsDlg dialog(copy, kernel.GetKernel(), console, presenter, &host, kPageKernel);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (CTQProperty* p : dialog.KernelSet().GetProperties()) {
            names.emplace_back(p->GetName().GetString());
            if (!edited && p->GetKind() == CTQProperty::pkInteger)
                edited = p;
        }
        ASSERT_NE(edited, nullptr);
        editedName = edited->GetName().GetString();
        initial = edited->GetValue().GetInt();
        value = initial + 7;
        edited->SetValue(CTQValue(static_cast<long>(value)), nullptr);
        dialog.ApplyPages();
        // One warning; the saved file holds every shown property, the edited one with its value.
        ASSERT_EQ(presenter.boxes.size(), 1u);
        EXPECT_EQ(presenter.boxes[0], "Qevra Warning|" + FormatString(30149));
        const std::string saved = ReadFile(file);
        for (const std::string& name : names)
            EXPECT_NE(saved.find(name), std::string::npos) << name;
        EXPECT_EQ(services->GetPropertyInt("kernel", editedName.c_str()), value);
    }
    // Reset Kernel Properties: the question (No the default), then on Yes the defaults and 30149 again.
    presenter.answer = IDYES;
    kernel.ResetKernelProperties();
    ASSERT_EQ(presenter.boxes.size(), 3u);
    EXPECT_EQ(presenter.boxes[1], "Qevra Question|" + FormatString(30153));
    EXPECT_EQ(presenter.types[1], MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
    EXPECT_EQ(presenter.boxes[2], "Qevra Warning|" + FormatString(30149));
    EXPECT_EQ(presenter.types[2], static_cast<unsigned>(MB_ICONWARNING));
    EXPECT_EQ(services->GetPropertyInt("kernel", editedName.c_str()), initial);
    // The page opened again shows the default.
    EditorSettings copy = CopyForOptions(settings);
    COptionsDlg again(copy, kernel.GetKernel(), console, presenter, &host, kPageKernel);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    const CTQProperty* shown = nullptr;
    for (CTQProperty* p : again.KernelSet().GetProperties())
        if (editedName == p->GetName().GetString())
            shown = p;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetValue().GetInt(), initial);
    tqc::testing::SaveScreenshot(again.grab().toImage(), "options_kernel_after_reset.png");
    if (existed)
        std::ofstream(file) << kept;
    else
        fs::remove(file);
}

// Two True/False rows of the kernel page, each chosen from its list with the
// mouse and with the keys as a user chooses: OK gives the kernel the items
// chosen, and its saved file holds them.
TEST_F(OptionsDlgTest, TheKernelPagesDropDownRowsTakeTheItemChosenWithTheMouseOrTheKeys)
{
    const std::string file = s_folder->folder / "kernel_properties.qevl";
    const bool existed = fs::exists(file);
    const std::string kept = existed ? ReadFile(file) : std::string();
    Qev::IKernelServices* services = kernel.GetServices();
    kernel.GetKernel()->DefineKernelProperties();
    using tqc::testing::ChosenWith;
    struct Case {
        const char* name;
        ChosenWith way;
    } cases[] = {{"log_console", ChosenWith::Mouse}, {"log_file", ChosenWith::Keys},
                 {"log_console", ChosenWith::Keys}, {"log_file", ChosenWith::Mouse}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.way == ChosenWith::Mouse ? " with the mouse" : " with the keys"));
        const bool before = services->GetPropertyBool("kernel", c.name);
        EditorSettings copy = CopyForOptions(settings);
        COptionsDlg dialog(copy, kernel.GetKernel(), console, presenter, &host, kPageKernel);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        CTQPropertyCtrl& control = *dialog.GetControls().kernelProperties;
        tqc::CTQPropTreeItem* row = control.GetItemFromProperty(dialog.KernelSet().GetProperty(c.name));
        ASSERT_NE(row, nullptr);
        const std::string chosen = tqc::testing::ChooseInRow(control, *row, before ? "False" : "True", c.way, 15000);
        ASSERT_FALSE(chosen.empty());
        EXPECT_EQ(dialog.KernelSet().GetProperty(c.name)->GetValue().GetBool(), !before);
        EXPECT_TRUE(dialog.IsKernelModified());
        dialog.ApplyPages();
        EXPECT_EQ(services->GetPropertyBool("kernel", c.name), !before);
        // The saved file: the property's element with the new value.
        const std::string saved = ReadFile(file);
        const std::size_t at = saved.find(std::string(">") + c.name + "<");
        ASSERT_NE(at, std::string::npos) << saved;
        const std::size_t value = saved.find("<value>", at);
        ASSERT_NE(value, std::string::npos) << saved.substr(at, 400);
        EXPECT_EQ(saved.substr(value, 8), std::string("<value>") + (before ? "0" : "1")) << saved.substr(at, 400);
    }
    kernel.GetKernel()->DefineKernelProperties();
    if (existed)
        std::ofstream(file) << kept;
    else
        fs::remove(file);
}

TEST_F(OptionsDlgTest, AKernelPropertyFileThatCannotBeWrittenGivesTheErrorAndNoWarning)
{
    // A folder where the kernel's property file goes.
    const std::string file = s_folder->folder / "kernel_properties.qevl";
    const bool existed = fs::exists(file);
    const std::string kept = existed ? ReadFile(file) : std::string();
    fs::remove(file);
    fs::create_directory(file);
    EditorSettings copy = CopyForOptions(settings);
    COptionsDlg dialog(copy, kernel.GetKernel(), console, presenter, &host, kPageKernel);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    CTQProperty* edited = nullptr;
    for (CTQProperty* p : dialog.KernelSet().GetProperties())
        if (p->GetKind() == CTQProperty::pkBoolean)
            edited = p;
    ASSERT_NE(edited, nullptr);
    const bool value = !edited->GetValue().GetBool();
    edited->SetValue(CTQValue(value), nullptr);
    dialog.ApplyPages();
    fs::remove(file);
    if (existed)
        std::ofstream(file) << kept;
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_NE(presenter.boxes[0].find("Error saving kernel properties"), std::string::npos) << presenter.boxes[0];
    EXPECT_EQ(presenter.types[0], MB_ICONERROR);
    // The value written stays in the kernel.
    EXPECT_EQ(kernel.GetServices()->GetPropertyBool("kernel", edited->GetName().GetString()), value);
}

TEST_F(OptionsDlgTest, TheDevicePageKeepsTheAliasesOfClassesItDoesNotShow)
{
    Qev::IDeviceMapper* mapper = kernel.GetKernel()->GetDeviceMapper();
    ASSERT_NE(mapper, nullptr);
    // A class of a catalog not loaded at this start, with its aliases.
    mapper->AddPhysicalDevice("absent_catalog", "camera", "usb-1");
    mapper->MapVirtualDevice("absent_catalog", "camera", "usb-1", "front");
    mapper->MapVirtualDevice("absent_catalog", "camera", "usb-1", "back");
    EditorSettings copy = CopyForOptions(settings);
    COptionsDlg dialog(copy, kernel.GetKernel(), console, presenter, &host, kPageDeviceMapping);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.ApplyPages();
    EXPECT_STREQ(mapper->GetPhysicalDevice("absent_catalog", "camera", "front"), "usb-1");
    EXPECT_STREQ(mapper->GetPhysicalDevice("absent_catalog", "camera", "back"), "usb-1");
    const std::string saved = ReadFile(s_folder->folder / "device_map.qevl");
    EXPECT_NE(saved.find("front"), std::string::npos) << saved;
    EXPECT_NE(saved.find("back"), std::string::npos) << saved;
}

}  // namespace options_dlg_test
}  // namespace qev::editor::testing

namespace qev::editor::testing {
namespace options_dlg_test {

class ShowOptionsTest : public EditorKernelTest {
 protected:
    void SetUp() override
    {
        store.Open(std::string(s_folder->folder / "options_settings.xml").c_str(), true);
        app = std::make_unique<CQevraGUIApp>(platform, factory, &store);
        app->SetKernelLibraryPath(s_folder->kernel);
        ASSERT_TRUE(app->InitInstance());
    }
    void TearDown() override { app->ExitInstance(); }
    StandInPlatform platform;
    StandInFactory factory;
    CTQXmlSettings store;
    SearchHost host;
    std::unique_ptr<CQevraGUIApp> app;
};

// What the pages of the editor's own settings show, every page opened.
std::vector<std::string> Shown(COptionsDlg& dialog)
{
    for (int page = 0; page < kOptionsPageCount; ++page)
        dialog.SetActivePage(page);
    const COptionsDlg::Controls& c = dialog.GetControls();
    std::vector<std::string> out;
    const auto add = [&](const char* what, const QString& value) { out.push_back(what + (": " + value.toStdString())); };
    for (const QCheckBox* box : c.general)
        add("general", box->text() + QString::number(box->isChecked()));
    add("snap", QString::number(c.snap->isChecked()));
    add("show grid", QString::number(c.showGrid->isChecked()));
    add("grid", QString("%1x%2").arg(c.gridWidth->value()).arg(c.gridHeight->value()));
    add("orientation", c.orientation->currentText());
    QStringList filters;
    for (int i = 0; i < c.filters->count(); ++i)
        filters.push_back(c.filters->item(i)->text());
    add("filters", filters.join('|'));
    for (int row = 0; row < 5; ++row)
        add("level shown", QString::number(c.levels->GetCellCheck(row, 1)));
    add("logging", QString::number(c.logging->isChecked()));
    add("log folder", c.logFolder->text());
    add("log quota", QString::number(c.logQuota->value()));
    for (const QCheckBox* box : c.search)
        add("search", box->text() + QString::number(box->isChecked()));
    add("thread priority", c.threadPriority->currentText());
    add("profiling", QString::number(c.profiling->isChecked()));
    add("profiling reset", QString::number(c.profilingReset->isChecked()));
    for (int row = 0; row < 3; ++row)
        add("catalog classes", QString::number(c.catalogClasses->GetCellCheck(row, 1)));
    return out;
}

TEST_F(ShowOptionsTest, EachPagesValuesAreShownAgainAfterARestart)
{
    const std::string logs = s_folder->folder.MakeFolder("options_logs");
    std::vector<std::string> before, edited;
    // Every value of every page of the editor's own settings changed, OK.
    ShowOptions(*app, kPageGeneral, host, [&](COptionsDlg& dialog) {
        dialog.show();
        before = Shown(dialog);
        const COptionsDlg::Controls& c = dialog.GetControls();
        for (QCheckBox* box : c.general)
            box->setChecked(!box->isChecked());
        c.snap->setChecked(!c.snap->isChecked());
        c.showGrid->setChecked(!c.showGrid->isChecked());
        c.gridWidth->setValue(c.gridWidth->value() == 17 ? 18 : 17);
        c.gridHeight->setValue(c.gridHeight->value() == 9 ? 8 : 9);
        c.orientation->setCurrentIndex((c.orientation->currentIndex() + 1) % c.orientation->count());
        dialog.AddFilter();
        dialog.SelectCurrentFilter();
        for (int row = 0; row < 5; ++row)
            c.levels->SetCellCheck(row, 1, row % 2);
        c.logging->setChecked(true);
        c.logFolder->setText(QString::fromStdString(logs));
        c.logQuota->setValue(c.logQuota->value() == 777 ? 778 : 777);
        for (QCheckBox* box : c.search)
            box->setChecked(!box->isChecked());
        c.threadPriority->setCurrentIndex((c.threadPriority->currentIndex() + 1) % c.threadPriority->count());
        c.profilingReset->setChecked(!c.profilingReset->isChecked());
        c.catalogClasses->SetCellCheck(1, 1, 0);
        edited = Shown(dialog);
        return int(QDialog::Accepted);
    });
    ASSERT_EQ(before.size(), edited.size());
    // Each single value changed (the lists only in some of their entries; the
    // profiler left as it is).
    for (std::size_t i = 0; i < before.size(); ++i) {
        const bool inList = before[i].rfind("level", 0) == 0 || before[i].rfind("catalog", 0) == 0
                            || before[i].rfind("profiling: ", 0) == 0;
        if (!inList) {
            EXPECT_NE(before[i], edited[i]) << i;
        }
    }
    EXPECT_NE(before, edited);
    // Shut down, the store written and read again, a new start.
    app->ExitInstance();
    store.Close();
    store.Open(std::string(s_folder->folder / "options_settings.xml").c_str(), false);
    app = std::make_unique<CQevraGUIApp>(platform, factory, &store);
    app->SetKernelLibraryPath(s_folder->kernel);
    ASSERT_TRUE(app->InitInstance());
    std::vector<std::string> again;
    ShowOptions(*app, kPageGeneral, host, [&](COptionsDlg& dialog) {
        dialog.show();
        again = Shown(dialog);
        tqc::testing::SaveScreenshot(dialog.grab().toImage(), "options_after_restart.png");
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(again, edited);
}

TEST_F(ShowOptionsTest, SelectNoneKeepsTheKernelRowAndAChangeAsksForARestart)
{
    const std::string restart = "Qevra Warning|" + FormatString(30050);
    const auto press = [&](const char* button) {
        return ShowOptions(*app, kPageCatalogClasses, host, [&](COptionsDlg& dialog) {
            dialog.show();
            for (QPushButton* b : dialog.findChildren<QPushButton*>())
                if (b->text() == button)
                    b->click();
            return int(QDialog::Accepted);
        });
    };
    const auto restarts = [&] { return std::count(platform.presenter.boxes.begin(), platform.presenter.boxes.end(), restart); };
    struct Case {
        std::array<std::uint32_t, 3> stored;
        const char* button;
        std::array<std::uint32_t, 3> after;
        long restarts;
    } cases[] = {
        {{0, 1, 1}, "Select None", {0, 0, 0}, 1},  // the Kernel row as stored
        {{1, 1, 0}, "Select None", {1, 0, 0}, 1},
        {{1, 0, 0}, "Select None", {1, 0, 0}, 0},  // nothing changed: no question of a restart
        {{0, 0, 1}, "Select All", {0, 1, 1}, 1},
    };
    for (const Case& c : cases) {
        app->GetSettings().catalogClassEnabled = c.stored;
        const long before = restarts();
        EXPECT_EQ(press(c.button), QDialog::Accepted);
        EXPECT_EQ(app->GetSettings().catalogClassEnabled, c.after) << c.button << c.stored[0] << c.stored[1];
        EXPECT_EQ(restarts() - before, c.restarts) << c.button << c.stored[0] << c.stored[1];
    }
}

TEST_F(ShowOptionsTest, OkAppliesCancelKeepsAndTheLastPageIsRememberedEitherWay)
{
    const int width = app->GetSettings().gridWidth;
    // Cancel: nothing changes but the page remembered.
    int result = ShowOptions(*app, kPageEditor, host, [&](COptionsDlg& dialog) {
        dialog.show();
        EXPECT_EQ(dialog.GetActiveIndex(), kPageEditor);
        dialog.GetControls().gridWidth->setValue(width == 33 ? 34 : 33);
        dialog.SetActivePage(kPageSearch);
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(app->GetSettings().gridWidth, width);
    EXPECT_EQ(app->GetSettings().lastOptSelectedPage, kPageSearch);
    // -1 opens on the last page; OK takes the values over.
    result = ShowOptions(*app, -1, host, [&](COptionsDlg& dialog) {
        dialog.show();
        EXPECT_EQ(dialog.GetActiveIndex(), kPageSearch);
        dialog.SetActivePage(kPageEditor);
        dialog.GetControls().snap->setChecked(true);
        dialog.GetControls().gridWidth->setValue(33);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(app->GetSettings().gridWidth, 33);
    EXPECT_EQ(app->GetSettings().lastOptSelectedPage, kPageEditor);
}

}  // namespace options_dlg_test
}  // namespace qev::editor::testing

#ifdef QEV_RECORDER_MODULE
namespace qev::editor::testing {
namespace options_dlg_test {

// A kernel with a catalog whose device class enumerates one recorder.
class DeviceMappingTest : public EditorKernelTest {
 protected:
    static void SetUpTestSuite()
    {
        EditorKernelTest::SetUpTestSuite();
        s_folder->Register(QEV_RECORDER_MODULE);
    }
    void SetUp() override
    {
        // Each test on an empty map, whatever the one before saved.
        fs::remove(s_folder->folder / "device_map.qevl");
        ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text;
    }
    void TearDown() override { kernel.Shutdown(); }
    // The dialog shown on the device page, its one class read.
    std::unique_ptr<COptionsDlg> OpenDevicePage(EditorSettings& copy)
    {
        auto dialog = std::make_unique<COptionsDlg>(copy, kernel.GetKernel(), console, presenter, &host, kPageDeviceMapping);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        EXPECT_EQ(dialog->DeviceMapping().classes.size(), 1u) << view.text;
        return dialog;
    }
    // The class's choice in the tree, and the alias text of its one device.
    static CTQProperty* RecorderChoice(COptionsDlg& dialog)
    {
        CTQProperty* choice = nullptr;
        for (CTQProperty* p : dialog.GetControls().devices->GetPropertySetCollection().front()->GetProperties())
            choice = p;
        return choice;
    }
    CEditorKernel kernel{console};
    SearchHost host;
};

// The physical device an alias of the recorder class is mapped to, "" for
// none (the mapper's look-up would give the default device for any name).
static std::string Deck(Qev::IDeviceMapper& mapper, const char* alias)
{
    std::string device;
    Qev::ICollection<Qev::IVirtualDeviceInfo>* entries = mapper.GetVirtualDevices();
    for (std::int32_t i = 0; entries && i < entries->GetSize(); ++i)
        if (const Qev::IVirtualDeviceInfo* info = entries->GetAt(i))
            if (std::string(info->GetCatalogID()) == "system" && std::string(info->GetClassID()) == "video_tape_recorder_device"
                && std::string(info->GetVirtualDeviceID()) == alias)
                device = info->GetPhysicalDeviceID();
    if (entries)
        entries->Destroy();
    return device;
}

// A recorder that came after the mapper looked for the class's devices (it
// found none, so the class has no default device yet) is shown chosen, the
// page says no error, and its OK maps the alias typed for it.
TEST_F(DeviceMappingTest, ADeviceThatCameAfterTheMapperLookedIsShownChosenWithoutAnError)
{
    void* module = ::dlopen(QEV_RECORDER_MODULE, RTLD_NOW);
    ASSERT_NE(module, nullptr) << ::dlerror();
    const auto setDevices = reinterpret_cast<void (*)(std::int32_t)>(::dlsym(module, "recorder_double_set_devices"));
    ASSERT_NE(setDevices, nullptr);
    Qev::IDeviceMapper* mapper = kernel.GetKernel()->GetDeviceMapper();
    setDevices(0);
    EXPECT_THROW(mapper->GetDefaultPhysicalDevice("system", "video_tape_recorder_device"), Qev::IException);
    setDevices(1);
    EditorSettings copy = CopyForOptions(settings);
    const std::size_t before = view.lines.size();
    {
        const std::unique_ptr<COptionsDlg> opened = OpenDevicePage(copy);
        COptionsDlg& dialog = *opened;
        EXPECT_TRUE(dialog.DeviceMapping().errors.empty()) << dialog.DeviceMapping().errors;
        ASSERT_EQ(dialog.DeviceMapping().classes.size(), 1u);
        const SDeviceClassEntry& shown = dialog.DeviceMapping().classes[0];
        EXPECT_FALSE(shown.absent);
        ASSERT_EQ(shown.devices.size(), 1u);
        EXPECT_EQ(shown.selected, 0);
        CTQProperty* choice = RecorderChoice(dialog);
        ASSERT_NE(choice, nullptr);
        choice->GetChildren().GetProperty("deck_a")->SetValue(CTQValue("late"), nullptr);
        dialog.ApplyPages();
    }
    EXPECT_EQ(Deck(*mapper, "late"), "deck_a");
    std::string written;
    for (std::size_t i = before; i < view.lines.size(); ++i)
        written += view.lines[i].text;
    EXPECT_EQ(written.find("Error"), std::string::npos) << written;
    EXPECT_TRUE(presenter.boxes.empty()) << (presenter.boxes.empty() ? "" : presenter.boxes.front());
    ::dlclose(module);
}

TEST_F(DeviceMappingTest, TheAliasesTypedAreSavedAndTheClassesNotShownKeepTheirs)
{
    Qev::IDeviceMapper* mapper = kernel.GetKernel()->GetDeviceMapper();
    mapper->MapVirtualDevice("absent_catalog", "camera", "usb-1", "front");
    mapper->MapVirtualDevice("system", "video_tape_recorder_device", "deck_a", "old");
    EditorSettings copy = CopyForOptions(settings);
    const std::unique_ptr<COptionsDlg> opened = OpenDevicePage(copy);
    COptionsDlg& dialog = *opened;
    ASSERT_EQ(dialog.DeviceMapping().classes.size(), 1u);
    const SDeviceClassEntry& shown = dialog.DeviceMapping().classes[0];
    EXPECT_EQ(shown.classID, "video_tape_recorder_device");
    ASSERT_EQ(shown.devices.size(), 1u);
    EXPECT_EQ(shown.devices[0].id, "deck_a");
    EXPECT_EQ(shown.devices[0].aliases, "old");
    // The tree: the catalog's category, the class's choice, the device's alias text.
    CTQProperty* choice = RecorderChoice(dialog);
    ASSERT_NE(choice, nullptr);
    EXPECT_NE(dialog.GetControls().devices->GetItemFromProperty(choice), nullptr);
    CTQProperty* aliases = choice->GetChildren().GetProperty("deck_a");
    EXPECT_STREQ(aliases->GetValue().GetString(), "old");
    tqc::testing::SaveScreenshot(dialog.grab().toImage(), "options_device_mapping_recorder.png");
    aliases->SetValue(CTQValue(" ;deck one;  tape ;;"), nullptr);
    dialog.ApplyPages();
    EXPECT_STREQ(mapper->GetPhysicalDevice("system", "video_tape_recorder_device", "deck one"), "deck_a");
    EXPECT_STREQ(mapper->GetPhysicalDevice("system", "video_tape_recorder_device", "tape"), "deck_a");
    // Mapped themselves, not found through the default device; "old" is gone.
    EXPECT_EQ(Deck(*mapper, "deck one"), "deck_a");
    EXPECT_EQ(Deck(*mapper, "tape"), "deck_a");
    EXPECT_EQ(Deck(*mapper, "old"), "");
    // The saved map against the stored one: "old" replaced, the absent catalog's alias kept.
    const std::string saved = ReadFile(s_folder->folder / "device_map.qevl");
    if (const char* dump = std::getenv("QEV_DEVICE_MAP_DUMP"))
        std::ofstream(dump) << saved;
    EXPECT_EQ(saved, ReadFile(std::string(QEV_OPTIONS_TEST_DATA) + "/device_map_after_apply.qevl"));
    // Opened again, the page shows the aliases joined with "; ".
    COptionsDlg again(copy, kernel.GetKernel(), console, presenter, &host, kPageDeviceMapping);
    EXPECT_EQ(again.DeviceMapping().classes[0].devices[0].aliases, "deck one; tape");
}

TEST_F(DeviceMappingTest, AClearedAliasTextRemovesItsMappingsAndAnAliasOfTwoDevicesNamesTheLater)
{
    Qev::IDeviceMapper* mapper = kernel.GetKernel()->GetDeviceMapper();
    for (const char* left : {"old", "deck one", "tape", "deck \xff one"})
        mapper->RemoveVirtualDevice("system", "video_tape_recorder_device", left);
    mapper->MapVirtualDevice("system", "video_tape_recorder_device", "deck_a", "first");
    mapper->MapVirtualDevice("system", "video_tape_recorder_device", "deck_a", "second");
    // Through the page: the alias text cleared, OK; both mappings gone.
    {
        EditorSettings copy = CopyForOptions(settings);
        const std::unique_ptr<COptionsDlg> dialog = OpenDevicePage(copy);
        ASSERT_EQ(dialog->DeviceMapping().classes.size(), 1u);
        EXPECT_EQ(dialog->DeviceMapping().classes[0].devices[0].aliases, "first; second");
        CTQProperty* choice = RecorderChoice(*dialog);
        ASSERT_NE(choice, nullptr);
        CTQProperty* aliases = choice->GetChildren().GetProperty("deck_a");
        ASSERT_NE(aliases, nullptr);
        aliases->SetValue(CTQValue(""), nullptr);
        dialog->ApplyPages();
        EXPECT_EQ(Deck(*mapper, "first"), "");
        EXPECT_EQ(Deck(*mapper, "second"), "");
        EXPECT_TRUE(presenter.boxes.empty());
    }
    // The page's Apply on a class of two devices, as the enumerator orders them.
    struct Case {
        const char* a;
        const char* b;
        const char* alias;
        const char* device;
    } cases[] = {
        {"shared", "shared", "shared", "deck_b"},  // the later device takes it
        {"x; shared", "shared ; y", "shared", "deck_b"},
        {"shared", "", "shared", "deck_a"},
        {"", "", "shared", ""},
        {" ; ", "b1;;", "b1", "deck_b"},
    };
    for (const Case& c : cases) {
        SDeviceMapping mapping;
        mapping.classes.push_back({"system", "System", "video_tape_recorder_device", "Recorder",
                                   {{"deck_a", "Deck A", c.a}, {"deck_b", "Deck B", c.b}}, 0});
        ApplyDeviceMapping(mapping, *kernel.GetKernel(), console, presenter);
        EXPECT_EQ(Deck(*mapper, c.alias), c.device) << c.a << " | " << c.b;
        EXPECT_STREQ(mapper->GetDefaultPhysicalDevice("system", "video_tape_recorder_device"), "deck_a");
    }
    EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(DeviceMappingTest, AliasesThatAreNoUtf8ComeBackByteForByteAfterOk)
{
    Qev::IDeviceMapper* mapper = kernel.GetKernel()->GetDeviceMapper();
    const std::string shownAlias = "deck \xff one";
    // What the test before may have saved into the shared kernel folder.
    for (const char* left : {"old", "deck one", "tape"})
        mapper->RemoveVirtualDevice("system", "video_tape_recorder_device", left);
    mapper->MapVirtualDevice("absent_\xfe\xc3", "camera", "usb-1", "fr\xe9nt");
    mapper->MapVirtualDevice("system", "video_tape_recorder_device", "deck_a", shownAlias.c_str());
    EditorSettings copy = CopyForOptions(settings);
    const std::unique_ptr<COptionsDlg> opened = OpenDevicePage(copy);
    COptionsDlg& dialog = *opened;
    ASSERT_EQ(dialog.DeviceMapping().classes.size(), 1u);
    EXPECT_EQ(dialog.DeviceMapping().classes[0].devices[0].aliases, shownAlias);
    tqc::testing::SaveScreenshot(dialog.grab().toImage(), "options_device_mapping_not_utf8.png");
    dialog.ApplyPages();
    EXPECT_STREQ(mapper->GetPhysicalDevice("system", "video_tape_recorder_device", shownAlias.c_str()), "deck_a");
    EXPECT_STREQ(mapper->GetPhysicalDevice("absent_\xfe\xc3", "camera", "fr\xe9nt"), "usb-1");
    const std::string saved = ReadFile(s_folder->folder / "device_map.qevl");
    EXPECT_NE(saved.find("<id>deck \xff one</id>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<catalog_id>absent_\xfe\xc3</catalog_id>"), std::string::npos) << saved;
}

}  // namespace options_dlg_test
}  // namespace qev::editor::testing
#endif

#ifdef QEV_SYSTEM_MODULE
namespace qev::editor::testing {
namespace options_dlg_test {

// A kernel with the system catalog, whose device classes (sound cards, MIDI
// ports, file players ...) find no device on a machine without them.
class AbsentDevicesTest : public EditorKernelTest {
 protected:
    static void SetUpTestSuite()
    {
        EditorKernelTest::SetUpTestSuite();
        s_folder->Register(QEV_BASE_DATATYPES_MODULE);
        s_folder->Register(QEV_SYSTEM_MODULE);
    }
    void SetUp() override
    {
        fs::remove(s_folder->folder / "device_map.qevl");
        ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text;
    }
    void TearDown() override { kernel.Shutdown(); }
    CEditorKernel kernel{console};
    SearchHost host;
};

// The device page lists a class without devices as absent, with nothing to
// choose; neither the page nor its OK writes an error or asks anything.
TEST_F(AbsentDevicesTest, AClassWithoutDevicesIsListedAbsentWithoutAnError)
{
    EditorSettings copy = CopyForOptions(settings);
    const std::size_t before = view.lines.size();
    COptionsDlg dialog(copy, kernel.GetKernel(), console, presenter, &host, kPageDeviceMapping);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    int absent = 0;
    for (const SDeviceClassEntry& c : dialog.DeviceMapping().classes) {
        if (!c.absent)
            continue;
        ++absent;
        EXPECT_TRUE(c.devices.empty()) << c.classID;
        EXPECT_EQ(c.selected, -1) << c.classID;
        CTQProperty* row = dialog.GetControls().devices->GetPropertySetCollection().front()->Find(c.classID.c_str());
        ASSERT_NE(row, nullptr) << c.classID;
        EXPECT_STREQ(row->GetValue().GetString(), "Absent") << c.classID;
        EXPECT_FALSE(row->IsEnabled()) << c.classID;
        EXPECT_NE(dialog.GetControls().devices->GetItemFromProperty(row), nullptr) << c.classID;
    }
    EXPECT_GT(absent, 0) << "no device class of the system catalog is absent here";
    EXPECT_TRUE(dialog.DeviceMapping().errors.empty()) << dialog.DeviceMapping().errors;
    tqc::testing::SaveScreenshot(dialog.grab().toImage(), "options_device_mapping_absent.png");
    dialog.ApplyPages();
    std::string written;
    for (std::size_t i = before; i < view.lines.size(); ++i)
        written += view.lines[i].text;
    EXPECT_EQ(written.find("Error"), std::string::npos) << written;
    EXPECT_TRUE(presenter.boxes.empty()) << (presenter.boxes.empty() ? "" : presenter.boxes.front());
}

}  // namespace options_dlg_test
}  // namespace qev::editor::testing
#endif
