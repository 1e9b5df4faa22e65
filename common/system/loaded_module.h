#pragma once
// Helpers shared by the module-path functions and tqc::dynamic_library.

#include "common/base/win32.h"
#include "common/system/module_path.h"

namespace tqc::detail {

// The base address of the module behind a handle that dlopen gave.
HMODULE ModuleBaseOf(void* loader_handle);

// Sets the thread's last error to code and throws tqc::MakeSystemError(code).
[[noreturn]] void ThrowSystemError(DWORD code);

} // namespace tqc::detail
