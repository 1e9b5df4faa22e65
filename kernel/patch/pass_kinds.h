#pragma once
// The kinds of execution pass: the integer that a pass hands to every block's
// activation test, and that a block executed by a pass can ask of its engine.
#include <cstdint>

namespace Qev {

enum PassKind : std::int32_t {
    PASS_NONE = -1,        // between passes
    PASS_PATCH_START = 0,  // the kernel event "patch-start"
    PASS_PATCH_STOP = 1,   // the kernel event "patch-stop"; no pass of the engine carries it
    PASS_REQUEST = 2,      // an activation request
    PASS_CLOCK_TICK = 4,   // the kernel event "clock-tick"
    PASS_ALARM = 5,        // an activation alarm
};

}  // namespace Qev
