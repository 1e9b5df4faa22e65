#include "hosts/mobile/core/items/draw_items.h"

#include "hosts/mobile/core/items/font_element.h"
#include "hosts/mobile/core/project/attribute_list.h"
#include "hosts/mobile/core/project/project_bounds.h"
#include "hosts/mobile/core/project/project_paths.h"
#include "hosts/mobile/core/project/xml_files.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Qev::mobile {

template <>
struct AttributeList<LineDrawItem> {
    static void visit(auto& item, auto&& visit)
    {
        visit("colour", item.colour);
        visit("thickness", item.thickness);
    }
};

template <>
struct AttributeList<ShapeSettings> {
    static void visit(auto& item, auto&& visit) { visit("border_thickness", item.borderThickness); }
};

template <>
struct AttributeList<RectangleDrawItem> {
    static void visit(auto& item, auto&& visit) { visit("corner_size", item.cornerSize); }
};

// The text and the hyperlink items write their Font child between these two.
template <>
struct AttributeList<TextDrawItem> {
    static void visit(auto& item, auto&& visit)
    {
        visit("colour", item.colour);
        visit("justification", item.justification);
    }
};

template <>
struct AttributeList<HyperlinkButtonDrawItem> {
    static void visit(auto& item, auto&& visit)
    {
        visit("colour", item.colour);
        visit("URL", item.url);
    }
};

namespace {

constexpr const char* kBorderColour = "border_colour";
constexpr const char* kFillColour = "fill_colour";
constexpr const char* kPointKeys[] = {"start_point_x", "start_point_y", "end_point_x", "end_point_y"};

// A point coordinate: the text as a number truncated toward zero. Text that is
// no number, NaN, is 0; numbers beyond the 32-bit range are held at its ends.
int coordinateFromText(const juce::String& text)
{
    const double value = text.getDoubleValue();
    if (std::isnan(value))
        return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(value), lowest, highest));
}

// The text and picture items' text: line breaks and then blanks off its start,
// blanks and then blanks and line breaks off its end.
juce::String trimmedText(const juce::XmlElement& element)
{
    return element.getAllSubText()
        .trimCharactersAtStart("\r\n")
        .trimCharactersAtStart(" ")
        .trimCharactersAtEnd(" ")
        .trimCharactersAtEnd(" \n\r");
}

bool readShape(const juce::XmlElement& element, ShapeSettings& shape)
{
    // Read with no default: an absent colour is transparent black.
    shape.borderColour = colourFromText(element.getStringAttribute(kBorderColour));
    shape.fillColour = colourFromText(element.getStringAttribute(kFillColour));
    readAttributeList(element, shape);
    return true;
}

std::unique_ptr<juce::XmlElement> withShape(std::unique_ptr<juce::XmlElement> element, const ShapeSettings& shape)
{
    writeAttribute(*element, kBorderColour, shape.borderColour);
    writeAttribute(*element, kFillColour, shape.fillColour);
    return withAttributes(std::move(element), shape);
}

}  // namespace

bool LineDrawItem::readFromElement(const juce::XmlElement& element, int version)
{
    SheetItem::readFromElement(element, version);
    int* const coordinates[] = {&start.x, &start.y, &end.x, &end.y};
    for (int i = 0; i < 4; ++i)
        *coordinates[i] = coordinateFromText(element.getStringAttribute(kPointKeys[i]));
    readAttributeList(element, *this);
    return true;
}

std::unique_ptr<juce::XmlElement> LineDrawItem::createElement() const
{
    auto element = SheetItem::createElement();
    const int coordinates[] = {start.x, start.y, end.x, end.y};
    for (int i = 0; i < 4; ++i)
        writeAttribute(*element, kPointKeys[i], coordinates[i]);
    return withAttributes(std::move(element), *this);
}

bool RectangleDrawItem::readFromElement(const juce::XmlElement& element, int version)
{
    return readWithAttributes(RectangularItem::readFromElement(element, version) && readShape(element, *this), element,
                              *this);
}

