#pragma once
// System error texts: tqc::GetSystemErrorText and tqc::MakeSystemError.
#include <stdexcept>
#include <string>

#include "common/base/win32.h"

namespace tqc {

// The system's text for a Win32 error code, unchanged, its line break included.
// code 0 means GetLastError(); when that is 0 too the text is empty. A code the
// system has no text for gives "::FormatMessage failed".
QEV_EXPORT std::string GetSystemErrorText(DWORD code = 0);

// std::runtime_error whose what() is GetSystemErrorText(code).
QEV_EXPORT std::runtime_error MakeSystemError(DWORD code = 0);

}  // namespace tqc
