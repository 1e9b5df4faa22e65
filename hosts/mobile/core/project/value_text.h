#pragma once
// The text forms in which the panel's files hold their values: every XML
// attribute of the project file, the runtime settings file and the sheet items
// goes through these, so that all readers and writers share one set of rules.
//
//   boolean    written "1" or "0"; true when the first character after leading
//              white space is 1, t, T, y or Y ("True", "yes"), anything else false
//   integer    decimal with an optional sign after leading white space; reading
//              stops at the first non-digit, no digits is 0, values beyond the
//              32-bit range are held at its ends
//   colour     ARGB in lower-case hex without leading zeros ("ff000000"); read
//              from every hex digit of the text in order, other characters
//              ignored, the last eight digits kept ("red" is 000000ed)
//   rectangle  "x y width height"; read by splitting at each of ",; \t\r\n"
//              (two separators in a row make an empty field, which is 0) and
//              taking the first four fields, missing ones 0
//   number     a double in its shortest form that reads back the same ("0.707",
//              "100.0"); read as a decimal number, text that is none gives 0
#include <juce_graphics/juce_graphics.h>

namespace Qev::mobile {

juce::String boolToText(bool value);
bool boolFromText(juce::StringRef text);

int intFromText(juce::StringRef text);

juce::String colourToText(juce::Colour colour);
juce::Colour colourFromText(juce::StringRef text);

juce::String rectangleToText(const juce::Rectangle<int>& rectangle);
juce::Rectangle<int> rectangleFromText(juce::StringRef text);

// A list text (combo entries, radio choices) cut at every line feed: empty
// lines stay, so n line feeds give n + 1 entries.
juce::StringArray splitLines(const juce::String& text);

// Readers of one attribute: an absent attribute leaves `value` as it is (the
// field's current value); a present one, even empty, sets it.
void readAttribute(const juce::XmlElement& element, juce::StringRef name, bool& value);
void readAttribute(const juce::XmlElement& element, juce::StringRef name, int& value);
void readAttribute(const juce::XmlElement& element, juce::StringRef name, double& value);
void readAttribute(const juce::XmlElement& element, juce::StringRef name, juce::String& value);
void readAttribute(const juce::XmlElement& element, juce::StringRef name, juce::Colour& value);
void readAttribute(const juce::XmlElement& element, juce::StringRef name, juce::Rectangle<int>& value);

// Writers in the same forms (texts go in unchanged; the XML writer escapes them).
void writeAttribute(juce::XmlElement& element, const juce::Identifier& name, bool value);
void writeAttribute(juce::XmlElement& element, const juce::Identifier& name, int value);
void writeAttribute(juce::XmlElement& element, const juce::Identifier& name, double value);
void writeAttribute(juce::XmlElement& element, const juce::Identifier& name, const juce::String& value);
void writeAttribute(juce::XmlElement& element, const juce::Identifier& name, const char* value);
void writeAttribute(juce::XmlElement& element, const juce::Identifier& name, juce::Colour value);
void writeAttribute(juce::XmlElement& element, const juce::Identifier& name, const juce::Rectangle<int>& value);

}  // namespace Qev::mobile
