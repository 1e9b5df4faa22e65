#include "hosts/window_qt/x_display_probe.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace tqc::windows::qt {

bool XDisplayReachable(const std::string& name, std::string& error)
{
    Display* display = XOpenDisplay(name.c_str());
    if (!display) {
        error = "cannot connect to the X display \"" + name + "\"";
        return false;
    }
    XCloseDisplay(display);
    return true;
}

bool DisplayAvailable(std::string& error)
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string name = platform ? platform : "";
    if (name.rfind("offscreen", 0) == 0 || name.rfind("minimal", 0) == 0) return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool onX11 = name.rfind("xcb", 0) == 0 || (name.empty() && !(wayland && *wayland));
    if (onX11 && x11 && *x11) return XDisplayReachable(x11, error);
    if ((x11 && *x11) || (wayland && *wayland)) return true;
    error = "no display (DISPLAY is not set; QT_QPA_PLATFORM=offscreen runs without one)";
    return false;
}

}  // namespace tqc::windows::qt
