// The demo project's sheets in a window on an X server of the test's own,
// driving examples/demo.qevx on QevConsole in server mode over loopback: the
// controls set parameters, the outputs follow, unusable items are crossed
// out, and nothing can be used while the patch is not running.
// QEV_SCREENSHOT_DIR keeps the screens for a person to look at.
#include "hosts/mobile/testing/console_kernel_test_support.h"
#include "hosts/mobile/views/item_handlers.h"
#include "hosts/mobile/testing/test_support.h"
#include "hosts/mobile/remote/wire_value_conversions.h"
#include "common/files/test_x_screen.h"

#include <gtest/gtest.h>

#include <map>

namespace Qev::mobile {
namespace {

using testing::ConsoleKernel;
using testing::deliverMessagesUntil;

const char* const kDemo = "demo.qevx";
constexpr int kLeft = 40, kTop = 30, kWidth = 720, kHeight = 440;

// The panel around the sheets: one kernel manager per connection key, the
// local messages kept.
struct PanelBoard final : juce::Component, QevLocalMessageListener {
    PanelBoard()
    {
        context.managerOf = [this](const ConnectionParams& connection) -> QevKernelManager& {
            auto& manager = managers[connection.toString()];
            if (manager == nullptr) {
                manager = std::make_unique<QevKernelManager>(connection, keys, reporter);
                manager->addLocalMessageListener(this);
            }
            return *manager;
        };
        setSize(kWidth, kHeight);
    }
    ~PanelBoard() override
    {
        sheets.clear();
        for (auto& [key, manager] : managers)
            manager->removeLocalMessageListener(this);
    }
    void show(std::size_t index)
    {
        for (std::size_t i = 0; i < sheets.size(); ++i)
            sheets[i]->setVisible(i == index);
    }
    void localMessageReceived(const juce::String& message) override { log.add(message); }

    testing::RecordingReporter reporter;
    AccessKeys keys{nullptr};
    SheetContext context;
    std::map<juce::String, std::unique_ptr<QevKernelManager>> managers;
    std::vector<std::unique_ptr<SheetHandler>> sheets;
    juce::StringArray log;
};

template <class Widget>
Widget* widgetOf(SheetHandler& sheet, int type, int nth = 0)
{
    for (const auto& handler : sheet.getHandlers())
        if (handler->getItem().getType() == type && nth-- == 0)
            for (auto* child : handler->getChildren())
                if (auto* widget = dynamic_cast<Widget*>(child))
                    return widget;
    return nullptr;
}

LinkedItemHandler* handlerOf(SheetHandler& sheet, int type)
{
    for (const auto& handler : sheet.getHandlers())
        if (handler->getItem().getType() == type)
            return dynamic_cast<LinkedItemHandler*>(handler.get());
    return nullptr;
}

// examples/demo.qevrad, its patch on the console's kernel over loopback.
bool loadDemoProject(Project& project, const ConsoleKernel& kernel)
{
    if (!project.load(juce::File(QEV_EXAMPLES).getChildFile("demo.qevrad")))
        return false;
    project.connectionParams.host = "127.0.0.1";
    project.connectionParams.port = kernel.port;
    return true;
}

// Every control and output of the sheets: crossed out and disabled.
void expectAllCrossedOut(PanelBoard& board, const char* when)
{
    for (const auto& sheet : board.sheets)
        for (const auto& handler : sheet->getHandlers())
            if (auto* linked = dynamic_cast<LinkedItemHandler*>(handler.get())) {
                EXPECT_TRUE(linked->isCrossedOut()) << when << " " << handler->getItem().getType();
                EXPECT_FALSE(linked->isEnabled()) << when << " " << handler->getItem().getType();
            }
}

TEST(SheetOnScreen, TheDemoSheetsDriveAndFollowThePatch)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    qev_window_test::XScreen screen(display);
    ASSERT_TRUE(screen.IsOpen());
    ConsoleKernel kernel;
    ASSERT_TRUE(kernel.WaitListening("127.0.0.1")) << kernel.Log();
    Project project;
    ASSERT_TRUE(loadDemoProject(project, kernel));
    ASSERT_EQ(project.sheets.size(), 2u);
    // The text field sets the scale's factor, the select-file control the
    // generator's value (a number: the kernel refuses a path for it).
    for (auto& item : project.sheets[0]->items)
        if (item->getType() == ItemType::kTextControl)
            dynamic_cast<LinkedItem&>(*item).link = {LinkType::BlockParameter, "scale", "scalar_value"};
    for (auto& item : project.sheets[1]->items)
        if (item->getType() == ItemType::kSelectFileControl)
            dynamic_cast<LinkedItem&>(*item).link = {LinkType::BlockParameter, "generator", "value"};

