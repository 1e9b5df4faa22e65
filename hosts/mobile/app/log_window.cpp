#include "hosts/mobile/app/log_window.h"

#include "hosts/mobile/app/panel_icons.h"

#include <array>
#include <memory>

namespace Qev::mobile {
namespace {

struct Lists {
    juce::StringArray all, local, remote;
};
Lists& lists()
{
    static Lists instance;
    return instance;
}

std::unique_ptr<LogWindow>& owner()
{
    static std::unique_ptr<LogWindow> window;
    return window;
}

constexpr const char* kAllPage = "All messages";
constexpr const char* kLocalPage = "Local messages";
constexpr const char* kRemotePage = "Remote messages";

const juce::StringArray& listOfPage(const juce::String& page)
{
    if (page == kLocalPage)
        return lists().local;
    if (page == kRemotePage)
        return lists().remote;
    return lists().all;
}

// One page: the list's texts, each on a line of its own.
class GeneralPage final : public juce::Component {
public:
    explicit GeneralPage(const juce::String& page) : list_(listOfPage(page))
    {
        editor_.setName("Log");
        editor_.setMultiLine(true, true);
        editor_.setReadOnly(true);
        editor_.setCaretVisible(false);
        addAndMakeVisible(editor_);
        refresh();
    }
    void resized() override { editor_.setBounds(getLocalBounds().reduced(15)); }
    void parentHierarchyChanged() override { recolourEditorText(editor_); }
    void lookAndFeelChanged() override { recolourEditorText(editor_); }
    void refresh()
    {
        juce::String text;
        for (const auto& line : list_)
            text << line << "\n";
        editor_.setText(text, true);
    }
    juce::String text() const { return editor_.getText(); }

private:
    const juce::StringArray& list_;
    juce::TextEditor editor_;
};

}  // namespace

namespace MessageLog {
void appendRemote(const juce::String& text)
{
    lists().all.add(text);
    lists().remote.add(text);
    if (auto* window = getLogWindow())
        window->refresh();
}
void appendLocal(const juce::String& text)
{
    lists().all.add(text);
    lists().local.add(text);
    if (auto* window = getLogWindow())
        window->refresh();
}
const juce::StringArray& all() { return lists().all; }
const juce::StringArray& local() { return lists().local; }
const juce::StringArray& remote() { return lists().remote; }
}  // namespace MessageLog

class LogWindow::MessagesTabComp final : public juce::PreferencesPanel {
public:
    MessagesTabComp()
    {
        setSize(450, 450);
        const std::array<PanelIcon, 3> icons{PanelIcon::AllMessages, PanelIcon::LocalMessages, PanelIcon::RemoteMessages};
        const std::array<const char*, 3> names{kAllPage, kLocalPage, kRemotePage};
        for (std::size_t i = 0; i < names.size(); ++i) {
            auto icon = makePanelIcon(icons[i]);
            addSettingsPage(names[i], icon.get(), nullptr, nullptr);
        }
    }
    juce::Component* createComponentForPage(const juce::String& name) override
    {
        if (name != kAllPage && name != kLocalPage && name != kRemotePage)
            return new juce::Component();
        current_ = new GeneralPage(name);
        currentName_ = name;
        return current_.getComponent();
    }
    void refresh()
    {
        if (auto* page = dynamic_cast<GeneralPage*>(current_.getComponent()))
            page->refresh();
    }
    juce::String pageText(const juce::String& name) const
    {
        auto* page = dynamic_cast<GeneralPage*>(current_.getComponent());
        return page != nullptr && name == currentName_ ? page->text() : juce::String();
    }

private:
    // The panel shows one page at a time and deletes the others.
    juce::Component::SafePointer<juce::Component> current_;
    juce::String currentName_;
};

LogWindow::LogWindow()
    : juce::DialogWindow(kLogWindowTitle, juce::Colour::greyLevel(0.92f), true, true)
{
    pages_ = new MessagesTabComp();
    pages_->setLookAndFeel(&dialogLook());
    setContentOwned(pages_, true);
    centreWithSize(getWidth(), getHeight());
    setResizable(true, true);
    setResizeLimits(300, 250, 2000, 2000);
    refresh();
}

LogWindow::~LogWindow() { pages_->setLookAndFeel(nullptr); }

void LogWindow::closeButtonPressed()
{
    // The window goes after this call has returned.
    setVisible(false);
    if (owner().get() == this)
        juce::MessageManager::callAsync([window = std::shared_ptr<LogWindow>(owner().release())] {});
}

juce::String LogWindow::pageText(const juce::String& page) const { return pages_->pageText(page); }
void LogWindow::showPage(const juce::String& page) { pages_->setCurrentPage(page); }
void LogWindow::refresh() { pages_->refresh(); }

void showLogWindow()
{
    if (owner() != nullptr)
        return;
    owner() = std::make_unique<LogWindow>();
    owner()->setVisible(true);
}

void closeLogWindow()
{
    if (owner() != nullptr)
        owner()->setVisible(false);
    owner().reset();
}

LogWindow* getLogWindow() { return owner().get(); }

}  // namespace Qev::mobile
