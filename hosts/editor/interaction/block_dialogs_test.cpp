// The About box and the dialogs of a block's own windows on a display, with
// the real kernel: the window tests' info block makes its windows through the
// hosted window backend that this process (the host) has loaded.
#include "hosts/editor/interaction/block_dialogs.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QScreen>
#include <QtTest/QTest>

#ifdef QEV_LEGACY_MODULE
#include "catalogs/legacy/com/legacy_interfaces.h"
#include "catalogs/legacy/testing/kernel_checks.h"
#include "catalogs/legacy/testing/test_components.h"
#endif
#include "common/threads/platform/win32_api.h"
#include "hosts/controls/button.h"
#include "hosts/controls/testing/screenshots.h"
#include "hosts/editor/bars/property_bar.h"
#include "hosts/editor/interaction/description_texts.h"
#include "hosts/editor/core/editor_kernel.h"
#include "hosts/editor/core/testing_kernel.h"
#include "hosts/editor/interaction/hyperlink.h"
#include "hosts/editor/interaction/interaction_resources.h"
#include "hosts/editor/widgets/text_viewer.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IKernel.h"
#include "qev/IPatch.h"

namespace qev::editor {
namespace {

using testing::EditorKernelTest;

QImage ScreenOf(const QWidget& window)
{
    QApplication::processEvents();
    return window.screen()->grabWindow(0, window.frameGeometry().x(), window.frameGeometry().y(),
                                       window.frameGeometry().width(), window.frameGeometry().height())
        .toImage();
}

class BlockDialogsTest : public EditorKernelTest {
 protected:
    static void SetUpTestSuite()
    {
        EditorKernelTest::SetUpTestSuite();
        s_folder->Register(QEV_FIXTURE_MODULE);
#ifdef QEV_LEGACY_MODULE
        // A component of the previous generation with a settings dialog of the
        // platform's controls, registered as its installer would.
        namespace lt = Qev::legacy::testing;
        lt::RegisterForTheProgram(
            {{lt::kScalarClsid, {Qev::legacy::com::CATID_LegacyDatatypes}, "Sorvel.Datatypes.Scalar.1", "",
              lt::Component("scalar.dll")},
             {lt::kDialogClsid, {Qev::legacy::com::CATID_LegacyBlocks}, "Sorvel.Imaging.Threshold.1", "Imaging",
              lt::Component("threshold.dll")}});
        s_folder->Register(QEV_LEGACY_MODULE);
#endif
        // The host's window backend module, as the editor loads it.
        ASSERT_NE(::dlopen(QEV_QT_BACKEND, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE), nullptr) << ::dlerror();
    }
    void SetUp() override
    {
        kernel = std::make_unique<CEditorKernel>(console);
        ASSERT_TRUE(kernel->Start(s_folder->kernel, settings)) << view.text;
        patch = Qev::counted_ref<Qev::IPatch>(kernel->GetKernel()->CreatePatch());
        mainWindow.resize(500, 400);
        mainWindow.move(0, 0);
        mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    }
    void TearDown() override
    {
        about.Close();
        custom.Close();
        QApplication::processEvents();
        patch = {};
        kernel->Shutdown();
    }
    Qev::IBlockLayoutOperations* Layout(const char* catalog, const char* classID, const char* label)
    {
        Qev::IBlock* block = kernel->GetServices()->CreateBlock(catalog, classID);
        EXPECT_NE(block, nullptr) << classID;
        if (!block) return nullptr;
        auto& operations = dynamic_cast<Qev::IBlockOperations&>(*block);
        operations.InitInstance(nullptr, nullptr, nullptr);
        patch->AddBlock(block, label);
        return dynamic_cast<Qev::IBlockLayoutOperations*>(operations.GetLayout());
    }
    int OpenAboutDialogs() const
    {
        int count = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (dynamic_cast<CBlockAboutDlg*>(top) && top->isVisible()) ++count;
        return count;
    }

