#include "hosts/mobile/app/runtime_app.h"

#include "hosts/mobile/app/connection_dialog.h"
#include "hosts/mobile/app/log_window.h"
#include "hosts/mobile/app/menu_handler.h"
#include "hosts/mobile/app/panel_icons.h"
#include "hosts/mobile/core/project/patch_outline.h"

#include <algorithm>
#include <set>
#include <utility>

#if QEV_MOBILE_DATA_LOGGING
#include "hosts/mobile/remote/data_logging.h"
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

ScreenSize largestScreen()
{
    ScreenSize largest;
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return largest;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays) {
        largest.width = std::max(largest.width, display.totalArea.getWidth());
        largest.height = std::max(largest.height, display.totalArea.getHeight());
    }
    return largest;
}

Warning connectFailureWarning(const QevKernelManager& manager, const juce::String& patch)
{
    return {kMessageBoxTitle,
            "Error connecting to the remote patch \"" + patch + "\" at " + manager.connectionKey() + ":\n"
                + manager.connectFailure(patch),
            {}};
}

void connectAndStart(const Project& project, QevKernelManager& manager, const juce::String& patch,
                     Reporter& reporter)
{
    if (!project.autoconnect)
        return;
    // Sheets that drive one patch share its channel: a second connect would
    // open another one on the kernel.
    if (!manager.isPatchConnected(patch)
        && !manager.connectPatch(patch, project.alwaysCreateNewPatch, project.connectionTimeout)) {
        reporter.warn(connectFailureWarning(manager, patch));
        return;
    }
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
    const auto warn = [this](const juce::String& text, const juce::File& file, const juce::String& reason = {}) {
        reporter_.warn({kMessageBoxTitle,
                        text + "\"" + file.getFullPathName() + "\"" + (reason.isEmpty() ? reason : "\n" + reason),
                        kStartupButton});
        return false;
    };
    projectFile_ = projectFile;
    if (!projectFile.existsAsFile())
        return warn("The specified file was not found: ", projectFile);
    project_ = std::make_unique<Project>();
    if (!project_->load(projectFile, largestScreen()))
        return warn("An error occurred loading the specified project: ", projectFile, project_->getLoadError());
    if (project_->outline == nullptr)
        return warn("The selected project has no patch outline imported: ", projectFile);
    loadSettings(settings_, settingsSource(), secrets_);
    if (project_->hasClearDatabasePassword()) {
        // Kept from now on in the secret store: the settings are written at
        // exit so that it lands there.
        reporter_.warn({kMessageBoxTitle,
                        "The project file holds the database password in clear text: \"" + projectFile.getFullPathName()
                            + "\"\nThe panel keeps it in the secret store; remove it from the project file.",
                        "OK"});
        settings_.settingsChanged = true;
    }

    for (auto& sheet : project_->sheets) {
        auto& connection = sheet->getConnection();
        if (const juce::String host = panelHostOf(connection.host); host != connection.host) {
            connection.host = host;
            connection.sendChangeMessage();
        }
    }
    createKernelManagers();

    context_.sheetBindings.clear();
    for (std::size_t i = 0; i < project_->sheets.size(); ++i)
        if (const auto& binding = project_->sheets[i]->visibilityBinding; binding.label.isNotEmpty())
            context_.sheetBindings[static_cast<int>(i)] = binding;

    // One attempt for each patch of each connection, however many sheets show it.
    std::set<std::pair<juce::String, juce::String>> attempted;
    for (auto& sheet : project_->sheets) {
        auto& manager = managerOf(sheet->getConnection());
        if (attempted.insert({manager.connectionKey(), patchOfSheet(*sheet)}).second)
            connectAndStart(*project_, manager, patchOfSheet(*sheet), reporter_);
    }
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

// ------------------------------------------------------ toolbar and selector

juce::Array<int> defaultToolbarItems(const Project& project)
{
    juce::Array<int> ids;
    const auto group = [&ids](std::initializer_list<int> items) {
        if (!ids.isEmpty())
            ids.add(juce::ToolbarItemFactory::spacerId);
        for (int id : items)
            ids.add(id);
    };
    if (project.connButtonsVisible)
        group({MainCommand::kConnect, MainCommand::kDisconnect});
    if (project.ctrlButtonsVisible)
        group({MainCommand::kStart, MainCommand::kStop});
    if (project.logButtonVisible)
        group({MainCommand::kLog});
    if (project.timeCodeVisible)
        group({kTimeCodeItem});
    return ids;
}

bool hasToolbar(const Project& project)
{
    return project.toolbarVisible
           && (project.connButtonsVisible || project.ctrlButtonsVisible || project.timeCodeVisible
               || project.logButtonVisible);
}

std::vector<PatchEntry> patchSelectorEntries(Project& project, const juce::StringArray& connectionKeys)
{
    std::vector<PatchEntry> entries;
    for (const auto& key : connectionKeys)
        for (auto& sheet : project.sheets) {
            const juce::String patch = patchOfSheet(*sheet);
            const bool listed = std::any_of(entries.begin(), entries.end(),
                                            [&](const PatchEntry& entry) { return entry.patch == patch; });
            if (!listed && sheet->getConnection().toString() == key)
                entries.push_back({key, patch});
        }
    return entries;
}

TimeCodeComponent::TimeCodeComponent()
    : juce::ToolbarItemComponent(kTimeCodeItem, "TimeCode", false),
      font_("Arial", 22.0f, juce::Font::bold),
      preferredWidth_(font_.getStringWidth(kInitialText) + 20)
{
}

bool TimeCodeComponent::getToolbarItemSizes(int, bool vertical, int& preferred, int& minimum, int& maximum)
{
    if (vertical)
        return false;
    preferred = minimum = maximum = preferredWidth_;
    return true;
}

void TimeCodeComponent::paintButtonArea(juce::Graphics& g, int width, int height, bool, bool)
{
    // A light field whatever the look's scheme: the digits are black.
    g.fillAll(juce::Colours::white);
    g.setColour(isEnabled() ? juce::Colours::black : juce::Colours::black.withAlpha(0.3f));
    g.setFont(font_);
    g.drawFittedText(text_, juce::Rectangle<int>(0, 0, width, height).translated(0, 1), juce::Justification::centred,
                     1, 0.7f);
}

void TimeCodeComponent::setText(const juce::String& text)
{
    if (text_ != text) {
        text_ = text;
        repaint();
    }
}

// ---------------------------------------------------------- the main window

namespace {

PanelIcon iconOf(int command)
{
    switch (command) {
    case MainCommand::kConnect: return PanelIcon::Connect;
    case MainCommand::kDisconnect: return PanelIcon::Disconnect;
    case MainCommand::kStart: return PanelIcon::Start;
    case MainCommand::kStop: return PanelIcon::Stop;
    default: return PanelIcon::Log;
    }
}

}  // namespace

MainWindow::MainWindow(RuntimePanel& panel)
    : juce::DocumentWindow(panel.getProject()->dialogCaption, panel.getProject()->dialogColour,
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      panel_(panel),
      project_(*panel.getProject()),
      commands_(panel.getCommandManager()),
      tabs_(static_cast<juce::TabbedButtonBar::Orientation>(juce::jlimit(0, 3, project_.tabOrientation)))
{
    juce::StringArray keys;
    for (const auto& [key, manager] : panel_.getKernelManagers())
        keys.add(key);
    entries_ = patchSelectorEntries(project_, keys);
    for (std::size_t i = 0; i < entries_.size(); ++i)
        selector_.addItem(entries_[i].text(), static_cast<int>(i) + 1);

    for (auto& sheet : project_.sheets) {
        auto& manager = panel_.managerOf(sheet->getConnection());
        manager.addKernelStateChangeListener(patchOfSheet(*sheet), this);
        if (manager.isPatchRunning(patchOfSheet(*sheet)))
            addTab(*sheet);
    }
    setContentNonOwned(&tabs_, false);
    selector_.setTooltip("Select patch connection button.");
    selector_.setSelectedId(1, juce::sendNotificationAsync);
    selector_.onChange = [this] { commands_.commandStatusChanged(); };
    for (auto& [key, manager] : panel_.getKernelManagers()) {
        manager->addKernelMessageListener(this);
        manager->addLocalMessageListener(this);
    }

    commands_.registerAllCommandsForTarget(this);
    addKeyListener(commands_.getKeyMappings());
    if (project_.menuVisible) {
        menu_ = std::make_unique<MenuHandler>(project_.rootMenu, commands_, this,
                                              panel_.managerOf(project_.connectionParams), project_.outline->importedPatch);
        commands_.registerAllCommandsForTarget(menu_.get());
        commands_.setFirstCommandTarget(menu_.get());
        setMenuBar(menu_.get());
    } else {
        commands_.setFirstCommandTarget(this);
    }

    if (hasToolbar(project_)) {
        if (entries_.size() > 1)
            Component::addAndMakeVisible(selector_);
        toolbar_ = std::make_unique<juce::Toolbar>();
        toolbar_->setColour(juce::Toolbar::backgroundColourId, project_.dialogColour);
        toolbar_->setStyle(juce::Toolbar::iconsOnly);
        toolbar_->addDefaultItems(*this);
        Component::addAndMakeVisible(*toolbar_);
    }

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
    if (project_.tooltipsEnabled) {
        tooltips_ = std::make_unique<juce::TooltipWindow>(this, kTooltipDelayMs);
        tooltips_->setColour(juce::TooltipWindow::backgroundColourId, project_.tooltipBackgroundColour);
        tooltips_->setColour(juce::TooltipWindow::textColourId, project_.tooltipTextColour);
        tooltips_->setColour(juce::TooltipWindow::outlineColourId, project_.tooltipOutlineColour);
    }
    for (const auto& entry : entries_)
        if (auto* manager = managerOf(entry)) {
            manager->setPatchState(entry.patch, manager->getPatchState(entry.patch));
            // Running before the window listened: the time code runs now.
            if (manager->isPatchRunning(entry.patch))
                kernelStateChanged(kConnectedStopped, kRunning);
        }
}

MainWindow::~MainWindow()
{
    stopTimer();
    if (project_.saveDialogPos) {
        auto& settings = panel_.getSettings();
        settings.dialogX = getX();
        settings.dialogY = getY();
        settings.settingsChanged = true;
    }
    removeKeyListener(commands_.getKeyMappings());
    for (auto& sheet : project_.sheets)
        panel_.managerOf(sheet->getConnection()).removeKernelStateChangeListener(patchOfSheet(*sheet), this);
    for (auto& [key, manager] : panel_.getKernelManagers()) {
        manager->removeKernelMessageListener(this);
        manager->removeLocalMessageListener(this);
    }
    if (commands_.getFirstCommandTarget(0) == this || commands_.getFirstCommandTarget(0) == menu_.get())
        commands_.setFirstCommandTarget(nullptr);
    setMenuBar(nullptr);
    menu_.reset();
    tooltips_.reset();
    toolbar_.reset();
    tabs_.clearTabs();
    handlers_.clear();
    clearContentComponent();
    cancelPendingUpdate();
}

const juce::StringArray& MainWindow::getLocalMessages() const { return MessageLog::local(); }
const juce::StringArray& MainWindow::getRemoteMessages() const { return MessageLog::remote(); }

juce::BorderSize<int> MainWindow::getContentComponentBorder()
{
    auto border = juce::DocumentWindow::getContentComponentBorder();
    if (toolbar_ != nullptr)
        border.setTop(border.getTop() + kToolbarThickness);
    return border;
}

void MainWindow::resized()
{
    juce::DocumentWindow::resized();
    if (toolbar_ == nullptr)
        return;
    const auto border = juce::DocumentWindow::getContentComponentBorder();
    auto row = juce::Rectangle<int>(border.getLeft(), border.getTop(), getWidth() - border.getLeftAndRight(),
                                    kToolbarThickness);
    if (entries_.size() > 1)
        selector_.setBounds(row.removeFromLeft(kPatchSelectorWidth));
    toolbar_->setBounds(row);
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
    connectAndStart(project_, manager, patch, panel_.getReporter());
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

bool MainWindow::prepareToQuit()
{
    closeLogWindow();
    removeKeyListener(commands_.getKeyMappings());
    commands_.clearCommands();
    tabs_.clearTabs();
    handlers_.clear();
    return true;
}

void MainWindow::kernelStateChanged(int, int newState)
{
    triggerAsyncUpdate();
    if (project_.toolbarVisible && project_.timeCodeVisible) {
        if (newState == kRunning)
            startTimer(kTimeCodeIntervalMs);
        else
            stopTimer();
    }
}

void MainWindow::timerCallback()
{
    auto* timeCode = getTimeCode();
    if (timeCode == nullptr)
        return;
    for (auto& sheet : project_.sheets) {
        auto& manager = panel_.managerOf(sheet->getConnection());
        if (manager.isPatchRunning(patchOfSheet(*sheet)))
            timeCode->setText(manager.getTimeString(patchOfSheet(*sheet)));
    }
}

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
    MessageLog::appendRemote(message);
}

void MainWindow::localMessageReceived(const juce::String& message) { MessageLog::appendLocal(message); }

void MainWindow::closeButtonPressed()
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
    else
        juce::JUCEApplicationBase::quit();
}

void MainWindow::updateTitle()
{
    juce::String title = project_.dialogCaption;
    for (auto& sheet : project_.sheets) {
        const auto& connection = sheet->getConnection();
        auto& manager = panel_.managerOf(connection);
        const int state = manager.getPatchState(patchOfSheet(*sheet));
        if (manager.connectionKey() != connection.toString())
            continue;
        if (state != kNotConnected) {
            title << " [" << connection.host << ":" << juce::String(connection.port) << "]";
            if (state == kRunning)
                title << " <RUNNING>";
        } else if (manager.connectionLost(patchOfSheet(*sheet)).isNotEmpty()) {
            title << " [" << connection.host << ":" << juce::String(connection.port) << "] <CONNECTION LOST>";
        }
    }
    setName(title);
    commands_.commandStatusChanged();
}

void MainWindow::getAllToolbarItemIds(juce::Array<int>& ids)
{
    for (int id : {MainCommand::kConnect, MainCommand::kDisconnect, MainCommand::kStart, MainCommand::kStop,
                   MainCommand::kLog, kTimeCodeItem, static_cast<int>(spacerId)})
        ids.add(id);
}

void MainWindow::getDefaultItemSet(juce::Array<int>& ids) { ids = defaultToolbarItems(project_); }

juce::ToolbarItemComponent* MainWindow::createItem(int itemId)
{
    if (itemId == kTimeCodeItem) {
        timeCode_ = new TimeCodeComponent();
        return timeCode_.getComponent();
    }
    const auto* command = commands_.getCommandForID(itemId);
    if (command == nullptr)
        return nullptr;
    auto* button = new juce::ToolbarButton(itemId, command->shortName, makePanelIcon(iconOf(itemId)), nullptr);
    button->setCommandToTrigger(&commands_, itemId, true);
    return button;
}

// ----------------------------------------------------------------- commands

const PatchEntry* MainWindow::selectedEntry() const
{
    const int index = selector_.getSelectedId() - 1;
    if (index >= 0 && index < static_cast<int>(entries_.size()))
        return &entries_[static_cast<std::size_t>(index)];
    return entries_.empty() ? nullptr : &entries_.front();
}

QevKernelManager* MainWindow::managerOf(const PatchEntry& entry) const
{
    const auto& managers = panel_.getKernelManagers();
    const auto found = managers.find(entry.connectionKey);
    return found != managers.end() ? found->second.get() : nullptr;
}

void MainWindow::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    for (juce::CommandID id : {MainCommand::kConnect, MainCommand::kDisconnect, MainCommand::kStart,
                               MainCommand::kStop, MainCommand::kLog})
        commands.add(id);
}

