// The panel program's toolbar, commands, menu bar, Connect dialog and log
// window: their rules on hand-made projects, then the demo project on
// QevConsole in server mode over loopback, driven as a user would through
// the application's command manager. QEV_SCREENSHOT_DIR keeps the screens.
#include "hosts/mobile/app/connection_dialog.h"
#include "hosts/mobile/testing/console_kernel_test_support.h"
#include "hosts/mobile/app/log_window.h"
#include "hosts/mobile/app/menu_handler.h"
#include "hosts/mobile/app/runtime_app.h"
#include "hosts/mobile/testing/runtime_screen_support.h"
#include "hosts/mobile/testing/test_support.h"
#include "hosts/mobile/remote/wire_value_conversions.h"
#include "kernel/remote/wire/testing/key_file.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>

namespace Qev::mobile {
namespace {

using testing::ConsoleKernel;
using testing::deliverMessagesUntil;
using testing::keepScreen;
using testing::widgetOf;
using testing::writeDemoProject;
using Chooser = ConnectionParamsChooser;

const char* const kDemo = "demo.qevx";
const char* const kPassword = "p a;ss}*";
constexpr int kSpacer = juce::ToolbarItemFactory::spacerId;

bool hasFlag(juce::ApplicationCommandManager& commands, juce::CommandID id, int flag)
{
    juce::ApplicationCommandInfo info(id);
    return commands.getTargetForCommand(id, info) != nullptr && (info.flags & flag) != 0;
}
bool isActive(juce::ApplicationCommandManager& commands, juce::CommandID id)
{
    return !hasFlag(commands, id, juce::ApplicationCommandInfo::isDisabled);
}
bool isTicked(juce::ApplicationCommandManager& commands, juce::CommandID id)
{
    return hasFlag(commands, id, juce::ApplicationCommandInfo::isTicked);
}

// Acts on the Connect dialog once it runs its modal loop.
class DialogDriver final : private juce::Timer {
public:
    explicit DialogDriver(std::function<void(Chooser::ChooserDialog&)> act) : act_(std::move(act)) { startTimer(50); }
    ~DialogDriver() override { stopTimer(); }
    bool acted = false;

private:
    void timerCallback() override
    {
        if (auto* dialog = dynamic_cast<Chooser::ChooserDialog*>(juce::Component::getCurrentlyModalComponent())) {
            stopTimer();
            acted = true;
            act_(*dialog);
        }
    }
    std::function<void(Chooser::ChooserDialog&)> act_;
};

// Text replacements in the demo project.
using Edits = std::vector<std::pair<juce::String, juce::String>>;

// The demo project with autoconnect off and the edits, and a panel for it.
struct OfflineDemo {
    explicit OfflineDemo(Edits edits = {})
    {
        edits.push_back({"autoconnect=\"1\"", "autoconnect=\"0\""});
        file = writeDemoProject(folder.folder(), edits);
    }
    testing::TemporaryFolder folder;
    juce::File file;
    testing::RecordingReporter reporter;
    testing::MemorySecretStore secrets;
    RuntimePanel panel{reporter, secrets};
};

TEST(RuntimeToolbar, TheDefaultItemsFollowTheProjectsFlags)
{
    using namespace MainCommand;
    struct Case {
        bool toolbar, conn, ctrl, log, timeCode;
        std::vector<int> items;
        bool shown;
    };
    const Case cases[] = {
        {true, true, true, true, true,
         {kConnect, kDisconnect, kSpacer, kStart, kStop, kSpacer, kLog, kSpacer, kTimeCodeItem}, true},
        {true, false, true, false, false, {kStart, kStop}, true},  // no leading spacer
        {true, false, false, false, true, {kTimeCodeItem}, true},
        {true, false, false, false, false, {}, false},
        {false, true, true, true, true,
         {kConnect, kDisconnect, kSpacer, kStart, kStop, kSpacer, kLog, kSpacer, kTimeCodeItem}, false},
    };
    for (const auto& c : cases) {
        Project project;
        project.toolbarVisible = c.toolbar;
        project.connButtonsVisible = c.conn;
        project.ctrlButtonsVisible = c.ctrl;
        project.logButtonVisible = c.log;
        project.timeCodeVisible = c.timeCode;
        const auto items = defaultToolbarItems(project);
        EXPECT_EQ(std::vector<int>(items.begin(), items.end()), c.items);
        EXPECT_EQ(hasToolbar(project), c.shown);
    }
}

TEST(RuntimeToolbar, ThePatchSelectorListsEachPatchOnceUnderTheFirstConnection)
{
    struct SheetCase {
        const char* host;
        int port;
        const char* patch;
    };
    struct Case {
        std::vector<SheetCase> sheets;
        std::vector<PatchEntry> entries;
    };
    const Case cases[] = {
        {{{"h", 1, "a.qevx"}, {"h", 1, "a.qevx"}}, {{"h:1", "a.qevx"}}},
        // The same patch on two connections: under the key that sorts first.
        {{{"z", 2, "a.qevx"}, {"b", 2, "a.qevx"}}, {{"b:2", "a.qevx"}}},
        {{{"h", 1, "a.qevx"}, {"h", 1, "b-c.qevx"}, {"my-host", 9, "d.qevx"}},
         {{"h:1", "a.qevx"}, {"h:1", "b-c.qevx"}, {"my-host:9", "d.qevx"}}},
    };
    for (const auto& c : cases) {
        Project project;
        juce::StringArray keys;
        for (const auto& s : c.sheets) {
            auto sheet = std::make_unique<Sheet>(project);
            sheet->connection.host = s.host;
            sheet->connection.port = s.port;
            sheet->sheetPatch = s.patch;
            keys.addIfNotAlreadyThere(sheet->connection.toString());
            project.sheets.push_back(std::move(sheet));
        }
        keys.sort(false);
        EXPECT_EQ(patchSelectorEntries(project, keys), c.entries);
    }
    // The entry text keeps a "-" of the host or the patch; the pair is kept.
    EXPECT_EQ((PatchEntry{"my-host:9", "b-c.qevx"}).text(), "my-host:9-b-c.qevx");
}

TEST(RuntimeToolbar, TwoPatchesShowTheSelectorBeforeTheToolbarAndChooseTheCommandsPatch)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    OfflineDemo demo(Edits{{"<Sheet title=\"Outputs\" bgnd_colour=\"ffe6e6d8\" SheetPatch=\"\">",
                       "<Sheet title=\"Outputs\" bgnd_colour=\"ffe6e6d8\" SheetPatch=\"other.qevx\">"
                       "<ConnectionParams host=\"localhost\" port=\"7834\"/>"}});
    auto& panel = demo.panel;
    ASSERT_TRUE(panel.open(demo.file));
    auto& window = *panel.getMainWindow();
    EXPECT_EQ(window.getPatchEntries(),
              (std::vector<PatchEntry>{{"localhost:7834", "demo.qevx"}, {"localhost:7834", "other.qevx"}}));
    auto& selector = window.getPatchSelector();
    EXPECT_TRUE(selector.isVisible());
    EXPECT_EQ(selector.getItemText(1), "localhost:7834-other.qevx");
    EXPECT_EQ(selector.getTooltip(), "Select patch connection button.");
    ASSERT_NE(window.getToolbar(), nullptr);
    EXPECT_EQ(selector.getWidth(), 150);
    EXPECT_EQ(window.getToolbar()->getX(), selector.getX() + 150);
    EXPECT_EQ(window.getToolbar()->getRight(), window.getWidth() - window.getBorderThickness().getRight());
    EXPECT_EQ(window.getToolbar()->getHeight(), 40);
    // Connect is active for a patch that is not connected; a connected
    // selection (here: a made-up state) makes Disconnect active instead.
    auto& commands = panel.getCommandManager();
    auto& manager = *panel.getKernelManagers().at("localhost:7834");
    EXPECT_TRUE(isActive(commands, MainCommand::kConnect));
    EXPECT_FALSE(isActive(commands, MainCommand::kDisconnect));
    EXPECT_FALSE(isActive(commands, MainCommand::kStart));
    EXPECT_TRUE(isActive(commands, MainCommand::kLog));
    manager.setPatchState("other.qevx", kConnectedStopped);
    EXPECT_FALSE(isActive(commands, MainCommand::kStart));  // the first entry is selected
    selector.setSelectedId(2, juce::sendNotificationSync);
    EXPECT_TRUE(isActive(commands, MainCommand::kStart));
    EXPECT_TRUE(isActive(commands, MainCommand::kDisconnect));
    EXPECT_FALSE(isActive(commands, MainCommand::kConnect));
    manager.setPatchState("other.qevx", kNotConnected);
    panel.close();
}

TEST(RuntimeMenu, EntriesAreCommandsInTreeOrderTickedFromTheLastValue)
{
    RootMenuItem root;
    auto sub = std::make_unique<SubMenuItem>(&root);
    sub->label = "Patch";
    auto checked = std::make_unique<CheckedMenuItem>(sub.get());
    checked->label = "Enabled";
    checked->link = {LinkType::BlockParameter, "gen", "on"};
    auto separator = std::make_unique<SeparatorMenuItem>(sub.get());
    auto radio = std::make_unique<RadioGroupMenuItem>(sub.get());
    radio->label = "Mode";
    radio->link = {LinkType::BlockParameter, "gen", "mode"};
    radio->choices = juce::StringArray{"One", "Two", "Three"};
    sub->items.push_back(std::move(checked));
    sub->items.push_back(std::move(separator));
    sub->items.push_back(std::move(radio));
    root.items.push_back(std::move(sub));

    testing::RecordingReporter reporter;
    AccessKeys keys(nullptr);
    ConnectionParams nowhere;
    nowhere.port = 1;
    QevKernelManager manager(nowhere, keys, reporter);
    juce::ApplicationCommandManager commands;
    MenuHandler menu(root, commands, nullptr, manager, "p.qevx");
    commands.registerAllCommandsForTarget(&menu);
    commands.setFirstCommandTarget(&menu);

    juce::Array<juce::CommandID> ids;
    menu.getAllCommands(ids);
    EXPECT_EQ(std::vector<juce::CommandID>(ids.begin(), ids.end()),
              (std::vector<juce::CommandID>{0x50000, 0x50001, 0x50002, 0x50003}));
    EXPECT_EQ(menu.getMenuBarNames(), juce::StringArray{"Patch"});
    std::vector<juce::String> popup;
    const auto bar = menu.getMenuForIndex(0, "Patch");
    for (juce::PopupMenu::MenuItemIterator it(bar); it.next();)
        popup.push_back(it.getItem().isSeparator ? juce::String("--") : it.getItem().text);
    EXPECT_EQ(popup, (std::vector<juce::String>{"Enabled", "--", "One", "Two", "Three"}));
    for (auto id : ids) {
        EXPECT_EQ(commands.getCommandForID(id)->categoryName, "Custom");
        EXPECT_FALSE(isActive(commands, id)) << id;  // the patch is not running
    }

    auto* checkedEntry = menu.entryOf(0x50000);
    auto* radioEntry = menu.entryOf(0x50001);
    ASSERT_NE(checkedEntry, nullptr);
    ASSERT_EQ(radioEntry, menu.entryOf(0x50003));
    struct Case {
        parameter_value value;
        bool checkedTicked;
        std::vector<bool> choicesTicked;
    };
    const Case cases[] = {
        {parameter_value(true), true, {false, false, false}},
        {parameter_value(1), false, {false, true, false}},
        {parameter_value(1.0), false, {false, false, false}},
        {parameter_value(std::string("true")), false, {false, false, false}},
        {parameter_value(Qev::trigger{}), false, {false, false, false}},  // leaves the last value
    };
    for (const auto& c : cases) {
        checkedEntry->parameterChanged({}, c.value);
        radioEntry->parameterChanged({}, c.value);
        EXPECT_EQ(isTicked(commands, 0x50000), c.checkedTicked) << valueToText(c.value);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(isTicked(commands, 0x50001 + i), c.choicesTicked[static_cast<std::size_t>(i)])
                << valueToText(c.value) << " choice " << i;
    }
    // Not active: choosing sends nothing and keeps the value.
    commands.invokeDirectly(0x50001, false);
    EXPECT_FALSE(menu.perform(juce::ApplicationCommandTarget::InvocationInfo(0x50009)));
    EXPECT_EQ(std::get<juce::String>(radioEntry->getLastValue()), "true");
}

struct Demo {
    explicit Demo(Edits edits = {}, std::vector<std::string> extra = {})
        : kernel(std::move(extra))
    {
        edits.push_back({"port=\"7834\"", "port=\"" + juce::String(kernel.port) + "\""});
        file = writeDemoProject(folder.folder(), edits);
    }
    QevKernelManager& manager() { return *panel->getKernelManagers().begin()->second; }
    MainWindow& window() { return *panel->getMainWindow(); }
    juce::ApplicationCommandManager& commands() { return panel->getCommandManager(); }
    juce::String running() const
    {
        const juce::String at = " [localhost:" + juce::String(kernel.port) + "] <RUNNING>";
        return "Qevra demo panel" + at + at;
    }