    std::unique_ptr<CEditorKernel> kernel;
    Qev::counted_ref<Qev::IPatch> patch;
    QWidget mainWindow;
    std::vector<std::string> reports;
    CBlockWindowSlot about{CBlockWindowSlot::Kind::About, [this](const std::string& text) { reports.push_back(text); }};
    CBlockWindowSlot custom{CBlockWindowSlot::Kind::Custom,
                            [this](const std::string& text) { reports.push_back(text); }};
};

TEST_F(BlockDialogsTest, TheAboutBoxShowsTheLoadersKernelVersion)
{
    ASSERT_NE(kernel->GetLoader(), nullptr);
    const std::string kernelVersion = kernel->GetLoader()->GetVersion();
    ASSERT_FALSE(kernelVersion.empty());
    CAboutDlg box(MakeAboutTexts("", "", "4.0.1", kernelVersion), &mainWindow);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.windowTitle(), QString("About Qevra Development Environment"));
    EXPECT_EQ(box.VersionText(1150), QString("4.0.1 <Dev>"));
    EXPECT_EQ(box.VersionText(1152).toStdString(), kernelVersion);
    EXPECT_EQ(box.VersionText(1153), QString("Standard Edition"));
    EXPECT_EQ(box.Link(2)->GetTarget(), QString("https://www.tenquil.com/qevra/support"));
    tqc::testing::SaveScreenshot(ScreenOf(box), "about_box.png");
}

// Credits... and License show the deciphered texts 155 and 156, which are
// the resources' source files; the banner and the emblem are the pictures.
TEST_F(BlockDialogsTest, TheAboutBoxShowsItsPicturesAndTheCreditsAndTheLicense)
{
    CAboutDlg box(MakeAboutTexts("", "", "4.0.1", "4.0.1"), &mainWindow);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    std::vector<QSize> pictures;
    for (const QLabel* label : box.findChildren<QLabel*>())
        if (!label->pixmap().isNull()) pictures.push_back(label->pixmap().size());
    EXPECT_EQ(pictures, (std::vector<QSize>{QSize(73, 246), QSize(48, 48)}));
    for (const auto& [button, title, file] :
         {std::tuple{box.CreditsButton(), "Credits", 155}, std::tuple{box.LicenseButton(), "License", 156}}) {
        SCOPED_TRACE(title);
        const QString folder = QString(QEV_INTERACTION_RESOURCES) + "/";
        QFile source(folder + (file == 155 ? "credits.txt" : "license.txt"));
        QFile stored(folder + QString("tq_scrambled_txt_%1.bin").arg(file));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        const QByteArray plain = source.readAll();
        // Stored enciphered, byte for byte as long as the text.
        EXPECT_EQ(stored.size(), plain.size());
        EXPECT_FALSE(stored.readAll().contains(QByteArray(title)));
        const QString expected = QString::fromUtf8(plain);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(InteractionText(file), expected);
        QString shownTitle, shownText;
        bool modal = false;
        QTimer::singleShot(0, [&, name = std::string(title)] {
            auto* viewer = dynamic_cast<CReadOnlyTextDlg*>(QApplication::activeModalWidget());
            if (!viewer) return;
            modal = viewer->isModal();
            shownTitle = viewer->windowTitle();
            shownText = viewer->TextControl()->toPlainText();
            QApplication::processEvents();
            tqc::testing::SaveScreenshot(viewer->grab().toImage(), "about_" + name + ".png");
            viewer->CloseButton()->click();
        });
        button->click();
        EXPECT_TRUE(modal);
        EXPECT_EQ(shownTitle, QString(title));
        // The viewer shows the text without the final line end.
        EXPECT_EQ(shownText.trimmed(), expected.trimmed());
    }
    tqc::testing::SaveScreenshot(ScreenOf(box), "about_box_pictures.png");
}

TEST_F(BlockDialogsTest, TheAboutWindowOpenedTwiceIsOneDialogFocused)
{
    Qev::IBlockLayoutOperations* layout = Layout("window_fixture", "info_window_block", "Info");
    ASSERT_NE(layout, nullptr);
    const QPoint centre = mainWindow.geometry().center();
    about.Open(*layout, &mainWindow, centre, "Info");
    ASSERT_TRUE(about.IsOpen()) << (reports.empty() ? "" : reports.front());
    CBlockWindowDialog* first = about.Dialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    about.Open(*layout, &mainWindow, centre, "Info");
    EXPECT_EQ(about.Dialog(), first);
    EXPECT_EQ(OpenAboutDialogs(), 1);
    EXPECT_TRUE(QTest::qWaitForWindowActive(first));
    EXPECT_EQ(first->windowTitle(), QString("About [Info]"));

    // The block's window fills the placeholder with the dialog's margins.
    QWidget* hosted = first->HostedWindow();
    ASSERT_NE(hosted, nullptr);
    EXPECT_EQ(hosted->parentWidget(), first);
    EXPECT_EQ(hosted->geometry(), QRect(5, 5, 260, 120));
    EXPECT_EQ(first->size(), QSize(260 + 5 + 4, 120 + 5 + 36));
    EXPECT_EQ(first->frameGeometry().center(), centre);
    tqc::testing::SaveScreenshot(ScreenOf(*first), "block_about_dialog.png");

    // The block lets its about window be sized: it follows, Close stays in the corner.
    EXPECT_TRUE(first->IsResizable());
    first->resize(first->width() + 60, first->height() + 40);
    QApplication::processEvents();
    EXPECT_EQ(hosted->size(), QSize(320, 160));
    const QRect close = static_cast<CBlockAboutDlg*>(first)->CloseButton()->geometry();
    EXPECT_EQ(first->width() - close.left(), 79);
    EXPECT_EQ(first->height() - close.top(), 31);
    tqc::testing::SaveScreenshot(ScreenOf(*first), "block_about_dialog_sized.png");
}

TEST_F(BlockDialogsTest, AReopenedAboutWindowHasThePlacementItWasClosedWith)
{
    Qev::IBlockLayoutOperations* layout = Layout("window_fixture", "info_window_block", "Info");
    ASSERT_NE(layout, nullptr);
    about.Open(*layout, &mainWindow, mainWindow.geometry().center(), "Info");
    ASSERT_TRUE(about.IsOpen());
    CBlockWindowDialog* dialog = about.Dialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->move(180, 140);
    dialog->resize(330, 200);
    QTest::qWait(50);
    const QRect placed = dialog->frameGeometry();
    QPointer<QWidget> hosted = dialog->HostedWindow();

    // The user closes it: the block's window goes, then the dialog.
    dialog->close();
    EXPECT_FALSE(about.IsOpen());
    EXPECT_TRUE(hosted.isNull());
    QApplication::processEvents();
    const std::string text = about.GetPlacementText();
    EXPECT_EQ(text.front(), '[') << text;

    about.Open(*layout, &mainWindow, mainWindow.geometry().center(), "Info");
    ASSERT_TRUE(about.IsOpen());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about.Dialog()));
    QTest::qWait(50);
    EXPECT_EQ(about.Dialog()->frameGeometry(), placed);
    EXPECT_EQ(about.Dialog()->HostedWindow()->size(), QSize(330 - 9, 200 - 41));

    // A text without all nine numbers leaves the record empty: the centre again.
    about.Close();
    about.SetPlacementText("[1;2;3]");
    const QPoint centre(400, 300);
    about.Open(*layout, &mainWindow, centre, "Info");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about.Dialog()));
    EXPECT_EQ(about.Dialog()->frameGeometry().center(), centre);
}

