#pragma once
// The panel program's start-up and shut-down, and its main window with the
// project's sheets as tabs. The toolkit's application object (runtime_main.cpp)
// only hands the command line to `RuntimePanel` and shows its warnings.
#include "hosts/mobile/views/item_handlers.h"
#include "hosts/mobile/remote/kernel_manager.h"
#include "hosts/mobile/core/project/project.h"
#include "hosts/mobile/core/settings/runtime_settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Qev::mobile {

inline constexpr const char* kApplicationName = "QevVelmarRuntime";
inline constexpr const char* kStartupButton = "Abort";
inline constexpr const char* kChooserTitle = "Open a QevRAD project";
inline constexpr const char* kChooserPattern = "*.qevrad";

// The project file a command line names: the whole text with the double
// quotes at either end removed, a relative path completed against `folder`.
// nullopt for a command line of blanks only (the chooser opens); an empty
// file with `error` set when the text names no path.
struct CommandLineProject {
    juce::File file;
    juce::String error;
};
std::optional<CommandLineProject> projectFromCommandLine(const juce::String& commandLine, const juce::File& folder);

// The largest width and height of the screens the toolkit knows; none (0 x 0)
// without a display: the project's window is measured against them.
ScreenSize largestScreen();

// The patch a sheet drives: its own, else the project outline's.
juce::String patchOfSheet(const Sheet& sheet);

// With the project's autoconnect on: connects the patch unless it is
// connected, starts it unless it runs (autostart), and has the manager
// report the state it ends in. A connect that fails is warned of with the
// manager's reason (once: one attempt, one box).
void connectAndStart(const Project& project, QevKernelManager& manager, const juce::String& patch,
                     Reporter& reporter);
// The box of a failed connect.
Warning connectFailureWarning(const QevKernelManager& manager, const juce::String& patch);

class RuntimePanel;
class MenuHandler;

// The main window's commands (category "General") and toolbar items.
namespace MainCommand {
inline constexpr juce::CommandID kConnect = 0x20000;
inline constexpr juce::CommandID kDisconnect = 0x20001;
inline constexpr juce::CommandID kStart = 0x20002;
inline constexpr juce::CommandID kStop = 0x20003;
inline constexpr juce::CommandID kLog = 0x20004;
}  // namespace MainCommand
inline constexpr int kTimeCodeItem = 0x30000;
inline constexpr int kToolbarThickness = 40;  // icons only
inline constexpr int kPatchSelectorWidth = 150;

// The toolbar's default items as the project's flags ask for them: Connect
// and Disconnect, Start and Stop, Log, the time code, a spacer between groups.
juce::Array<int> defaultToolbarItems(const Project& project);
// Whether the window has a toolbar: it is visible and has something to show.
bool hasToolbar(const Project& project);

// An entry of the patch selector: a patch and the connection it is driven on.
struct PatchEntry {
    juce::String connectionKey;
    juce::String patch;
    juce::String text() const { return connectionKey + "-" + patch; }
    bool operator==(const PatchEntry&) const = default;
};
// One entry per patch the sheets use, under the first connection (in key
// order) that uses it.
std::vector<PatchEntry> patchSelectorEntries(Project& project, const juce::StringArray& connectionKeys);

// The running time of the patch on the toolbar.
class TimeCodeComponent final : public juce::ToolbarItemComponent {
public:
    static constexpr const char* kInitialText = "0000:00:00:00";
    TimeCodeComponent();
    bool getToolbarItemSizes(int depth, bool vertical, int& preferred, int& minimum, int& maximum) override;
    void paintButtonArea(juce::Graphics& g, int width, int height, bool over, bool down) override;
    void contentAreaChanged(const juce::Rectangle<int>&) override {}
    void setText(const juce::String& text);
    const juce::String& getText() const { return text_; }

private:
    juce::String text_ = kInitialText;
    juce::Font font_;
    int preferredWidth_;
};

