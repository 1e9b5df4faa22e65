#include "hosts/window_qt/x_display_probe.h"

#include <X11/Xlib.h>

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

}  // namespace tqc::windows::qt