std::unique_ptr<juce::XmlElement> RectangleDrawItem::createElement() const
{
    return withAttributes(withShape(RectangularItem::createElement(), *this), *this);
}

bool EllipseDrawItem::readFromElement(const juce::XmlElement& element, int version)
{
    return RectangularItem::readFromElement(element, version) && readShape(element, *this);
}

std::unique_ptr<juce::XmlElement> EllipseDrawItem::createElement() const
{
    return withShape(RectangularItem::createElement(), *this);
}

TextDrawItem::TextDrawItem(Sheet* sheet)
    : RectangularItem(sheet), colour(defaultLookAndFeelColour(juce::TextEditor::textColourId))
{
}

bool TextDrawItem::readFromElement(const juce::XmlElement& element, int version)
{
    if (!RectangularItem::readFromElement(element, version))
        return false;
    text = trimmedText(element);
    readAttributeList(element, *this);
    return readFontElement(element, kFontElement, font);
}

std::unique_ptr<juce::XmlElement> TextDrawItem::createElement() const
{
    auto element = RectangularItem::createElement();
    appendText(*element, text);
    writeFontElement(*element, kFontElement, font);
    return withAttributes(std::move(element), *this);
}

HyperlinkButtonDrawItem::HyperlinkButtonDrawItem(Sheet* sheet)
    : RectangularItem(sheet), colour(defaultLookAndFeelColour(juce::TextEditor::textColourId))
{
}

bool HyperlinkButtonDrawItem::readFromElement(const juce::XmlElement& element, int version)
{
    if (!RectangularItem::readFromElement(element, version))
        return false;
    caption = element.getAllSubText();
    readAttributeList(element, *this);
    return readFontElement(element, kFontElement, font);
}

std::unique_ptr<juce::XmlElement> HyperlinkButtonDrawItem::createElement() const
{
    auto element = RectangularItem::createElement();
    appendText(*element, caption);
    writeFontElement(*element, kFontElement, font);
    return withAttributes(std::move(element), *this);
}

bool PictureDrawItem::readFromElement(const juce::XmlElement& element, int version)
{
    RectangularItem::readFromElement(element, version);
    imagePath = resolveFolderRelativePath(trimmedText(element), getProjectFile());
    return true;
}

std::unique_ptr<juce::XmlElement> PictureDrawItem::createElement() const
{
    auto element = RectangularItem::createElement();
    appendText(*element, makeFolderRelativePath(imagePath, getProjectFile()));
    return element;
}

// ---- Sizes --------------------------------------------------------------------

namespace {

void checkShape(SizeCheck& check, const ShapeSettings& shape)
{
    check.size("border_thickness", shape.borderThickness, SizeCheck::Extent::Side, "a border's thickness");
}

}  // namespace

void LineDrawItem::checkSizes(SizeCheck& check) const
{
    check.point(kPointKeys[0], start.x, kPointKeys[1], start.y);
    check.point(kPointKeys[2], end.x, kPointKeys[3], end.y);
    check.size("thickness", thickness, SizeCheck::Extent::Side, "a line's thickness");
}

void RectangleDrawItem::checkSizes(SizeCheck& check) const
{
    RectangularItem::checkSizes(check);
    checkShape(check, *this);
    check.size("corner_size", cornerSize, SizeCheck::Extent::Side, "a corner's size");
}

void EllipseDrawItem::checkSizes(SizeCheck& check) const
{
    RectangularItem::checkSizes(check);
    checkShape(check, *this);
}

void TextDrawItem::checkSizes(SizeCheck& check) const
{
    RectangularItem::checkSizes(check);
    checkFontSize(check, kFontElement, font);
}

void HyperlinkButtonDrawItem::checkSizes(SizeCheck& check) const
{
    RectangularItem::checkSizes(check);
    checkFontSize(check, kFontElement, font);
}

}  // namespace Qev::mobile