    ConsoleKernel kernel;
    testing::TemporaryFolder folder;
    juce::File file;
    testing::RecordingReporter reporter;
    testing::MemorySecretStore secrets;
    std::unique_ptr<RuntimePanel> panel = std::make_unique<RuntimePanel>(reporter, secrets);
};

TEST(RuntimeOnScreen, TheToolbarMenuAndLogWindowDriveTheDemoPatch)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    Demo demo;
    ASSERT_TRUE(demo.kernel.WaitListening("127.0.0.1")) << demo.kernel.Log();
    ASSERT_TRUE(demo.panel->open(demo.file));
    auto& window = demo.window();
    auto& manager = demo.manager();
    auto& commands = demo.commands();
    Project& project = *demo.panel->getProject();
    using namespace MainCommand;

    // One patch on one connection: no selector, the toolbar from the left.
    ASSERT_NE(window.getToolbar(), nullptr);
    EXPECT_EQ(window.getPatchEntries().size(), 1u);
    EXPECT_FALSE(window.getPatchSelector().isShowing());
    EXPECT_EQ(window.getToolbar()->getNumItems(), 9);
    ASSERT_NE(window.getTimeCode(), nullptr);
    EXPECT_TRUE(deliverMessagesUntil([&] { return window.getName() == demo.running(); }, 5000)) << window.getName();
    EXPECT_TRUE(deliverMessagesUntil(
        [&] { return window.getTimeCode()->getText() != TimeCodeComponent::kInitialText; }, 3000));
    EXPECT_FALSE(isActive(commands, kConnect));
    EXPECT_FALSE(isActive(commands, kStart));
    EXPECT_TRUE(isActive(commands, kStop));
    EXPECT_TRUE(isActive(commands, kDisconnect));

