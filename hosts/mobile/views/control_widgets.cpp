#include "hosts/mobile/views/control_widgets.h"

#include "hosts/mobile/core/project/value_text.h"

#include <algorithm>

namespace Qev::mobile {

namespace {

constexpr int kFirstButtonOffset = 15;
constexpr int kHorizontalGap = 25;
constexpr int kVerticalGap = 5;
constexpr juce::uint32 kDisabledMarkColour = 0xff808080;

// Each RadioGroupComponent takes the next number as its boxes' radio group id.
int nextRadioGroupId()
{
    static int counter = 0;
    return ++counter;
}

}  // namespace

void TextButtonEx::setFont(const juce::Font& font)
{
    font_ = font;
    repaint();
}

void TextButtonEx::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const bool on = getToggleState();
    getLookAndFeel().drawButtonBackground(g, *this, findColour(on ? buttonOnColourId : buttonColourId), highlighted,
                                          down);
    g.setColour(findColour(on ? textColourOnId : textColourOffId).withMultipliedAlpha(isEnabled() ? 1.0f : 0.5f));
    g.setFont(font_);
    const auto area = getLocalBounds().reduced(std::min(4, getWidth() / 4), std::min(2, getHeight() / 4));
    g.drawFittedText(getButtonText(), area, juce::Justification::centred, 2);
}

ToggleButtonEx::TickBox ToggleButtonEx::tickBoxFor(int tickBoxSize, int height)
{
    const int size = std::min(tickBoxSize, height - 4);
    const float sphereSize = 0.7f * static_cast<float>(size);
    const int top = (height - size) / 2;
    return {size, top, static_cast<float>(top) + (static_cast<float>(size) - sphereSize) / 2.0f, sphereSize,
            std::max(static_cast<float>(size) / 10.0f, 2.5f)};
}

float ToggleButtonEx::sphereOutlineThickness(bool enabled, bool highlighted, bool down)
{
    if (!enabled)
        return 0.3f;
    return down || highlighted ? 1.1f : 0.5f;
}

juce::Colour ToggleButtonEx::markColour(juce::Colour textColour, bool enabled)
{
    return enabled ? textColour : juce::Colour(kDisabledMarkColour);
}

ToggleButtonEx::ToggleButtonEx(const juce::String& text) : juce::Button(text) {}

void ToggleButtonEx::setTickBoxSize(int size)
{
    tickBoxSize_ = size;
    repaint();
}

void ToggleButtonEx::setTickBoxColour(juce::Colour colour)
{
    if (colour != tickBoxColour_) {
        tickBoxColour_ = colour;
        repaint();
    }
}

void ToggleButtonEx::setTextColour(juce::Colour colour)
{
    if (colour != textColour_) {
        textColour_ = colour;
        repaint();
    }
}

void ToggleButtonEx::setFont(const juce::Font& font)
{
    font_ = font;
    repaint();
}

void ToggleButtonEx::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const auto box = tickBoxFor(tickBoxSize_, getHeight());
    auto base = tickBoxColour_.withMultipliedSaturation(hasKeyboardFocus(false) ? 1.3f : 0.9f);
    if (down)
        base = base.contrasting(0.2f);
    else if (highlighted)
        base = base.contrasting(0.1f);
    juce::LookAndFeel_V2::drawGlassSphere(g, 0.0f, box.sphereY, box.sphereSize, base,
                                          sphereOutlineThickness(isEnabled(), highlighted, down));

    const auto mark = markColour(textColour_, isEnabled());
    g.setColour(mark);
    if (getToggleState()) {
        juce::Path tick;
        tick.startNewSubPath(1.5f, 3.0f);
        tick.lineTo(3.0f, 6.0f);
        tick.lineTo(6.0f, 0.0f);
        const float scale = static_cast<float>(box.size) / 9.0f;
        g.strokePath(tick, juce::PathStrokeType(box.tickStroke),
                     juce::AffineTransform::scale(scale).translated(0.0f, static_cast<float>(box.top)));
    }
    g.setFont(font_);
    g.drawFittedText(getButtonText(), box.size, 0, getWidth() - box.size, getHeight(),
                     juce::Justification::centredLeft, 1000, 1.0f);
}

