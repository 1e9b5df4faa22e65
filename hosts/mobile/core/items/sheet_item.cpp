#include "hosts/mobile/core/items/sheet_item.h"

#include "hosts/mobile/core/items/control_items.h"
#include "hosts/mobile/core/items/draw_items.h"
#include "hosts/mobile/core/project/attribute_list.h"
#include "hosts/mobile/core/items/output_items.h"
#include "hosts/mobile/core/project/project.h"
#include "hosts/mobile/core/project/project_bounds.h"
#include "hosts/mobile/core/project/refusal_note.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Qev::mobile {

namespace {

constexpr const char* kTypeAttribute = "type";
constexpr const char* kRectangleAttribute = "rectangle";
constexpr const char* kEnabledProperty = "enabled";
constexpr const char* kVisibleProperty = "visible";

template <typename Item>
std::unique_ptr<SheetItem> make(Sheet* sheet)
{
    return std::make_unique<Item>(sheet);
}

using ItemMaker = std::unique_ptr<SheetItem> (*)(Sheet*);

struct ItemClass {
    int type;
    ItemMaker make;
};

constexpr ItemClass kItemClasses[] = {
    {ItemType::kLineDraw, &make<LineDrawItem>},
    {ItemType::kRectangleDraw, &make<RectangleDrawItem>},
    {ItemType::kEllipseDraw, &make<EllipseDrawItem>},
    {ItemType::kTextDraw, &make<TextDrawItem>},
    {ItemType::kHyperlinkButtonDraw, &make<HyperlinkButtonDrawItem>},
    {ItemType::kPictureDraw, &make<PictureDrawItem>},
    {ItemType::kSliderControl, &make<SliderControlItem>},
    {ItemType::kTextControl, &make<TextControlItem>},
    {ItemType::kButtonControl, &make<ButtonControlItem>},
    {ItemType::kCheckboxControl, &make<CheckboxControlItem>},
    {ItemType::kSelectFileControl, &make<SelectFileControlItem>},
    {ItemType::kComboBoxControl, &make<ComboBoxControlItem>},
    {ItemType::kRadioGroupControl, &make<RadioGroupControlItem>},
    {ItemType::kBooleanButtonControl, &make<BooleanButtonControlItem>},
    {ItemType::kTextOutput, &make<TextOutputItem>},
    {ItemType::kXvsTGraphOutput, &make<XvsTGraphOutputItem>},
    {ItemType::kLevelOutput, &make<LevelOutputItem>},
    {ItemType::kImageOutput, &make<ImageOutputItem>},
    {ItemType::kYvsXGraphOutput, &make<YvsXGraphOutputItem>},
    {ItemType::kOscilloscopeOutput, &make<OscilloscopeOutputItem>},
    {ItemType::kProgressOutput, &make<ProgressOutputItem>},
    {ItemType::kMicInput, &make<MicInputItem>},
};

}  // namespace

juce::Colour defaultLookAndFeelColour(int colourId)
{
    return juce::LookAndFeel::getDefaultLookAndFeel().findColour(colourId);
}

bool readRequiredStyle(const juce::XmlElement& element, int highest, int& style)
{
    int read = -1;
    readAttribute(element, "style", read);
    if (read < 0 || read > highest) {
        noteRefusal(element.hasAttribute("style") ? "style " + juce::String(read) + " is not within 0 and "
                                                        + juce::String(highest) + " (the item's styles)"
                                                  : juce::String("style is missing (the item needs one)"));
        return false;
    }
    style = read;
    return true;
}

SheetItem::SheetItem(Sheet* sheet) : sheet_(sheet)
{
    if (sheet_ != nullptr)
        addChangeListener(sheet_);
}

SheetItem::~SheetItem() = default;

juce::String SheetItem::getProjectFile() const
{
    return sheet_ != nullptr ? sheet_->getProject().getFile() : juce::String();
}

bool SheetItem::readFromElement(const juce::XmlElement& element, int)
{
    readAttribute(element, "tooltip_text", tooltip);
    readItemBinding(element, kEnabledProperty, enabled);
    readItemBinding(element, kVisibleProperty, visible);
    return true;
}

std::unique_ptr<juce::XmlElement> SheetItem::createElement() const
{
    auto element = std::make_unique<juce::XmlElement>(kSheetItemElement);
    writeAttribute(*element, kTypeAttribute, getType());
    writeAttribute(*element, "tooltip_text", tooltip);
    writeItemBinding(*element, kEnabledProperty, enabled);
    writeItemBinding(*element, kVisibleProperty, visible);
    return element;
}

void SheetItem::checkSizes(SizeCheck&) const {}

void RectangularItem::checkSizes(SizeCheck& check) const { check.rectangle(kRectangleAttribute, rectangle); }

bool RectangularItem::readFromElement(const juce::XmlElement& element, int version)
{
    SheetItem::readFromElement(element, version);
    rectangle = rectangleFromText(element.getStringAttribute(kRectangleAttribute));
    return true;
}

std::unique_ptr<juce::XmlElement> RectangularItem::createElement() const
{
    auto element = SheetItem::createElement();
    writeAttribute(*element, kRectangleAttribute, rectangle);
    return element;
}

bool LinkedItem::readFromElement(const juce::XmlElement& element, int version)
{
    return RectangularItem::readFromElement(element, version) && link.read(element);
}

std::unique_ptr<juce::XmlElement> LinkedItem::createElement() const
{
    auto element = RectangularItem::createElement();
    link.write(*element);
    return element;
}

juce::String describeItem(const SheetItem& item, int index)
{
    return "item " + juce::String(index + 1) + " (type " + juce::String(item.getType()) + ")";
}

std::unique_ptr<SheetItem> createSheetItem(int type, Sheet* sheet)
{
    for (const auto& itemClass : kItemClasses)
        if (itemClass.type == type)
            return itemClass.make(sheet);
    return nullptr;
}

std::unique_ptr<SheetItem> readSheetItem(const juce::XmlElement& element, int version, Sheet* sheet)
{
    if (element.getTagName() != kSheetItemElement) {
        noteRefusal("an element " + element.getTagName() + " stands among the SheetItems");
        return nullptr;
    }
    int type = -1;
    readAttribute(element, kTypeAttribute, type);
    auto item = createSheetItem(type, sheet);
    if (item == nullptr) {
        noteRefusal(element.hasAttribute(kTypeAttribute) ? "type " + juce::String(type) + " names no kind of item"
                                                         : juce::String("type is missing"));
        return nullptr;
    }
    if (!item->readFromElement(element, version))
        return nullptr;
    return item;
}

}  // namespace Qev::mobile