    PanelBoard board;
    for (auto& sheet : project.sheets) {
        board.sheets.push_back(std::make_unique<SheetHandler>(*sheet, board.context));
        board.sheets.back()->setBounds(0, 0, kWidth, kHeight);
        board.addChildComponent(*board.sheets.back());
    }
    board.show(0);
    ASSERT_EQ(board.managers.size(), 1u);
    QevKernelManager& manager = *board.managers.begin()->second;
    SheetHandler& controls = *board.sheets[0];
    SheetHandler& outputs = *board.sheets[1];
    // The microphone input has no view.
    EXPECT_EQ(outputs.getHandlers().size(), outputs.getNumChildComponents());
    EXPECT_EQ(outputs.getHandlers().size(), project.sheets[1]->items.size() - 1);

    board.setTopLeftPosition(kLeft, kTop);
    board.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    board.setVisible(true);
    deliverMessagesUntil([] { return false; }, 1500);
    expectAllCrossedOut(board, "not connected");
    EXPECT_TRUE(screen.Keep("sheet_not_connected.png"));

    ASSERT_TRUE(manager.connectPatch(kDemo, false, 20));
    manager.setPatchState(kDemo, manager.getPatchState(kDemo));
    expectAllCrossedOut(board, "stopped");
    deliverMessagesUntil([] { return false; }, 500);
    EXPECT_TRUE(screen.Keep("sheet_stopped.png"));

    manager.startPatch(kDemo);
    manager.setPatchState(kDemo, manager.getPatchState(kDemo));
    ASSERT_EQ(manager.getPatchState(kDemo), kRunning);
    // Running: the bound items work, the ones bound to nothing stay crossed out.
    EXPECT_FALSE(handlerOf(controls, ItemType::kSliderControl)->isCrossedOut());
    EXPECT_TRUE(handlerOf(controls, ItemType::kSliderControl)->isEnabled());
    EXPECT_TRUE(handlerOf(outputs, ItemType::kImageOutput)->isCrossedOut());
    EXPECT_FALSE(handlerOf(outputs, ItemType::kImageOutput)->isEnabled());

    auto* slider = widgetOf<juce::Slider>(controls, ItemType::kSliderControl);
    auto* product = widgetOf<juce::TextEditor>(controls, ItemType::kTextOutput);
    auto* factor = widgetOf<juce::TextEditor>(controls, ItemType::kTextControl);
    auto* operation = widgetOf<juce::ComboBox>(controls, ItemType::kComboBoxControl);
    auto* level = widgetOf<MeterComponent>(controls, ItemType::kLevelOutput);
    ASSERT_TRUE(slider && product && factor && operation && level);
    EXPECT_DOUBLE_EQ(slider->getValue(), 2.5);  // the generator's value, read at the start
    // The slider sets the generator: 3 x 4 reaches the text output and the meter.
    slider->setValue(3.0, juce::sendNotificationSync);
    EXPECT_TRUE(deliverMessagesUntil([&] { return product->getText() == "12"; }, 20000)) << product->getText();
    EXPECT_TRUE(deliverMessagesUntil([&] { return level->getDisplayedValue() > 0.0f; }, 20000));
    // The text field sets the factor (a text the kernel reads as its number);
    // the scale computes when the generator next changes.
    factor->setText("5", true);
    factor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_TRUE(deliverMessagesUntil(
        [&] { return valueToDouble(manager.getParameterValue(kDemo, {LinkType::BlockParameter, "scale", "scalar_value"})) == 5; },
        5000));
    slider->setValue(2.0, juce::sendNotificationSync);
    EXPECT_TRUE(deliverMessagesUntil([&] { return product->getText() == "10"; }, 20000))
        << product->getText().toStdString() << "\n" << board.log.joinIntoString("\n");
    // The combo box sets the operation (its index).
    ASSERT_GT(operation->getNumItems(), 1);
    operation->setSelectedItemIndex(1, juce::sendNotificationSync);
    EXPECT_TRUE(deliverMessagesUntil(
        [&] { return valueToInt(manager.getParameterValue(kDemo, {LinkType::BlockParameter, "scale", "op_type"})) == 1; },
        5000));
    operation->setSelectedItemIndex(0, juce::sendNotificationSync);
    deliverMessagesUntil([] { return false; }, 1500);
    EXPECT_TRUE(screen.Keep("sheet_controls_running.png"));

