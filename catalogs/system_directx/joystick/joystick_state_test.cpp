// The reducer of a controller's events to the joystick state record: each
// axis kind rescaled from the node's range, the hats' eight directions, the
// buttons in key-code order capped at 32, and a drop resynchronised from the
// node's whole state.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "catalogs/system_directx/joystick/joystick_state.h"
#include "catalogs/system_directx/joystick/testing/fake_joystick_bus.h"

namespace joystick_state_test {

using namespace Qev::directx;
using Qev::directx::testing::Event;

std::int32_t Field(const JoystickState& state, JoystickAxis axis)
{
    switch (axis) {
    case JoystickAxis::kX:
        return state.x;
    case JoystickAxis::kY:
        return state.y;
    case JoystickAxis::kZ:
        return state.z;
    case JoystickAxis::kRx:
        return state.rx;
    case JoystickAxis::kRy:
        return state.ry;
    case JoystickAxis::kRz:
        return state.rz;
    case JoystickAxis::kSlider0:
        return state.sliders[0];
    default:
        return state.sliders[1];
    }
}

TEST(JoystickReducer, EachAxisAtTheEndsAndCentreOfItsNodeRangeTakesTheDefaultRange)
{
    struct Case {
        AxisRange node;
        std::int32_t raw;
        std::int32_t expected;
    };
    const Case cases[] = {
        {{-32768, 32767}, -32768, 0}, {{-32768, 32767}, 0, 32768},   {{-32768, 32767}, 32767, 65535},
        {{0, 255}, 0, 0},             {{0, 255}, 128, 32896},        {{0, 255}, 255, 65535},
        {{0, 1023}, 512, 32800},      {{-1, 1}, 0, 32768},           {{0, 255}, 400, 65535},  // beyond: the end
        {{0, 255}, -5, 0},            {{7, 7}, 7, 32767},  // a range of one value: its middle
    };
    // The slider kinds fill the slider slots in order (only the throttle here: slot 0).
    const JoystickAxis axes[] = {JoystickAxis::kX,  JoystickAxis::kY,  JoystickAxis::kZ,      JoystickAxis::kRx,
                                 JoystickAxis::kRy, JoystickAxis::kRz, JoystickAxis::kSlider0};
    for (JoystickAxis axis : axes)
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "axis " << int(axis) << " range " << c.node.minimum << ".."
                                            << c.node.maximum << " raw " << c.raw);
            JoystickLayout layout;
            layout.absolute[AxisCode(axis)] = c.node;
            JoystickReducer reducer(layout);
            EXPECT_TRUE(reducer.HasAxis(axis));
            reducer.Apply(std::vector<input_event>{Event(EV_ABS, AxisCode(axis), c.raw), Event(EV_SYN, SYN_REPORT, 0)});
            EXPECT_EQ(Field(reducer.State(), axis), c.expected);
        }
}

TEST(JoystickReducer, ASetRangeRescalesToItAndTheCentreOfASignedRangeLiesBetweenItsMiddleValues)
{
    JoystickLayout layout;
    layout.absolute = {{ABS_X, {-32768, 32767}}, {ABS_Y, {0, 255}}};
    JoystickReducer reducer(layout);
    reducer.SetRange(JoystickAxis::kX, {-32768, 32767});
    reducer.SetRange(JoystickAxis::kY, {-32768, 32767});
    reducer.Apply(std::vector<input_event>{Event(EV_ABS, ABS_X, 0), Event(EV_ABS, ABS_Y, 255)});
    EXPECT_EQ(reducer.State().x, 0);
    EXPECT_EQ(reducer.State().y, 32767);
    reducer.Apply(std::vector<input_event>{Event(EV_ABS, ABS_Y, 0)});
    EXPECT_EQ(reducer.State().y, -32768);
    // Absent axes read 0; no rotation, slider, hat or button.
    EXPECT_EQ(reducer.State().z, 0);
    EXPECT_FALSE(reducer.HasAxis(JoystickAxis::kZ));
    EXPECT_EQ(reducer.SliderCount(), 0);
    EXPECT_EQ(reducer.POVCount(), 0);
    EXPECT_EQ(reducer.ButtonCount(), 0);
}

