#include "libs/x_pointer/x_pointer.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>

#include <unistd.h>

#if QEV_HAVE_XTEST
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#endif

namespace Qev {

#if QEV_HAVE_XTEST

namespace {

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// A window may go away between two requests: its errors are ignored while the
// guard lives (Xlib's own handler would end the process), and handed back to
// the previous handler afterwards.
class ErrorsIgnored {
public:
    explicit ErrorsIgnored(Display* display) : m_display(display), m_previous(XSetErrorHandler(&IgnoreError)) {}
    ~ErrorsIgnored()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    ErrorsIgnored(const ErrorsIgnored&) = delete;
    ErrorsIgnored& operator=(const ErrorsIgnored&) = delete;

private:
    Display* m_display;
    int (*m_previous)(Display*, XErrorEvent*);
};

}  // namespace

struct XPointer::Connection {
    explicit Connection(Display* d) : display(d) {}
    ~Connection() { XCloseDisplay(display); }
    Display* display;
    std::atomic<bool> lost{false};
};

namespace {

// Xlib's handler of a broken connection ends the process unless one of the
// program's returns: this one returns for every display. A display without
// an exit handler of its own (see below) still ends the process, as before.
int ReturnFromLostConnection(Display*) { return 0; }

// The exit handler of the pointer's display: the connection is lost for good
// (Xlib answers every later request at once, with a failure), and the process
// is hung up once.
void OnConnectionLost(Display*, void* connection)
{
    static_cast<XPointer::Connection*>(connection)->lost = true;
    static std::atomic<bool> hungUp{false};
    if (!hungUp.exchange(true))
        ::kill(::getpid(), SIGHUP);
}

}  // namespace

std::unique_ptr<XPointer> XPointer::Open(std::string& why, Use use)
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        why = "no X11 display is set (DISPLAY)";
        return nullptr;
    }
    Display* display = XOpenDisplay(name);
    if (!display) {
        why = std::string("the X11 display ") + name + " cannot be opened";
        return nullptr;
    }
    auto connection = std::make_unique<Connection>(display);
    static std::once_flag handlerSet;
    std::call_once(handlerSet, [] { XSetIOErrorHandler(&ReturnFromLostConnection); });
    XSetIOErrorExitHandler(display, &OnConnectionLost, connection.get());
    int event = 0, error = 0, major = 0, minor = 0;
    if (use == kMoveAndClick && !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        why = std::string("the X11 display ") + name + " has no XTest extension";
        return nullptr;
    }
    return std::unique_ptr<XPointer>(new XPointer(std::move(connection)));
}

bool XPointer::IsLost() const { return m_connection->lost; }

std::optional<XPointer::Position> XPointer::Where()
{
    if (IsLost())
        return std::nullopt;
    Display* display = m_connection->display;
    Window root = None, child = None;
    int rootX = 0, rootY = 0, localX = 0, localY = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &localX, &localY,
                       &buttons))
        return std::nullopt;
    return Position{rootX, rootY};
}

void XPointer::MoveTo(int x, int y)
{
    if (IsLost())
        return;
    Display* display = m_connection->display;
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    // Done once the call returns: a click that follows finds the pointer there.
    XSync(display, False);
}

std::optional<XPointer::Target> XPointer::WindowAt(int x, int y)
{
    if (IsLost())
        return std::nullopt;
    Display* display = m_connection->display;
    const Window root = DefaultRootWindow(display);
    if (x < 0 || y < 0 || x >= DisplayWidth(display, DefaultScreen(display)) ||
        y >= DisplayHeight(display, DefaultScreen(display)))
        return std::nullopt;
    const ErrorsIgnored guard(display);
    Window window = root;
    int localX = x, localY = y;
    for (;;) {
        Window child = None;
        if (!XTranslateCoordinates(display, root, window, x, y, &localX, &localY, &child))
            return std::nullopt;
        if (child == None)
            break;
        window = child;
    }
    if (window == root)
        return std::nullopt;
    return Target{window, localX, localY};
}

void XPointer::Click(const Target& target, int screenX, int screenY, Button button)
{
    if (IsLost())
        return;
    Display* display = m_connection->display;
    const ErrorsIgnored guard(display);
    XEvent event{};
    XButtonEvent& press = event.xbutton;
    press.type = ButtonPress;
    press.display = display;
    press.window = target.window;
    press.root = DefaultRootWindow(display);
    press.subwindow = None;
    press.time = CurrentTime;
    press.x = target.x;
    press.y = target.y;
    press.x_root = screenX;
    press.y_root = screenY;
    press.state = 0;  // as X reports it: the state before the event
    press.button = static_cast<unsigned>(button);
    press.same_screen = True;
    XSendEvent(display, target.window, True, ButtonPressMask, &event);
    press.type = ButtonRelease;
    press.state = button == kRight ? Button3Mask : Button1Mask;
    XSendEvent(display, target.window, True, ButtonReleaseMask, &event);
}

#else

struct XPointer::Connection {};

std::unique_ptr<XPointer> XPointer::Open(std::string& why, Use)
{
    why = "this build has no X11";
    return nullptr;
}

bool XPointer::IsLost() const { return false; }
std::optional<XPointer::Position> XPointer::Where() { return std::nullopt; }
void XPointer::MoveTo(int, int) {}
std::optional<XPointer::Target> XPointer::WindowAt(int, int) { return std::nullopt; }
void XPointer::Click(const Target&, int, int, Button) {}

#endif

XPointer::XPointer(std::unique_ptr<Connection> connection) : m_connection(std::move(connection)) {}
XPointer::~XPointer() = default;

}  // namespace Qev
