#pragma once
// The output items, which show values of the output their link names, and the
// one input item. Booleans are written 1/0; colours given as eight hex digits
// are ARGB.
//
//   3000 TextOutputItem          as the text control: bgnd_colour outline_colour
//                                text_colour multiline; <Font> (required)
//   3001 XvsTGraphOutputItem     graph keys, time_interval
//   3002 LevelOutputItem         style (required, 0..4) min_val max_val peak_val
//                                skew_factor min_val_colour max_val_colour
//                                peak_val_colour bgnd_colour
//   3003 ImageOutputItem         nothing of its own
//   3004 YvsXGraphOutputItem     graph keys, time_interval min_horz_axis
//                                max_horz_axis horz_axis_autoscale
//   3005 OscilloscopeOutputItem  graph keys
//   3006 ProgressOutputItem      bgnd_colour progress_colour min max style (required, 0..3)
//   4000 MicInputItem            state freq bit channel buffer
//
//   graph keys: min_vert_axis max_vert_axis vert_axis_autoscale samples_matrix_type
//               stroke_thickness num_horz_ticks num_vert_ticks stroke_colour
//               tick_colour bgnd_colour toolbar_visible
#include "hosts/mobile/core/items/control_items.h"

namespace Qev::mobile {

class TextOutputItem final : public OutputItem, public TextFieldSettings {
public:
    explicit TextOutputItem(Sheet* sheet = nullptr) : OutputItem(sheet) {}
    int getType() const override { return ItemType::kTextOutput; }
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;
    void checkSizes(SizeCheck& check) const override;
};

class LevelOutputItem final : public OutputItem {
public:
    // 0 vertical bar, 1 vertical segments, 2 horizontal bar, 3 horizontal segments, 4 needle dial.
    static constexpr int kHighestStyle = 4;

    explicit LevelOutputItem(Sheet* sheet = nullptr) : OutputItem(sheet) {}
    int getType() const override { return ItemType::kLevelOutput; }
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;

    int style = 4;
    double minimum = 0.0;
    double maximum = 1.0;
    double peak = 0.707;
    double skewFactor = 1.0;  // stored and written back; the meter keeps a skew of 1
    juce::Colour lowColour{0xff008000};
    juce::Colour highColour{0xffff0000};
    juce::Colour peakColour{0xffffff00};
    juce::Colour backgroundColour{0xff000000};
};

class ProgressOutputItem final : public OutputItem {
public:
    static constexpr int kHighestStyle = 3;

    explicit ProgressOutputItem(Sheet* sheet = nullptr) : OutputItem(sheet) {}
    int getType() const override { return ItemType::kProgressOutput; }
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;

    juce::Colour backgroundColour{0xff000000};
    juce::Colour progressColour{0xffadd8e6};
    double minimum = 0.0;
    double maximum = 1.0;
    int style = 0;
};

class ImageOutputItem final : public OutputItem {
public:
    explicit ImageOutputItem(Sheet* sheet = nullptr) : OutputItem(sheet) {}
    int getType() const override { return ItemType::kImageOutput; }
};

// What the three graphs share.
class BaseGraphOutputItem : public OutputItem {
public:
    using OutputItem::OutputItem;
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;
    void checkSizes(SizeCheck& check) const override;

    double verticalMinimum = 0.0;
    double verticalMaximum = 1.0;
    bool verticalAutoscale = true;
    // How the values-against-time graph reads a matrix: 0 one curve per column
    // (the first row is the new sample), else one curve per row (the first column).
    int samplesMatrixType = 0;
    int strokeThickness = 2;
    int horizontalTicks = 10;  // bands the horizontal grid lines cut the height into
    int verticalTicks = 10;    // bands the vertical grid lines cut the width into
    juce::Colour strokeColour{0xff90ee90};  // the first curve's
    juce::Colour tickColour{0xff006400};
    juce::Colour backgroundColour{0xff000000};
    bool toolbarVisible = true;
};

class XvsTGraphOutputItem final : public BaseGraphOutputItem {
public:
    explicit XvsTGraphOutputItem(Sheet* sheet = nullptr) : BaseGraphOutputItem(sheet) {}
    int getType() const override { return ItemType::kXvsTGraphOutput; }
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;
    void checkSizes(SizeCheck& check) const override;

    double timeInterval = 10.0;  // seconds shown
};

class YvsXGraphOutputItem final : public BaseGraphOutputItem {
public:
    explicit YvsXGraphOutputItem(Sheet* sheet = nullptr) : BaseGraphOutputItem(sheet) {}
    int getType() const override { return ItemType::kYvsXGraphOutput; }
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;
    void checkSizes(SizeCheck& check) const override;

    double timeInterval = 10.0;
    double horizontalMinimum = 0.0;
    double horizontalMaximum = 1.0;
    bool horizontalAutoscale = true;
};

class OscilloscopeOutputItem final : public BaseGraphOutputItem {
public:
    explicit OscilloscopeOutputItem(Sheet* sheet = nullptr) : BaseGraphOutputItem(sheet) {}
    int getType() const override { return ItemType::kOscilloscopeOutput; }
};

// Microphone capture settings: loaded and written back; nothing in the panel
// reads them and the window shows no view for the item.
class MicInputItem final : public InputItem {
public:
    explicit MicInputItem(Sheet* sheet = nullptr) : InputItem(sheet) {}
    int getType() const override { return ItemType::kMicInput; }
    bool readFromElement(const juce::XmlElement& element, int version) override;
    std::unique_ptr<juce::XmlElement> createElement() const override;

    int state = 0;
    int frequency = 44100;  // Hz
    int bit = 1;
    int channel = 0;
    int buffer = 2;
};

}  // namespace Qev::mobile