TEST_F(BlockDialogsTest, AnOpenWindowIsSavedAndReopenedWithItsPlacementByANewView)
{
    Qev::IBlockLayoutOperations* layout = Layout("window_fixture", "info_window_block", "Info");
    ASSERT_NE(layout, nullptr);
    // What a view keeps, its dialogs made on the main window.
    CQtBlockWindows windows(&mainWindow);
    CBlockWindowState state(BlockWindowKind::About);
    auto report = [this](const std::string& text) { reports.push_back(text); };
    // Never opened: nothing to save.
    EXPECT_TRUE(state.GuiStateEntries().empty());
    state.Open(&windows, report, *layout, {250, 200}, "Info");
    ASSERT_TRUE(state.IsOpen());
    QWidget* dialog = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (dynamic_cast<CBlockAboutDlg*>(top) && top->isVisible()) dialog = top;
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // Opened at the point of the canvas window.
    EXPECT_EQ(dialog->frameGeometry().center(), mainWindow.mapToGlobal(QPoint(250, 200)));
    dialog->move(150, 120);
    QTest::qWait(50);
    const QRect placed = dialog->frameGeometry();
    const auto saved = state.GuiStateEntries();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].first, "Private.AboutDlgPos");
    EXPECT_EQ(saved[1], (std::pair<std::string, std::string>{"Private.AboutDlgOpen", "1"}));

    // The view leaves the canvas; a new one reads what was saved and opens the window again.
    state.CloseForDetach();
    EXPECT_TRUE(state.ReopensOnAttach());
    EXPECT_FALSE(state.IsOpen());
    CBlockWindowState reopened(BlockWindowKind::About);
    reopened.LoadGuiState(saved[0].second, saved[1].second == "1");
    ASSERT_TRUE(reopened.ReopensOnAttach());
    reopened.Open(&windows, report, *layout, {10, 10}, "Info");
    ASSERT_TRUE(reopened.IsOpen());
    dialog = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (dynamic_cast<CBlockAboutDlg*>(top) && top->isVisible()) dialog = top;
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::qWait(50);
    EXPECT_EQ(dialog->frameGeometry(), placed);
    // Hidden with its canvas and shown again where it was.
    reopened.SetVisible(false);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(reopened.GuiStateEntries().at(1).second, "1");
    reopened.SetVisible(true);
    QTest::qWait(50);
    EXPECT_EQ(dialog->frameGeometry(), placed);
    reopened.Close();
    EXPECT_EQ(reopened.GuiStateEntries().at(1).second, "0");
    EXPECT_TRUE(reports.empty());
}

