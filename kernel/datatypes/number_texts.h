#pragma once
// Numbers in the text forms of the datatypes. An integer is read only when the
// whole text is an optionally signed decimal that fits the type; a double is
// written with 17 significant digits ("nan", "-nan", "inf", "-inf" for the
// special values) and read only when the whole text is one number or one of the
// special words. No locale takes part in either direction.
#include <cstdint>
#include <string>
#include <string_view>

namespace Qev::datatypes {

bool ParseInt32(std::string_view text, std::int32_t& value);
bool ParseInt64(std::string_view text, std::int64_t& value);
// Accepts, after an optional sign, "nan" (optionally followed by a parenthesised
// part that ends the text), "inf" or "infinity" in any letter case, or one
// decimal floating-point number.
bool ParseDouble(std::string_view text, double& value);

std::string FormatInt(std::int64_t value);
// "%.*g" with precision 17.
std::string FormatDouble(double value);
// Fixed notation with the given number of decimals.
std::string FormatFixed(double value, int decimals);

// The text without the ASCII white space at both ends.
std::string_view TrimSpaces(std::string_view text);

// A text that a caller frees with free(), as FreeSerializeText does; null when
// memory runs out.
char* DuplicateText(std::string_view text) noexcept;

}  // namespace Qev::datatypes
