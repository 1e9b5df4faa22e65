#pragma once
// An X display for the key library's tests: an Xvfb server of the test's own,
// and key transitions injected into it through XTest.
#include <string>

namespace Qev::testing {

// Starts the server once per process (stopped at exit); the display name, or
// empty when no server could start.
const std::string& TestDisplay();

// Injects a press or a release of the key of the keysym on the test display.
bool InjectKey(unsigned long keysym, bool press);

}  // namespace Qev::testing
