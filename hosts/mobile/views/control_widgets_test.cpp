#include "hosts/mobile/views/control_widgets.h"

#include "hosts/mobile/testing/painted_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace Qev::mobile {
namespace control_widgets_test {

constexpr juce::uint32 kRed = 0xffff0000;
constexpr juce::uint32 kBlue = 0xff0000ff;

using testing::painted;
using testing::pixelsLike;

class RecordingListener final : public RadioGroupComponent::Listener {
public:
    RecordingListener(std::vector<std::pair<juce::String, int>>& calls, juce::String name)
        : calls_(calls), name_(std::move(name))
    {
    }
    void choiceClicked(int index, const juce::String& text) override
    {
        calls_.emplace_back(name_ + ":" + text, index);
    }

private:
    std::vector<std::pair<juce::String, int>>& calls_;
    juce::String name_;
};

TEST(RadioGroupComponent, OneBoxPerLineOfTheChoices)
{
    struct Case { const char* choices; std::vector<juce::String> texts; };
    const Case cases[] = {
        {"one\n\ntwo", {"one", "", "two"}},
        {"", {""}},
        {"a\n", {"a", ""}},
        {"single", {"single"}},
    };
    for (const auto& c : cases) {
        RadioGroupComponent group;
        group.setChoices(c.choices);
        EXPECT_EQ(group.getChoices(), c.choices);
        ASSERT_EQ(group.getButtons().size(), c.texts.size()) << '"' << c.choices << '"';
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            const auto& button = *group.getButtons()[i];
            EXPECT_EQ(button.getButtonText(), c.texts[i]);
            EXPECT_EQ(button.getParentComponent(), &group.getGroupBox());
            EXPECT_EQ(button.getRadioGroupId(), group.getRadioGroupId());
        }
    }
    RadioGroupComponent first;
    RadioGroupComponent second;
    EXPECT_NE(first.getRadioGroupId(), second.getRadioGroupId());
    EXPECT_EQ(first.getGroupBox().getText(), "group");
    first.setGroupName("Mode");
    EXPECT_EQ(first.getGroupBox().getText(), "Mode");
}

TEST(RadioGroupComponent, BoxesAreLaidOutFromTheCorner)
{
    RadioGroupComponent group;
    group.setFont(juce::Font(14.0f));
    group.setChoices("a much longer first text\nb\nc");
    const auto& buttons = group.getButtons();
    for (const auto& button : buttons)
        EXPECT_EQ(button->getHeight(), 20);  // the tick box is higher than the font

    // Vertical: one below the other, height + 5 apart.
    EXPECT_EQ(buttons[0]->getPosition(), juce::Point<int>(15, 15));
    EXPECT_EQ(buttons[1]->getPosition(), juce::Point<int>(15, 40));
    EXPECT_EQ(buttons[2]->getPosition(), juce::Point<int>(15, 65));
    for (const auto& button : buttons)
        EXPECT_EQ(button->getWidth(), button->getFont().getStringWidth(button->getButtonText()) + 20);

    // Horizontal: tick box size + 25 apart, whatever the texts.
    group.setHorizontal(true);
    EXPECT_EQ(buttons[0]->getPosition(), juce::Point<int>(15, 15));
    EXPECT_EQ(buttons[1]->getPosition(), juce::Point<int>(60, 15));
    EXPECT_EQ(buttons[2]->getPosition(), juce::Point<int>(105, 15));

    // A font higher than the box makes the box as high.
    group.setTickBoxSize(10);
    group.setFont(juce::Font(30.0f));
    group.layoutButtons();
    EXPECT_EQ(buttons[1]->getPosition(), juce::Point<int>(50, 15));
    EXPECT_EQ(buttons[1]->getHeight(), 30);
    EXPECT_EQ(buttons[1]->getTickBoxSize(), 10);

    group.setBounds(0, 0, 200, 100);
    EXPECT_EQ(group.getGroupBox().getBounds(), juce::Rectangle<int>(5, 5, 196, 95));
}

TEST(RadioGroupComponent, ListenersHearTheClickedBoxLastRegisteredFirst)
{
    std::vector<std::pair<juce::String, int>> calls;
    RecordingListener early(calls, "early");
    RecordingListener late(calls, "late");
    RadioGroupComponent group;
    group.addListener(&early);
    group.addListener(&late);
    group.setChoices("Sum\nProduct");

    group.buttonClicked(group.getButtons()[1].get());
    const std::vector<std::pair<juce::String, int>> expected = {{"late:Product", 1}, {"early:Product", 1}};
    EXPECT_EQ(calls, expected);

    calls.clear();
    ToggleButtonEx stranger("Sum");
    group.buttonClicked(&stranger);
    EXPECT_TRUE(calls.empty());

    group.removeListener(&late);
    group.buttonClicked(group.getButtons()[0].get());
    EXPECT_EQ(calls, (std::vector<std::pair<juce::String, int>>{{"early:Sum", 0}}));

    // Selecting a choice ticks its box and tells nobody.
    calls.clear();
    group.selectChoice("Product");
    EXPECT_FALSE(group.getButtons()[0]->getToggleState());
    EXPECT_TRUE(group.getButtons()[1]->getToggleState());
    group.selectChoice("Unknown");
    EXPECT_TRUE(group.getButtons()[1]->getToggleState());
    EXPECT_TRUE(calls.empty());
}