void MainWindow::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    const auto* entry = selectedEntry();
    const auto* manager = entry != nullptr ? managerOf(*entry) : nullptr;
    const int state = manager != nullptr ? manager->getPatchState(entry->patch) : kNotConnected;
    const auto set = [&info](const char* name, const char* description, bool active) {
        info.setInfo(name, description, "General", 0);
        info.setActive(active);
    };
    switch (id) {
    case MainCommand::kConnect:
        set("Connect...", "Connect to a running Qevra kernel.", manager != nullptr && state == kNotConnected);
        break;
    case MainCommand::kDisconnect:
        set("Disconnect", "Disconnect from the currently connected qevra kernel.", state != kNotConnected);
        break;
    case MainCommand::kStart: set("Start", "Start the patch execution", state == kConnectedStopped); break;
    case MainCommand::kStop: set("Stop", "Stop the patch execution", state == kRunning); break;
    case MainCommand::kLog: set("Log", "Show the log window", true); break;
    default: break;
    }
}

bool MainWindow::perform(const InvocationInfo& info)
{
    if (info.commandID == MainCommand::kLog) {
        showLogWindow();
        return true;
    }
    const auto* entry = selectedEntry();
    auto* manager = entry != nullptr ? managerOf(*entry) : nullptr;
    if (manager == nullptr)
        return false;
    const juce::String patch = entry->patch;
    switch (info.commandID) {
    case MainCommand::kConnect: connectCommand(*entry); break;
    case MainCommand::kDisconnect:
        if (project_.autostop && manager->isPatchRunning(patch))
            manager->stopPatch(patch);
        manager->disconnectPatch(patch);
        break;
    case MainCommand::kStart: manager->startPatch(patch); break;
    case MainCommand::kStop: manager->stopPatch(patch); break;
    default: return false;
    }
    // The manager records a start or connect without telling its listeners:
    // they (the title, the sheets' items) follow what it reports now.
    manager->setPatchState(patch, manager->getPatchState(patch));
    return true;
}

