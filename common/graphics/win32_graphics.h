#pragma once
// Win32-style colour and logical-font types of the SDK's display conversions.
//
// Display blocks exchange colours and fonts with their windows in Win32's
// vocabulary. There is no Windows header here: these are our own types with the
// same meaning, layout and values.
#include <cstdint>

#include "common/base/win32.h"

// A colour packed as red in bits 0-7, green in bits 8-15 and blue in bits 16-23.
using COLORREF = DWORD;

// Width of a logical font's face-name field, terminator included.
inline constexpr int LF_FACESIZE = 32;

inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE ANTIALIASED_QUALITY = 4;

// A logical font: the description from which a window's text font is made.
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