TEST(RadioGroupComponent, PaintingGivesTheColoursToTheFrameAndTheBoxes)
{
    RadioGroupComponent group;
    group.setChoices("a\nb");
    group.setBackgroundColour(juce::Colour(0xff202020));
    group.setTextColour(juce::Colour(kRed));
    group.setOutlineColour(juce::Colour(0xff00ff00));
    group.setTickBoxColour(juce::Colour(kBlue));
    group.setBounds(0, 0, 200, 100);
    const auto image = painted(group);
    EXPECT_EQ(image.getPixelAt(1, 1).getARGB(), 0xff202020u);
    EXPECT_EQ(group.getGroupBox().findColour(juce::GroupComponent::textColourId).getARGB(), kRed);
    EXPECT_EQ(group.getGroupBox().findColour(juce::GroupComponent::outlineColourId).getARGB(), 0xff00ff00u);
    for (const auto& button : group.getButtons()) {
        EXPECT_EQ(button->getTextColour().getARGB(), kRed);
        EXPECT_EQ(button->getTickBoxColour().getARGB(), kBlue);
    }
}

TEST(ToggleButtonEx, TheTickBoxFitsTheButtonsHeight)
{
    struct Case { int tickBoxSize; int height; int size; int top; float sphereY; float sphereSize; float stroke; };
    const Case cases[] = {
        {20, 30, 20, 5, 8.0f, 14.0f, 2.5f},
        {20, 14, 10, 2, 3.5f, 7.0f, 2.5f},
        {40, 60, 40, 10, 16.0f, 28.0f, 4.0f},
    };
    for (const auto& c : cases) {
        const auto box = ToggleButtonEx::tickBoxFor(c.tickBoxSize, c.height);
        EXPECT_EQ(box.size, c.size);
        EXPECT_EQ(box.top, c.top);
        EXPECT_FLOAT_EQ(box.sphereY, c.sphereY);
        EXPECT_FLOAT_EQ(box.sphereSize, c.sphereSize);
        EXPECT_FLOAT_EQ(box.tickStroke, c.stroke);
    }
    struct Outline { bool enabled; bool highlighted; bool down; float thickness; };
    const Outline outlines[] = {
        {true, false, false, 0.5f}, {true, true, false, 1.1f}, {true, false, true, 1.1f},
        {false, false, false, 0.3f}, {false, true, true, 0.3f},
    };
    for (const auto& o : outlines)
        EXPECT_FLOAT_EQ(ToggleButtonEx::sphereOutlineThickness(o.enabled, o.highlighted, o.down), o.thickness);
    EXPECT_EQ(ToggleButtonEx::markColour(juce::Colour(kRed), true).getARGB(), kRed);
    EXPECT_EQ(ToggleButtonEx::markColour(juce::Colour(kRed), false).getARGB(), 0xff808080u);
}

TEST(ToggleButtonEx, ADisabledButtonDrawsItsTickAndTextInGrey)
{
    const juce::Colour grey(0xff808080);
    for (const bool enabled : {true, false}) {
        ToggleButtonEx button("Wide text");
        button.setFont(juce::Font(24.0f));
        button.setTextColour(juce::Colour(kRed));
        button.setTickBoxColour(juce::Colour(kBlue));
        button.setToggleState(true, juce::dontSendNotification);
        button.setEnabled(enabled);
        button.setBounds(0, 0, 160, 40);
        const auto image = painted(button);
        const juce::Rectangle<int> tickArea(0, 0, 20, 40);
        const juce::Rectangle<int> textArea(20, 0, 140, 40);
        const auto mark = enabled ? juce::Colour(kRed) : grey;
        const auto other = enabled ? grey : juce::Colour(kRed);
        EXPECT_GT(pixelsLike(image, mark, textArea), 20) << enabled;
        EXPECT_GT(pixelsLike(image, mark, tickArea), 5) << enabled;
        EXPECT_EQ(pixelsLike(image, other, textArea), 0) << enabled;
    }
}

TEST(TextButtonEx, TheTextIsDrawnInTheButtonsOwnFont)
{
    int previous = 0;
    for (const float height : {10.0f, 20.0f, 30.0f}) {
        TextButtonEx button("W");
        button.setColour(juce::TextButton::buttonColourId, juce::Colour(0xff000000));
        button.setColour(juce::TextButton::textColourOffId, juce::Colour(kRed));
        button.setFont(juce::Font(height));
        EXPECT_EQ(button.getFont().getHeight(), height);
        button.setBounds(0, 0, 100, 40);
        const int text = pixelsLike(painted(button), juce::Colour(kRed), button.getLocalBounds());
        EXPECT_GT(text, previous) << height;
        previous = text;
    }
}

}  // namespace control_widgets_test
}  // namespace Qev::mobile
