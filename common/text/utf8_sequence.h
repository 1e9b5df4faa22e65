#pragma once
// Decoding one UTF-8 sequence, shared by the text conversions and the XML
// character check.
#include <cstddef>

namespace tqc::detail {

// Decodes the sequence at text[i] (i < length) into `cp` and moves i past it.
// False when the bytes are no sequence: a lone continuation byte, a sequence
// cut short, an overlong form or a value above U+10FFFF; i then moves past the
// lead byte and the valid part of what follows it. Surrogates (U+D800 to
// U+DFFF) decode as their values: whether they count is the caller's choice.
inline bool DecodeUtf8Sequence(const unsigned char* text, std::size_t length, std::size_t& i, char32_t& cp) noexcept
{
    const unsigned char lead = text[i++];
    if (lead < 0x80) {
        cp = lead;
        return true;
    }
    int extra;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return false;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= length || (text[i] & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (text[i++] & 0x3F);
    }
    return cp >= minimum && cp <= 0x10FFFF;
}

inline bool IsSurrogate(char32_t cp) noexcept { return cp >= 0xD800 && cp <= 0xDFFF; }

}  // namespace tqc::detail