    // Stop and Start through the commands: the listeners hear of both (the
    // title, the items), and the time code holds still while stopped.
    ASSERT_TRUE(commands.invokeDirectly(kStop, false));
    EXPECT_EQ(manager.getPatchState(kDemo), kConnectedStopped);
    const juce::String stopped = "Qevra demo panel [localhost:" + juce::String(demo.kernel.port) + "]";
    EXPECT_TRUE(deliverMessagesUntil([&] { return window.getName() == stopped + stopped.fromFirstOccurrenceOf(
                                                                                      " [", true, false); },
                                     5000))
        << window.getName();
    EXPECT_TRUE(isActive(commands, kStart));
    const juce::String held = window.getTimeCode()->getText();
    deliverMessagesUntil([] { return false; }, 300);
    EXPECT_EQ(window.getTimeCode()->getText(), held);
    ASSERT_TRUE(commands.invokeDirectly(kStart, false));
    EXPECT_TRUE(deliverMessagesUntil([&] { return window.getName() == demo.running(); }, 5000)) << window.getName();
    auto* product = widgetOf<juce::TextEditor>(*window.handlerOf(*project.sheets[0]), ItemType::kTextOutput);
    ASSERT_NE(product, nullptr);
    EXPECT_TRUE(deliverMessagesUntil([&] { return product->isEnabled(); }, 5000));

    // The menu: "Continuous output" ticks from the kernel's flag and sends
    // its negation; "Value 2.5" sends 2.5 (times 4 shows 10); the operation's
    // "Sum" sends 0 (2.5 + 4 shows 6.5).
    auto* menu = window.getMenuHandler();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getMenuBarNames(), (juce::StringArray{"Generator", "Scale"}));
    const auto& generator = static_cast<const SubMenuItem&>(*project.rootMenu.items[0]);
    const auto& continuous = static_cast<const CheckedMenuItem&>(*generator.items[0]);
    EXPECT_TRUE(deliverMessagesUntil([&] { return isActive(commands, 0x50000); }, 5000));
    const bool before = valueToBool(manager.getParameterValue(kDemo, continuous.link));
    EXPECT_EQ(isTicked(commands, 0x50000), before);
    ASSERT_TRUE(commands.invokeDirectly(0x50000, false));
    EXPECT_TRUE(deliverMessagesUntil(
        [&] { return valueToBool(manager.getParameterValue(kDemo, continuous.link)) != before; }, 5000));
    EXPECT_EQ(isTicked(commands, 0x50000), !before);
    ASSERT_TRUE(commands.invokeDirectly(0x50001, false));
    EXPECT_TRUE(deliverMessagesUntil([&] { return product->getText() == "10"; }, 20000)) << product->getText();
    EXPECT_FALSE(isTicked(commands, 0x50001));
    ASSERT_EQ(commands.getCommandForID(0x50003)->shortName, "Sum");
    ASSERT_TRUE(commands.invokeDirectly(0x50003, false));
    EXPECT_TRUE(deliverMessagesUntil([&] { return product->getText() == "6.5"; }, 20000)) << product->getText();
    EXPECT_TRUE(deliverMessagesUntil([&] { return isTicked(commands, 0x50003); }, 5000));
    EXPECT_FALSE(isTicked(commands, 0x50006));
    ASSERT_TRUE(commands.invokeDirectly(0x50006, false));  // Multiply again
    EXPECT_TRUE(deliverMessagesUntil([&] { return product->getText() == "10"; }, 20000)) << product->getText();
    deliverMessagesUntil([] { return false; }, 300);
    keepScreen(display, "runtime_toolbar_menu.png");
    // The Generator menu open: the entry ticked, the constants beneath.
    auto* bar = dynamic_cast<juce::MenuBarComponent*>(window.getMenuBarComponent());
    ASSERT_NE(bar, nullptr);
    bar->showMenu(0);
    deliverMessagesUntil([] { return false; }, 400);
    keepScreen(display, "runtime_menu_open.png");
    juce::PopupMenu::dismissAllActiveMenus();
    deliverMessagesUntil([] { return false; }, 200);

    // The kernel's "Remove sheet 2" and "Add sheet 2": the tab goes (its
    // patch stopped and disconnected) and comes back running.
    const int remoteBefore = MessageLog::remote().size();
    manager.postKernelMessage("Remove sheet 2");
    EXPECT_TRUE(deliverMessagesUntil([&] { return window.getTabs().getNumTabs() == 1; }, 5000));
    EXPECT_EQ(manager.getPatchState(kDemo), kNotConnected);
    manager.postKernelMessage("Remove sheet 7");  // no such sheet
    manager.postKernelMessage("Add sheet 2");
    EXPECT_TRUE(deliverMessagesUntil([&] { return window.getTabs().getNumTabs() == 2; }, 5000));
    EXPECT_EQ(window.getTabs().getTabNames(), juce::StringArray({"Controls", "Outputs"}));
    EXPECT_EQ(manager.getPatchState(kDemo), kRunning);
    manager.postKernelMessage("Add sheet 2");
    // The kernel's own messages may come between.
    const auto sheetMessages = [&] {
        juce::StringArray found;
        for (int i = remoteBefore; i < MessageLog::remote().size(); ++i)
            if (MessageLog::remote()[i].contains(" sheet "))
                found.add(MessageLog::remote()[i]);
        return found;
    };
    const juce::StringArray expected{"Remove sheet 2", "Remove sheet 7", "Add sheet 2", "Add sheet 2"};
    EXPECT_TRUE(deliverMessagesUntil([&] { return sheetMessages() == expected; }, 5000))
        << sheetMessages().joinIntoString("|");
    EXPECT_EQ(window.getTabs().getNumTabs(), 2);

    // Log: one window, its pages hold every message of the run.
    ASSERT_TRUE(commands.invokeDirectly(kLog, false));
    LogWindow* log = getLogWindow();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->getName(), "QevVelmar Runtime Log");
    ASSERT_TRUE(commands.invokeDirectly(kLog, false));
    EXPECT_EQ(getLogWindow(), log);
    EXPECT_TRUE(log->pageText("All messages").contains("Started\n"));
    EXPECT_TRUE(log->pageText("All messages").contains("Add sheet 2\n"));
    deliverMessagesUntil([] { return false; }, 300);
    keepScreen(display, "runtime_log_all.png");
    log->showPage("Remote messages");
    EXPECT_TRUE(log->pageText("Remote messages").contains("Remove sheet 7\n"));
    EXPECT_FALSE(log->pageText("Remote messages").contains("Started"));
    manager.postKernelMessage("a message while the window is open");
    EXPECT_TRUE(deliverMessagesUntil(
        [&] { return log->pageText("Remote messages").endsWith("a message while the window is open\n"); }, 5000));
    log->showPage("Local messages");
    EXPECT_TRUE(log->pageText("Local messages").contains("Started"));
    EXPECT_FALSE(log->pageText("Local messages").contains("Add sheet"));
    deliverMessagesUntil([] { return false; }, 300);
    keepScreen(display, "runtime_log_local.png");
    log->closeButtonPressed();
    EXPECT_EQ(getLogWindow(), nullptr);
    deliverMessagesUntil([] { return false; }, 100);
    ASSERT_TRUE(commands.invokeDirectly(kLog, false));
    ASSERT_NE(getLogWindow(), nullptr);
    EXPECT_EQ(getLogWindow()->pageText("All messages"), MessageLog::all().joinIntoString("\n") + "\n");

    // Disconnect (stopping first, autostop), then Connect through the dialog.
    ASSERT_TRUE(commands.invokeDirectly(kDisconnect, false));
    EXPECT_EQ(manager.getPatchState(kDemo), kNotConnected);
    EXPECT_TRUE(deliverMessagesUntil([&] { return window.getName() == "Qevra demo panel"; }, 5000));
    EXPECT_TRUE(isActive(commands, kConnect));
    EXPECT_FALSE(isActive(commands, 0x50000));
    {
        DialogDriver driver([&](Chooser::ChooserDialog& dialog) {
            EXPECT_EQ(dialog.getName(), "Connection Parameters");
            EXPECT_EQ(dialog.content().prefs.network.port.getText(), juce::String(demo.kernel.port));
            juce::Timer::callAfterDelay(400, [&] {
                keepScreen(display, "runtime_connect_dialog.png");
                dialog.content().ok.triggerClick();
            });
        });
        ASSERT_TRUE(commands.invokeDirectly(kConnect, false));
        EXPECT_TRUE(driver.acted);
    }
    EXPECT_EQ(manager.getPatchState(kDemo), kRunning);
    EXPECT_TRUE(deliverMessagesUntil([&] { return window.getName() == demo.running(); }, 5000)) << window.getName();
    EXPECT_TRUE(demo.reporter.warnings.empty()) << demo.reporter.warnings[0].message;

    // The quit request closes the log window and drops the sheets' views.
    EXPECT_TRUE(window.prepareToQuit());
    EXPECT_EQ(getLogWindow(), nullptr);
    EXPECT_EQ(window.getTabs().getNumTabs(), 0);
    demo.panel->close();
}