    // The graphs follow the offset; a few values over time.
    board.show(1);
    for (double value : {1.0, 4.0, 2.0, 6.0, 3.0}) {
        manager.setParameterValue(kDemo, {LinkType::BlockParameter, "generator", "value"}, value);
        deliverMessagesUntil([] { return false; }, 700);
    }
    auto* timeGraph = widgetOf<XvsTGraphComponent>(outputs, ItemType::kXvsTGraphOutput);
    ASSERT_NE(timeGraph, nullptr);
    EXPECT_GE(timeGraph->curves()[0].size(), 3u);
    EXPECT_TRUE(screen.Keep("sheet_outputs_running.png"));

    // A path the kernel refuses: the log has the kernel's text, the control its display.
    auto* chooser = widgetOf<juce::FilenameComponent>(outputs, ItemType::kSelectFileControl);
    ASSERT_NE(chooser, nullptr);
    const juce::File before = chooser->getCurrentFile();
    testing::TemporaryFolder folder;
    const juce::File outside = folder.folder().getChildFile("outside.txt");
    ASSERT_TRUE(outside.replaceWithText("x"));
    chooser->setCurrentFile(outside, false, juce::sendNotificationSync);
    EXPECT_EQ(chooser->getCurrentFile(), before);
    deliverMessagesUntil([] { return false; }, 300);
    bool refused = false;
    for (const auto& line : board.log)
        refused = refused || line.startsWith("QevKernelManager::setParameterValue() exception: ");
    EXPECT_TRUE(refused) << board.log.joinIntoString("\n");

    // Stopped again: every item crossed out, the graphs cleared.
    manager.stopPatch(kDemo);
    manager.setPatchState(kDemo, manager.getPatchState(kDemo));
    expectAllCrossedOut(board, "stopped after running");
    EXPECT_TRUE(timeGraph->curves()[0].empty());
    board.show(0);
    deliverMessagesUntil([] { return false; }, 500);
    EXPECT_TRUE(screen.Keep("sheet_stopped_after_running.png"));
    manager.disconnectPatch(kDemo);
    manager.setPatchState(kDemo, kNotConnected);
}

// The select-file control bound to the file name of the signal example's
// matrix writer, on a console serving a folder of the test's own (a copy of
// the example beside it): a path outside the folders that remote clients may
// name is refused with the kernel's text in the log and the control keeps its
// file; a path inside is taken and shown.
TEST(SheetOnScreen, TheSelectFileControlStaysInsideTheFoldersTheServerAllows)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    qev_window_test::XScreen screen(display);
    ASSERT_TRUE(screen.IsOpen());
    const char* const kSignal = "math_signal_demo.qevx";
    testing::TemporaryFolder patches;
    testing::TemporaryFolder elsewhere;
    ASSERT_TRUE(juce::File(QEV_EXAMPLES).getChildFile(kSignal).copyFileTo(patches / kSignal));
    ConsoleKernel kernel({}, {}, patches.folder().getFullPathName().toStdString());
    ASSERT_TRUE(kernel.WaitListening("127.0.0.1")) << kernel.Log();
    Project project;
    ASSERT_TRUE(loadDemoProject(project, kernel));
    Sheet& sheet = *project.sheets[1];
    sheet.sheetPatch = kSignal;
    std::erase_if(sheet.items, [](const auto& item) { return item->getType() != ItemType::kSelectFileControl; });
    ASSERT_EQ(sheet.items.size(), 1u);
    const ItemLink fileName{LinkType::BlockParameter, "file", "filename"};
    dynamic_cast<LinkedItem&>(*sheet.items[0]).link = fileName;

