#pragma once
// A window of text lines: the lines one below the other on white, with a
// vertical scroll bar over all of them and a horizontal one when a line is
// wider than the window; nothing in it can be selected or changed. A window
// of its own (a log's) or docked on a host's window (a block's information
// or custom window). Made, drawn and ended on the backend's user-interface
// thread (the constructor and the destructor run there, waiting); it may be
// told of new lines from any thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/export.h"
#include "common/drawing/canvas.h"
#include "common/windows/backend_module.h"
#include "common/windows/window_backend.h"

namespace tqc::windows {

struct TextLinesOptions {
    // Where and how the window is made (a docked one on spec.parent).
    WindowSpec window;
    tqc::draw::FontSpec font;
    // Whether the view keeps to the latest line as lines come (a log), or
    // stays at the top (a report).
    bool followLatest = false;
    // Whether the close box hides the window (else it tells nobody).
    bool hideOnClose = true;
    bool shown = true;
};

// The pieces of a text between its CR and LF characters, empty ones dropped.
QEV_EXPORT std::vector<std::string> SplitTextLines(std::string_view text);

class QEV_EXPORT CTQTextLinesWindow {
public:
    using Lines = std::function<std::vector<std::string>()>;

    // Opens the window; `lines` gives the lines to show (called on the
    // user-interface thread, each time the window is drawn). Window() is null
    // when the backend could not make it.
    CTQTextLinesWindow(IWindowBackend& backend, const TextLinesOptions& options, Lines lines);
    // Closes it, on the user-interface thread.
    ~CTQTextLinesWindow();
    CTQTextLinesWindow(const CTQTextLinesWindow&) = delete;
    CTQTextLinesWindow& operator=(const CTQTextLinesWindow&) = delete;

    // Any thread: the lines changed (drawn again once, however many tell).
    void Changed();
    void SetShown(bool shown);

    INativeWindow* Window() const;
    // The first line shown and the pixels the lines are shifted left by (for
    // tests; on the user-interface thread).
    int FirstLine() const;
    int LeftOffset() const;

    struct Impl;

private:
    IWindowBackend& m_backend;
    std::shared_ptr<Impl> m_impl;
};

// A block's information or custom window of fixed lines, docked on the
// window its host gives, in the window backend the process runs: the first
// Open makes it, a later one gives the same window back without filling it
// again, Close forgets it. On the host's user-interface thread.
class QEV_EXPORT CTQBlockTextWindow {
public:
    CTQBlockTextWindow() = default;
    ~CTQBlockTextWindow();
    CTQBlockTextWindow(const CTQBlockTextWindow&) = delete;
    CTQBlockTextWindow& operator=(const CTQBlockTextWindow&) = delete;

    // The window's handle for the host; null when the window cannot be made.
    // It is made in the window backend the process runs, else in a hosted
    // backend of the backend module the host loaded (none: null). `lines` is
    // called once, when the window is made; `title` names it.
    NativeParent Open(NativeParent parent, const RectI& rect, const std::string& title,
                      const std::function<std::vector<std::string>()>& lines, IWindowBackend* backend = nullptr);
    void Close();
    const CTQTextLinesWindow* Window() const { return m_window.get(); }

private:
    std::unique_ptr<CTQWindowBackendModule> m_hosted;
    std::unique_ptr<CTQTextLinesWindow> m_window;
};

}  // namespace tqc::windows