RadioGroupComponent::RadioGroupComponent() : radioGroupId_(nextRadioGroupId())
{
    groupBox_.setText("group");
    addAndMakeVisible(groupBox_);
}

RadioGroupComponent::~RadioGroupComponent()
{
    buttons_.clear();
}

void RadioGroupComponent::setChoices(const juce::String& choices)
{
    buttons_.clear();
    choices_ = choices;
    for (const auto& choice : splitLines(choices)) {
        auto button = std::make_unique<ToggleButtonEx>(choice);
        button->setTickBoxSize(tickBoxSize_);
        button->setFont(font_);
        button->setRadioGroupId(radioGroupId_, juce::dontSendNotification);
        button->addListener(this);
        groupBox_.addAndMakeVisible(*button);
        buttons_.push_back(std::move(button));
    }
    layoutButtons();
}

void RadioGroupComponent::setTickBoxSize(int size)
{
    tickBoxSize_ = size;
    for (const auto& button : buttons_)
        button->setTickBoxSize(size);
    layoutButtons();
}

void RadioGroupComponent::setFont(const juce::Font& font)
{
    font_ = font;
    for (const auto& button : buttons_)
        button->setFont(font);
}

void RadioGroupComponent::selectChoice(const juce::String& text)
{
    const auto found = std::find_if(buttons_.begin(), buttons_.end(),
                                    [&text](const auto& button) { return button->getButtonText() == text; });
    if (found != buttons_.end())
        (*found)->setToggleState(true, juce::dontSendNotification);
}

void RadioGroupComponent::setHorizontal(bool horizontal)
{
    if (horizontal == horizontal_)
        return;
    horizontal_ = horizontal;
    layoutButtons();
}

void RadioGroupComponent::setGroupName(const juce::String& name)
{
    groupBox_.setText(name);
}

void RadioGroupComponent::setBackgroundColour(juce::Colour colour)
{
    backgroundColour_ = colour;
    repaint();
}

void RadioGroupComponent::setTextColour(juce::Colour colour)
{
    textColour_ = colour;
    repaint();
}

void RadioGroupComponent::setOutlineColour(juce::Colour colour)
{
    outlineColour_ = colour;
    repaint();
}

void RadioGroupComponent::setTickBoxColour(juce::Colour colour)
{
    tickBoxColour_ = colour;
    repaint();
}

void RadioGroupComponent::layoutButtons()
{
    int x = kFirstButtonOffset;
    int y = kFirstButtonOffset;
    for (const auto& button : buttons_) {
        const int size = button->getTickBoxSize();
        const int height = std::max(size, static_cast<int>(button->getFont().getHeight()));
        button->setBounds(x, y, size, height);
        if (horizontal_)
            x += size + kHorizontalGap;
        else
            y += height + kVerticalGap;
        button->setSize(button->getFont().getStringWidth(button->getButtonText()) + size, height);
    }
}

void RadioGroupComponent::addListener(Listener* listener)
{
    listeners_.push_back(listener);
}

void RadioGroupComponent::removeListener(Listener* listener)
{
    std::erase(listeners_, listener);
}

void RadioGroupComponent::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour_);
    groupBox_.setColour(juce::GroupComponent::textColourId, textColour_);
    groupBox_.setColour(juce::GroupComponent::outlineColourId, outlineColour_);
    for (const auto& button : buttons_) {
        button->setTextColour(textColour_);
        button->setTickBoxColour(tickBoxColour_);
    }
}

void RadioGroupComponent::resized()
{
    groupBox_.setBounds(5, 5, proportionOfWidth(0.98f), proportionOfHeight(0.95f));
    layoutButtons();
}

void RadioGroupComponent::buttonClicked(juce::Button* button)
{
    const auto found = std::find_if(buttons_.begin(), buttons_.end(),
                                    [button](const auto& own) { return own.get() == button; });
    if (found == buttons_.end())
        return;
    const int index = static_cast<int>(found - buttons_.begin());
    const auto text = button->getButtonText();
    // A listener told may remove itself (or others): the index stays in range.
    for (auto i = listeners_.size(); i-- > 0;)
        if (i < listeners_.size())
            listeners_[i]->choiceClicked(index, text);
}

}  // namespace Qev::mobile
