// The set mouse position block on an X screen of the test's own (an Xvfb
// server at a free display number): the pointer it moves and the clicks that
// a window of the test receives.
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

#include "catalogs/base/devices/testing/display_variable.h"
#include "catalogs/base/devices/testing/x_test_window.h"
#include "kernel/blocks/keyboard_hook/x_test_display.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace set_mouse_screen_test {

using namespace Qev;
using namespace Qev::testing;
using ::testing::IsEmpty;

class SetMouseOnAScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (TestDisplay().empty())
            GTEST_SKIP() << "no Xvfb";
        display.emplace(TestDisplay());
        window = std::make_unique<XTestWindow>(TestDisplay(), 50, 40, 100, 80);
        ASSERT_TRUE(window->IsOpen());
        x = &dynamic_cast<IInt&>(*block.Feed("InputX", "int"));
        y = &dynamic_cast<IInt&>(*block.Feed("InputY", "int"));
    }
    void At(int px, int py)
    {
        x->SetValue(px);
        y->SetValue(py);
        Renew(x);
        EXPECT_TRUE(block.Execute());
    }

    std::optional<DisplayVariable> display;
    std::unique_ptr<XTestWindow> window;
    DrivenBlock block{"SetMouse"};
    IInt* x = nullptr;
    IInt* y = nullptr;
};

TEST_F(SetMouseOnAScreen, MoveMovesThePointerAndClicksNothing)
{
    ASSERT_TRUE(block.Start());
    EXPECT_THAT(block.messages, IsEmpty());
    At(80, 60);
    EXPECT_EQ(window->Pointer(), std::make_pair(80, 60));
    At(300, 5);
    EXPECT_EQ(window->Pointer(), std::make_pair(300, 5));
    EXPECT_THAT(window->ButtonsNow(), IsEmpty());
}

TEST_F(SetMouseOnAScreen, MoveAndClickSendsALeftClickInTheWindowsCoordinates)
{
    ASSERT_TRUE(block.SetInt("Type", 2));
    ASSERT_TRUE(block.Start());
    At(80, 60);
    EXPECT_EQ(window->Pointer(), std::make_pair(80, 60));
    const auto buttons = window->WaitForButtons(2);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_TRUE(buttons[0].press);
    EXPECT_FALSE(buttons[1].press);
    for (const ReceivedButton& b : buttons) {
        EXPECT_EQ(b.button, 1u);
        EXPECT_EQ(std::make_pair(b.x, b.y), std::make_pair(30, 20));
        EXPECT_EQ(std::make_pair(b.rootX, b.rootY), std::make_pair(80, 60));
        EXPECT_TRUE(b.sent) << "sent to the window, not made by the server";
    }
}

TEST_F(SetMouseOnAScreen, ClickAloneLeavesThePointerAndSendsTheRightButton)
{
    window->MovePointer(5, 5);
    ASSERT_TRUE(block.SetInt("Type", 1));
    ASSERT_TRUE(block.SetInt("TypeClick", 1));
    ASSERT_TRUE(block.Start());
    At(149, 119);
    const auto buttons = window->WaitForButtons(2);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_TRUE(buttons[0].press);
    EXPECT_EQ(buttons[0].button, 3u);
    EXPECT_EQ(std::make_pair(buttons[0].x, buttons[0].y), std::make_pair(99, 79));
    EXPECT_EQ(window->Pointer(), std::make_pair(5, 5));
}

TEST_F(SetMouseOnAScreen, APointWithoutAWindowMovesThePointerButSendsNothing)
{
    ASSERT_TRUE(block.SetInt("Type", 2));
    ASSERT_TRUE(block.Start());
    At(200, 200);
    EXPECT_EQ(window->Pointer(), std::make_pair(200, 200));
    // Off the screen: nothing to click either.
    At(-20, 500);
    EXPECT_THAT(window->ButtonsNow(), IsEmpty());
}

// In a patch run by the engine: two integer generators give the point, and a
// new value of either moves the pointer there.
TEST_F(SetMouseOnAScreen, InAPatchEachNewCoordinateMovesThePointer)
{
    RunningPatch patch;
    IBlock* across = patch.Add("kernel", "int_generator", "across");
    IBlock* down = patch.Add("kernel", "int_generator", "down");
    IBlock* mouse = patch.Add("base", "SetMouse", "mouse");
    ASSERT_TRUE(SetInt(across, "value", 120));
    ASSERT_TRUE(SetInt(down, "value", 90));
    patch.Link(across, "output", mouse, "InputX");
    patch.Link(down, "output", mouse, "InputY");
    ASSERT_TRUE(patch.Start());
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return window->Pointer() == std::make_pair(120, 90); }));
    ASSERT_TRUE(SetInt(across, "value", 10));
    EXPECT_TRUE(RunningPatch::WaitFor([&] { return window->Pointer() == std::make_pair(10, 90); }));
    // A new action alone runs nothing; the next coordinate clicks.
    ASSERT_TRUE(SetInt(mouse, "Type", 2));
    usleep(200000);
    EXPECT_THAT(window->ButtonsNow(), IsEmpty());
    ASSERT_TRUE(SetInt(across, "value", 60));
    const auto buttons = window->WaitForButtons(2);
    patch.Stop();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(std::make_pair(buttons[0].x, buttons[0].y), std::make_pair(10, 50));
    EXPECT_EQ(window->Pointer(), std::make_pair(60, 90));
}

}  // namespace set_mouse_screen_test
