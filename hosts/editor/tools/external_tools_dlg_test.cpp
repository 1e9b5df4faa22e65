// The external tools dialog driven as a user does, the Tools menu's entries,
// and a real tool started with QProcess in a patch's folder that holds a quote
// and a "$".
#include "hosts/editor/tools/external_tools_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>

#include "hosts/controls/testing/screenshots.h"
#include "hosts/editor/core/console.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/core/gui_lock.h"
#include "hosts/editor/tools/qt_tool_launcher.h"

namespace qev::editor {
namespace {

namespace fs = std::filesystem;

void Save(QWidget& widget, const char* name)
{
    QApplication::processEvents();
    tqc::testing::SaveScreenshot(widget, name);
}

struct Boxes final : IMessagePresenter {
    int ShowMessageBox(const std::string& text, const std::string& title, unsigned) override
    {
        shown.push_back(title + "|" + text);
        return IDOK;
    }
    std::vector<std::string> shown;
};

ExternalTool Tool(const char* title, const char* command)
{
    ExternalTool tool;
    tool.title = title;
    tool.command = command;
    tool.waitTermination = true;
    tool.warnRestart = true;
    return tool;
}

template <class T>
T* Child(QWidget& dialog, const char* name)
{
    T* child = dialog.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Chooses the item of the popup menu that the next click opens.
void ChooseInNextMenu(const QString& text)
{
    QTimer::singleShot(100, [text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->text() == text) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        menu->close();
        ADD_FAILURE() << text.toStdString();
    });
}

TEST(ExternalToolsDlg, AUserEditsTheListAndOkWaitsForACommand)
{
    RegisterEditorStrings(nullptr);
    Boxes boxes;
    CConsole console(nullptr, nullptr, &boxes);
    CExternalToolsDlg dialog({Tool("Converter", "/usr/bin/convert"), Tool("Mixer", "/opt/mix/bin/mixer"),
                              Tool("Kernel Setup", "/opt/qevra/setup")},
                             &console);
    dialog.resize(420, 380);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* list = Child<QListWidget>(dialog, "tools");
    auto* title = Child<QLineEdit>(dialog, "title");
    auto* arguments = Child<QLineEdit>(dialog, "arguments");
    auto* wait = Child<QCheckBox>(dialog, "wait");
    auto* warn = Child<QCheckBox>(dialog, "warn");

    // Three tools: the third is selected and shown.
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(Child<QLineEdit>(dialog, "command")->text(), "/opt/qevra/setup");
    // Move Down on the last changes nothing.
    QTest::mouseClick(Child<QPushButton>(dialog, "down"), Qt::LeftButton);
    EXPECT_EQ(list->item(2)->text(), "Kernel Setup");
    // Typing a title renames the entry at once.
    title->selectAll();
    QTest::keyClicks(title, "Setup");
    EXPECT_EQ(list->item(2)->text(), "Setup");
    // Unchecking the wait unchecks the warning; checking the warning checks the wait.
    QTest::mouseClick(wait, Qt::LeftButton, {}, QPoint(6, wait->height() / 2));
    EXPECT_FALSE(wait->isChecked());
    EXPECT_FALSE(warn->isChecked());
    QTest::mouseClick(warn, Qt::LeftButton, {}, QPoint(6, warn->height() / 2));
    EXPECT_TRUE(wait->isChecked());
    EXPECT_TRUE(warn->isChecked());
    // ">" then the kernel folder appends the macro.
    QTest::keyClicks(arguments, "--settings ");
    ChooseInNextMenu("${kernel_folder}");
    QTest::mouseClick(Child<QPushButton>(dialog, "argumentsMacros"), Qt::LeftButton);
    EXPECT_EQ(arguments->text(), "--settings ${kernel_folder}");
    EXPECT_EQ(dialog.GetTools()[2].arguments, "--settings ${kernel_folder}");
    // Move Up twice: the first place; once more beeps.
    QTest::mouseClick(Child<QPushButton>(dialog, "up"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(dialog, "up"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(dialog, "up"), Qt::LeftButton);
    EXPECT_EQ(list->item(0)->text(), "Setup");
    EXPECT_EQ(list->currentRow(), 0);
    Save(dialog, "external_tools_dialog.png");

    // A new tool without a command: OK selects it, says so and stays open.
    QTest::mouseClick(Child<QPushButton>(dialog, "add"), Qt::LeftButton);
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_EQ(title->text(), "New Tool");
    EXPECT_TRUE(Child<QCheckBox>(dialog, "autoSave")->isChecked());
    list->setCurrentRow(1);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(list->currentRow(), 3);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], "Qevra Error|You must specify a command associated to the external tool");
    // Deleted, nothing is selected and the edits are read-only.
    QTest::mouseClick(Child<QPushButton>(dialog, "delete"), Qt::LeftButton);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_TRUE(title->isReadOnly());
    EXPECT_FALSE(wait->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dialog, "browse")->isEnabled());
    Save(dialog, "external_tools_dialog_none.png");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetTools().size(), 3u);
}

