#pragma once
// The panel program's start-up and shut-down, and its main window with the
// project's sheets as tabs. The toolkit's application object (runtime_main.cpp)
// only hands the command line to `RuntimePanel` and shows its warnings.
#include "hosts/mobile/item_handlers.h"
#include "hosts/mobile/kernel_manager.h"
#include "hosts/mobile/project.h"
#include "hosts/mobile/runtime_settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <optional>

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

// The patch a sheet drives: its own, else the project outline's.
juce::String patchOfSheet(const Sheet& sheet);

// With the project's autoconnect on: connects the patch unless it is
// connected, starts it unless it runs (autostart), and has the manager
// report the state it ends in.
void connectAndStart(const Project& project, QevKernelManager& manager, const juce::String& patch);

class RuntimePanel;

// The main window: the shown sheets as tabs, the title following the
// connection and run state of their patches.
class MainWindow final : public juce::DocumentWindow,
                         public QevKernelStateChangeListener,
                         public QevKernelMessageListener,
                         public QevLocalMessageListener,
                         private juce::AsyncUpdater {
public:
    explicit MainWindow(RuntimePanel& panel);
    ~MainWindow() override;

    // Adds the sheet's tab (connecting and starting its patch as the project
    // says) unless a tab bears its title.
    void showSheet(Sheet& sheet);
    // Removes the sheet's tab, stops and disconnects its patch.
    void hideSheet(Sheet& sheet);

    void kernelStateChanged(int previousState, int newState) override;
    void kernelMessageReceived(const juce::String& message) override;
    void localMessageReceived(const juce::String& message) override;
    void closeButtonPressed() override;

    juce::TabbedComponent& getTabs() { return tabs_; }
    SheetHandler* handlerOf(const Sheet& sheet) const;
    const juce::StringArray& getLocalMessages() const { return localMessages_; }
    const juce::StringArray& getRemoteMessages() const { return remoteMessages_; }
    void updateTitle();

private:
    // The manager tells its listeners before it holds the new state: the
    // title is read again once the change is done.
    void handleAsyncUpdate() override { updateTitle(); }
    int tabOf(const Sheet& sheet) const;
    void addTab(Sheet& sheet);

    RuntimePanel& panel_;
    Project& project_;
    juce::TabbedComponent tabs_;
    std::map<const Sheet*, std::unique_ptr<SheetHandler>> handlers_;
    juce::StringArray localMessages_;
    juce::StringArray remoteMessages_;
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
    std::unique_ptr<MainWindow> mainWindow_;
};

}  // namespace Qev::mobile
