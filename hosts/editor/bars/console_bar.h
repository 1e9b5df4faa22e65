#pragma once
// The message console bar: the editor's and the kernel's messages as lines
// coloured by level, at most 4096 of them, with the parts that name an object
// (tagged with its object reference) locating that object when double-clicked.
// It is the console view of CConsole; the main frame docks it.
#include <QPlainTextEdit>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosts/editor/bars/console_text.h"
#include "hosts/editor/core/console.h"
#include "hosts/editor/core/editor_settings.h"

namespace qev::editor {

class CConsoleBar;

// The read-only text with its menu: Copy, Clear, Select All.
class CConsoleEditCtrl : public QPlainTextEdit {
    Q_OBJECT

 public:
    explicit CConsoleEditCtrl(CConsoleBar& bar);

 protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
    CConsoleBar& m_bar;
};

class CConsoleBar : public QWidget, public IConsoleView {
    Q_OBJECT

 public:
    static constexpr int kBarId = 59424;

    explicit CConsoleBar(QWidget* parent = nullptr);

    // The level colours (the "MessagesSettings" colour table): kSystemTextColor
    // stands for the window text colour.
    void SetLevelColours(const std::array<std::uint32_t, kMessageLevels>& colours) noexcept { m_colours = colours; }
    // Called with the tag of a double-clicked tagged part (the application's LocateObject).
    void SetLocator(std::function<void(const std::string& reference)> locate) { m_locate = std::move(locate); }
    // What a double click outside every tag does (the default: the toolkit's beep).
    void SetBeeper(std::function<void()> beep) { m_beep = std::move(beep); }

    // Appends the text in the level's colour, tagged when the tag is not null.
    void AddMessage(int level, const std::string& text, const char* tag);
    void AddConsoleLine(int level, const std::string& line, const char* reference) override
    {
        AddMessage(level, line, reference);
    }
    // Empties the text and discards the tags.
    void Clear();
    // The tag under the character index: its range is selected and located; a beep elsewhere.
    void ClickAt(int index);

    // The text control, holding every piece added so far.
    CConsoleEditCtrl& GetEdit();
    const CConsoleText& GetText() const noexcept { return m_text; }
    QColor LevelColour(int level) const;

 private:
    // The pieces added since the text control last took them (at the next turn
    // of the event loop, or when the control is asked for), and the length
    // trimmed off the front of the text meanwhile.
    struct Pending {
        int level;
        QString text;
    };
    void Flush();

    CConsoleEditCtrl* m_edit;
    CConsoleText m_text;
    std::vector<Pending> m_pending;
    int m_pendingRemoved = 0;
    bool m_flushPosted = false;
    std::array<std::uint32_t, kMessageLevels> m_colours = EditorSettings{}.messageColors;
    std::function<void(const std::string&)> m_locate;
    std::function<void()> m_beep;
};

// The console font: an 8.5-point Courier New, else the fixed font of the system.
QFont ConsoleFont();

// The menu of the read-only texts at the screen point: Copy (only with a
// selection), Clear when `clear` is given, Select All.
void ExecReadOnlyTextMenu(QWidget* owner, const QPoint& globalPoint, bool hasSelection,
                          const std::function<void()>& copy, const std::function<void()>& selectAll,
                          const std::function<void()>& clear = nullptr);

}  // namespace qev::editor