    PanelBoard board;
    board.sheets.push_back(std::make_unique<SheetHandler>(sheet, board.context));
    board.sheets.back()->setBounds(0, 0, kWidth, kHeight);
    board.addAndMakeVisible(*board.sheets.back());
    board.setTopLeftPosition(kLeft, kTop);
    board.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    board.setVisible(true);
    ASSERT_EQ(board.managers.size(), 1u);
    QevKernelManager& manager = *board.managers.begin()->second;
    ASSERT_TRUE(manager.connectPatch(kSignal, false, 20));
    manager.setPatchState(kSignal, manager.getPatchState(kSignal));
    // The writer writes into the served folder, not beside the test (the
    // control shows only a file that exists).
    const juce::File written = patches / "written.txt";
    ASSERT_TRUE(written.replaceWithText(""));
    manager.setParameterValue(kSignal, fileName, written.getFullPathName().toStdString());
    EXPECT_EQ(valueToText(manager.getParameterValue(kSignal, fileName)), written.getFullPathName());
    manager.startPatch(kSignal);
    manager.setPatchState(kSignal, manager.getPatchState(kSignal));
    ASSERT_EQ(manager.getPatchState(kSignal), kRunning);
    auto* chooser = widgetOf<juce::FilenameComponent>(*board.sheets[0], ItemType::kSelectFileControl);
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(deliverMessagesUntil([&] { return chooser->getCurrentFile() == written; }, 10000))
        << chooser->getCurrentFile().getFullPathName();
    EXPECT_TRUE(handlerOf(*board.sheets[0], ItemType::kSelectFileControl)->isEnabled());

    // Outside: refused, the kernel's text logged, the control keeps its file.
    const juce::File outside = elsewhere / "outside.txt";
    ASSERT_TRUE(outside.replaceWithText("x"));
    chooser->setCurrentFile(outside, false, juce::sendNotificationSync);
    const juce::String refusal = "QevKernelManager::setParameterValue() exception: ";
    const auto logged = [&] {
        for (const auto& line : board.log)
            if (line.startsWith(refusal) && line.contains("lies outside the folders that remote clients may name") &&
                line.contains(outside.getFullPathName()))
                return true;
        return false;
    };
    EXPECT_TRUE(deliverMessagesUntil(logged, 5000)) << board.log.joinIntoString("\n");
    deliverMessagesUntil([] { return false; }, 300);
    EXPECT_EQ(chooser->getCurrentFile(), written);
    EXPECT_EQ(valueToText(manager.getParameterValue(kSignal, fileName)), written.getFullPathName());

    // Inside the served folder: the kernel takes it and the control shows it.
    const juce::File inside = patches / "chosen.txt";
    ASSERT_TRUE(inside.replaceWithText(""));
    board.log.clear();
    chooser->setCurrentFile(inside, false, juce::sendNotificationSync);
    EXPECT_TRUE(deliverMessagesUntil([&] { return chooser->getCurrentFile() == inside; }, 10000))
        << board.log.joinIntoString("\n");
    EXPECT_EQ(valueToText(manager.getParameterValue(kSignal, fileName)), inside.getFullPathName());
    EXPECT_FALSE(logged());
    EXPECT_TRUE(screen.Keep("sheet_select_file_inside.png"));

    manager.stopPatch(kSignal);
    manager.setPatchState(kSignal, manager.getPatchState(kSignal));
    manager.disconnectPatch(kSignal);
    manager.setPatchState(kSignal, kNotConnected);
}

