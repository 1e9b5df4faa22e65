#pragma once
// Window message ids by name, for messages that several modules of a process
// exchange ("registered window messages").
#include "common/base/win32.h"

namespace Qev {

// The id of the named message, in the range 0xC000 to 0xFFFF; 0 for a null or
// empty name. Every module of the process computes the same id for the same
// name without shared state, so that a message posted by one module is known
// to the others.
UINT RegisterWindowMessageName(const char* name);

}  // namespace Qev
