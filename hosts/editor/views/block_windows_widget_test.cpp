// A block's about and custom windows opened from its view on the canvas, with
// the real kernel: the window tests' info block makes its windows through the
// hosted window backend this process loaded. The dialog opened twice is one;
// the label names it; it is kept open over a save of the patch file and comes
// back, where it was, when the file is opened again. With QEV_SCREENSHOT_DIR
// set the pictures are written there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <dlfcn.h>

#include <string>

#include "common/files/screenshot_path.h"
#include "hosts/editor/interaction/block_dialogs.h"
#include "hosts/editor/views/block_view.h"
#include "hosts/editor/views/patch_view.h"
#include "hosts/editor/views/testing_views.h"
#include "hosts/editor/widgets/draw_view_widget.h"
#include "hosts/window_qt/testing/block_windows.h"
#include "qev/IBlockOperations.h"

namespace qev::editor {
namespace block_windows_widget_test {

using namespace testing;

void Keep(const QWidget& window, const std::string& name)
{
    QApplication::processEvents();
    const QRect frame = window.frameGeometry();
    if (const std::string path = tqc::testing::ScreenshotPath(name); !path.empty())
        window.screen()
            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
            .save(QString::fromStdString(path));
}

// The shown dialogs of a kind.
template <class Dialog>
std::vector<Dialog*> ShownDialogs()
{
    std::vector<Dialog*> shown;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = dynamic_cast<Dialog*>(top); dialog && dialog->isVisible())
            shown.push_back(dialog);
    return shown;
}

class BlockWindowsWidgetTest : public DocumentKernelTest {
 protected:
    static void SetUpTestSuite()
    {
        DocumentKernelTest::SetUpTestSuite();
        s_folder->Register(QEV_FIXTURE_MODULE);
        // With the gallery's FreeFrame plug-in beside it, and the image type of its pins.
        s_folder->Register(QEV_BASE_DATATYPES_MODULE);
        s_folder->Register(QEV_FREEFRAME_MODULE);
        // The host's window backend module, as the editor loads it.
        ASSERT_NE(::dlopen(QEV_QT_BACKEND, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE), nullptr) << ::dlerror();
    }
    void SetUp() override
    {
        ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text;
        settings.autoSaveOnLock = 0;
        path = s_folder->folder / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".qevx");
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        for (const auto& [catalog, id, label, x] : {std::tuple{"window_fixture", "info_window_block", "Info", 60},
                                                    std::tuple{"kernel", "delay", "delay", 200}}) {
            Qev::counted_ref<Qev::IBlock> block(kernel.GetServices()->CreateBlock(catalog, id));
            dynamic_cast<Qev::IBlockOperations&>(*block.get()).InitInstance(nullptr, nullptr, nullptr);
            patch->AddBlock(block.get(), label);
            auto* state = dynamic_cast<Qev::IPropertyContainer*>(block.get());
            state->AddPropertySet("gui-mdi");
            state->SetPropertyValueFromText("gui-mdi", "Appearance.Pos", (std::to_string(x) + ";60").c_str());
        }
        patch->SavePatch(path.c_str(), "", "");
    }
    void TearDown() override { kernel.Shutdown(); }

    // A document of the file on a canvas in a window of its own, whose block
    // views open their windows as dialogs of it.
    struct Shown {
        Shown(BlockWindowsWidgetTest& test, const std::string& file)
            : windows(widget.viewport()), document(test.services), canvas(document, test.kernel, test.console)
        {
            widget.resize(360, 240);
            widget.move(0, 0);
            widget.SetView(&canvas);
            widget.show();
            canvas.SetBlockWindows(&windows);
            opened = document.Open(file);
            if (opened)
                canvas.OnInitialUpdate();
        }
        ~Shown() { widget.SetView(nullptr); }
        CBlockView* Block(const char* label)
        {
            return dynamic_cast<CBlockView*>(canvas.FindObjectView(document.GetPatch()->GetBlock(label)));
        }
        CTQDrawViewWidget widget;
        CQtBlockWindows windows;
        CPatchDocument document;
        CPatchView canvas;
        bool opened = false;
    };
};

