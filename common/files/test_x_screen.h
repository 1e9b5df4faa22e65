#pragma once
// A test's own connection to an X server: the top-level windows on it, what
// the screen shows of them, and the user's mouse and keys through XTest.
// Nothing of Xlib leaks into this header (its macros clash with GoogleTest).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/drawing/color.h"

namespace qev_window_test {

struct WindowOnScreen {
    unsigned long id = 0;
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;
};

struct AreaOnScreen {
    int x = 0, y = 0, width = 0, height = 0;
};

class XScreen {
public:
    explicit XScreen(const std::string& displayName);
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool IsOpen() const;
    int Width() const;
    int Height() const;

    // The mapped top-level windows, without the menus (override redirect).
    std::vector<WindowOnScreen> Windows() const;
    // Whether a menu is on the screen.
    bool MenuOpen() const;
    // The window with that title, if it is on the screen.
    std::optional<WindowOnScreen> Find(const std::string& title) const;
    // True when every pixel of the area of the screen has the colour.
    bool Shows(const AreaOnScreen& area, tqc::draw::Rgba8 color) const;
    // The colour of one pixel of the screen (alpha 255), if it is on it.
    std::optional<tqc::draw::Rgba8> PixelAt(int x, int y) const;
    // The whole screen, or an area of it, as a PNG file; false when it
    // cannot be written.
    bool SavePng(const std::string& path) const;
    bool SavePng(const std::string& path, const AreaOnScreen& area) const;
    // The same kept as `name` in the screenshot folder, for a person to look
    // at; true when it is written or no picture is to be kept.
    bool Keep(const std::string& name) const;
    bool Keep(const std::string& name, const AreaOnScreen& area) const;

    void Move(unsigned long id, int x, int y) const;
    void Resize(unsigned long id, int width, int height) const;
    // A click of the right button in the middle of the window.
    void RightClick(const WindowOnScreen& window) const;
    // A press and release of a key, by its X key name ("Down", "Return").
    void Key(const char* name) const;
    // Keys go to the window, or (null) to the screen under the pointer, which
    // moves to the bottom right corner.
    void Focus(const WindowOnScreen* window) const;

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

}  // namespace qev_window_test