// The README's flow: the console runs the demo patch itself and the panel
// reuses that running patch; its Stop stops the console's run, its Start runs
// the patch again, and the time code follows the patch's clock.
TEST(RuntimeOnScreen, ThePanelReusesTheConsolesRunningDemoStopsRestartsAndTimesIt)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    Demo demo({}, {testing::kExamples + "/demo.qevx"});
    ASSERT_TRUE(demo.kernel.WaitListening("127.0.0.1")) << demo.kernel.Log();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (demo.kernel.Log().find("initialized") == std::string::npos && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(demo.panel->open(demo.file));
    auto& window = demo.window();
    auto& manager = demo.manager();
    auto& commands = demo.commands();
    using namespace MainCommand;
    EXPECT_EQ(manager.getPatchState(kDemo), kRunning);
    // One demo patch open on the kernel: the console's, reused.
    const auto openDemos = [&] {
        remote::ClientConnection connection("127.0.0.1", demo.kernel.port, {}, 5000);
        remote::KernelServicesClient services(connection);
        int count = 0;
        for (std::uint64_t id : services.GetOpenPatches())
            count += services.GetPatchName(id).find("demo.qevx") != std::string::npos ? 1 : 0;
        return count;
    };
    EXPECT_EQ(openDemos(), 1);
    ASSERT_NE(window.getTimeCode(), nullptr);
    const auto timeCode = [&] { return window.getTimeCode()->getText(); };
    const auto moves = [&] {
        juce::String first;
        if (!deliverMessagesUntil([&] {
                first = timeCode();
                return first != TimeCodeComponent::kInitialText && first != "0000:00:00:00"
                       && first != QevKernelManager::kCommError;
            }, 5000))
            return false;
        return deliverMessagesUntil([&] { return timeCode() != first && timeCode() != QevKernelManager::kCommError; },
                                    3000);
    };
    EXPECT_TRUE(moves()) << timeCode();

    ASSERT_TRUE(commands.invokeDirectly(kStop, false));
    EXPECT_EQ(manager.getPatchState(kDemo), kConnectedStopped);
    EXPECT_TRUE(demo.reporter.warnings.empty()) << demo.reporter.warnings[0].message;
    const juce::String held = timeCode();
    deliverMessagesUntil([] { return false; }, 400);
    EXPECT_EQ(timeCode(), held);

    ASSERT_TRUE(commands.invokeDirectly(kStart, false));
    EXPECT_EQ(manager.getPatchState(kDemo), kRunning);
    EXPECT_TRUE(deliverMessagesUntil([&] { return window.getName() == demo.running(); }, 5000)) << window.getName();
    EXPECT_TRUE(moves()) << timeCode();
    deliverMessagesUntil([] { return false; }, 300);  // painted
    keepScreen(display, "runtime_reused_console_patch.png");
    EXPECT_EQ(openDemos(), 1);
    EXPECT_TRUE(demo.reporter.warnings.empty()) << demo.reporter.warnings[0].message;
    EXPECT_FALSE(window.getLocalMessages().joinIntoString("\n").contains("failed"))
        << window.getLocalMessages().joinIntoString("\n");
}

