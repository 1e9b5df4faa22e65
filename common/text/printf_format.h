#pragma once
// printf formats of the common library on the C library of this platform.
//
// Formats may use the size prefix "I64" for 64-bit integers ("%I64d", "%I64u",
// "%I64x"); the C library knows it as "ll", so formats are rewritten before use.
// FormatV sizes its result by walking the format once and adding up an upper
// bound of every conversion, then formats once into a buffer of that size.
#include <cstdarg>
#include <cstddef>
#include <string>

namespace tqc::detail {

// The format with every "I64" size prefix of a conversion turned into "ll".
std::string RewriteFormatForCLibrary(const char* format);

// An upper bound of the length of the text that vsnprintf makes of the
// (rewritten) format and the arguments; the arguments are consumed. A
// positional conversion ("%1$s") throws CTQLogicException.
std::size_t EstimateFormattedLength(const char* format, va_list args);

}  // namespace tqc::detail
