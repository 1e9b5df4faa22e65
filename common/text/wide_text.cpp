#include "common/text/wide_text.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/base/exceptions.h"
#include "common/text/utf8_sequence.h"

namespace tqc {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point from UTF-8 at text[i] (i < length) and advances i.
// Overlong forms, surrogates, values above U+10FFFF and truncated sequences
// decode as U+FFFD, consuming one byte (the lead) or the valid prefix.
char32_t DecodeUtf8(const unsigned char* text, std::size_t length, std::size_t& i) noexcept
{
    char32_t cp;
    return detail::DecodeUtf8Sequence(text, length, i, cp) && !detail::IsSurrogate(cp) ? cp : kReplacement;
}

// Decodes one code point from UTF-16 at text[i] (i < length) and advances i.
char32_t DecodeUtf16(const char16_t* text, std::size_t length, std::size_t& i) noexcept
{
    const char32_t unit = text[i++];
    if (unit < 0xD800 || unit > 0xDFFF)
        return unit;
    if (unit <= 0xDBFF && i < length && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        return 0x10000 + ((unit - 0xD800) << 10) + (text[i++] - 0xDC00);
    return kReplacement;
}

std::size_t Utf16Units(char32_t cp) noexcept { return cp >= 0x10000 ? 2 : 1; }

std::size_t Utf8Bytes(char32_t cp) noexcept
{
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// Writes the UTF-8 form of a code point at o; returns its bytes.
std::size_t EncodeUtf8(char32_t cp, unsigned char* o) noexcept
{
    if (cp < 0x80) {
        o[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        o[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        o[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        o[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        o[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    o[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
    o[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    o[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    o[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
}

// Byte count prefix of a wide string block, in front of the first unit.
struct WideStringHeader {
    std::uint32_t bytes;
};

WideStringHeader* HeaderOf(BSTR text) noexcept
{
    return reinterpret_cast<WideStringHeader*>(reinterpret_cast<char*>(text) - sizeof(WideStringHeader));
}

// A malloc-ed conversion buffer; CTQMemoryException with its size when there is none.
void* AllocConversionBuffer(std::size_t bytes)
{
    if (bytes > std::numeric_limits<std::uint32_t>::max())
        throw CTQMemoryException(std::numeric_limits<std::uint32_t>::max());
    void* buffer = std::malloc(bytes);
    if (buffer == nullptr)
        throw CTQMemoryException(static_cast<std::uint32_t>(bytes));
    return buffer;
}

}  // namespace

BSTR AllocWideString(const char16_t* units, std::uint32_t length) noexcept
{
    if (length > (std::numeric_limits<std::uint32_t>::max() - sizeof(WideStringHeader)) / 2 - 1)
        return nullptr;
    auto* block = static_cast<char*>(
        std::malloc(sizeof(WideStringHeader) + (static_cast<std::size_t>(length) + 1) * sizeof(char16_t)));
    if (block == nullptr)
        return nullptr;
    reinterpret_cast<WideStringHeader*>(block)->bytes = length * static_cast<std::uint32_t>(sizeof(char16_t));
    auto* text = reinterpret_cast<char16_t*>(block + sizeof(WideStringHeader));
    if (units != nullptr)
        std::memcpy(text, units, length * sizeof(char16_t));
    text[length] = 0;
    return text;
}

void FreeWideString(BSTR text) noexcept
{
    if (text != nullptr)
        std::free(HeaderOf(text));
}

std::uint32_t WideStringLength(BSTR text) noexcept
{
    return text == nullptr ? 0 : HeaderOf(text)->bytes / sizeof(char16_t);
}

std::size_t WideLength(const char16_t* text) noexcept
{
    std::size_t n = 0;
    if (text != nullptr)
        while (text[n] != 0)
            ++n;
    return n;
}

std::size_t ValidUtf8Length(const char* text, std::size_t length) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < length) {
        const std::size_t start = i;
        // U+FFFD itself is the only well-formed sequence that decodes to it.
        if (DecodeUtf8(bytes, length, i) == kReplacement &&
            !(i - start == 3 && bytes[start] == 0xEF && bytes[start + 1] == 0xBF && bytes[start + 2] == 0xBD))
            return start;
    }
    return length;
}

std::size_t Utf16LengthOf(const char* text, std::size_t length) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t units = 0;
    for (std::size_t i = 0; i < length;)
        units += Utf16Units(DecodeUtf8(bytes, length, i));
    return units;
}

std::size_t Utf8LengthOf(const char16_t* text, std::size_t length) noexcept
{
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < length;)
        bytes += Utf8Bytes(DecodeUtf16(text, length, i));
    return bytes;
}

std::size_t Utf8ToUtf16(const char* text, std::size_t length, char16_t* out) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t n = 0;
    for (std::size_t i = 0; i < length;) {
        const char32_t cp = DecodeUtf8(bytes, length, i);
        if (cp >= 0x10000) {
            out[n++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out[n++] = static_cast<char16_t>(cp);
        }
    }
    return n;
}

std::size_t Utf16ToUtf8(const char16_t* text, std::size_t length, char* out) noexcept
{
    auto* o = reinterpret_cast<unsigned char*>(out);
    std::size_t n = 0;
    for (std::size_t i = 0; i < length;)
        n += EncodeUtf8(DecodeUtf16(text, length, i), o + n);
    return n;
}

std::size_t Utf32ToUtf8(const char32_t* text, std::size_t length, char* out) noexcept
{
    auto* o = reinterpret_cast<unsigned char*>(out);
    std::size_t n = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char32_t cp = text[i];
        n += EncodeUtf8(cp > 0x10FFFF || detail::IsSurrogate(cp) ? kReplacement : cp, o + n);
    }
    return n;
}

char16_t* MultiByteToWide(const char* text, int* converted)
{
    const std::size_t length = text == nullptr ? 0 : std::strlen(text);
    // Two bytes per 8-bit character and room for the terminator: a UTF-8 text
    // never has more UTF-16 units than bytes.
    auto* wide = static_cast<char16_t*>(AllocConversionBuffer(2 * length + 3));
    const std::size_t units = Utf8ToUtf16(text, length, wide);
    wide[units] = 0;
    if (converted != nullptr)
        *converted = static_cast<int>(units);
    return wide;
}

char* WideToMultiByte(const char16_t* text, int* converted)
{
    const std::size_t length = WideLength(text);
    // Sized exactly: a UTF-16 unit takes up to three UTF-8 bytes.
    auto* narrow = static_cast<char*>(AllocConversionBuffer(Utf8LengthOf(text, length) + 1));
    const std::size_t written = Utf16ToUtf8(text, length, narrow);
    narrow[written] = 0;
    if (converted != nullptr)
        *converted = static_cast<int>(written + 1);
    return narrow;
}

}  // namespace tqc
