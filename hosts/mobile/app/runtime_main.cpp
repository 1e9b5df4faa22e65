// qev_mobile_runtime: the remote panel program. Opens the project the command
// line names (or the one chosen), drives its patches on their kernels and
// shows its sheets; writes the project's runtime settings at exit.
#include "hosts/mobile/app/runtime_app.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

namespace Qev::mobile {
namespace {

// A stop signal (SIGTERM, a service manager's or a kill's) ends the panel as
// its window's close does: its logs are written to their last row and closed,
// its settings saved. The handler only marks it; the message thread looks.
std::atomic<bool> g_stopSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnStopSignal(int) { g_stopSignalled.store(true); }

class StopSignalWatch final : private juce::Timer {
public:
    explicit StopSignalWatch(std::function<void()> quit) : quit_(std::move(quit))
    {
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, nullptr);
        startTimer(100);
    }
    ~StopSignalWatch() override { stopTimer(); }

private:
    void timerCallback() override
    {
        if (!g_stopSignalled.exchange(false))
            return;
        stopTimer();
        quit_();
    }
    std::function<void()> quit_;
};

// The panel's warnings as the toolkit's modal message box, each also a line
// on the standard error (a panel started from a terminal or a script).
class AlertReporter final : public Reporter {
public:
    void warn(const Warning& warning) override
    {
        std::fprintf(stderr, "qev_mobile_runtime: %s\n", warning.message.toRawUTF8());
        std::fflush(stderr);
        juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon, warning.title, warning.message,
                                          warning.button);
    }
};

class RuntimeApplication final : public juce::JUCEApplication {
public:
    const juce::String getApplicationName() override { return kApplicationName; }
    const juce::String getApplicationVersion() override
    {
        return juce::String(1) + "." + juce::String(0) + "." + juce::String(0);
    }

    void initialise(const juce::String& commandLine) override
    {
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        stopSignal_ = std::make_unique<StopSignalWatch>([this] { quit(); });
        juce::File projectFile;
        if (auto named = projectFromCommandLine(commandLine, juce::File::getCurrentWorkingDirectory())) {
            if (named->error.isNotEmpty()) {
                reporter_.warn({kMessageBoxTitle,
                                "An invalid path was specified: \"" + commandLine + "\"\n" + named->error,
                                kStartupButton});
                quit();
                return;
            }
            projectFile = named->file;
        } else {
            juce::FileChooser chooser(kChooserTitle, juce::File(), kChooserPattern);
            if (!chooser.browseForFileToOpen()) {
                quit();
                return;
            }
            projectFile = chooser.getResult();
        }
        secrets_ = makeDesktopSecretStore();
        panel_ = std::make_unique<RuntimePanel>(reporter_, *secrets_);
        if (!panel_->open(projectFile))
            quit();
    }

    // The quit request (the window's close button, the system): the window
    // agrees once its log window and sheets are gone.
    void systemRequestedQuit() override
    {
        auto* window = panel_ != nullptr ? panel_->getMainWindow() : nullptr;
        if (window == nullptr || window->prepareToQuit())
            quit();
    }

    void shutdown() override
    {
        stopSignal_.reset();
        panel_.reset();
        secrets_.reset();
    }

private:
    std::unique_ptr<StopSignalWatch> stopSignal_;
    AlertReporter reporter_;
    std::unique_ptr<SecretStore> secrets_;
    std::unique_ptr<RuntimePanel> panel_;
};

}  // namespace
}  // namespace Qev::mobile

START_JUCE_APPLICATION(Qev::mobile::RuntimeApplication)