// The main window: the shown sheets as tabs, the toolbar with the patch
// selector and the time code, the project's menu bar, the title following the
// connection and run state of their patches.
class MainWindow final : public juce::DocumentWindow,
                         public juce::ApplicationCommandTarget,
                         public juce::ToolbarItemFactory,
                         public QevKernelStateChangeListener,
                         public QevKernelMessageListener,
                         public QevLocalMessageListener,
                         private juce::Timer,
                         private juce::AsyncUpdater {
public:
    static constexpr int kTimeCodeIntervalMs = 90;
    static constexpr int kTooltipDelayMs = 300;

    explicit MainWindow(RuntimePanel& panel);
    ~MainWindow() override;

    // Adds the sheet's tab (connecting and starting its patch as the project
    // says) unless a tab bears its title.
    void showSheet(Sheet& sheet);
    // Removes the sheet's tab, stops and disconnects its patch.
    void hideSheet(Sheet& sheet);
    // The application's quit request: closes the log window, gives the
    // commands back and drops the sheets' views. Always agrees.
    bool prepareToQuit();

    void kernelStateChanged(int previousState, int newState) override;
    void kernelMessageReceived(const juce::String& message) override;
    void localMessageReceived(const juce::String& message) override;
    void closeButtonPressed() override;

    // Commands.
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo& info) override;

    // Toolbar items.
    void getAllToolbarItemIds(juce::Array<int>& ids) override;
    void getDefaultItemSet(juce::Array<int>& ids) override;
    juce::ToolbarItemComponent* createItem(int itemId) override;

    juce::TabbedComponent& getTabs() { return tabs_; }
    juce::Toolbar* getToolbar() const { return toolbar_.get(); }
    juce::ComboBox& getPatchSelector() { return selector_; }
    const std::vector<PatchEntry>& getPatchEntries() const { return entries_; }
    TimeCodeComponent* getTimeCode() const { return timeCode_.getComponent(); }
    MenuHandler* getMenuHandler() const { return menu_.get(); }
    juce::TooltipWindow* getTooltipWindow() const { return tooltips_.get(); }
    SheetHandler* handlerOf(const Sheet& sheet) const;
    const juce::StringArray& getLocalMessages() const;
    const juce::StringArray& getRemoteMessages() const;
    void updateTitle();
    void resized() override;
    juce::BorderSize<int> getContentComponentBorder() override;

private:
    // The manager tells its listeners before it holds the new state: the
    // title and the commands are read again once the change is done.
    void handleAsyncUpdate() override { updateTitle(); }
    void timerCallback() override;
    int tabOf(const Sheet& sheet) const;
    void addTab(Sheet& sheet);
    // The selector's current entry and its manager (nullptr without one).
    const PatchEntry* selectedEntry() const;
    QevKernelManager* managerOf(const PatchEntry& entry) const;
    void connectCommand(const PatchEntry& entry);

    RuntimePanel& panel_;
    Project& project_;
    juce::ApplicationCommandManager& commands_;
    std::vector<PatchEntry> entries_;
    juce::ComboBox selector_;
    juce::TabbedComponent tabs_;
    std::map<const Sheet*, std::unique_ptr<SheetHandler>> handlers_;
    std::unique_ptr<MenuHandler> menu_;
    std::unique_ptr<juce::TooltipWindow> tooltips_;
    // Made by the toolbar, which owns it.
    juce::Component::SafePointer<TimeCodeComponent> timeCode_;
    std::unique_ptr<juce::Toolbar> toolbar_;
};

// What the application object holds from start-up to shut-down.
class RuntimePanel {
public:
    RuntimePanel(Reporter& reporter, SecretStore& secrets);
    ~RuntimePanel();
    RuntimePanel(const RuntimePanel&) = delete;
    RuntimePanel& operator=(const RuntimePanel&) = delete;

    // Loads the project and its settings, creates the kernel managers,
    // connects and starts as the project says and opens the main window.
    // False, after the reporter has warned, when the file is missing or a
    // folder, cannot be loaded or has no patch outline.
    bool open(const juce::File& projectFile);
    // The shut-down: window (its position saved), settings file, records,
    // subscriptions, project, managers. Nothing happens twice.
    void close();

    QevKernelManager& managerOf(const ConnectionParams& connection);
    Project* getProject() const { return project_.get(); }
    MainWindow* getMainWindow() const { return mainWindow_.get(); }
    const std::map<juce::String, std::unique_ptr<QevKernelManager>>& getKernelManagers() const
    {
        return kernelManagers_;
    }
    const std::map<int, SheetBinding>& getSheetBindings() const { return context_.sheetBindings; }
    SheetContext& getSheetContext() { return context_; }
    RuntimeSettings& getSettings() { return settings_; }
    AccessKeys& getAccessKeys() { return keys_; }
    Reporter& getReporter() { return reporter_; }
    juce::ApplicationCommandManager& getCommandManager() { return commandManager_; }

private:
    ProjectSettingsSource settingsSource() const;
    void createKernelManagers();

    Reporter& reporter_;
    SecretStore& secrets_;
    AccessKeys keys_;
    juce::File projectFile_;
    std::unique_ptr<Project> project_;
    RuntimeSettings settings_;
    std::map<juce::String, std::unique_ptr<QevKernelManager>> kernelManagers_;
    std::vector<std::unique_ptr<QevDataLogging>> loggers_;
    SheetContext context_;
    juce::ApplicationCommandManager commandManager_;
    std::unique_ptr<MainWindow> mainWindow_;
};

}  // namespace Qev::mobile
