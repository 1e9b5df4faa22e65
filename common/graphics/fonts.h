#pragma once
// Conversions of the kernel's font values to and from logical fonts.
#include <cstdint>

#include "common/graphics/win32_graphics.h"

namespace Qev {

// Size of the kernel font value's face-name field, terminator included.
inline constexpr int kFontFaceNameSize = 256;

// The kernel's font value; its fields follow the logical font.
struct FontValue {
    double height = -12.0;  // logical units; negative selects by character height
    double width = 0;       // average character width; 0 lets the system choose
    double escapement = 0;  // tenths of a degree
    double orientation = 0; // tenths of a degree
    double weight = 0;      // 0: the default weight
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    char faceName[kFontFaceNameSize] = "Times New Roman";
};

// The logical font of a font value. The numbers are truncated toward zero (NaN
// gives 0, values beyond the 32-bit range are clamped); the face name is cut to
// what the 32-character field holds with its terminator (31 characters) and
// the rest of the field is zero.
LOGFONTA FontToLOGFONT(const FontValue& font);
// The font value of a logical font: each flag is set when its byte is exactly 1;
// the face name is read up to its terminator or the end of the field.
FontValue LOGFONTToFont(const LOGFONTA& logFont);

}  // namespace Qev