TEST_F(BlockWindowsWidgetTest, TheAboutWindowOpenedTwiceIsOneDialogKeptOpenOverASaveAndAReopen)
{
    QRect placed;
    {
        Shown shown(*this, path);
        ASSERT_TRUE(shown.opened) << view.text;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.widget));
        CBlockView* info = shown.Block("Info");
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->HasInfoWindow());
        EXPECT_TRUE(info->HasCustomWindow());
        info->OpenAboutDialog();
        ASSERT_TRUE(info->IsAboutDialogOpen()) << view.text;
        ASSERT_EQ(ShownDialogs<CBlockAboutDlg>().size(), 1u);
        CBlockAboutDlg* dialog = ShownDialogs<CBlockAboutDlg>().front();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // At the block's centre on the screen (within the off-screen platform's
        // frame margins), named after its label.
        const CTQPointReal centre = info->GetPos();
        const QPoint onScreen = shown.widget.viewport()->mapToGlobal(QPoint(RoundPixel(centre.x), RoundPixel(centre.y)));
        EXPECT_LE((dialog->frameGeometry().center() - onScreen).manhattanLength(), 4) << dialog->frameGeometry().center().x();
        EXPECT_EQ(dialog->windowTitle(), QString("About [Info]"));
        // The second opening only focuses it.
        info->OpenAboutDialog();
        EXPECT_EQ(ShownDialogs<CBlockAboutDlg>(), std::vector<CBlockAboutDlg*>{dialog});
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        // A new label names it at once.
        info->FindProperty("Signature.Label")->SetValue(CTQValue("Facts"), nullptr);
        EXPECT_EQ(dialog->windowTitle(), QString("About [Facts]"));

        dialog->move(200, 150);
        QTest::qWait(50);
        placed = dialog->frameGeometry();
        Keep(*dialog, "block_view_about_dialog.png");
        ASSERT_TRUE(shown.document.Save(path)) << view.text;
        Qev::IPropertyContainer* state = dynamic_cast<Qev::IPropertyContainer*>(info->KernelBlock());
        EXPECT_EQ(GetGuiString(state, "Private.AboutDlgOpen"), "1");
        EXPECT_EQ(GetGuiString(state, "Private.AboutDlgPos").front(), '[');
        // The custom window was never opened: nothing of it is saved.
        EXPECT_EQ(GuiKeys(state).count("Private.CustomDlgPos"), 0u);
    }
    // Closing the patch closed the dialog.
    QApplication::processEvents();
    EXPECT_TRUE(ShownDialogs<CBlockAboutDlg>().empty());

    Shown again(*this, path);
    ASSERT_TRUE(again.opened) << view.text;
    CBlockView* info = again.Block("Facts");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsAboutDialogOpen());
    ASSERT_EQ(ShownDialogs<CBlockAboutDlg>().size(), 1u);
    CBlockAboutDlg* dialog = ShownDialogs<CBlockAboutDlg>().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::qWait(50);
    EXPECT_EQ(dialog->frameGeometry(), placed);
    EXPECT_EQ(dialog->windowTitle(), QString("About [Facts]"));
    Keep(*dialog, "block_view_about_dialog_reopened.png");

    // Where the frame shows one canvas at a time, the dialogs go and come with it.
    info->HideChildWindows(0);
    EXPECT_TRUE(dialog->isVisible());
    info->HideChildWindows(1);
    EXPECT_FALSE(dialog->isVisible());
    info->ShowChildWindows();
    EXPECT_TRUE(dialog->isVisible());

    // Closed by the user, saved closed: the placement stays, the next opening is where it was.
    dialog->close();
    QApplication::processEvents();
    EXPECT_FALSE(info->IsAboutDialogOpen());
    ASSERT_TRUE(again.document.Save(path)) << view.text;
    Qev::IPropertyContainer* state = dynamic_cast<Qev::IPropertyContainer*>(info->KernelBlock());
    EXPECT_EQ(GetGuiString(state, "Private.AboutDlgOpen"), "0");
    info->OpenAboutDialog();
    ASSERT_TRUE(info->IsAboutDialogOpen());
    ASSERT_EQ(ShownDialogs<CBlockAboutDlg>().size(), 1u);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ShownDialogs<CBlockAboutDlg>().front()));
    QTest::qWait(50);
    EXPECT_EQ(ShownDialogs<CBlockAboutDlg>().front()->frameGeometry(), placed);
}

