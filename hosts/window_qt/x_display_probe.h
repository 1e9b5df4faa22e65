#pragma once
// Whether an X server answers on a display name, asked before Qt is: Qt's X11
// platform ends the process when it cannot connect.
#include <string>

namespace tqc::windows::qt {

// True when a connection to the display opens; false with the reason otherwise.
bool XDisplayReachable(const std::string& name, std::string& error);

// Whether Qt's platform of this environment (QT_QPA_PLATFORM, DISPLAY,
// WAYLAND_DISPLAY) has a display to open; false with the reason otherwise.
bool DisplayAvailable(std::string& error);

}  // namespace tqc::windows::qt
