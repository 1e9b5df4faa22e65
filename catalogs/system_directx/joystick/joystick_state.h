#pragma once
// The state of a game controller as its evdev node reports it, reduced to
// the standard joystick record: three axes, three rotations, two sliders,
// four point-of-view hats and 32 buttons.
//
//   ABS_X, ABS_Y, ABS_Z          -> x, y, z
//   ABS_RX, ABS_RY, ABS_RZ       -> the rotations about x, y, z
//   ABS_THROTTLE, ABS_RUDDER     -> sliders 0 and 1
//   ABS_HAT0X/Y .. ABS_HAT3X/Y   -> POVs 0 to 3, hundredths of a degree
//                                   clockwise from north (up), 0xFFFFFFFF
//                                   when centred
//   keys from BTN_JOYSTICK up, then BTN_MISC to BTN_JOYSTICK - 1
//                                -> buttons, in key-code order, at most 32
//
// Each axis, rotation and slider is rescaled from the range the node gives
// it (its absinfo) to the range its user asked for (0..65535 unless set);
// a value beyond the node's range is taken at its end.
//
// The reducer is pure: it takes the events a node gave and the whole state
// read back after the node dropped events (SYN_DROPPED), and never reads a
// node itself.
#include <linux/input.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace Qev::directx {

inline constexpr std::int32_t kJoystickButtons = 32;
inline constexpr std::int32_t kJoystickSliders = 2;
inline constexpr std::int32_t kJoystickPOVs = 4;
inline constexpr std::uint32_t kCentredPOV = 0xFFFFFFFFu;
inline constexpr std::int32_t kDefaultAxisMinimum = 0;
inline constexpr std::int32_t kDefaultAxisMaximum = 65535;

// The standard joystick record (80 bytes); a button is pressed when its byte
// has the top bit set.
struct JoystickState {
    std::int32_t x = 0, y = 0, z = 0;
    std::int32_t rx = 0, ry = 0, rz = 0;
    std::array<std::int32_t, kJoystickSliders> sliders{};
    std::array<std::uint32_t, kJoystickPOVs> povs{kCentredPOV, kCentredPOV, kCentredPOV, kCentredPOV};
    std::array<std::uint8_t, kJoystickButtons> buttons{};
};
static_assert(sizeof(JoystickState) == 80);

// The record's valued inputs, in its order.
enum class JoystickAxis : std::int32_t { kX, kY, kZ, kRx, kRy, kRz, kSlider0, kSlider1, kCount };

struct AxisRange {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
};

// What a node offers: its absolute axes with their ranges, its keys.
struct JoystickLayout {
    std::map<std::uint16_t, AxisRange> absolute;
    std::set<std::uint16_t> keys;
};

// A node's whole state, read back after a drop.
struct JoystickSnapshot {
    std::map<std::uint16_t, std::int32_t> absolute;
    std::set<std::uint16_t> pressed;
};

// The node's axis code of a record axis.
std::uint16_t AxisCode(JoystickAxis axis);

// The POV of a hat's x and y (each below, at or above its centre: -1, 0, 1).
std::uint32_t HatPOV(std::int32_t x, std::int32_t y);

// The value a raw reading in the node's range takes in the user's range,
// rounded to the nearest.
std::int32_t RescaleAxis(std::int32_t raw, AxisRange from, AxisRange to);

class JoystickReducer {
public:
    explicit JoystickReducer(const JoystickLayout& layout);

    bool HasAxis(JoystickAxis axis) const;
    std::int32_t SliderCount() const { return m_sliderCount; }
    std::int32_t POVCount() const { return m_povCount; }
    // At most kJoystickButtons.
    std::int32_t ButtonCount() const { return static_cast<std::int32_t>(m_buttons.size()); }
    // The key codes of the buttons, in button order.
    const std::vector<std::uint16_t>& ButtonCodes() const { return m_buttons; }

    void SetRange(JoystickAxis axis, AxisRange range);

    // Applies the events in order. After SYN_DROPPED the events up to the
    // next SYN_REPORT are discarded and the result is true: the caller reads
    // the node's whole state back and gives it to Resync.
    bool Apply(std::span<const input_event> events);
    void Resync(const JoystickSnapshot& snapshot);

    JoystickState State() const;

private:
    struct Valued {
        bool present = false;
        AxisRange node;
        AxisRange user{kDefaultAxisMinimum, kDefaultAxisMaximum};
        std::int32_t raw = 0;
    };
    struct Hat {
        std::optional<AxisRange> x, y;
        std::int32_t rawX = 0, rawY = 0;
    };

    void ApplyAbsolute(std::uint16_t code, std::int32_t value);
    void ApplyKey(std::uint16_t code, bool pressed);

    std::array<Valued, static_cast<std::size_t>(JoystickAxis::kCount)> m_axes;
    std::array<Hat, kJoystickPOVs> m_hats;
    std::int32_t m_sliderCount = 0;
    std::int32_t m_povCount = 0;
    // Which record slot each slider and POV fills (present ones, in order).
    std::vector<std::size_t> m_povSlots;
    std::vector<std::uint16_t> m_buttons;
    std::map<std::uint16_t, std::size_t> m_buttonOf;
    std::array<bool, kJoystickButtons> m_pressed{};
    bool m_dropping = false;
};

}  // namespace Qev::directx