TEST(RuntimeOnScreen, AnOutputBoundToASheetHidesItsTab)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    // The Outputs sheet (the project's patch named as its own, which a
    // binding needs) is shown while the product is not 0.
    Demo demo(Edits{{"<Sheet title=\"Outputs\" bgnd_colour=\"ffe6e6d8\" SheetPatch=\"\">",
                "<Sheet title=\"Outputs\" bgnd_colour=\"ffe6e6d8\" SheetPatch=\"demo.qevx\">"
                "<ConnectionParams host=\"localhost\" port=\"7834\"/><QevSheetBindSheetVisible label=\"scale\" id=\"output\"/>"}});
    ASSERT_TRUE(demo.kernel.WaitListening("127.0.0.1")) << demo.kernel.Log();
    ASSERT_TRUE(demo.panel->open(demo.file));
    ASSERT_EQ(demo.panel->getSheetBindings().size(), 1u);
    EXPECT_EQ(demo.panel->getSheetBindings().begin()->first, 1);
    auto& window = demo.window();
    Sheet& controls = *demo.panel->getProject()->sheets[0];
    auto* slider = widgetOf<juce::Slider>(*window.handlerOf(controls), ItemType::kSliderControl);
    auto* product = widgetOf<juce::TextEditor>(*window.handlerOf(controls), ItemType::kTextOutput);
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(product, nullptr);
    deliverMessagesUntil([] { return false; }, 500);
    slider->setValue(2.0, juce::sendNotificationSync);
    EXPECT_TRUE(deliverMessagesUntil([&] { return product->getText() == "8"; }, 20000)) << product->getText();
    EXPECT_EQ(window.getTabs().getNumTabs(), 2);
    // 0: the tab goes, and with it (hidden sheets stop and disconnect) the
    // patch both sheets drive.
    slider->setValue(0.0, juce::sendNotificationSync);
    EXPECT_TRUE(deliverMessagesUntil([&] { return window.getTabs().getNumTabs() == 1; }, 20000));
    EXPECT_EQ(window.getTabs().getTabNames(), juce::StringArray({"Controls"}));
    EXPECT_EQ(demo.manager().getPatchState(kDemo), kNotConnected);
    demo.panel->close();
}

TEST(RuntimeOnScreen, TheConnectDialogsKeyReachesAKeyedKernel)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    tqc::testing::TestFolder keyFolder;
    const std::string key = "the kernel's own key";
    Demo demo({}, {"--server-key-file", remote::testing::WriteKeyFile(keyFolder, key)});
    ASSERT_TRUE(demo.kernel.WaitListening("127.0.0.1", key)) << demo.kernel.Log();
    ASSERT_TRUE(demo.panel->open(demo.file));
    auto& manager = demo.manager();
    // Without the key the start-up's connect was refused.
    EXPECT_EQ(manager.getPatchState(kDemo), kNotConnected);
    {
        DialogDriver driver([&](Chooser::ChooserDialog& dialog) {
            auto& network = dialog.content().prefs.network;
            EXPECT_EQ(network.key.getPasswordCharacter(), static_cast<juce::juce_wchar>('*'));
            network.key.setText(juce::String(key), true);
            // Return in an editor confirms like Ok.
            juce::Timer::callAfterDelay(400, [&] {
                keepScreen(display, "runtime_connect_dialog_key.png");
                network.key.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
            });
        });
        ASSERT_TRUE(demo.commands().invokeDirectly(MainCommand::kConnect, false));
    }
    EXPECT_EQ(manager.getPatchState(kDemo), kRunning);
    const juce::String connectionKey = "localhost:" + juce::String(demo.kernel.port);
    EXPECT_EQ(AccessKeys(&demo.secrets).keyFor(connectionKey), juce::String(key));
    demo.panel->close();
    EXPECT_FALSE(getSettingsFile(demo.file).loadFileAsString().contains(juce::String(key)));
    EXPECT_FALSE(MessageLog::all().joinIntoString("\n").contains(juce::String(key)));
    EXPECT_EQ(demo.kernel.Log().find(key), std::string::npos);
}

TEST(RuntimeSettingsAfterTheDialog, ConfirmedValuesAreWrittenAtExitWithoutThePosition)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    struct Case {
        const char* port;  // nullptr: Cancel
        const char* written;  // nullptr: no file
        bool warned;
    };
    const Case cases[] = {
        {"7899", "7899", false},
        {nullptr, nullptr, false},
        {"-5", "7834", true},  // warned, the other pages still stored
        {"0", "7834", true},
        {"x12", "7834", true},
    };
    for (const auto& c : cases) {
        // The second sheet on a kernel of its own at 7899: the dialog takes
        // only a connection some sheet names.
        OfflineDemo demo(Edits{{"save_dialog_pos=\"1\"", "save_dialog_pos=\"0\""},
                               {"<Sheet title=\"Outputs\" bgnd_colour=\"ffe6e6d8\" SheetPatch=\"\">",
                                "<Sheet title=\"Outputs\" bgnd_colour=\"ffe6e6d8\" SheetPatch=\"other.qevx\">"
                                "<ConnectionParams host=\"127.0.0.1\" port=\"7899\"/>"}});
        auto& [folder, file, reporter, secrets, panel] = demo;
        ASSERT_TRUE(panel.open(file));
        {
            DialogDriver driver([&](Chooser::ChooserDialog& dialog) {
                auto& content = dialog.content();
                EXPECT_FALSE(content.prefs.file.filename.isEnabled());  // file logging off
                content.prefs.file.enabled.setToggleState(true, juce::sendNotificationSync);
                EXPECT_TRUE(content.prefs.file.filename.isEnabled());
                auto& db = content.prefs.db;
                EXPECT_FALSE(db.password.isEnabled());  // database logging off
                db.enabled.setToggleState(true, juce::sendNotificationSync);
                EXPECT_TRUE(db.password.isEnabled());
                EXPECT_EQ(db.password.getPasswordCharacter(), static_cast<juce::juce_wchar>('*'));
                db.password.setText(kPassword);
                if (c.port == nullptr) {
                    // Escape in an editor cancels.
                    content.prefs.network.port.setText("7777");
                    content.prefs.network.port.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
                    return;
                }
                content.prefs.network.port.setText(c.port);
                content.prefs.network.host.setText("127.0.0.1");
                if (c.written != std::string_view("7899")) {
                    content.ok.triggerClick();
                    return;
                }
                // Return in the password editor confirms like Ok.
                content.prefs.setCurrentPage("DB");
                juce::Timer::callAfterDelay(400, [&] {
                    keepScreen(std::getenv("DISPLAY"), "runtime_connect_dialog_db.png");
                    db.password.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
                });
            });
            ASSERT_TRUE(panel.getCommandManager().invokeDirectly(MainCommand::kConnect, false));
        }
        EXPECT_EQ(reporter.warnings.size(), c.warned ? 1u : 0u) << c.port;
        if (c.warned && !reporter.warnings.empty()) {
            EXPECT_EQ(reporter.warnings[0].message, "Please specify a positive integer port number");
        }
        panel.close();
        const auto settingsFile = getSettingsFile(file);
        if (c.written == nullptr) {
            EXPECT_FALSE(settingsFile.exists());
            continue;
        }
        const auto settings = juce::parseXML(settingsFile);
        ASSERT_NE(settings, nullptr) << c.port;
        EXPECT_EQ(settings->getChildByName("DialogPos"), nullptr);
        const auto* connection = settings->getChildByName("ConnectionParams");
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(connection->getStringAttribute("port"), c.written) << c.port;
        EXPECT_EQ(connection->getStringAttribute("host"), c.warned ? "localhost" : "127.0.0.1") << c.port;
        const auto* logging = settings->getChildByName("DataLoggingParams");
        EXPECT_EQ(logging->getStringAttribute("file_logging_enabled"), "1");
        EXPECT_EQ(logging->getStringAttribute("database_logging_enabled"), "1");
        // The password as typed, in the secret store only.
        EXPECT_EQ(logging->getStringAttribute("log_database_password"), "");
        ASSERT_EQ(secrets.entries.size(), 1u);
        EXPECT_EQ(secrets.entries.begin()->second.second, kPassword);
    }
}

