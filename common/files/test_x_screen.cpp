#include "common/files/test_x_screen.h"

#include <cstdint>

#include "common/drawing/bitmap.h"
#include "common/files/screenshot_path.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

namespace qev_window_test {

struct XScreen::Connection {
    Display* display = nullptr;
    Window Root() const { return DefaultRootWindow(display); }

    std::string Title(Window window) const
    {
        char* name = nullptr;
        std::string title;
        if (XFetchName(display, window, &name) && name) title = name;
        if (name) XFree(name);
        return title;
    }

    // The mapped children of the root, split by override redirect.
    std::vector<WindowOnScreen> TopLevel(bool overrideRedirect) const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::vector<WindowOnScreen> windows;
        if (!XQueryTree(display, Root(), &root, &parent, &children, &count)) return windows;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                bool(attributes.override_redirect) == overrideRedirect)
                windows.push_back({children[i], Title(children[i]), attributes.x, attributes.y, attributes.width,
                                   attributes.height});
        }
        if (children) XFree(children);
        return windows;
    }
};

namespace {

// Windows come and go while the test looks at them (a window made again for
// full screen, a menu that closes): a request about a window that has gone
// fails, and the default handler would end the process.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

XScreen::XScreen(const std::string& displayName) : m_connection(std::make_unique<Connection>())
{
    XSetErrorHandler(&IgnoreError);
    m_connection->display = XOpenDisplay(displayName.c_str());
}

XScreen::~XScreen()
{
    if (m_connection->display) XCloseDisplay(m_connection->display);
}

bool XScreen::IsOpen() const { return m_connection->display != nullptr; }
int XScreen::Width() const { return DisplayWidth(m_connection->display, DefaultScreen(m_connection->display)); }
int XScreen::Height() const { return DisplayHeight(m_connection->display, DefaultScreen(m_connection->display)); }

std::vector<WindowOnScreen> XScreen::Windows() const { return m_connection->TopLevel(false); }
bool XScreen::MenuOpen() const { return !m_connection->TopLevel(true).empty(); }

std::optional<WindowOnScreen> XScreen::Find(const std::string& title) const
{
    for (const WindowOnScreen& window : Windows())
        if (window.title == title) return window;
    return std::nullopt;
}

std::optional<tqc::draw::Rgba8> XScreen::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return std::nullopt;
    XImage* image = XGetImage(m_connection->display, m_connection->Root(), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return tqc::draw::Rgba8{std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel), 255};
}

bool XScreen::Shows(const AreaOnScreen& area, tqc::draw::Rgba8 color) const
{
    const int left = std::max(area.x, 0), top = std::max(area.y, 0);
    const int right = std::min(area.x + area.width, Width()), bottom = std::min(area.y + area.height, Height());
    if (right <= left || bottom <= top) return false;
    XImage* image = XGetImage(m_connection->display, m_connection->Root(), left, top, unsigned(right - left),
                              unsigned(bottom - top), AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long expected = (unsigned long)(color.r) << 16 | (unsigned long)(color.g) << 8 | color.b;
    bool all = true;
    for (int y = 0; y < bottom - top && all; ++y)
        for (int x = 0; x < right - left && all; ++x) all = (XGetPixel(image, x, y) & 0xffffff) == expected;
    XDestroyImage(image);
    return all;
}

bool XScreen::SavePng(const std::string& path) const { return SavePng(path, {0, 0, Width(), Height()}); }

bool XScreen::Keep(const std::string& name) const { return Keep(name, {0, 0, Width(), Height()}); }

bool XScreen::Keep(const std::string& name, const AreaOnScreen& area) const
{
    const std::string path = tqc::testing::ScreenshotPath(name);
    return path.empty() || SavePng(path, area);
}

bool XScreen::SavePng(const std::string& path, const AreaOnScreen& area) const
{
    XImage* image = XGetImage(m_connection->display, m_connection->Root(), area.x, area.y, unsigned(area.width),
                              unsigned(area.height), AllPlanes, ZPixmap);
    if (!image) return false;
    tqc::draw::CTQBitmap picture(area.width, area.height);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            picture.setPixel(x, y, {std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel), 255});
        }
    XDestroyImage(image);
    return picture.savePng(path);
}

void XScreen::Move(unsigned long id, int x, int y) const
{
    XMoveWindow(m_connection->display, id, x, y);
    XSync(m_connection->display, False);
}

void XScreen::Resize(unsigned long id, int width, int height) const
{
    XResizeWindow(m_connection->display, id, unsigned(width), unsigned(height));
    XSync(m_connection->display, False);
}

void XScreen::RightClick(const WindowOnScreen& window) const
{
    Display* display = m_connection->display;
    XTestFakeMotionEvent(display, -1, window.x + window.width / 2, window.y + window.height / 2, CurrentTime);
    XTestFakeButtonEvent(display, 3, True, CurrentTime);
    XTestFakeButtonEvent(display, 3, False, CurrentTime);
    XSync(display, False);
}

void XScreen::Key(const char* name) const
{
    Display* display = m_connection->display;
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

void XScreen::Focus(const WindowOnScreen* window) const
{
    Display* display = m_connection->display;
    if (window) {
        XSetInputFocus(display, window->id, RevertToPointerRoot, CurrentTime);
    } else {
        XTestFakeMotionEvent(display, -1, Width() - 1, Height() - 1, CurrentTime);
        XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    }
    XSync(display, False);
}

}  // namespace qev_window_test
