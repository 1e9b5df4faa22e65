#include "hosts/mobile/core/items/control_items.h"

#include "hosts/mobile/core/items/font_element.h"
#include "hosts/mobile/core/project/attribute_list.h"
#include "hosts/mobile/core/project/project_bounds.h"
#include "hosts/mobile/core/project/xml_files.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Qev::mobile {

namespace {

constexpr const char* kTooltipElement = "Tooltip";

// The text colours and connected edges both buttons end their lists with.
void visitButtonTail(auto& item, auto&& visit)
{
    visit("text_on_colour", item.textOnColour);
    visit("text_off_colour", item.textOffColour);
    visit("conn_left", item.connectedLeft);
    visit("conn_right", item.connectedRight);
    visit("conn_top", item.connectedTop);
    visit("conn_bottom", item.connectedBottom);
}

// What the combo box and the radio group begin their lists with.
void visitChoiceListHead(auto& item, auto&& visit)
{
    visit("bgnd_colour", item.backgroundColour);
    visit("outline_colour", item.outlineColour);
    visit("text_colour", item.textColour);
    visit("button_colour", item.buttonColour);
    visit("send_value", item.sendValue);
    visit("values", item.values);
}

}  // namespace

template <>
struct AttributeList<TextFieldSettings> {
    static void visit(auto& item, auto&& visit)
    {
        visit("bgnd_colour", item.backgroundColour);
        visit("outline_colour", item.outlineColour);
        visit("text_colour", item.textColour);
        visit("multiline", item.multiline);
    }
};

template <>
struct AttributeList<ButtonControlItem> {
    static void visit(auto& item, auto&& visit)
    {
        visit("caption", item.caption);
        visit("colour", item.colour);
        visitButtonTail(item, visit);
    }
};

template <>
struct AttributeList<BooleanButtonControlItem> {
    static void visit(auto& item, auto&& visit)
    {
        visit("caption", item.caption);
        visit("true_colour", item.trueColour);
        visit("false_colour", item.falseColour);
        visitButtonTail(item, visit);
    }
};

template <>
struct AttributeList<CheckboxControlItem> {
    static void visit(auto& item, auto&& visit)
    {
        visit("caption", item.caption);
        visit("text_colour", item.textColour);
        visit("tick_box_colour", item.tickBoxColour);
        visit("tick_box_size", item.tickBoxSize);
    }
};

template <>
struct AttributeList<ComboBoxControlItem> {
    static void visit(auto& item, auto&& visit) { visitChoiceListHead(item, visit); }
};

template <>
struct AttributeList<RadioGroupControlItem> {
    static void visit(auto& item, auto&& visit)
    {
        visitChoiceListHead(item, visit);
        visit("group_name", item.groupName);
        visit("box_size", item.boxSize);
        visit("vertical", item.vertical);
    }
};

template <>
struct AttributeList<SelectFileControlItem> {
    static void visit(auto& item, auto&& visit)
    {
        visit("is_directory", item.isDirectory);
        visit("wildcard", item.wildcard);
        visit("filename_editable", item.filenameEditable);
    }
};

template <>
struct AttributeList<SliderControlItem> {
    static void visit(auto& item, auto&& visit)
    {
        visit("style", item.style);
        visit("bgnd_colour", item.backgroundColour);
        visit("thumb_colour", item.thumbColour);
        visit("track_colour", item.trackColour);
        visit("text_pos", item.textPosition);
        visit("text_width", item.textWidth);
        visit("text_height", item.textHeight);
        visit("text_editable", item.textEditable);
        visit("text_bgnd_colour", item.textBackgroundColour);
        visit("text_txt_colour", item.textColour);
        visit("text_outline_colour", item.textOutlineColour);
        visit("min_val", item.minimum);
        visit("max_val", item.maximum);
        visit("step", item.step);
        visit("skew_factor", item.skewFactor);
        visit("unit_name", item.unitName);
    }
};

TextFieldSettings::TextFieldSettings()
    : backgroundColour(defaultLookAndFeelColour(juce::TextEditor::backgroundColourId)),
      outlineColour(defaultLookAndFeelColour(juce::TextEditor::outlineColourId)),
      textColour(defaultLookAndFeelColour(juce::TextEditor::textColourId))
{
}

