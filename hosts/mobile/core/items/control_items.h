#pragma once
// The control items: the sheet items with which the user sets values of the
// running patch through the patch element their link names. Colours whose
// default is given as a widget colour id take what the toolkit's default
// look-and-feel gives for it when the item is made. Booleans are written 1/0.
//
//   2000 SliderControlItem        style (required, 0..4) bgnd_colour thumb_colour
//                                 track_colour text_pos text_width text_height
//                                 text_editable text_bgnd_colour text_txt_colour
//                                 text_outline_colour min_val max_val step
//                                 skew_factor unit_name
//   2001 TextControlItem          bgnd_colour outline_colour text_colour multiline; <Font> (required)
//   2002 ButtonControlItem        caption colour text_on_colour text_off_colour
//                                 conn_left conn_right conn_top conn_bottom;
//                                 <Tooltip>text</Tooltip>, <Font> (required)
//   2003 CheckboxControlItem      caption text_colour tick_box_colour tick_box_size; <Font> (required)
//   2004 SelectFileControlItem    is_directory wildcard filename_editable
//   2005 ComboBoxControlItem      bgnd_colour outline_colour text_colour button_colour
//                                 send_value values (one entry per line)
//   2006 RadioGroupControlItem    bgnd_colour outline_colour text_colour button_colour
//                                 send_value values group_name box_size vertical;
//                                 <font> (lower case, required)
//   2007 BooleanButtonControlItem caption true_colour false_colour text_on_colour
//                                 text_off_colour conn_*; <Tooltip>, <Font> (required)
#include "hosts/mobile/core/items/sheet_item.h"

namespace Qev::mobile {

// The look of a text field, shared by the text control and the text output.
struct TextFieldSettings {
    TextFieldSettings();

    juce::Colour backgroundColour;  // TextEditor::backgroundColourId
    juce::Colour outlineColour;     // TextEditor::outlineColourId
    juce::Colour textColour;        // TextEditor::textColourId
    juce::Font font;
    bool multiline = false;
};

// The colours, then the Font child (false without it), then multiline.
bool readTextFieldSettings(const juce::XmlElement& element, TextFieldSettings& settings);
void writeTextFieldSettings(juce::XmlElement& element, const TextFieldSettings& settings);

// What the push button and the boolean button share.
class ButtonItem : public ControlItem {
public:
    explicit ButtonItem(Sheet* sheet, const juce::String& caption);

    // The toolkit's connected-edge bits: left 1, right 2, top 4, bottom 8.
    int connectedEdgeFlags() const;
    void checkSizes(SizeCheck& check) const override;

    juce::String caption;
    juce::String buttonTooltip;  // text of the Tooltip child
    juce::Colour textOnColour;   // TextButton::textColourOnId
    juce::Colour textOffColour;  // TextButton::textColourOffId
    juce::Font font;
    bool connectedLeft = false;
    bool connectedRight = false;
    bool connectedTop = false;
    bool connectedBottom = false;

protected:
    // The Font child (false without it) and the Tooltip child (empty without it).
    bool readButtonChildren(const juce::XmlElement& element);
    // The Tooltip child, also when empty, and the Font child.
    void writeButtonChildren(juce::XmlElement& element) const;
};

class ButtonControlItem final : public ButtonItem {
public:
    explicit ButtonControlItem(Sheet* sheet = nullptr);
    int getType() const override { return ItemType::kButtonControl; }
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;

    juce::Colour colour;  // TextButton::buttonColourId
};

class BooleanButtonControlItem final : public ButtonItem {
public:
    explicit BooleanButtonControlItem(Sheet* sheet = nullptr);
    int getType() const override { return ItemType::kBooleanButtonControl; }
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;

    juce::Colour trueColour;   // TextButton::buttonColourId
    juce::Colour falseColour;  // TextButton::buttonColourId
};

class CheckboxControlItem final : public ControlItem {
public:
    explicit CheckboxControlItem(Sheet* sheet = nullptr);
    int getType() const override { return ItemType::kCheckboxControl; }
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;
    void checkSizes(SizeCheck& check) const override;

    juce::String caption = "checkbox";
    juce::Colour textColour;     // TextButton::textColourOnId
    juce::Colour tickBoxColour;  // TextButton::buttonColourId
    juce::Font font;
    int tickBoxSize = 20;
};

class ComboBoxControlItem final : public ControlItem {
public:
    explicit ComboBoxControlItem(Sheet* sheet = nullptr);
    int getType() const override { return ItemType::kComboBoxControl; }
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;

    juce::Colour backgroundColour;  // TextEditor::backgroundColourId
    juce::Colour outlineColour;     // TextEditor::outlineColourId
    juce::Colour textColour;        // TextEditor::textColourId
    juce::Colour buttonColour;      // ComboBox::buttonColourId
    // True: the chosen entry's text is sent; false: its zero-based index.
    bool sendValue = true;
    juce::String values;  // one entry per line
};

class RadioGroupControlItem final : public ControlItem {
public:
    static constexpr const char* kFontElement = "font";

    explicit RadioGroupControlItem(Sheet* sheet = nullptr);
    int getType() const override { return ItemType::kRadioGroupControl; }
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;
    void checkSizes(SizeCheck& check) const override;

    juce::Colour backgroundColour{0x00000000};
    juce::Colour outlineColour;  // ComboBox::outlineColourId
    juce::Colour textColour;     // TextButton::textColourOnId
    juce::Colour buttonColour;   // TextButton::buttonColourId
    bool sendValue = true;
    juce::String values;  // one choice per line
    juce::String groupName = "group";
    int boxSize = 20;
    bool vertical = true;
    juce::Font font;
};

class SelectFileControlItem final : public ControlItem {
public:
    explicit SelectFileControlItem(Sheet* sheet = nullptr) : ControlItem(sheet) {}
    int getType() const override { return ItemType::kSelectFileControl; }
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;

    bool isDirectory = false;
    juce::String wildcard = "*";
    bool filenameEditable = true;
};

class SliderControlItem final : public ControlItem {
public:
    // 0 linear horizontal, 1 linear vertical, 2 bar, 3 rotary, 4 increment/decrement buttons.
    static constexpr int kHighestStyle = 4;

    explicit SliderControlItem(Sheet* sheet = nullptr);
    int getType() const override { return ItemType::kSliderControl; }
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;
    void checkSizes(SizeCheck& check) const override;

    int style = 0;
    juce::Colour backgroundColour;  // Slider::backgroundColourId
    juce::Colour thumbColour;       // Slider::thumbColourId
    juce::Colour trackColour;       // Slider::trackColourId
    int textPosition = 1;  // 0 none, 1 left, 2 right, 3 above, 4 below
    int textWidth = 60;
    int textHeight = 20;
    bool textEditable = true;           // true makes the text box read-only
    juce::Colour textBackgroundColour;  // Slider::textBoxBackgroundColourId
    juce::Colour textColour;            // Slider::textBoxTextColourId
    juce::Colour textOutlineColour;     // Slider::textBoxOutlineColourId
    double minimum = 0.0;
    double maximum = 100.0;
    double step = 1.0;
    double skewFactor = 1.0;
    juce::String unitName;
};

class TextControlItem final : public ControlItem, public TextFieldSettings {
public:
    explicit TextControlItem(Sheet* sheet = nullptr) : ControlItem(sheet) {}
    int getType() const override { return ItemType::kTextControl; }
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;
    void checkSizes(SizeCheck& check) const override;
};

}  // namespace Qev::mobile