void MainWindow::connectCommand(const PatchEntry& entry)
{
    auto& settings = panel_.getSettings();
    auto& keys = panel_.getAccessKeys();
    ConnectionParamsChooser chooser(*settings.connectionParams, *settings.dataLoggingParams,
                                    keys.keyFor(settings.connectionParams->toString()), panel_.getReporter());
    // Only a kernel a sheet names has a manager: the dialog refuses others.
    juce::StringArray known;
    for (const auto& [key, manager] : panel_.getKernelManagers())
        known.add(key);
    chooser.setKnownConnections(known);
    if (!chooser.showModal())
        return;
    // The confirmed values are the user's from now on: the settings file
    // keeps them.
    const auto& confirmed = chooser.getConnectionParams();
    settings.connectionParams->host = confirmed.host;
    settings.connectionParams->port = confirmed.port;
    settings.connectionParams->sendChangeMessage();
    settings.dataLoggingParams->copyFrom(chooser.getDataLoggingParams());
    settings.dataLoggingParams->sendChangeMessage();
    settings.settingsChanged = true;
    const juce::String key = confirmed.toString();
    if (chooser.getAccessKey() != keys.keyFor(key) && keys.setKey(key, chooser.getAccessKey()) != SecretStatus::Done) {
        const juce::String text = "The access key of " + key
                                  + " cannot be kept in the desktop's secret store (it cannot be reached): it is kept"
                                    " in the panel's memory for this run only, and asked for again at the next.";
        MessageLog::appendLocal(text);
        panel_.getReporter().warn({kMessageBoxTitle, text, {}});
    }
    // A kernel no connection of the project names has no manager (the dialog
    // refuses one); the loopback address names the sheets' localhost.
    const auto& managers = panel_.getKernelManagers();
    auto found = managers.find(key);
    if (found == managers.end())
        found = managers.find(panelHostOf(confirmed.host) + ":" + juce::String(confirmed.port));
    if (found != managers.end())
        connectAndStart(project_, *found->second, entry.patch, panel_.getReporter());
}

}  // namespace Qev::mobile