bool readTextFieldSettings(const juce::XmlElement& element, TextFieldSettings& settings)
{
    readAttributeList(element, settings);
    return readFontElement(element, kFontElement, settings.font);
}

void writeTextFieldSettings(juce::XmlElement& element, const TextFieldSettings& settings)
{
    writeAttributeList(element, settings);
    writeFontElement(element, kFontElement, settings.font);
}

ButtonItem::ButtonItem(Sheet* sheet, const juce::String& caption)
    : ControlItem(sheet),
      caption(caption),
      textOnColour(defaultLookAndFeelColour(juce::TextButton::textColourOnId)),
      textOffColour(defaultLookAndFeelColour(juce::TextButton::textColourOffId))
{
}

int ButtonItem::connectedEdgeFlags() const
{
    return (connectedLeft ? juce::Button::ConnectedOnLeft : 0) | (connectedRight ? juce::Button::ConnectedOnRight : 0) |
           (connectedTop ? juce::Button::ConnectedOnTop : 0) | (connectedBottom ? juce::Button::ConnectedOnBottom : 0);
}

bool ButtonItem::readButtonChildren(const juce::XmlElement& element)
{
    if (!readFontElement(element, kFontElement, font))
        return false;
    const auto* tooltipElement = findChild(element, kTooltipElement);
    buttonTooltip = tooltipElement != nullptr ? tooltipElement->getAllSubText() : juce::String();
    return true;
}

void ButtonItem::writeButtonChildren(juce::XmlElement& element) const
{
    appendText(*element.createNewChildElement(kTooltipElement), buttonTooltip);
    writeFontElement(element, kFontElement, font);
}

ButtonControlItem::ButtonControlItem(Sheet* sheet)
    : ButtonItem(sheet, "Trigger"), colour(defaultLookAndFeelColour(juce::TextButton::buttonColourId))
{
}

bool ButtonControlItem::readFromElement(const juce::XmlElement& element, int version)
{
    return readWithAttributes(ControlItem::readFromElement(element, version), element, *this) &&
           readButtonChildren(element);
}

std::unique_ptr<juce::XmlElement> ButtonControlItem::createElement() const
{
    auto element = ControlItem::createElement();
    writeAttributeList(*element, *this);
    writeButtonChildren(*element);
    return element;
}

BooleanButtonControlItem::BooleanButtonControlItem(Sheet* sheet)
    : ButtonItem(sheet, "Boolean"),
      trueColour(defaultLookAndFeelColour(juce::TextButton::buttonColourId)),
      falseColour(defaultLookAndFeelColour(juce::TextButton::buttonColourId))
{
}

bool BooleanButtonControlItem::readFromElement(const juce::XmlElement& element, int version)
{
    return readWithAttributes(ControlItem::readFromElement(element, version), element, *this) &&
           readButtonChildren(element);
}

std::unique_ptr<juce::XmlElement> BooleanButtonControlItem::createElement() const
{
    auto element = ControlItem::createElement();
    writeAttributeList(*element, *this);
    writeButtonChildren(*element);
    return element;
}

CheckboxControlItem::CheckboxControlItem(Sheet* sheet)
    : ControlItem(sheet),
      textColour(defaultLookAndFeelColour(juce::TextButton::textColourOnId)),
      tickBoxColour(defaultLookAndFeelColour(juce::TextButton::buttonColourId))
{
}

bool CheckboxControlItem::readFromElement(const juce::XmlElement& element, int version)
{
    return readWithAttributes(ControlItem::readFromElement(element, version), element, *this) &&
           readFontElement(element, kFontElement, font);
}

std::unique_ptr<juce::XmlElement> CheckboxControlItem::createElement() const
{
    auto element = ControlItem::createElement();
    writeAttributeList(*element, *this);
    writeFontElement(*element, kFontElement, font);
    return element;
}

ComboBoxControlItem::ComboBoxControlItem(Sheet* sheet)
    : ControlItem(sheet),
      backgroundColour(defaultLookAndFeelColour(juce::TextEditor::backgroundColourId)),
      outlineColour(defaultLookAndFeelColour(juce::TextEditor::outlineColourId)),
      textColour(defaultLookAndFeelColour(juce::TextEditor::textColourId)),
      buttonColour(defaultLookAndFeelColour(juce::ComboBox::buttonColourId))
{
}