TEST(ExternalToolsDlg, OkReplacesTheListAndRebuildsCancelKeepsIt)
{
    std::vector<ExternalTool> tools{Tool("One", "/bin/one"), Tool("Two", "/bin/two"), Tool("Three", "/bin/three"),
                                    Tool("Four", "/bin/four")};
    int rebuilds = 0;
    // The dialog deletes the selected (last) tool each time.
    for (const bool ok : {false, true}) {
        QTimer::singleShot(100, [ok] {
            auto* dialog = dynamic_cast<CExternalToolsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::mouseClick(dialog->findChild<QPushButton*>("delete"), Qt::LeftButton);
            ok ? dialog->accept() : dialog->reject();
        });
        EXPECT_EQ(EditExternalTools(tools, nullptr, nullptr, [&] { ++rebuilds; }), ok);
        EXPECT_EQ(rebuilds, ok ? 1 : 0);
    }
    ASSERT_EQ(tools.size(), 3u);
    EXPECT_EQ(tools.back().title, "Three");
}

class QuietLockHost final : public IGuiLockHost {
 public:
    void BeginLock() override { ++locks; }
    void EndLock() override {}
    void ShowWaitDialog() override {}
    void HideWaitDialog() override {}
    int locks = 0;
};

std::vector<std::string> Lines(const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(QtToolLauncher, AToolOnAPatchInAFolderWithAQuoteAndADollarGetsThemAsTypedInThatFolder)
{
    RegisterEditorStrings(nullptr);
    const fs::path root = fs::temp_directory_path() / ("qev_tools_" + std::to_string(::getpid()));
    const fs::path folder = root / "it's \"$HOME\" `x`";
    fs::create_directories(folder);
    const fs::path patch = folder / "my patch.qevx";
    std::ofstream(patch) << "x";
    const fs::path out = root / "seen.txt";

    Boxes boxes;
    CConsole console(nullptr, nullptr, &boxes);
    QuietLockHost host;
    CGuiLock lock(host, [] { return 0u; });
    CQtToolLauncher launcher;
    ExternalToolContext context;
    context.hasActiveView = true;
    context.activePath = patch.string();
    context.kernelFolder = "/k/";
    context.lock = &lock;
    context.console = &console;
    context.launcher = &launcher;

    ExternalTool tool;
    tool.command = QEV_HAND_OVER_PROBE;
    tool.arguments = ("tool \"" + out.string() + "\" -i ${patch_name} \"${patch_path}\" -k=${kernel_folder}").c_str();
    tool.workingDirectory = "${patch_folder}";
    tool.waitTermination = true;
    ASSERT_TRUE(RunExternalTool(tool, context)) << (boxes.shown.empty() ? "" : boxes.shown[0]);
    EXPECT_EQ(host.locks, 1);
    EXPECT_EQ(Lines(out), (std::vector<std::string>{folder.string(), "-i", "my patch.qevx", patch.string(),
                                                    "-k=/k/"}));
    EXPECT_TRUE(boxes.shown.empty());

    // Not waited for: it runs on by itself.
    fs::remove(out);
    tool.waitTermination = false;
    ASSERT_TRUE(RunExternalTool(tool, context));
    for (int i = 0; i < 200 && Lines(out).size() < 5; ++i)
        QTest::qWait(20);
    EXPECT_EQ(Lines(out).size(), 5u);
    EXPECT_EQ(host.locks, 1);

    // A folder that does not exist and a program that does not: 30160, nothing runs.
    tool.workingDirectory = (root / "gone").c_str();
    EXPECT_FALSE(RunExternalTool(tool, context));
    tool.workingDirectory = "";
    tool.command = (root / "no such tool").c_str();
    tool.arguments = "-x";
    tool.waitTermination = true;
    EXPECT_FALSE(RunExternalTool(tool, context));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1], "Qevra Error|Error executing the following command line:\n\"" +
                                  (root / "no such tool").string() + "\" -x");
    EXPECT_EQ(host.locks, 1);
    fs::remove_all(root);
}

}  // namespace
}  // namespace qev::editor
