// The control widgets on an X server: a window holding a text button, tick
// boxes and two radio groups, shown through the toolkit's own window on the
// display, then read back from the screen and compared with what the widgets
// paint. QEV_SCREENSHOT_DIR keeps the screen for a person to look at.
#include "hosts/mobile/views/control_widgets.h"
#include "hosts/mobile/testing/test_support.h"
#include "common/files/test_x_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace Qev::mobile {
namespace {

constexpr const char* kTitle = "Control widgets";
constexpr int kLeft = 40;
constexpr int kTop = 30;
constexpr int kWidth = 540;
constexpr int kHeight = 260;
constexpr juce::uint32 kWindowColour = 0xffd8d8d0;
constexpr juce::uint32 kGroupColour = 0xff203040;
constexpr juce::uint32 kTextColour = 0xfff0f0e0;
constexpr juce::uint32 kTickBoxColour = 0xff3070c0;

// The widgets of the control items, each set as a view would set it.
class WidgetBoard final : public juce::Component {
public:
    WidgetBoard()
    {
        setName(kTitle);
        trigger.setFont(juce::Font("DejaVu Sans", 22.0f, juce::Font::bold));
        trigger.setColour(juce::TextButton::buttonColourId, juce::Colour(0xff406080));
        trigger.setColour(juce::TextButton::textColourOffId, juce::Colour(kTextColour));
        trigger.setBounds(10, 10, 160, 44);
        addAndMakeVisible(trigger);

        int y = 64;
        for (auto* box : {&looping, &muted, &locked}) {
            box->setFont(juce::Font("DejaVu Sans", 16.0f, juce::Font::plain));
            box->setTextColour(juce::Colour(0xff202020));
            box->setTickBoxColour(juce::Colour(kTickBoxColour));
            box->setBounds(10, y, 160, 26);
            addAndMakeVisible(*box);
            y += 30;
        }
        looping.setToggleState(true, juce::dontSendNotification);
        locked.setToggleState(true, juce::dontSendNotification);
        locked.setEnabled(false);

        setUpGroup(speeds, "Speed", "Slow\nMedium\nFast", false);
        speeds.setBounds(190, 10, 170, 140);
        speeds.selectChoice("Medium");
        setUpGroup(channels, "Channel", "Left\nBoth\nRight", true);
        channels.setTickBoxSize(16);
        channels.setBounds(10, 170, 520, 80);
        channels.selectChoice("Right");
        setSize(kWidth, kHeight);
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(kWindowColour)); }

    TextButtonEx trigger{"Trigger"};
    ToggleButtonEx looping{"Looping"};
    ToggleButtonEx muted{"Muted"};
    ToggleButtonEx locked{"Locked (disabled)"};
    RadioGroupComponent speeds;
    RadioGroupComponent channels;

private:
    void setUpGroup(RadioGroupComponent& group, const juce::String& name, const juce::String& choices,
                    bool horizontal)
    {
        group.setFont(juce::Font("DejaVu Sans", 15.0f, juce::Font::plain));
        group.setChoices(choices);
        group.setGroupName(name);
        group.setHorizontal(horizontal);
        group.setBackgroundColour(juce::Colour(kGroupColour));
        group.setTextColour(juce::Colour(kTextColour));
        group.setOutlineColour(juce::Colour(0xffa0b0c0));
        group.setTickBoxColour(juce::Colour(kTickBoxColour));
        addAndMakeVisible(group);
    }
};

// The screen as an image, through a PNG file in `folder`.
juce::Image screenImage(const qev_window_test::XScreen& screen, const juce::File& folder)
{
    const auto file = folder.getChildFile("screen.png");
    if (!screen.SavePng(file.getFullPathName().toStdString()))
        return {};
    return juce::ImageFileFormat::loadFrom(file);
}

// The pixels of `painted` that `shown` (from its point `origin` on) shows off
// by more than a little in any channel.
int differingPixels(const juce::Image& shown, juce::Point<int> origin, const juce::Image& painted)
{
    int count = 0;
    for (int y = 0; y < painted.getHeight(); ++y)
        for (int x = 0; x < painted.getWidth(); ++x) {
            const auto a = shown.getPixelAt(origin.x + x, origin.y + y);
            const auto b = painted.getPixelAt(x, y);
            if (std::abs(a.getRed() - b.getRed()) > 8 || std::abs(a.getGreen() - b.getGreen()) > 8 ||
                std::abs(a.getBlue() - b.getBlue()) > 8)
                ++count;
        }
    return count;
}

// The board's window: the toolkit titles its windows in UTF-8, which the
// screen reader does not read, so the window is known by its place and size.
std::optional<qev_window_test::WindowOnScreen> findBoard(const qev_window_test::XScreen& screen)
{
    for (const auto& window : screen.Windows())
        if (window.x == kLeft && window.y == kTop && window.width == kWidth && window.height == kHeight)
            return window;
    return std::nullopt;
}

TEST(ControlWidgetsOnScreen, TheWindowShowsWhatTheWidgetsPaint)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr)
        GTEST_SKIP() << "no X display (the test runs under xvfb-run)";
    qev_window_test::XScreen screen(display);
    ASSERT_TRUE(screen.IsOpen());

    WidgetBoard board;
    board.setTopLeftPosition(kLeft, kTop);
    board.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    board.setVisible(true);

    std::optional<qev_window_test::WindowOnScreen> window;
    auto shows = [&](int x, int y, int w, int h, juce::uint32 argb) {
        const auto colour = juce::Colour(argb);
        return screen.Shows({window->x + x, window->y + y, w, h},
                            {colour.getRed(), colour.getGreen(), colour.getBlue(), 255});
    };
    const bool painted = testing::deliverMessagesUntil(
        [&] {
            window = findBoard(screen);
            // Painted: the window's colour below the tick boxes, the group's inside its frame.
            return window && shows(10, 156, 160, 8, kWindowColour) && shows(300, 110, 40, 20, kGroupColour);
        },
        10000);
    EXPECT_TRUE(screen.Keep("control_widgets.png"));
    ASSERT_TRUE(window) << "no window of the board's size";
    ASSERT_TRUE(painted);

    // The screen shows exactly what the widgets paint, ticks and texts included.
    testing::TemporaryFolder folder;
    const auto shown = screenImage(screen, folder.folder());
    ASSERT_TRUE(shown.isValid());
    const auto image = board.createComponentSnapshot(board.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(differingPixels(shown, {window->x, window->y}, image), 0);

    // A choice made by the patch moves the tick on the screen too.
    const auto before = image.getClippedImage(board.speeds.getBoundsInParent());
    board.speeds.selectChoice("Fast");
    EXPECT_FALSE(board.speeds.getButtons()[1]->getToggleState());
    EXPECT_TRUE(board.speeds.getButtons()[2]->getToggleState());
    const auto after = board.createComponentSnapshot(board.getLocalBounds(), true, 1.0f);
    EXPECT_GT(differingPixels(after, board.speeds.getPosition(), before), 20);
    ASSERT_TRUE(testing::deliverMessagesUntil(
        [&] {
            const auto now = screenImage(screen, folder.folder());
            return now.isValid() && differingPixels(now, {window->x, window->y}, after) == 0;
        },
        10000));

    EXPECT_TRUE(screen.Keep("control_widgets_fast.png"));
    board.removeFromDesktop();
}

}  // namespace
}  // namespace Qev::mobile