TEST_F(BlockDialogsTest, TheCustomWindowIsAFixedToolWindowItFills)
{
    Qev::IBlockLayoutOperations* layout = Layout("window_fixture", "info_window_block", "Info");
    ASSERT_NE(layout, nullptr);
    custom.Open(*layout, &mainWindow, mainWindow.geometry().center(), "Info");
    ASSERT_TRUE(custom.IsOpen());
    CBlockWindowDialog* dialog = custom.Dialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->windowTitle(), QString("[Info] Custom Properties"));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(dialog->HostedWindow()->geometry(), QRect(0, 0, 200, 90));
    EXPECT_EQ(dialog->size(), QSize(200, 90));
    EXPECT_FALSE(dialog->IsResizable());
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    tqc::testing::SaveScreenshot(ScreenOf(*dialog), "block_custom_window.png");
}

TEST_F(BlockDialogsTest, ABlockWithoutAWindowGivesTheErrorAndNoDialog)
{
    Qev::IBlockLayoutOperations* layout = Layout("kernel", "bang_generator", "Bang");
    ASSERT_NE(layout, nullptr);
    about.Open(*layout, &mainWindow, mainWindow.geometry().center(), "Bang");
    EXPECT_FALSE(about.IsOpen());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "Error creating the block about dialog.\n");
    EXPECT_EQ(OpenAboutDialogs(), 0);

    // After a failed opening the next one makes a new dialog.
    Qev::IBlockLayoutOperations* info = Layout("window_fixture", "info_window_block", "Info");
    ASSERT_NE(info, nullptr);
    about.Open(*info, &mainWindow, mainWindow.geometry().center(), "Info");
    EXPECT_TRUE(about.IsOpen());
    EXPECT_EQ(OpenAboutDialogs(), 1);
    EXPECT_EQ(reports.size(), 1u);
}