bool ComboBoxControlItem::readFromElement(const juce::XmlElement& element, int version)
{
    return readWithAttributes(ControlItem::readFromElement(element, version), element, *this);
}

std::unique_ptr<juce::XmlElement> ComboBoxControlItem::createElement() const
{
    return withAttributes(ControlItem::createElement(), *this);
}

RadioGroupControlItem::RadioGroupControlItem(Sheet* sheet)
    : ControlItem(sheet),
      outlineColour(defaultLookAndFeelColour(juce::ComboBox::outlineColourId)),
      textColour(defaultLookAndFeelColour(juce::TextButton::textColourOnId)),
      buttonColour(defaultLookAndFeelColour(juce::TextButton::buttonColourId))
{
}

bool RadioGroupControlItem::readFromElement(const juce::XmlElement& element, int version)
{
    return readWithAttributes(ControlItem::readFromElement(element, version), element, *this) &&
           readFontElement(element, kFontElement, font);
}

std::unique_ptr<juce::XmlElement> RadioGroupControlItem::createElement() const
{
    auto element = ControlItem::createElement();
    writeAttributeList(*element, *this);
    writeFontElement(*element, kFontElement, font);
    return element;
}

bool SelectFileControlItem::readFromElement(const juce::XmlElement& element, int version)
{
    return readWithAttributes(ControlItem::readFromElement(element, version), element, *this);
}

std::unique_ptr<juce::XmlElement> SelectFileControlItem::createElement() const
{
    return withAttributes(ControlItem::createElement(), *this);
}

SliderControlItem::SliderControlItem(Sheet* sheet)
    : ControlItem(sheet),
      backgroundColour(defaultLookAndFeelColour(juce::Slider::backgroundColourId)),
      thumbColour(defaultLookAndFeelColour(juce::Slider::thumbColourId)),
      trackColour(defaultLookAndFeelColour(juce::Slider::trackColourId)),
      textBackgroundColour(defaultLookAndFeelColour(juce::Slider::textBoxBackgroundColourId)),
      textColour(defaultLookAndFeelColour(juce::Slider::textBoxTextColourId)),
      textOutlineColour(defaultLookAndFeelColour(juce::Slider::textBoxOutlineColourId))
{
}

bool SliderControlItem::readFromElement(const juce::XmlElement& element, int version)
{
    return readWithAttributes(
        ControlItem::readFromElement(element, version) && readRequiredStyle(element, kHighestStyle, style), element,
        *this);
}

std::unique_ptr<juce::XmlElement> SliderControlItem::createElement() const
{
    return withAttributes(ControlItem::createElement(), *this);
}

bool TextControlItem::readFromElement(const juce::XmlElement& element, int version)
{
    return ControlItem::readFromElement(element, version) && readTextFieldSettings(element, *this);
}

std::unique_ptr<juce::XmlElement> TextControlItem::createElement() const
{
    auto element = ControlItem::createElement();
    writeTextFieldSettings(*element, *this);
    return element;
}

// ---- Sizes --------------------------------------------------------------------

void ButtonItem::checkSizes(SizeCheck& check) const
{
    ControlItem::checkSizes(check);
    checkFontSize(check, kFontElement, font);
}

void CheckboxControlItem::checkSizes(SizeCheck& check) const
{
    ControlItem::checkSizes(check);
    checkFontSize(check, kFontElement, font);
    check.size("tick_box_size", tickBoxSize, SizeCheck::Extent::Side, "a tick box's size");
}

void RadioGroupControlItem::checkSizes(SizeCheck& check) const
{
    ControlItem::checkSizes(check);
    checkFontSize(check, kFontElement, font);
    check.size("box_size", boxSize, SizeCheck::Extent::Side, "a choice's box size");
}

void SliderControlItem::checkSizes(SizeCheck& check) const
{
    ControlItem::checkSizes(check);
    check.size("text_width", textWidth, SizeCheck::Extent::Width, "a text box's width");
    check.size("text_height", textHeight, SizeCheck::Extent::Height, "a text box's height");
}

void TextControlItem::checkSizes(SizeCheck& check) const
{
    ControlItem::checkSizes(check);
    checkFontSize(check, kFontElement, font);
}

}  // namespace Qev::mobile
