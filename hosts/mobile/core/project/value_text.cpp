#include "hosts/mobile/core/project/value_text.h"

#include <cstdint>
#include <limits>

namespace Qev::mobile {

namespace {

using Chars = juce::String::CharPointerType;

Chars skipWhitespace(Chars p)
{
    while (juce::CharacterFunctions::isWhitespace(*p))
        ++p;
    return p;
}

// The integer at the start of `p` (after white space), held at the ends of the
// 32-bit range; `p` is left after the digits read.
int readInt(Chars& p)
{
    p = skipWhitespace(p);
    const bool negative = *p == '-';
    if (negative || *p == '+')
        ++p;
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<int>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (magnitude < limit)
            magnitude = magnitude * 10 + (*p - '0');
    if (negative)
        return static_cast<int>(-std::min(magnitude, limit));
    return static_cast<int>(std::min(magnitude, limit - 1));
}

bool isRectangleSeparator(juce::juce_wchar c)
{
    return c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

juce::String boolToText(bool value)
{
    return value ? "1" : "0";
}

bool boolFromText(juce::StringRef text)
{
    const auto first = *skipWhitespace(text.text);
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

int intFromText(juce::StringRef text)
{
    auto p = text.text;
    return readInt(p);
}

juce::String colourToText(juce::Colour colour)
{
    return juce::String::toHexString(static_cast<juce::int64>(colour.getARGB()));
}

juce::Colour colourFromText(juce::StringRef text)
{
    juce::uint32 argb = 0;
    for (auto p = text.text; !p.isEmpty(); ++p) {
        const int digit = juce::CharacterFunctions::getHexDigitValue(*p);
        if (digit >= 0)
            argb = (argb << 4) | static_cast<juce::uint32>(digit);
    }
    return juce::Colour(argb);
}

juce::String rectangleToText(const juce::Rectangle<int>& rectangle)
{
    return juce::String(rectangle.getX()) + " " + juce::String(rectangle.getY()) + " " +
           juce::String(rectangle.getWidth()) + " " + juce::String(rectangle.getHeight());
}

juce::Rectangle<int> rectangleFromText(juce::StringRef text)
{
    int fields[4] = {0, 0, 0, 0};
    auto p = skipWhitespace(text.text);
    for (int& field : fields) {
        // A field ends at the first separator; what stands before it is read as
        // an integer (its own leading white space skipped, other characters end it).
        auto start = p;
        while (!p.isEmpty() && !isRectangleSeparator(*p))
            ++p;
        const auto fieldText = juce::String(start, p);
        field = intFromText(fieldText);
        if (p.isEmpty())
            break;
        ++p;
    }
    return {fields[0], fields[1], fields[2], fields[3]};
}

juce::StringArray splitLines(const juce::String& text)
{
    juce::StringArray lines;
    auto start = text.getCharPointer();
    for (auto p = start;; ++p) {
        if (p.isEmpty() || *p == '\n') {
            lines.add(juce::String(start, p));
            if (p.isEmpty())
                break;
            start = p + 1;
        }
    }
    return lines;
}

void readAttribute(const juce::XmlElement& element, juce::StringRef name, bool& value)
{
    if (element.hasAttribute(name))
        value = boolFromText(element.getStringAttribute(name));
}

void readAttribute(const juce::XmlElement& element, juce::StringRef name, int& value)
{
    if (element.hasAttribute(name))
        value = intFromText(element.getStringAttribute(name));
}

void readAttribute(const juce::XmlElement& element, juce::StringRef name, double& value)
{
    if (element.hasAttribute(name))
        value = element.getDoubleAttribute(name);
}

void readAttribute(const juce::XmlElement& element, juce::StringRef name, juce::String& value)
{
    if (element.hasAttribute(name))
        value = element.getStringAttribute(name);
}

void readAttribute(const juce::XmlElement& element, juce::StringRef name, juce::Colour& value)
{
    if (element.hasAttribute(name))
        value = colourFromText(element.getStringAttribute(name));
}

void readAttribute(const juce::XmlElement& element, juce::StringRef name, juce::Rectangle<int>& value)
{
    if (element.hasAttribute(name))
        value = rectangleFromText(element.getStringAttribute(name));
}

void writeAttribute(juce::XmlElement& element, const juce::Identifier& name, bool value)
{
    element.setAttribute(name, boolToText(value));
}

void writeAttribute(juce::XmlElement& element, const juce::Identifier& name, int value)
{
    element.setAttribute(name, value);
}

void writeAttribute(juce::XmlElement& element, const juce::Identifier& name, double value)
{
    element.setAttribute(name, value);
}

void writeAttribute(juce::XmlElement& element, const juce::Identifier& name, const juce::String& value)
{
    element.setAttribute(name, value);
}

void writeAttribute(juce::XmlElement& element, const juce::Identifier& name, const char* value)
{
    writeAttribute(element, name, juce::String::fromUTF8(value));
}

void writeAttribute(juce::XmlElement& element, const juce::Identifier& name, juce::Colour value)
{
    element.setAttribute(name, colourToText(value));
}

void writeAttribute(juce::XmlElement& element, const juce::Identifier& name, const juce::Rectangle<int>& value)
{
    element.setAttribute(name, rectangleToText(value));
}

}  // namespace Qev::mobile