#ifdef QEV_LEGACY_MODULE
// A component's settings dialog is a window of the platform's controls, not a
// widget: the property bar's Custom Dialog button opens it in the tool window,
// which shows its controls; the component's edit enables its Apply button, a
// click on it applies the edit to the block, and the dialog closes with the
// editor still answering.
TEST_F(BlockDialogsTest, AComponentsSettingsDialogOpensFromThePropertyBarTakesAnEditAndCloses)
{
    namespace lt = Qev::legacy::testing;
    const std::string classID = Qev::legacy::com::GuidText(lt::kDialogClsid);
    Qev::IBlockLayoutOperations* layout = Layout("legacy", classID.c_str(), "Settings");
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(layout->HasCustomWindow());
    Qev::IBlock* block = patch->GetBlock("Settings");
    ASSERT_NE(block, nullptr);
    // The component's threshold as the block keeps it: its private data (the
    // double's 8 bytes, then the label).
    const auto privateData = [&] {
        Qev::ISerialize* data = dynamic_cast<Qev::IBlockOperations&>(*block).GetPrivateData();
        char* text = data ? data->SerializeAsText() : nullptr;
        const std::string copy = text ? text : "";
        if (text) data->FreeSerializeText(text);
        return copy;
    };
    const std::string before = privateData();
    EXPECT_EQ(before, "0x000000000000e03f");

    struct Host final : IPropertyBarHost {
        std::function<void()> open;
        bool GetSelectedBlock(SelectedBlock& selected) override
        {
            selected = SelectedBlock{};
            selected.showCustomDialog = open;
            return true;
        }
    } host;
    host.open = [&] { custom.Open(*layout, &mainWindow, mainWindow.geometry().center(), "Settings"); };
    CPropertyBar bar(host, nullptr, false);
    bar.resize(300, 400);
    bar.show();
    bar.UpdateCmdUI();
    CTQButton* button = bar.GetParamPage().GetButton(1005);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(custom.IsOpen());
    CBlockWindowDialog* dialog = custom.Dialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->windowTitle(), QString("[Settings] Custom Properties"));
    auto* shown = dynamic_cast<CPlatformDialogWidget*>(dialog->HostedWindow());
    ASSERT_NE(shown, nullptr);
    HWND settings = shown->Dialog();
    ASSERT_TRUE(IsWindow(settings));
    RECT client{};
    GetClientRect(settings, &client);
    EXPECT_EQ(shown->size(), QSize(static_cast<int>(client.right), static_cast<int>(client.bottom)));
    EXPECT_EQ(dialog->size(), shown->size());

    // The Apply button at its place, disabled until the component's edit.
    HWND apply = GetDlgItem(settings, 1);
    ASSERT_TRUE(apply);
    RECT outer{}, place{};
    GetWindowRect(settings, &outer);
    GetWindowRect(apply, &place);
    const QRect applyArea(static_cast<int>(place.left - outer.left), static_cast<int>(place.top - outer.top),
                          static_cast<int>(place.right - place.left), static_cast<int>(place.bottom - place.top));
    EXPECT_EQ(shown->ButtonAt(applyArea.center()), apply);
    EXPECT_EQ(shown->ButtonAt(QPoint(2, 2)), nullptr);
    const auto darkestOfLabel = [&] {
        QApplication::processEvents();
        const QRect label = applyArea.adjusted(2, 2, -2, -2);
        const QPoint at = shown->mapToGlobal(label.topLeft());
        const QImage picture =
            shown->screen()->grabWindow(0, at.x(), at.y(), label.width(), label.height()).toImage();
        int darkest = 255;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                darkest = std::min({darkest, c.red(), c.green(), c.blue()});
            }
        return darkest;
    };
    EXPECT_FALSE(IsWindowEnabled(apply));
    EXPECT_GE(darkestOfLabel(), 0x6D);
    // A click on the disabled button does nothing.
    QTest::mouseClick(shown, Qt::LeftButton, {}, applyArea.center());
    EXPECT_EQ(privateData(), before);

    SendMessage(settings, lt::kDialogEdit, 0, 250);
    ASSERT_TRUE(IsWindowEnabled(apply));
    QTest::qWait(3 * CPlatformDialogWidget::kRefreshMilliseconds);
    EXPECT_LT(darkestOfLabel(), 60);
    tqc::testing::SaveScreenshot(ScreenOf(*dialog), "legacy_settings_dialog.png");
    QTest::mouseClick(shown, Qt::LeftButton, {}, applyArea.center());
    EXPECT_EQ(privateData(), "0x000000000000d03f");
    EXPECT_FALSE(IsWindowEnabled(apply));

    // The component's settings as a user edits them: the threshold shown,
    // its step up clicked twice, the edit applied.
    const auto text = [](HWND window) {
        char buffer[32] = {};
        GetWindowText(window, buffer, sizeof buffer);
        return std::string(buffer);
    };
    const auto areaOf = [&](HWND control) {
        RECT at{};
        GetWindowRect(control, &at);
        return QRect(static_cast<int>(at.left - outer.left), static_cast<int>(at.top - outer.top),
                     static_cast<int>(at.right - at.left), static_cast<int>(at.bottom - at.top));
    };
    HWND value = GetDlgItem(settings, lt::kDialogThresholdValue);
    HWND up = GetDlgItem(settings, lt::kDialogStepUp);
    ASSERT_TRUE(value && up && GetDlgItem(settings, lt::kDialogThresholdLabel) && GetDlgItem(settings, lt::kDialogStepDown));
    EXPECT_EQ(text(GetDlgItem(settings, lt::kDialogThresholdLabel)), "Threshold");
    EXPECT_EQ(text(value), "0.25");
    EXPECT_EQ(shown->ButtonAt(areaOf(up).center()), up);
    for (int click = 0; click < 2; ++click)
        QTest::mouseClick(shown, Qt::LeftButton, {}, areaOf(up).center());
    EXPECT_EQ(text(value), "0.35");
    ASSERT_TRUE(IsWindowEnabled(apply));
    EXPECT_EQ(privateData(), "0x000000000000d03f");
    QTest::qWait(3 * CPlatformDialogWidget::kRefreshMilliseconds);
    tqc::testing::SaveScreenshot(ScreenOf(*dialog), "legacy_settings_dialog_edited.png");
    QTest::mouseClick(shown, Qt::LeftButton, {}, applyArea.center());
    const double applied = 0.35;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &applied, sizeof bits);
    char expected[32];
    std::snprintf(expected, sizeof expected, "0x%016llx", static_cast<unsigned long long>(__builtin_bswap64(bits)));
    EXPECT_EQ(privateData(), expected);
    EXPECT_FALSE(IsWindowEnabled(apply));

    // Closed by the user: the component's dialog goes with it.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(custom.IsOpen());
    EXPECT_FALSE(IsWindow(settings));
    QTest::qWait(3 * CPlatformDialogWidget::kRefreshMilliseconds);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_TRUE(reports.empty());
    // And opened again from the bar.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(custom.IsOpen());
    EXPECT_NE(dynamic_cast<CPlatformDialogWidget*>(custom.Dialog()->HostedWindow()), nullptr);
    custom.Close();
    bar.GetPropertyCtrl()->UnlinkPropertySet();
}

