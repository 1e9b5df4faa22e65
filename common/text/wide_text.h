#pragma once
// Wide (UTF-16) texts and their conversions to and from the 8-bit texts of the
// common library. 8-bit texts are UTF-8 on this platform; wide texts are UTF-16
// in char16_t units, the form of the length-prefixed wide strings (BSTR) that
// CTQString keeps as its wide copy.
//
// Malformed input never fails a conversion: a byte sequence that is not UTF-8,
// and a lone surrogate in a wide text, each become U+FFFD.
#include <cstddef>
#include <cstdint>

namespace tqc {

// A length-prefixed wide string: the units are preceded by a 32-bit byte count
// and followed by a 0 unit; the pointer points at the first unit.
using BSTR = char16_t*;

// A new wide string holding `length` units copied from `units` (may be null for
// uninitialised content of that length). Null when memory runs out.
BSTR AllocWideString(const char16_t* units, std::uint32_t length) noexcept;
// Frees a string of AllocWideString; null is ignored.
void FreeWideString(BSTR text) noexcept;
// Number of units of a wide string (0 for null).
std::uint32_t WideStringLength(BSTR text) noexcept;

// Number of units of a 0-terminated wide text (0 for null).
std::size_t WideLength(const char16_t* text) noexcept;

// Number of bytes at the start of `length` bytes that are well-formed UTF-8
// (`length` when all are): a text that is not UTF-8 fails where this stops.
std::size_t ValidUtf8Length(const char* text, std::size_t length) noexcept;

// Number of UTF-16 units that `length` bytes of UTF-8 convert to.
std::size_t Utf16LengthOf(const char* text, std::size_t length) noexcept;
// Number of UTF-8 bytes that `length` UTF-16 units convert to.
std::size_t Utf8LengthOf(const char16_t* text, std::size_t length) noexcept;
// Converts `length` bytes of UTF-8 into `out`, which holds Utf16LengthOf units;
// returns the units written. No terminator is written.
std::size_t Utf8ToUtf16(const char* text, std::size_t length, char16_t* out) noexcept;
// Converts `length` UTF-16 units into `out`, which holds Utf8LengthOf bytes;
// returns the bytes written. No terminator is written.
std::size_t Utf16ToUtf8(const char16_t* text, std::size_t length, char* out) noexcept;
// Converts `length` code points into `out`, which holds four bytes per code
// point; returns the bytes written. A value that is no code point (above
// U+10FFFF or a surrogate) becomes U+FFFD. No terminator is written.
std::size_t Utf32ToUtf8(const char32_t* text, std::size_t length, char* out) noexcept;

// A malloc-ed, 0-terminated wide copy of a C text (null gives an empty copy).
// `converted` (optional) receives the number of units without the terminator.
// Throws CTQMemoryException with the buffer size when the buffer cannot be allocated.
char16_t* MultiByteToWide(const char* text, int* converted = nullptr);
// A malloc-ed, 0-terminated 8-bit copy of a wide text (null gives an empty copy),
// to be freed by the caller. `converted` (optional) receives the number of bytes
// including the terminator. Throws CTQMemoryException with the buffer size when
// the buffer cannot be allocated.
char* WideToMultiByte(const char16_t* text, int* converted = nullptr);

}  // namespace tqc
