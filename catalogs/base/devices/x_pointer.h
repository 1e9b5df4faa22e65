#pragma once
// The mouse of the X display that DISPLAY names, as the set mouse position
// block uses it: the pointer moved as the user would move it (XTest), the
// window under a screen point, and a click sent to that window alone (not an
// input event of the whole display). Nothing of Xlib leaks into this header.
#include <memory>
#include <optional>
#include <string>

namespace Qev::base {

class XPointer {
public:
    // Null, with the reason in `why`, when there is no X display to open, the
    // display lacks XTest, or the module was built without X11.
    static std::unique_ptr<XPointer> Open(std::string& why);
    ~XPointer();
    XPointer(const XPointer&) = delete;
    XPointer& operator=(const XPointer&) = delete;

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

private:
    struct Connection;
    explicit XPointer(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> m_connection;
};

}  // namespace Qev::base