#endif

// The description texts of a real block handed to the property bar's
// description page, short and detailed.
TEST_F(BlockDialogsTest, TheDescriptionPaneShowsTheBlocksTexts)
{
    ASSERT_NE(Layout("window_fixture", "info_window_block", "Info"), nullptr);
    Qev::IBlock* block = patch->GetBlock("Info");
    ASSERT_NE(block, nullptr);
    const BlockDescriptionTexts texts = GetDescriptionTexts(
        {patch.get(), block, kernel->GetServices(), "patch.qevx?Info", [](const char*) { return false; }});
    IPropertyBarHost host;
    CPropertyBar bar(host, nullptr, false);
    bar.resize(360, 520);
    bar.SetSelectionDescription(texts.title, texts.shortText, texts.detailed);
    bar.GetTabs()->setCurrentIndex(1);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_EQ(bar.GetDescrPage().GetTitleBox()->text(), QString("Block: Info"));
    EXPECT_EQ(bar.GetDescrPage().GetTextBox()->toPlainText().toStdString(), texts.shortText);
    tqc::testing::SaveScreenshot(bar.grab().toImage(), "description_short.png");
    bar.GetDescrPage().ToggleDetailed();
    EXPECT_EQ(bar.GetDescrPage().GetTextBox()->toPlainText().toStdString(), texts.detailed);
    tqc::testing::SaveScreenshot(bar.grab().toImage(), "description_detailed.png");
    bar.GetPropertyCtrl()->UnlinkPropertySet();
}

}  // namespace
}  // namespace qev::editor
