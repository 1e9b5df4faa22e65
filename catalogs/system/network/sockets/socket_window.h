#pragma once
// The window of a network block's socket log: a top-level window of the
// window layer, titled as the log is, that shows the log's lines one below the
// other in a fixed-width face, the latest at the bottom, with a vertical
// scroll bar over all of them. Made, drawn and ended on the backend's
// user-interface thread; the log tells it of new lines from any thread. The
// user's close box hides it (the block's parameter shows it again).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/windows/window_backend.h"

namespace Qev::system::sockets {

class CSocketWindow {
public:
    using Lines = std::function<std::vector<std::string>()>;

    // Opens the window on the backend, shown or hidden; `lines` gives the
    // lines to show (called on the user-interface thread).
    CSocketWindow(tqc::windows::IWindowBackend& backend, const std::string& title, bool shown, Lines lines);
    // Closes it, on the user-interface thread.
    ~CSocketWindow();
    CSocketWindow(const CSocketWindow&) = delete;
    CSocketWindow& operator=(const CSocketWindow&) = delete;

    // Any thread: the lines changed (drawn again once, however many tell).
    void Changed();
    void SetShown(bool shown);

    // The window itself (for the host and tests); null when none could be made.
    tqc::windows::INativeWindow* Window() const;

    struct Impl;

private:
    tqc::windows::IWindowBackend& m_backend;
    std::shared_ptr<Impl> m_impl;
};

}  // namespace Qev::system::sockets
