#pragma once
// The font of a sheet item, a child element of its SheetItem element (named
// "Font" for most items, "font" for the radio group):
//
//   <Font name="DejaVu Sans" size="14.0" style="1"/>
//
//   name   typeface; empty keeps the toolkit's default typeface
//   size   height in pixels; 0 or less keeps the default height; above
//          kLargestFontHeight the element is refused
//   style  0 plain, 1 bold, 2 italic, 4 underlined, added together; a negative
//          value keeps plain
#include <juce_graphics/juce_graphics.h>

namespace Qev::mobile {

class SizeCheck;

inline constexpr const char* kFontElement = "Font";
// The toolkit's own largest font height.
inline constexpr double kLargestFontHeight = 10000.0;

// From the child `tag` of `element`: false, the font unchanged, when there is
// none; otherwise the toolkit's default font with the present attributes applied.
bool readFontElement(const juce::XmlElement& element, juce::StringRef tag, juce::Font& font);
// The font's height, read from the child `tag`, at most the window's height.
void checkFontSize(SizeCheck& check, juce::StringRef tag, const juce::Font& font);
// Appends the child `tag` with name, size and style.
void writeFontElement(juce::XmlElement& element, juce::StringRef tag, const juce::Font& font);

}  // namespace Qev::mobile
