#pragma once
// A window of the test's own on an X display, which records the mouse buttons
// it receives, and the display's pointer. Nothing of Xlib leaks into this
// header (its macros clash with GoogleTest).
#include <memory>
#include <string>
#include <vector>

union _XEvent;

namespace Qev::testing {

struct ReceivedButton {
    bool press = false;
    unsigned button = 0;
    int x = 0, y = 0;            // in the window
    int rootX = 0, rootY = 0;    // on the screen
    bool sent = false;           // sent by a client, not made by the server
};

class XTestWindow {
public:
    // A mapped window at that place of the display's screen; IsOpen is false
    // when the display cannot be opened.
    XTestWindow(const std::string& display, int x, int y, int width, int height);
    ~XTestWindow();
    XTestWindow(const XTestWindow&) = delete;
    XTestWindow& operator=(const XTestWindow&) = delete;

    bool IsOpen() const;
    // The buttons received until `count` have come or 5 s have passed.
    std::vector<ReceivedButton> WaitForButtons(std::size_t count);
    // The buttons received so far: what other clients sent before this call
    // (once the server has handled their requests) is among them.
    std::vector<ReceivedButton> ButtonsNow();
    // The pointer's place on the screen.
    std::pair<int, int> Pointer() const;
    // Moves the pointer (as the user would) to the point of the screen.
    void MovePointer(int x, int y) const;

private:
    void Keep(const _XEvent& event);
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

}  // namespace Qev::testing