TEST(JoystickReducer, AHatsEightDirectionsAreHundredthsOfADegreeClockwiseFromNorthAndCentredIsAllOnes)
{
    struct Case {
        std::int32_t x, y;
        std::uint32_t pov;
    };
    // Up is y below its centre.
    const Case cases[] = {{0, -1, 0},      {1, -1, 4500},   {1, 0, 9000},   {1, 1, 13500}, {0, 1, 18000},
                          {-1, 1, 22500}, {-1, 0, 27000}, {-1, -1, 31500}, {0, 0, kCentredPOV}};
    for (std::uint16_t hat = 0; hat < 4; ++hat)
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "hat " << hat << " x " << c.x << " y " << c.y);
            JoystickLayout layout;
            const auto x = std::uint16_t(ABS_HAT0X + 2 * hat);
            layout.absolute = {{x, {-1, 1}}, {std::uint16_t(x + 1), {-1, 1}}};
            JoystickReducer reducer(layout);
            ASSERT_EQ(reducer.POVCount(), 1);
            EXPECT_EQ(reducer.State().povs[0], kCentredPOV);  // before any event
            reducer.Apply(std::vector<input_event>{Event(EV_ABS, x, c.x), Event(EV_ABS, std::uint16_t(x + 1), c.y)});
            EXPECT_EQ(reducer.State().povs[0], c.pov);
            EXPECT_EQ(reducer.State().povs[1], kCentredPOV);
        }
    // A hat of a wider range: sides taken from its centre.
    JoystickLayout wide;
    wide.absolute = {{ABS_HAT1X, {0, 254}}, {ABS_HAT1Y, {0, 254}}, {ABS_HAT3X, {-1, 1}}};
    JoystickReducer reducer(wide);
    EXPECT_EQ(reducer.POVCount(), 2);
    reducer.Apply(std::vector<input_event>{Event(EV_ABS, ABS_HAT1X, 254), Event(EV_ABS, ABS_HAT1Y, 127),
                                           Event(EV_ABS, ABS_HAT3X, -1)});
    EXPECT_EQ(reducer.State().povs[0], 9000u);
    EXPECT_EQ(reducer.State().povs[1], 27000u);
}

TEST(JoystickReducer, FortyButtonsAreCappedAtThirtyTwoInKeyCodeOrderJoystickKeysFirst)
{
    JoystickLayout layout;
    for (std::uint16_t b = 0; b < 30; ++b)
        layout.keys.insert(std::uint16_t(BTN_TRIGGER_HAPPY1 + b));
    for (std::uint16_t b = 0; b < 10; ++b)
        layout.keys.insert(std::uint16_t(BTN_MISC + b));
    layout.keys.insert(BTN_SOUTH);
    layout.keys.insert(BTN_TRIGGER);
    layout.keys.insert(KEY_A);  // a keyboard key: never a button
    JoystickReducer reducer(layout);
    ASSERT_EQ(reducer.ButtonCount(), 32);
    EXPECT_EQ(reducer.ButtonCodes()[0], BTN_TRIGGER);
    EXPECT_EQ(reducer.ButtonCodes()[1], BTN_SOUTH);
    EXPECT_EQ(reducer.ButtonCodes()[2], BTN_TRIGGER_HAPPY1);
    EXPECT_EQ(reducer.ButtonCodes()[31], BTN_TRIGGER_HAPPY30);
    reducer.Apply(std::vector<input_event>{Event(EV_KEY, BTN_SOUTH, 1), Event(EV_KEY, BTN_TRIGGER_HAPPY30, 1),
                                           Event(EV_KEY, BTN_MISC, 1), Event(EV_KEY, KEY_A, 1)});
    const JoystickState state = reducer.State();
    for (std::size_t b = 0; b < 32; ++b)
        EXPECT_EQ(state.buttons[b], (b == 1 || b == 31) ? 0x80 : 0) << b;
    reducer.Apply(std::vector<input_event>{Event(EV_KEY, BTN_SOUTH, 0)});
    EXPECT_EQ(reducer.State().buttons[1], 0);
}

TEST(JoystickReducer, ADropDiscardsEventsToTheNextReportAndTheWholeStateReadBackReplacesIt)
{
    JoystickLayout layout;
    layout.absolute = {{ABS_X, {-32768, 32767}}, {ABS_HAT0X, {-1, 1}}, {ABS_HAT0Y, {-1, 1}}};
    layout.keys = {BTN_SOUTH, BTN_EAST};
    JoystickReducer reducer(layout);
    EXPECT_FALSE(reducer.Apply(std::vector<input_event>{Event(EV_KEY, BTN_SOUTH, 1), Event(EV_ABS, ABS_X, 32767),
                                                        Event(EV_SYN, SYN_REPORT, 0)}));
    EXPECT_TRUE(reducer.Apply(std::vector<input_event>{Event(EV_SYN, SYN_DROPPED, 0), Event(EV_ABS, ABS_X, -32768),
                                                       Event(EV_KEY, BTN_EAST, 1)}));
    // Discarded so far.
    EXPECT_EQ(reducer.State().x, 65535);
    EXPECT_EQ(reducer.State().buttons[1], 0);
    // Still dropping in the next batch, up to its report.
    EXPECT_FALSE(reducer.Apply(std::vector<input_event>{Event(EV_ABS, ABS_X, 0), Event(EV_SYN, SYN_REPORT, 0)}));
    EXPECT_EQ(reducer.State().x, 65535);
    JoystickSnapshot snapshot;
    snapshot.absolute = {{ABS_X, -32768}, {ABS_HAT0X, 1}, {ABS_HAT0Y, 0}};
    snapshot.pressed = {BTN_EAST};
    reducer.Resync(snapshot);
    const JoystickState state = reducer.State();
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.povs[0], 9000u);
    EXPECT_EQ(state.buttons[0], 0);  // released while events were lost
    EXPECT_EQ(state.buttons[1], 0x80);
    reducer.Apply(std::vector<input_event>{Event(EV_ABS, ABS_X, 32767)});
    EXPECT_EQ(reducer.State().x, 65535);
}

}  // namespace joystick_state_test
