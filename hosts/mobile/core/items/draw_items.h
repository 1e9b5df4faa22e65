#pragma once
// The draw items, which decorate a sheet and have no link to the patch.
// Colours given as eight hex digits are ARGB.
//
//   1000 LineDrawItem             start_point_x start_point_y end_point_x end_point_y
//                                 colour thickness (no rectangle)
//   1001 RectangleDrawItem        border_colour fill_colour border_thickness corner_size
//   1002 EllipseDrawItem          border_colour fill_colour border_thickness
//   1003 TextDrawItem             the text as the element's text; colour justification;
//                                 <Font> (required)
//   1004 HyperlinkButtonDrawItem  the caption as the element's text; colour URL;
//                                 <Font> (required)
//   1005 PictureDrawItem          the image path as the element's text, relative to
//                                 the project file's folder
#include "hosts/mobile/core/items/sheet_item.h"

namespace Qev::mobile {

class LineDrawItem final : public SheetItem {
public:
    explicit LineDrawItem(Sheet* sheet = nullptr) : SheetItem(sheet) {}
    int getType() const override { return ItemType::kLineDraw; }
    // The points are read as numbers and truncated toward zero.
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;
    void checkSizes(SizeCheck& check) const override;

    juce::Point<int> start;
    juce::Point<int> end;
    juce::Colour colour{0xff000000};
    int thickness = 1;
};

// The border and fill of the rectangle and the ellipse. A colour the element
// does not give is transparent black, not the default of a new item.
struct ShapeSettings {
    juce::Colour borderColour{0xff000000};
    juce::Colour fillColour{0x00ffffff};
    int borderThickness = 1;
};

class RectangleDrawItem final : public RectangularItem, public ShapeSettings {
public:
    explicit RectangleDrawItem(Sheet* sheet = nullptr) : RectangularItem(sheet) {}
    int getType() const override { return ItemType::kRectangleDraw; }
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;
    void checkSizes(SizeCheck& check) const override;

    int cornerSize = 0;
};

class EllipseDrawItem final : public RectangularItem, public ShapeSettings {
public:
    explicit EllipseDrawItem(Sheet* sheet = nullptr) : RectangularItem(sheet) {}
    int getType() const override { return ItemType::kEllipseDraw; }
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;
    void checkSizes(SizeCheck& check) const override;
};

class TextDrawItem final : public RectangularItem {
public:
    explicit TextDrawItem(Sheet* sheet = nullptr);
    int getType() const override { return ItemType::kTextDraw; }
    // The text loses its leading line breaks and blanks and its trailing
    // blanks and line breaks.
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;
    void checkSizes(SizeCheck& check) const override;

    juce::String text = "static text";
    juce::Colour colour;  // TextEditor::textColourId
    juce::Font font;
    int justification = juce::Justification::centred;
};

class HyperlinkButtonDrawItem final : public RectangularItem {
public:
    explicit HyperlinkButtonDrawItem(Sheet* sheet = nullptr);
    int getType() const override { return ItemType::kHyperlinkButtonDraw; }
    // The caption is the element's text as it stands.
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;
    void checkSizes(SizeCheck& check) const override;

    juce::String caption = "Qevra Home";
    juce::String url;  // a new item links nowhere
    juce::Colour colour;  // TextEditor::textColourId
    juce::Font font;
};

class PictureDrawItem final : public RectangularItem {
public:
    explicit PictureDrawItem(Sheet* sheet = nullptr) : RectangularItem(sheet) {}
    int getType() const override { return ItemType::kPictureDraw; }
    // The element's text, trimmed as the text item's, joined to the folder of
    // the project file ('\' read as '/'); an empty text leaves the path empty.
    bool readFromElement(const juce::XmlElement& element, int version) override;
    // The path relative to the project file's folder (empty stays empty).
    std::unique_ptr<juce::XmlElement> createElement() const override;

    juce::String imagePath;  // resolved: absolute when the project file is
};

}  // namespace Qev::mobile
