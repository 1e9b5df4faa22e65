#pragma once
// The kernel's font value as the drawing layer's font description.
#include "common/drawing/text.h"
#include "qev/IUserInterfaceDatatypes.h"

namespace Qev {

inline tqc::draw::LogFont LogFontOf(const FONT_VALUE& value)
{
    tqc::draw::LogFont font;
    font.height = value.height;
    font.width = value.width;
    font.escapement = value.escapement;
    font.orientation = value.orientation;
    font.weight = value.weight;
    font.italic = value.italic;
    font.underline = value.underline;
    font.strikeOut = value.strikeout;
    font.face = value.faceName;
    return font;
}

}  // namespace Qev
