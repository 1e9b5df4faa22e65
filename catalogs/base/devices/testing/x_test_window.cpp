#include "catalogs/base/devices/testing/x_test_window.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <chrono>

namespace Qev::testing {

struct XTestWindow::Connection {
    Display* display = nullptr;
    Window window = 0;
    std::vector<ReceivedButton> received;
};

XTestWindow::XTestWindow(const std::string& display, int x, int y, int width, int height)
    : m_connection(std::make_unique<Connection>())
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return;
    m_connection->display = d;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    attributes.background_pixel = WhitePixel(d, DefaultScreen(d));
    const Window window = XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWEventMask | CWBackPixel, &attributes);
    m_connection->window = window;
    XMapRaised(d, window);
    XEvent event;
    do
        XNextEvent(d, &event);
    while (event.type != MapNotify);
    XSync(d, False);
}

XTestWindow::~XTestWindow()
{
    if (m_connection->display)
        XCloseDisplay(m_connection->display);
}

bool XTestWindow::IsOpen() const { return m_connection->display != nullptr; }

std::vector<ReceivedButton> XTestWindow::ButtonsNow()
{
    XSync(m_connection->display, False);
    return WaitForButtons(0);
}

std::vector<ReceivedButton> XTestWindow::WaitForButtons(std::size_t count)
{
    Display* d = m_connection->display;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (XPending(d)) {
        XEvent event;
        XNextEvent(d, &event);
        Keep(event);
    }
    while (m_connection->received.size() < count && std::chrono::steady_clock::now() < end) {
        if (!XPending(d)) {
            usleep(10000);
            continue;
        }
        XEvent event;
        XNextEvent(d, &event);
        Keep(event);
    }
    return m_connection->received;
}

void XTestWindow::Keep(const _XEvent& event)
{
    if (event.type != ButtonPress && event.type != ButtonRelease)
        return;
    const XButtonEvent& b = event.xbutton;
    m_connection->received.push_back(
        {event.type == ButtonPress, b.button, b.x, b.y, b.x_root, b.y_root, b.send_event != 0});
}

std::pair<int, int> XTestWindow::Pointer() const
{
    Display* d = m_connection->display;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return {rootX, rootY};
}

void XTestWindow::MovePointer(int x, int y) const
{
    Display* d = m_connection->display;
    XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
    XSync(d, False);
}

}  // namespace Qev::testing