TEST(SheetOnScreen, ControlsShowWhatTheKernelReportsAndSendWhatTheUserDoes)
{
    ConsoleKernel kernel;
    ASSERT_TRUE(kernel.WaitListening("127.0.0.1")) << kernel.Log();
    Project project;
    ASSERT_TRUE(loadDemoProject(project, kernel));
    // A combo box of the lines A, empty, B that sends its index.
    for (auto& item : project.sheets[0]->items)
        if (auto* combo = dynamic_cast<ComboBoxControlItem*>(item.get())) {
            combo->values = "A\n\nB";
            combo->sendValue = false;
        } else if (auto* text = dynamic_cast<TextControlItem*>(item.get())) {
            text->link = {LinkType::BlockParameter, "scale", "scalar_value"};
            text->multiline = true;
        }
    PanelBoard board;
    board.sheets.push_back(std::make_unique<SheetHandler>(*project.sheets[0], board.context));
    SheetHandler& controls = *board.sheets[0];
    controls.setBounds(0, 0, kWidth, kHeight);
    QevKernelManager& manager = *board.managers.begin()->second;
    ASSERT_TRUE(manager.connectPatch(kDemo, false, 20));
    manager.setPatchState(kDemo, manager.getPatchState(kDemo));
    manager.startPatch(kDemo);
    manager.setPatchState(kDemo, manager.getPatchState(kDemo));
    const ItemLink operationLink{LinkType::BlockParameter, "scale", "op_type"};
    const ItemLink continuousLink{LinkType::BlockParameter, "generator", "continuous_output"};
    auto settle = [] { deliverMessagesUntil([] { return false; }, 300); };

    // The combo box: the kernel's 1 selects B; choosing A sends 0.
    auto* combo = widgetOf<juce::ComboBox>(controls, ItemType::kComboBoxControl);
    ASSERT_NE(combo, nullptr);
    manager.setParameterValue(kDemo, operationLink, 1);
    EXPECT_TRUE(deliverMessagesUntil([&] { return combo->getText() == "B"; }, 5000)) << combo->getText();
    combo->setSelectedItemIndex(0, juce::sendNotificationSync);
    settle();
    EXPECT_EQ(valueToInt(manager.getParameterValue(kDemo, operationLink)), 0);

    // The boolean button and the check box show the kernel's flag, not their click.
    auto* toggle = widgetOf<TextButtonEx>(controls, ItemType::kBooleanButtonControl);
    auto* box = widgetOf<ToggleButtonEx>(controls, ItemType::kCheckboxControl);
    ASSERT_TRUE(toggle && box);
    const juce::Colour falseColour(0xff263238), trueColour(0xff42a2c8);
    EXPECT_EQ(toggle->findColour(juce::TextButton::buttonColourId), falseColour);
    EXPECT_FALSE(box->getToggleState());
    toggle->onClick();
    EXPECT_EQ(toggle->findColour(juce::TextButton::buttonColourId), falseColour);  // not before the kernel says so
    EXPECT_TRUE(deliverMessagesUntil(
        [&] { return toggle->findColour(juce::TextButton::buttonColourId) == trueColour && box->getToggleState(); }, 5000));
    EXPECT_TRUE(valueToBool(manager.getParameterValue(kDemo, continuousLink)));
    box->onClick();  // the negation of what the kernel last said
    EXPECT_TRUE(box->getToggleState());
    EXPECT_TRUE(deliverMessagesUntil([&] { return !box->getToggleState(); }, 5000));
    EXPECT_EQ(toggle->findColour(juce::TextButton::buttonColourId), falseColour);

    // A multi-line text field sends nothing on Return, but when it loses the
    // focus after a change; Escape brings back the kernel's text.
    const ItemLink factorLink{LinkType::BlockParameter, "scale", "scalar_value"};
    auto* factor = widgetOf<juce::TextEditor>(controls, ItemType::kTextControl);
    ASSERT_NE(factor, nullptr);
    EXPECT_EQ(factor->getText(), "4");
    factor->setText("7", true);
    factor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    settle();
    EXPECT_EQ(valueToDouble(manager.getParameterValue(kDemo, factorLink)), 4.0);
    factor->focusLost(juce::Component::focusChangedDirectly);
    EXPECT_TRUE(deliverMessagesUntil([&] { return valueToDouble(manager.getParameterValue(kDemo, factorLink)) == 7.0; }, 5000));
    factor->setText("9", true);
    factor->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    settle();
    EXPECT_EQ(factor->getText(), "7");
    EXPECT_EQ(valueToDouble(manager.getParameterValue(kDemo, factorLink)), 7.0);

    // The push button sends a trigger and changes nothing on the sheet.
    auto* reset = widgetOf<TextButtonEx>(controls, ItemType::kButtonControl);
    ASSERT_NE(reset, nullptr);
    const auto before = controls.createComponentSnapshot(controls.getLocalBounds());
    const int logged = board.log.size();
    reset->onClick();
    settle();
    EXPECT_EQ(board.log.size(), logged) << board.log.joinIntoString("\n");
    const auto after = controls.createComponentSnapshot(controls.getLocalBounds());
    int changed = 0;
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
            changed += after.getPixelAt(x, y) != before.getPixelAt(x, y);
    EXPECT_EQ(changed, 0);

    // A handler that goes gives its registrations back: values keep arriving
    // for the others and none reaches it.
    auto* slider = widgetOf<juce::Slider>(controls, ItemType::kSliderControl);
    ASSERT_NE(slider, nullptr);
    board.sheets.clear();
    manager.setParameterValue(kDemo, {LinkType::BlockParameter, "generator", "value"}, 7.0);
    manager.setParameterValue(kDemo, operationLink, 1);
    settle();
    manager.stopPatch(kDemo);
    manager.setPatchState(kDemo, manager.getPatchState(kDemo));
    manager.disconnectPatch(kDemo);
    manager.setPatchState(kDemo, kNotConnected);
    EXPECT_TRUE(board.reporter.warnings.empty());
}

}  // namespace
}  // namespace Qev::mobile