TEST(RuntimeWindowPosition, ASavedPositionIsUsedUnlessACoordinateIsTheIntegerMinimum)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    struct Case {
        const char* x;
        const char* y;
        bool centred;
    };
    const Case cases[] = {
        {"50", "60", false},
        {"-2147483648", "60", true},
        {"50", "-2147483648", true},
    };
    for (const auto& c : cases) {
        OfflineDemo demo;
        auto& [folder, file, reporter, secrets, panel] = demo;
        ASSERT_TRUE(getSettingsFile(file).replaceWithText(juce::String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n")
                                                          + "<QevRADruntimeSettings><DialogPos x=\"" + c.x + "\" y=\""
                                                          + c.y + "\"/></QevRADruntimeSettings>\r\n"));
        ASSERT_TRUE(panel.open(file));
        const auto& window = *panel.getMainWindow();
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        if (c.centred) {
            EXPECT_LE(std::abs(window.getBounds().getCentreX() - screen.getCentreX()), 1) << c.x << " " << c.y;
            EXPECT_LE(std::abs(window.getBounds().getCentreY() - screen.getCentreY()), 1) << c.x << " " << c.y;
        } else {
            EXPECT_EQ(window.getPosition(), juce::Point<int>(50, 60));
        }
        panel.close();
    }
}

TEST(RuntimeStartup, AClearDatabasePasswordInTheProjectIsWarnedOfAndMovedToTheSecretStore)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    OfflineDemo demo(Edits{{"log_database_password=\"\"", "log_database_password=\"pw;1\""}});
    auto& [folder, file, reporter, secrets, panel] = demo;
    ASSERT_TRUE(panel.open(file));
    ASSERT_EQ(reporter.warnings.size(), 1u);
    EXPECT_TRUE(reporter.warnings[0].message.startsWith("The project file holds the database password in clear text: \""
                                                        + file.getFullPathName() + "\""));
    EXPECT_FALSE(reporter.warnings[0].message.contains("pw;1"));
    panel.close();
    ASSERT_EQ(secrets.entries.size(), 1u);
    EXPECT_EQ(secrets.entries.begin()->second.second, "pw;1");
    EXPECT_FALSE(getSettingsFile(file).loadFileAsString().contains("pw;1"));
}

// The local messages posted since `from`.
juce::StringArray localMessagesSince(int from)
{
    juce::StringArray lines;
    for (int i = from; i < MessageLog::local().size(); ++i)
        lines.add(MessageLog::local()[i]);
    return lines;
}

TEST(RuntimeConnectDialog, AConnectionNoSheetNamesIsRefusedAndAKeyThatCannotBeKeptIsSaid)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    OfflineDemo demo;
    auto& [folder, file, reporter, secrets, panel] = demo;
    secrets.reachable = false;  // no desktop secret store
    ASSERT_TRUE(panel.open(file));
    const int before = MessageLog::local().size();
    bool refusedKeptOpen = false;
    {
        DialogDriver driver([&](Chooser::ChooserDialog& dialog) {
            auto& network = dialog.content().prefs.network;
            // A port no sheet names: refused, the dialog stays for another.
            network.port.setText("9999");
            dialog.content().ok.onClick();  // at once (triggerClick clicks later)
            refusedKeptOpen = juce::Component::getCurrentlyModalComponent() == &dialog;
            // A port beyond 65535: the port's own warning.
            network.port.setText("99999");
            network.key.setText("typed key");
            dialog.content().ok.onClick();
        });
        ASSERT_TRUE(panel.getCommandManager().invokeDirectly(MainCommand::kConnect, false));
        EXPECT_TRUE(driver.acted);
    }
    EXPECT_TRUE(refusedKeptOpen);
    ASSERT_EQ(reporter.warnings.size(), 3u);
    EXPECT_EQ(reporter.warnings[0].message, "No sheet of this project connects to localhost:9999: the panel drives "
                                            "localhost:7834. Please choose one of them.");
    EXPECT_EQ(reporter.warnings[1].message, "Please specify a port number from 1 to 65535");
    // The key typed for the kernel the page kept: said to be kept for this run only.
    EXPECT_EQ(reporter.warnings[2].message,
              "The access key of localhost:7834 cannot be kept in the desktop's secret store (it cannot be reached): "
              "it is kept in the panel's memory for this run only, and asked for again at the next.");
    EXPECT_EQ(panel.getAccessKeys().keyFor("localhost:7834"), "typed key");
    EXPECT_TRUE(localMessagesSince(before).contains(reporter.warnings[2].message));
    EXPECT_FALSE(MessageLog::all().joinIntoString("\n").contains("typed key"));
    // Nothing of the refused port reached the settings.
    EXPECT_EQ(panel.getSettings().connectionParams->port, 7834);
    panel.close();
}

// A TCP server that takes connections and never answers them.
class MuteServer {
public:
    MuteServer()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::listen(socket_, 16) == 0 && ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~MuteServer()
    {
        if (socket_ >= 0)
            ::close(socket_);
    }
    int port = 0;

private:
    int socket_ = -1;
};

