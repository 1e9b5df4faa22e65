#pragma once
// The mouse of the X display that DISPLAY names, as the mouse blocks use it:
// where the pointer is on the screen's root window, the pointer moved as the
// user would move it (XTest), the window under a screen point, and a click
// sent to that window alone (not an input event of the whole display).
// Nothing of Xlib leaks into this header.
//
// The X server may go away while the pointer is open (killed, the session
// ended). Xlib would then end the whole process at once, leaving every patch
// running as it is and the files its writers hold unclosed. Instead the
// connection is marked lost, the call that met the loss and every later one
// answer as off the screen (IsLost tells why), and the process is sent a
// hang-up (SIGHUP), as the end of its terminal or session sends it: the
// console stops and deinitialises its patches before it ends.
#include <memory>
#include <optional>
#include <string>

namespace Qev {

class XPointer {
public:
    // What the caller does with the pointer: reading its position needs the
    // display alone, moving it and clicking need XTest as well.
    enum Use { kQuery, kMoveAndClick };
    // Null, with the reason in `why`, when there is no X display to open, the
    // display lacks XTest for the use, or the module was built without X11.
    static std::unique_ptr<XPointer> Open(std::string& why, Use use = kMoveAndClick);
    ~XPointer();
    XPointer(const XPointer&) = delete;
    XPointer& operator=(const XPointer&) = delete;

    // Where the pointer is, in pixels of the default screen's root window
    // (never negative); none when the pointer is on another screen.
    struct Position {
        int x = 0;
        int y = 0;
    };
    std::optional<Position> Where();

    // Whether the X server went away (see the head of this file).
    bool IsLost() const;

    // Moves the pointer to the point of the screen.
    void MoveTo(int x, int y);

    // The innermost window that shows the point of the screen, and the point
    // in that window's coordinates; none where no window but the screen's
    // root lies under the point, or off the screen.
    struct Target {
        unsigned long window = 0;
        int x = 0;
        int y = 0;
    };
    std::optional<Target> WindowAt(int x, int y);

    enum Button { kLeft = 1, kRight = 3 };
    // A press and a release of the button, sent to the window (or to its
    // nearest ancestor that listens to buttons) at the target's point.
    void Click(const Target& target, int screenX, int screenY, Button button);

    // The display's connection (the library's own).
    struct Connection;

private:
    explicit XPointer(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> m_connection;
};

}  // namespace Qev
