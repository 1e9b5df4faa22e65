#pragma once
// The window of a network block's socket log: a top-level window of text
// lines, titled as the log is, that shows the log's lines one below the
// other in a fixed-width face, the latest at the bottom, with a vertical
// scroll bar over all of them. Made, drawn and ended on the backend's
// user-interface thread; the log tells it of new lines from any thread. The
// user's close box hides it (the block's parameter shows it again).
#include <string>

#include "common/windows/text_lines_window.h"

namespace Qev::system::sockets {

class CSocketWindow : public tqc::windows::CTQTextLinesWindow {
public:
    // Opens the window on the backend, shown or hidden; `lines` gives the
    // lines to show (called on the user-interface thread).
    CSocketWindow(tqc::windows::IWindowBackend& backend, const std::string& title, bool shown, Lines lines);
};

}  // namespace Qev::system::sockets