// Each failure of the start-up's connect: its reason in one box and one line
// of the log's Local page, the window without a connection in its title.
// (Its own suite, after the others: the log is the process's.)
TEST(RuntimeConnectFailure, TheReasonIsShownInABoxAndOnTheLogsLocalPageOncePerAttempt)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    MuteServer mute;
    ASSERT_NE(mute.port, 0);
    tqc::testing::TestFolder keyFolder;
    const std::string key = "a key the panel does not have";
    ConsoleKernel keyed({"--server-key-file", remote::testing::WriteKeyFile(keyFolder, key)});
    ConsoleKernel open;
    ASSERT_TRUE(keyed.WaitListening("127.0.0.1", key)) << keyed.Log();
    ASSERT_TRUE(open.WaitListening("127.0.0.1")) << open.Log();
    struct Case {
        const char* what;
        int port;
        const char* patch;
        const char* reason;
    };
    const Case cases[] = {
        {"wrong port", remote::testing::FreeTcpPort(), kDemo, ": Connection refused"},
        {"mute server", mute.port, kDemo, ": no answer to the connection handshake within 10000 ms"},
        {"missing key", keyed.port, kDemo,
         " closed the connection: its access key was not accepted (the Connect dialog takes the kernel's key)"},
        {"missing patch", open.port, "nosuch.qevx",
         "the server answered: There is no patch \"nosuch.qevx\" in the patches folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TemporaryFolder folder;
        const juce::String port(c.port);
        const auto file = writeDemoProject(
            folder.folder(), {{"port=\"7834\"", "port=\"" + port + "\""},
                              {"imported_patch=\"demo.qevx\"", "imported_patch=\"" + juce::String(c.patch) + "\""}});
        testing::RecordingReporter reporter;
        testing::MemorySecretStore secrets;
        RuntimePanel panel(reporter, secrets);
        const int before = MessageLog::local().size();
        ASSERT_TRUE(panel.open(file));
        const juce::String at = "localhost:" + port;
        // One attempt (two sheets drive the patch), one box.
        ASSERT_EQ(reporter.warnings.size(), 1u);
        const juce::String& box = reporter.warnings[0].message;
        EXPECT_TRUE(box.startsWith("Error connecting to the remote patch \"" + juce::String(c.patch) + "\" at " + at
                                   + ":\n"))
            << box;
        EXPECT_TRUE(box.contains(c.reason)) << box;
        const juce::String reason = box.fromFirstOccurrenceOf("\n", false, false);
        const juce::String failed = "Connecting " + juce::String(c.patch) + " failed: " + reason;
        ASSERT_TRUE(deliverMessagesUntil([&] { return localMessagesSince(before).contains(failed); }, 5000))
            << localMessagesSince(before).joinIntoString("\n");
        deliverMessagesUntil([] { return false; }, 200);
        const juce::StringArray lines = localMessagesSince(before);
        EXPECT_EQ(lines.joinIntoString("\n"), "Connecting to " + at + "\n" + failed);
        auto& window = *panel.getMainWindow();
        EXPECT_EQ(window.getName(), "Qevra demo panel");
        EXPECT_TRUE(isActive(panel.getCommandManager(), MainCommand::kConnect));
        EXPECT_FALSE(isActive(panel.getCommandManager(), MainCommand::kStart));
        // The log window's Local page, as the user reads it.
        ASSERT_TRUE(panel.getCommandManager().invokeDirectly(MainCommand::kLog, false));
        ASSERT_NE(getLogWindow(), nullptr);
        getLogWindow()->showPage("Local messages");
        EXPECT_TRUE(getLogWindow()->pageText("Local messages").contains(failed + "\n"));
        deliverMessagesUntil([] { return false; }, 300);
        keepScreen(display, ("runtime_connect_failed_" + juce::String(c.what).replace(" ", "_") + ".png").toRawUTF8());
        closeLogWindow();
        panel.close();
    }
}

