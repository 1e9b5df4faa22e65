#include "hosts/mobile/runtime_app.h"

#include "hosts/mobile/patch_outline.h"

#if QEV_MOBILE_DATA_LOGGING
#include "hosts/mobile/data_logging.h"
#endif

namespace Qev::mobile {

std::optional<CommandLineProject> projectFromCommandLine(const juce::String& commandLine, const juce::File& folder)
{
    if (commandLine.trim().isEmpty())
        return std::nullopt;
    juce::String text = commandLine;
    while (text.startsWithChar('"'))
        text = text.substring(1);
    while (text.endsWithChar('"'))
        text = text.dropLastCharacters(1);
    CommandLineProject result;
    if (text.isEmpty() || text.containsChar(0))
        result.error = "the path is empty";
    else
        result.file = juce::File::isAbsolutePath(text) ? juce::File(text) : folder.getChildFile(text);
    return result;
}

juce::String patchOfSheet(const Sheet& sheet)
{
    if (sheet.sheetPatch.isNotEmpty())
        return sheet.sheetPatch;
    const auto& outline = sheet.getProject().outline;
    return outline != nullptr ? outline->importedPatch : juce::String();
}

// ---------------------------------------------------------------- the panel

void connectAndStart(const Project& project, QevKernelManager& manager, const juce::String& patch)
{
    if (!project.autoconnect)
        return;
    // Sheets that drive one patch share its channel: a second connect would
    // open another one on the kernel.
    if (!manager.isPatchConnected(patch)
        && !manager.connectPatch(patch, project.alwaysCreateNewPatch, project.connectionTimeout))
        return;
    if (project.autostart && manager.getPatchState(patch) != kRunning)
        manager.startPatch(patch);
    // The manager's listeners (and its subscription) follow what it reports.
    manager.setPatchState(patch, manager.getPatchState(patch));
}

RuntimePanel::RuntimePanel(Reporter& reporter, SecretStore& secrets)
    : reporter_(reporter), secrets_(secrets), keys_(&secrets)
{
    context_.managerOf = [this](const ConnectionParams& connection) -> QevKernelManager& {
        return managerOf(connection);
    };
    context_.showSheet = [this](int index, bool show) {
        if (mainWindow_ == nullptr || project_ == nullptr || index < 0
            || index >= static_cast<int>(project_->sheets.size()))
            return;
        auto& sheet = *project_->sheets[static_cast<std::size_t>(index)];
        show ? mainWindow_->showSheet(sheet) : mainWindow_->hideSheet(sheet);
    };
}

RuntimePanel::~RuntimePanel() { close(); }

ProjectSettingsSource RuntimePanel::settingsSource() const
{
    return {projectFile_, project_->connectionParams, project_->dataLoggingParams, project_->saveDialogPos};
}

QevKernelManager& RuntimePanel::managerOf(const ConnectionParams& connection)
{
    auto& manager = kernelManagers_[connection.toString()];
    if (manager == nullptr) {
        manager = std::make_unique<QevKernelManager>(connection, keys_, reporter_);
#if QEV_MOBILE_DATA_LOGGING
        // Each manager logs the outputs it follows; the records are the
        // application's, read at every start of the logging.
        auto* owner = manager.get();
        auto logger = std::make_unique<QevDataLogger>(
            *settings_.dataLoggingParams, [owner] { return owner->outputBindings(); },
            [owner](const juce::String& text) { owner->postLocalMessage(text); });
        manager->setDataLogging(logger.get());
        loggers_.push_back(std::move(logger));
#endif
    }
    return *manager;
}

void RuntimePanel::createKernelManagers()
{
    managerOf(project_->connectionParams);
    for (auto& sheet : project_->sheets)
        managerOf(sheet->getConnection());
}

bool RuntimePanel::open(const juce::File& projectFile)
{
    const auto warn = [this](const juce::String& text, const juce::File& file) {
        reporter_.warn({kMessageBoxTitle, text + "\"" + file.getFullPathName() + "\"", kStartupButton});
        return false;
    };
    projectFile_ = projectFile;
    if (!projectFile.existsAsFile())
        return warn("The specified file was not found: ", projectFile);
    project_ = std::make_unique<Project>();
    if (!project_->load(projectFile))
        return warn("An error occurred loading the specified project: ", projectFile);
    if (project_->outline == nullptr)
        return warn("The selected project has no patch outline imported: ", projectFile);
    loadSettings(settings_, settingsSource(), secrets_);

    for (auto& sheet : project_->sheets) {
        auto& connection = sheet->getConnection();
        if (connection.host == "127.0.0.1") {
            connection.host = "localhost";
            connection.sendChangeMessage();
        }
    }
    createKernelManagers();

    context_.sheetBindings.clear();
    for (std::size_t i = 0; i < project_->sheets.size(); ++i)
        if (const auto& binding = project_->sheets[i]->visibilityBinding; binding.label.isNotEmpty())
            context_.sheetBindings[static_cast<int>(i)] = binding;

    for (auto& sheet : project_->sheets)
        connectAndStart(*project_, managerOf(sheet->getConnection()), patchOfSheet(*sheet));
    mainWindow_ = std::make_unique<MainWindow>(*this);
    mainWindow_->setVisible(true);
    juce::ImageCache::setCacheTimeout(30000);
    return true;
}

void RuntimePanel::close()
{
    mainWindow_.reset();
    if (project_ != nullptr && settings_.connectionParams != nullptr && settings_.dataLoggingParams != nullptr)
        saveSettings(settings_, settingsSource(), secrets_, reporter_);
    // The loggers read the logging record: they go with it.
    for (auto& [key, manager] : kernelManagers_)
        manager->setDataLogging(nullptr);
    loggers_.clear();
    settings_.connectionParams.reset();
    settings_.dataLoggingParams.reset();
    for (auto& [key, manager] : kernelManagers_) {
        manager->closeSubscriptions();
        manager->clearServants();
    }
    project_.reset();
    kernelManagers_.clear();
}

// ---------------------------------------------------------- the main window

MainWindow::MainWindow(RuntimePanel& panel)
    : juce::DocumentWindow(panel.getProject()->dialogCaption, panel.getProject()->dialogColour,
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      panel_(panel),
      project_(*panel.getProject()),
      tabs_(static_cast<juce::TabbedButtonBar::Orientation>(juce::jlimit(0, 3, project_.tabOrientation)))
{
    for (auto& sheet : project_.sheets) {
        auto& manager = panel_.managerOf(sheet->getConnection());
        manager.addKernelStateChangeListener(patchOfSheet(*sheet), this);
        if (manager.isPatchRunning(patchOfSheet(*sheet)))
            addTab(*sheet);
    }
    for (auto& [key, manager] : panel_.getKernelManagers()) {
        manager->addKernelMessageListener(this);
        manager->addLocalMessageListener(this);
    }
    setContentNonOwned(&tabs_, false);
    setSize(project_.dialogRect.getWidth(), project_.dialogRect.getHeight());
    const auto& settings = panel_.getSettings();
    if (project_.saveDialogPos && settings.dialogX != RuntimeSettings::kUnsetPosition
        && settings.dialogY != RuntimeSettings::kUnsetPosition)
        setTopLeftPosition(settings.dialogX, settings.dialogY);
    else
        centreWithSize(getWidth(), getHeight());
    setResizable(false, false);
    addToDesktop();
    updateTitle();
    for (auto& sheet : project_.sheets) {
        auto& manager = panel_.managerOf(sheet->getConnection());
        manager.setPatchState(patchOfSheet(*sheet), manager.getPatchState(patchOfSheet(*sheet)));
    }
}

MainWindow::~MainWindow()
{
    if (project_.saveDialogPos) {
        auto& settings = panel_.getSettings();
        settings.dialogX = getX();
        settings.dialogY = getY();
        settings.settingsChanged = true;
    }
    for (auto& sheet : project_.sheets)
        panel_.managerOf(sheet->getConnection()).removeKernelStateChangeListener(patchOfSheet(*sheet), this);
    for (auto& [key, manager] : panel_.getKernelManagers()) {
        manager->removeKernelMessageListener(this);
        manager->removeLocalMessageListener(this);
    }
    tabs_.clearTabs();
    handlers_.clear();
    clearContentComponent();
    cancelPendingUpdate();
}

int MainWindow::tabOf(const Sheet& sheet) const
{
    return tabs_.getTabNames().indexOf(sheet.title);
}

SheetHandler* MainWindow::handlerOf(const Sheet& sheet) const
{
    const auto found = handlers_.find(&sheet);
    return found != handlers_.end() ? found->second.get() : nullptr;
}

void MainWindow::addTab(Sheet& sheet)
{
    sheet.tabIndex = tabs_.getNumTabs();
    auto& handler = handlers_[&sheet];
    handler = std::make_unique<SheetHandler>(sheet, panel_.getSheetContext());
    tabs_.addTab(sheet.title, sheet.backgroundColour, handler.get(), false);
    // The manager tells a state only when it changes: a sheet shown while its
    // patch is connected or running learns the state now.
    const juce::String patch = patchOfSheet(sheet);
    const int state = panel_.managerOf(sheet.getConnection()).getPatchState(patch);
    if (state != kNotConnected)
        for (const auto& item : handler->getHandlers())
            item->kernelStateChanged(kNotConnected, state);
}

void MainWindow::showSheet(Sheet& sheet)
{
    if (tabOf(sheet) >= 0)
        return;
    const juce::String patch = patchOfSheet(sheet);
    auto& manager = panel_.managerOf(sheet.getConnection());
    connectAndStart(project_, manager, patch);
    addTab(sheet);
    tabs_.setCurrentTabIndex(tabs_.getNumTabs() - 1);
    // The patch's real state, not "running": a connect or start that failed
    // must leave Connect or Start possible.
    manager.setPatchState(patch, manager.getPatchState(patch));
}

void MainWindow::hideSheet(Sheet& sheet)
{
    const int tab = tabOf(sheet);
    if (tab < 0)
        return;
    const juce::String patch = patchOfSheet(sheet);
    auto& manager = panel_.managerOf(sheet.getConnection());
    tabs_.removeTab(tab);
    handlers_.erase(&sheet);
    sheet.tabIndex = -1;
    if (tabs_.getNumTabs() > 0)
        tabs_.setCurrentTabIndex(0);
    // Stopped, then disconnected: the manager's channel is given back and it
    // reports state 0 itself, so a later Connect opens no second channel.
    manager.stopPatch(patch);
    manager.disconnectPatch(patch);
}

void MainWindow::kernelStateChanged(int, int) { triggerAsyncUpdate(); }

void MainWindow::kernelMessageReceived(const juce::String& message)
{
    const bool add = message.contains("Add sheet");
    if (add || message.contains("Remove sheet")) {
        const int number = message.getTrailingIntValue();
        if (number >= 1 && number <= static_cast<int>(project_.sheets.size())) {
            auto& sheet = *project_.sheets[static_cast<std::size_t>(number - 1)];
            add ? showSheet(sheet) : hideSheet(sheet);
        }
    }
    remoteMessages_.add(message);
}

void MainWindow::localMessageReceived(const juce::String& message) { localMessages_.add(message); }

void MainWindow::closeButtonPressed() { juce::JUCEApplicationBase::quit(); }

void MainWindow::updateTitle()
{
    juce::String title = project_.dialogCaption;
    for (auto& sheet : project_.sheets) {
        const auto& connection = sheet->getConnection();
        auto& manager = panel_.managerOf(connection);
        const int state = manager.getPatchState(patchOfSheet(*sheet));
        if (state != kNotConnected && manager.connectionKey() == connection.toString()) {
            title << " [" << connection.host << ":" << juce::String(connection.port) << "]";
            if (state == kRunning)
                title << " <RUNNING>";
        }
    }
    setName(title);
}

}  // namespace Qev::mobile
