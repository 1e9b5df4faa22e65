#pragma once
// Whether an X server answers on a display name, asked before Qt is: Qt's X11
// platform ends the process when it cannot connect.
#include <string>

namespace tqc::windows::qt {

// True when a connection to the display opens; false with the reason otherwise.
bool XDisplayReachable(const std::string& name, std::string& error);

}  // namespace tqc::windows::qt