// A panel whose patch another panel stops and starts, then whose kernel dies.
TEST(RuntimeKernelState, APanelFollowsAStopAndStartFromAnotherAndTheKernelsEnd)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    Demo first;
    ASSERT_TRUE(first.kernel.WaitListening("127.0.0.1")) << first.kernel.Log();
    ASSERT_TRUE(first.panel->open(first.file));
    // The second panel: a project of its own on the same kernel and patch.
    testing::TemporaryFolder secondFolder;
    const auto secondFile = writeDemoProject(
        secondFolder.folder(), {{"port=\"7834\"", "port=\"" + juce::String(first.kernel.port) + "\""},
                                {"dialog_caption=\"Qevra demo panel\"", "dialog_caption=\"Second panel\""}});
    testing::RecordingReporter secondReporter;
    testing::MemorySecretStore secondSecrets;
    RuntimePanel second(secondReporter, secondSecrets);
    ASSERT_TRUE(second.open(secondFile));
    auto& window = *second.getMainWindow();
    auto& commands = second.getCommandManager();
    auto& manager = *second.getKernelManagers().begin()->second;
    using namespace MainCommand;
    const juce::String at = " [localhost:" + juce::String(first.kernel.port) + "]";
    const juce::String running = "Second panel" + at + " <RUNNING>" + at + " <RUNNING>";
    const juce::String stopped = "Second panel" + at + at;
    const juce::String lost = "Second panel" + at + " <CONNECTION LOST>" + at + " <CONNECTION LOST>";
    ASSERT_TRUE(deliverMessagesUntil([&] { return window.getName() == running; }, 5000)) << window.getName();
    auto* product = widgetOf<juce::TextEditor>(*window.handlerOf(*second.getProject()->sheets[0]),
                                               ItemType::kTextOutput);
    ASSERT_NE(product, nullptr);
    auto* slider = widgetOf<juce::Slider>(*first.window().handlerOf(*first.panel->getProject()->sheets[0]),
                                          ItemType::kSliderControl);
    ASSERT_NE(slider, nullptr);
    deliverMessagesUntil([] { return false; }, 500);
    slider->setValue(3.0, juce::sendNotificationSync);
    ASSERT_TRUE(deliverMessagesUntil([&] { return product->getText() == "12"; }, 20000)) << product->getText();

    // The first panel stops the patch: the second's title, buttons and items
    // follow within 2 s.
    const auto stopAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(first.commands().invokeDirectly(kStop, false));
    EXPECT_TRUE(deliverMessagesUntil([&] { return window.getName() == stopped; }, 2000)) << window.getName();
    const auto followed = std::chrono::steady_clock::now() - stopAt;
    EXPECT_LT(followed, std::chrono::seconds(2));
    std::printf("the stop reached the second panel in %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(followed).count()));
    EXPECT_EQ(manager.getPatchState(kDemo), kConnectedStopped);
    EXPECT_FALSE(isActive(commands, kStop));
    EXPECT_TRUE(isActive(commands, kStart));
    EXPECT_FALSE(product->isEnabled());
    EXPECT_TRUE(window.getLocalMessages().contains("The patch demo.qevx was stopped on the kernel (not from this panel)"));
    deliverMessagesUntil([] { return false; }, 300);
    keepScreen(display, "runtime_stopped_by_another_panel.png");

    // Started again by the first: the second follows; the first, which
    // started it, shows the values of its first pass (not the 0 of the
    // output before it).
    auto* firstProduct = widgetOf<juce::TextEditor>(*first.window().handlerOf(*first.panel->getProject()->sheets[0]),
                                                    ItemType::kTextOutput);
    ASSERT_NE(firstProduct, nullptr);
    ASSERT_TRUE(first.commands().invokeDirectly(kStart, false));
    EXPECT_TRUE(deliverMessagesUntil([&] { return window.getName() == running; }, 2000)) << window.getName();
    EXPECT_TRUE(isActive(commands, kStop));
    EXPECT_FALSE(isActive(commands, kStart));
    EXPECT_TRUE(product->isEnabled());
    EXPECT_TRUE(deliverMessagesUntil([&] { return firstProduct->getText() == "12"; }, 10000))
        << firstProduct->getText();
    EXPECT_TRUE(window.getLocalMessages().contains("The patch demo.qevx was started on the kernel (not from this panel)"));

    // The kernel ends: both panels show the lost connection within 2 s, and
    // Connect is offered again.
    const auto killedAt = std::chrono::steady_clock::now();
    first.kernel.Kill();
    EXPECT_TRUE(deliverMessagesUntil([&] { return window.getName() == lost; }, 2000)) << window.getName();
    const auto noticed = std::chrono::steady_clock::now() - killedAt;
    EXPECT_LT(noticed, std::chrono::seconds(2));
    std::printf("the killed kernel showed as a lost connection in %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(noticed).count()));
    EXPECT_TRUE(deliverMessagesUntil([&] { return first.window().getName().contains("<CONNECTION LOST>"); }, 2000))
        << first.window().getName();
    EXPECT_EQ(manager.getPatchState(kDemo), kNotConnected);
    EXPECT_TRUE(isActive(commands, kConnect));
    EXPECT_FALSE(isActive(commands, kStart));
    EXPECT_FALSE(isActive(commands, kStop));
    EXPECT_FALSE(product->isEnabled());
    EXPECT_TRUE(manager.connectionLost(kDemo).isNotEmpty());
    const juce::String lostLine = "The connection to localhost:" + juce::String(first.kernel.port) + " was lost: ";
    EXPECT_TRUE(window.getLocalMessages().joinIntoString("\n").contains(lostLine))
        << window.getLocalMessages().joinIntoString("\n");
    deliverMessagesUntil([] { return false; }, 300);
    keepScreen(display, "runtime_kernel_lost.png");
    EXPECT_TRUE(secondReporter.warnings.empty()) << secondReporter.warnings[0].message;
    second.close();
    first.panel->close();
}

// A kernel that stops answering for 20 s (SIGSTOP) and goes on (SIGCONT):
// the panel's window is never held up meanwhile, shows the lost connection,
// and runs the patch again by itself once the kernel answers, without Connect.
TEST(RuntimeKernelState, APanelNeverWaitsOnAStoppedKernelAndComesBackByItself)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    Demo demo;
    ASSERT_TRUE(demo.kernel.WaitListening("127.0.0.1")) << demo.kernel.Log();
    ASSERT_TRUE(demo.panel->open(demo.file));
    auto& window = demo.window();
    ASSERT_TRUE(deliverMessagesUntil([&] { return window.getName() == demo.running(); }, 10000)) << window.getName();
    auto* product = widgetOf<juce::TextEditor>(*window.handlerOf(*demo.panel->getProject()->sheets[0]),
                                               ItemType::kTextOutput);
    auto* slider = widgetOf<juce::Slider>(*window.handlerOf(*demo.panel->getProject()->sheets[0]),
                                          ItemType::kSliderControl);
    ASSERT_NE(product, nullptr);
    ASSERT_NE(slider, nullptr);
    slider->setValue(3.0, juce::sendNotificationSync);
    ASSERT_TRUE(deliverMessagesUntil([&] { return product->getText() == "12"; }, 20000))
        << product->getText() << "\n"
        << window.getLocalMessages().joinIntoString("\n");

    // The message loop's longest stall over the stop, found by a timer of
    // 20 ms whose calls are timed; the user moves the slider meanwhile.
    struct Beat : juce::Timer {
        void timerCallback() override
        {
            const auto now = std::chrono::steady_clock::now();
            if (last)
                longest = std::max(longest, now - *last);
            last = now;
        }
        std::optional<std::chrono::steady_clock::time_point> last;
        std::chrono::steady_clock::duration longest{};
    } beat;
    beat.startTimer(20);
    demo.kernel.Signal(SIGSTOP);
    const auto stoppedAt = std::chrono::steady_clock::now();
    bool lostShown = false;
    int moves = 0;
    while (std::chrono::steady_clock::now() - stoppedAt < std::chrono::seconds(20)) {
        slider->setValue(1.0 + (moves++ % 4), juce::sendNotificationSync);
        deliverMessagesUntil([] { return false; }, 250);
        if (!lostShown && window.getName().contains("<CONNECTION LOST>")) {
            lostShown = true;
            keepScreen(display, "runtime_kernel_stopped.png");
        }
    }
    const auto stalled = std::chrono::duration_cast<std::chrono::milliseconds>(beat.longest);
    std::printf("over 20 s of a stopped kernel (%d slider moves) the window's loop stalled at most %lld ms\n", moves,
                static_cast<long long>(stalled.count()));
    EXPECT_LT(stalled, std::chrono::milliseconds(QevKernelManager::kAnswerWaitMs + 400));
    EXPECT_TRUE(lostShown) << window.getName();
    EXPECT_TRUE(demo.manager().isReconnecting(kDemo));

    // Going on, the kernel answers: the panel connects and runs again by itself.
    demo.kernel.Signal(SIGCONT);
    const auto continuedAt = std::chrono::steady_clock::now();
    EXPECT_TRUE(deliverMessagesUntil([&] { return window.getName() == demo.running(); }, 20000)) << window.getName();
    std::printf("the panel ran the patch again %lld ms after the kernel went on\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - continuedAt)
                                           .count()));
    EXPECT_FALSE(demo.manager().isReconnecting(kDemo));
    slider->setValue(2.0, juce::sendNotificationSync);
    EXPECT_TRUE(deliverMessagesUntil([&] { return product->getText() == "8"; }, 20000)) << product->getText();
    EXPECT_TRUE(window.getLocalMessages().joinIntoString("\n").contains("answers again: connecting " + juce::String(kDemo)))
        << window.getLocalMessages().joinIntoString("\n");
    beat.stopTimer();
    deliverMessagesUntil([] { return false; }, 300);
    keepScreen(display, "runtime_kernel_back.png");
    demo.panel->close();
}

}  // namespace
}  // namespace Qev::mobile
