#include "common/graphics/fonts.h"

#include <algorithm>
#include <cstring>

#include "common/graphics/truncation.h"

namespace Qev {

namespace {

// Copies a face name into a field of `size` characters: at most size - 1
// characters of it, the rest of the field zero, so the field is always terminated.
void CopyFaceName(char* field, std::size_t size, const char* name, std::size_t nameField)
{
    const std::size_t length = std::min(::strnlen(name, nameField), size - 1);
    std::memcpy(field, name, length);
    std::memset(field + length, 0, size - length);
}

}  // namespace

LOGFONTA FontToLOGFONT(const FontValue& font)
{
    LOGFONTA logFont{};
    logFont.lfHeight = detail::TruncateToInt32(font.height);
    logFont.lfWidth = detail::TruncateToInt32(font.width);
    logFont.lfEscapement = detail::TruncateToInt32(font.escapement);
    logFont.lfOrientation = detail::TruncateToInt32(font.orientation);
    logFont.lfWeight = detail::TruncateToInt32(font.weight);
    logFont.lfItalic = font.italic ? 1 : 0;
    logFont.lfUnderline = font.underline ? 1 : 0;
    logFont.lfStrikeOut = font.strikeOut ? 1 : 0;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfOutPrecision = OUT_DEFAULT_PRECIS;
    logFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    logFont.lfQuality = ANTIALIASED_QUALITY;
    logFont.lfPitchAndFamily = 0;
    CopyFaceName(logFont.lfFaceName, LF_FACESIZE, font.faceName, kFontFaceNameSize);
    return logFont;
}

FontValue LOGFONTToFont(const LOGFONTA& logFont)
{
    FontValue font;
    font.height = logFont.lfHeight;
    font.width = logFont.lfWidth;
    font.escapement = logFont.lfEscapement;
    font.orientation = logFont.lfOrientation;
    font.weight = logFont.lfWeight;
    font.italic = logFont.lfItalic == 1;
    font.underline = logFont.lfUnderline == 1;
    font.strikeOut = logFont.lfStrikeOut == 1;
    // A field without terminator gives its 32 characters.
    CopyFaceName(font.faceName, kFontFaceNameSize, logFont.lfFaceName, LF_FACESIZE);
    return font;
}

}  // namespace Qev
