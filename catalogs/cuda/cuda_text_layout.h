#pragma once
// Where the characters of a text drawn into a CUDA image go: the text broken
// into lines (at line feeds, and between words to fit the region when word
// wrap is on), each line placed in the region by the alignments, and each
// character's pen, the rectangle from where its glyph's top-left corner goes
// to the region's right and bottom edges. Drawing stops on a line where that
// rectangle is narrower or lower than a pixel.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qev/BaseValueTypes.h"

namespace Qev {

// How a text is drawn. Horizontal alignment: 0 lines start at the region's
// left edge, 1 centred, 2 end at its right edge, any other value as 0.
// Vertical alignment: 0 the first line at the region's top, 1 the lines
// centred, 2 the last line ending at its bottom, any other value as 0.
struct overlay_text_info {
    RGBCOLOR textColor{0.0, 0.0, 0.0};
    double textAlpha = 1.0;
    RGBCOLOR outlineColor{0.0, 0.0, 0.0};
    double outlineAlpha = 1.0;
    bool wordWrap = false;
    std::int32_t horizontalAlignment = 0;
    std::int32_t verticalAlignment = 0;
};

namespace text_layout {

// The horizontal advance of a character, in pixels.
using AdvanceOf = std::function<std::int32_t(char)>;
// Draws a character at a pen; gives the advance that moves the pen on.
using DrawAt = std::function<std::int32_t(char, const ROI_2D_INT& pen)>;

// Space, tab, line feed, vertical tab, form feed, carriage return; codes 128
// to 255 are characters of their own (Latin-1), never white space.
bool IsWhiteSpace(char c);

// The text with a line feed before each word (a run of characters between
// runs of spaces; a word may hold line feeds) that no longer fits the
// remaining width, a space after every word. `spaceWidth` is the width a
// space between two words takes.
std::string WrapWords(const std::string& text, double regionWidth, double spaceWidth, const AdvanceOf& advance);

// The lines between runs of line feeds: a run is one break, a line feed at
// the start or the end gives an empty first or last line.
std::vector<std::string> SplitLines(const std::string& text);

// The width of a line: the furthest its pen gets, a white space worth
// `spaceWidth` except at the line's end, carriage returns worth nothing.
double LineWidth(const std::string& line, double spaceWidth, const AdvanceOf& advance);

// The top-left corner of line `index` of `count`, offset included (held to
// the 32-bit range).
POINT_2D_INT LineOrigin(const ROI_2D_INT& region, const POINT_2D_INT& offset, const overlay_text_info& info,
                        double lineWidth, double fontHeight, std::int32_t index, std::int32_t count);

// The whole text: every character other than white space and carriage
// returns that has room goes to `draw`, line by line, left to right.
void LayOut(const std::string& text, const ROI_2D_INT& region, const POINT_2D_INT& offset,
            const overlay_text_info& info, double fontWidth, double fontHeight, const AdvanceOf& advance,
            const DrawAt& draw);

}  // namespace text_layout

}  // namespace Qev
