#pragma once
// The looks the editor's canvas objects start with: the main frame's font and
// the system colours, kept as references that follow the desktop's scheme.
#include "common/graphics/win32_graphics.h"
#include "hosts/controls/model/colors.h"

namespace qev::editor {

// The main frame's font: the editor's window font.
LOGFONTA FrameFont();
// The font's height in pixels at zoom 1 (11 for a font without one).
double FontPixels(const LOGFONTA& font);
// The reference to a system colour (COLOR_WINDOWTEXT, ...).
COLORREF SystemColor(int index);

}  // namespace qev::editor