TEST_F(BlockWindowsWidgetTest, TheCustomWindowGoesWithItsViewAndABlockWithoutOneGivesTheError)
{
    Shown shown(*this, path);
    ASSERT_TRUE(shown.opened) << view.text;
    CBlockView* info = shown.Block("Info");
    ASSERT_NE(info, nullptr);
    info->OpenCustomDialog();
    ASSERT_TRUE(info->IsCustomDialogOpen()) << view.text;
    ASSERT_EQ(ShownDialogs<CBlockCustomDlg>().size(), 1u);
    CBlockCustomDlg* dialog = ShownDialogs<CBlockCustomDlg>().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->windowTitle(), QString("[Info] Custom Properties"));
    Keep(*dialog, "block_view_custom_window.png");

    // The delay block has no window of its own.
    CBlockView* delay = shown.Block("delay");
    ASSERT_NE(delay, nullptr);
    EXPECT_FALSE(delay->HasInfoWindow());
    view.text.clear();
    delay->OpenAboutDialog();
    EXPECT_FALSE(delay->IsAboutDialogOpen());
    EXPECT_EQ(view.text, "ERR> Error creating the block about dialog.\n");
    EXPECT_TRUE(ShownDialogs<CBlockAboutDlg>().empty());

    // Deleting the block from the canvas closes its window.
    shown.canvas.SelectOnly(info);
    shown.canvas.DeleteSelection();
    QApplication::processEvents();
    EXPECT_TRUE(ShownDialogs<CBlockCustomDlg>().empty());
}

// A FreeFrame plug-in's block tells in its about dialog what the plug-in
// reports of itself, a line each.
TEST_F(BlockWindowsWidgetTest, AFreeFramePluginsAboutDialogShowsWhatThePluginTells)
{
    const std::string file = s_folder->folder / "freeframe.qevx";
    {
        Qev::counted_ref<Qev::IPatch> patch(kernel.GetKernel()->CreatePatch());
        Qev::counted_ref<Qev::IBlock> block(kernel.GetServices()->CreateBlock("FreeFrame", "FreeFrame10Effect_invert"));
        ASSERT_NE(block.get(), nullptr) << view.text;
        dynamic_cast<Qev::IBlockOperations&>(*block.get()).InitInstance(nullptr, nullptr, nullptr);
        patch->AddBlock(block.get(), "Invert");
        auto* state = dynamic_cast<Qev::IPropertyContainer*>(block.get());
        state->AddPropertySet("gui-mdi");
        state->SetPropertyValueFromText("gui-mdi", "Appearance.Pos", "80;60");
        patch->SavePatch(file.c_str(), "", "");
    }
    Shown shown(*this, file);
    ASSERT_TRUE(shown.opened) << view.text;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.widget));
    CBlockView* invert = shown.Block("Invert");
    ASSERT_NE(invert, nullptr);
    EXPECT_TRUE(invert->HasInfoWindow());
    invert->OpenAboutDialog();
    ASSERT_TRUE(invert->IsAboutDialogOpen()) << view.text;
    ASSERT_EQ(ShownDialogs<CBlockAboutDlg>().size(), 1u);
    CBlockAboutDlg* dialog = ShownDialogs<CBlockAboutDlg>().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::qWait(50);
    Keep(*dialog, "freeframe_about_dialog.png");
    // Ten lines of dark text or so.
    EXPECT_GT(tqc::windows::testing::InkedRows(dialog->grab().toImage()), 10 * 6);
}

}  // namespace block_windows_widget_test
}  // namespace qev::editor
