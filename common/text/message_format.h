#pragma once
// Message texts with numbered inserts (the syntax of CTQString::FormatMessageV).
#include <cstdarg>
#include <string>

namespace tqc::detail {

// The message made of the format and the arguments (see CTQString::FormatMessageV).
// Throws CTQLogicException for a malformed format.
std::string FormatMessageText(const char* format, va_list args);

}  // namespace tqc::detail
