#pragma once
// The panel's own widgets for control items: a text button drawn in its own
// font, a tick box button, and a group of tick boxes of which one is chosen.
// They need no window to exist, lay out or paint.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Qev::mobile {

// A text button whose text is drawn in the font it keeps (the item's), not the
// look-and-feel's.
class TextButtonEx : public juce::TextButton {
public:
    using juce::TextButton::TextButton;

    const juce::Font& getFont() const { return font_; }
    void setFont(const juce::Font& font);

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::Font font_;
};

// A button drawn as a tick box (a glass sphere, ticked while on) followed by
// its text.
class ToggleButtonEx : public juce::Button {
public:
    // Where the box of a button `height` high goes.
    struct TickBox {
        int size;           // the smaller of the tick box size and height - 4
        int top;            // (height - size) / 2
        float sphereY;      // top + 0.15 size
        float sphereSize;   // 0.7 size
        float tickStroke;   // size / 10, at least 2.5
    };
    static TickBox tickBoxFor(int tickBoxSize, int height);
    // The sphere's outline: 1.1 when enabled and pressed or hovered, 0.5 when
    // enabled, 0.3 when disabled.
    static float sphereOutlineThickness(bool enabled, bool highlighted, bool down);
    // The tick and the text: the text colour, grey while disabled.
    static juce::Colour markColour(juce::Colour textColour, bool enabled);

    explicit ToggleButtonEx(const juce::String& text = {});

    int getTickBoxSize() const { return tickBoxSize_; }
    void setTickBoxSize(int size);
    juce::Colour getTickBoxColour() const { return tickBoxColour_; }
    void setTickBoxColour(juce::Colour colour);
    juce::Colour getTextColour() const { return textColour_; }
    void setTextColour(juce::Colour colour);
    const juce::Font& getFont() const { return font_; }
    void setFont(const juce::Font& font);

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    int tickBoxSize_ = 20;
    juce::Colour tickBoxColour_;
    juce::Colour textColour_;
    juce::Font font_;
};

// A framed group of tick boxes, one per line of its choices text, of which the
// one the patch holds is ticked. Its listeners hear which box was clicked.
class RadioGroupComponent : public juce::Component, private juce::Button::Listener {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // The zero-based index of the clicked box and its text.
        virtual void choiceClicked(int index, const juce::String& text) = 0;
    };

    RadioGroupComponent();
    ~RadioGroupComponent() override;

    // Replaces the boxes by one per line of `choices` (empty lines too).
    void setChoices(const juce::String& choices);
    const juce::String& getChoices() const { return choices_; }
    void setTickBoxSize(int size);
    int getTickBoxSize() const { return tickBoxSize_; }
    void setFont(const juce::Font& font);
    const juce::Font& getFont() const { return font_; }
    // Ticks, without notification, the first box with that text.
    void selectChoice(const juce::String& text);
    // Boxes in a row when horizontal, else in a column; laid out again only
    // when the arrangement changes.
    void setHorizontal(bool horizontal);
    bool isHorizontal() const { return horizontal_; }
    void setGroupName(const juce::String& name);
    void setBackgroundColour(juce::Colour colour);
    void setTextColour(juce::Colour colour);
    void setOutlineColour(juce::Colour colour);
    void setTickBoxColour(juce::Colour colour);

    // From (15, 15): each box tick-box-size wide and as high as the larger of
    // that size and its font; the next one tick-box-size + 25 to the right, or
    // its height + 5 below. Each box then gets its text's width added.
    void layoutButtons();

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    const std::vector<std::unique_ptr<ToggleButtonEx>>& getButtons() const { return buttons_; }
    const juce::GroupComponent& getGroupBox() const { return groupBox_; }
    int getRadioGroupId() const { return radioGroupId_; }

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Tells the listeners, the last registered first, which box was clicked.
    void buttonClicked(juce::Button* button) override;

private:
    std::vector<std::unique_ptr<ToggleButtonEx>> buttons_;
    juce::GroupComponent groupBox_;
    juce::String choices_;
    bool horizontal_ = false;
    juce::Colour backgroundColour_;
    juce::Colour textColour_;
    juce::Colour outlineColour_;
    juce::Colour tickBoxColour_;
    juce::Font font_;
    int tickBoxSize_ = 20;
    // Each group takes a process-wide number of its own, so that its boxes
    // exclude one another.
    int radioGroupId_;
    std::vector<Listener*> listeners_;
};

}  // namespace Qev::mobile
