#pragma once
// The items a sheet lays out: controls that set values of the running patch,
// outputs that show values of it, an input, and static drawings. Each is a
// model object that reads its settings from its SheetItem element of the
// project file and writes them back; the panel's views show it. Values never
// pass through an item: a view sends to, or listens to, the patch element the
// item's link names.
//
//   SheetItem                       type, tooltip_text, enabled and visible bindings
//     LineDrawItem
//     RectangularItem               + rectangle "x y width height"
//       LinkedItem                  + QevItemLink
//         ControlItem, InputItem, OutputItem
//       RectangleDrawItem, EllipseDrawItem, TextDrawItem, PictureDrawItem,
//       HyperlinkButtonDrawItem
//
//   <SheetItem type="2000" tooltip_text=".." rectangle="10 20 300 30" ..own keys..>
//     <QevItemBindenabled label="" id="True"/>
//     <QevItemBindvisible label="" id="True"/>
//     <QevItemLink type="1" label="generator" id="value"/>
//     ..own children..
//   </SheetItem>
#include "hosts/mobile/core/items/item_link.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace Qev::mobile {

class Sheet;
class SizeCheck;

// The type ids of the item classes (attribute "type" of a SheetItem).
namespace ItemType {
inline constexpr int kLineDraw = 1000;
inline constexpr int kRectangleDraw = 1001;
inline constexpr int kEllipseDraw = 1002;
inline constexpr int kTextDraw = 1003;
inline constexpr int kHyperlinkButtonDraw = 1004;
inline constexpr int kPictureDraw = 1005;
inline constexpr int kSliderControl = 2000;
inline constexpr int kTextControl = 2001;
inline constexpr int kButtonControl = 2002;
inline constexpr int kCheckboxControl = 2003;
inline constexpr int kSelectFileControl = 2004;
inline constexpr int kComboBoxControl = 2005;
inline constexpr int kRadioGroupControl = 2006;
inline constexpr int kBooleanButtonControl = 2007;
inline constexpr int kTextOutput = 3000;
inline constexpr int kXvsTGraphOutput = 3001;
inline constexpr int kLevelOutput = 3002;
inline constexpr int kImageOutput = 3003;
inline constexpr int kYvsXGraphOutput = 3004;
inline constexpr int kOscilloscopeOutput = 3005;
inline constexpr int kProgressOutput = 3006;
inline constexpr int kMicInput = 4000;
}  // namespace ItemType

inline constexpr const char* kSheetItemElement = "SheetItem";

// The colour the toolkit's default look-and-feel gives a colour id now: the
// default of the item colours that follow a widget's own.
juce::Colour defaultLookAndFeelColour(int colourId);

class SheetItem : public juce::ChangeBroadcaster {
public:
    // The sheet (it may be none) listens to the item.
    explicit SheetItem(Sheet* sheet);
    ~SheetItem() override;
    SheetItem(const SheetItem&) = delete;
    SheetItem& operator=(const SheetItem&) = delete;

    virtual int getType() const = 0;
    // Reads the item's settings from its element; each absent attribute keeps
    // its field. False when the element lacks what the item needs.
    virtual bool readFromElement(const juce::XmlElement& element, int version);
    // A new SheetItem element that describes the item.
    virtual std::unique_ptr<juce::XmlElement> createElement() const;
    // Measures the item's sizes, counts and rectangle against its window
    // (the bounds of project_bounds.h); the base item has none.
    virtual void checkSizes(SizeCheck& check) const;

    Sheet* getSheet() const { return sheet_; }
    // The full path of the project file the sheet belongs to; empty without one.
    juce::String getProjectFile() const;

    juce::String tooltip;
    ItemBinding enabled;
    ItemBinding visible;

private:
    Sheet* sheet_;
};

class RectangularItem : public SheetItem {
public:
    using SheetItem::SheetItem;
    // The SheetItem part, then the rectangle (0 0 0 0 when absent).
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;
    // The rectangle lies in the window.
    void checkSizes(SizeCheck& check) const override;

    juce::Rectangle<int> rectangle;
};

// A rectangular item with a link to a patch element: what control, input and
// output items share.
class LinkedItem : public RectangularItem {
public:
    using RectangularItem::RectangularItem;
    // The rectangular part, then the link, which must be there.
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;

    ItemLink link;
};

class ControlItem : public LinkedItem {
public:
    using LinkedItem::LinkedItem;
};

class InputItem : public LinkedItem {
public:
    using LinkedItem::LinkedItem;
};

class OutputItem : public LinkedItem {
public:
    using LinkedItem::LinkedItem;
};

// "item <index + 1> (type <id>)": how messages name the item at that index of its sheet.
juce::String describeItem(const SheetItem& item, int index);

// A new item of the class a type id names, with its defaults, on `sheet`;
// nullptr for an id no class has.
std::unique_ptr<SheetItem> createSheetItem(int type, Sheet* sheet);

// The item a SheetItem element describes, read with the file's version; nullptr
// when the tag is not SheetItem, the type names no class or the item fails to read.
std::unique_ptr<SheetItem> readSheetItem(const juce::XmlElement& element, int version, Sheet* sheet);

}  // namespace Qev::mobile
