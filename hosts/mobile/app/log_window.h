#pragma once
// The panel's messages for the whole run: what the kernels sent (remote) and
// what its own kernel managers said (local), each also in the list of all
// messages, oldest first. The log window shows the three lists as pages of
// read-only text; at most one exists, opened by the Log command.
#include <juce_gui_extra/juce_gui_extra.h>

namespace Qev::mobile {

inline constexpr const char* kLogWindowTitle = "QevVelmar Runtime Log";

namespace MessageLog {
void appendRemote(const juce::String& text);
void appendLocal(const juce::String& text);
const juce::StringArray& all();
const juce::StringArray& local();
const juce::StringArray& remote();
}  // namespace MessageLog

class LogWindow final : public juce::DialogWindow {
public:
    LogWindow();
    ~LogWindow() override;
    // Hides and deletes the window.
    void closeButtonPressed() override;

    // The text of a page ("All messages", "Local messages", "Remote
    // messages"); empty for a page not shown yet.
    juce::String pageText(const juce::String& page) const;
    void showPage(const juce::String& page);
    void refresh();

    class MessagesTabComp;

private:
    MessagesTabComp* pages_;
};

// Opens the log window unless one is open.
void showLogWindow();
// Hides and deletes the log window if it exists.
void closeLogWindow();
LogWindow* getLogWindow();

}  // namespace Qev::mobile
