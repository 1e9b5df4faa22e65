#include "catalogs/system_directx/joystick/joystick_state.h"

#include <algorithm>
#include <cmath>

namespace Qev::directx {

namespace {

constexpr std::uint16_t kAxisCodes[] = {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_THROTTLE, ABS_RUDDER};
static_assert(std::size(kAxisCodes) == static_cast<std::size_t>(JoystickAxis::kCount));

// The hats' x codes; each y code follows its x.
constexpr std::uint16_t kHatCodes[kJoystickPOVs] = {ABS_HAT0X, ABS_HAT1X, ABS_HAT2X, ABS_HAT3X};

// POVs of the eight directions, by (y + 1) * 3 + (x + 1).
constexpr std::uint32_t kDirections[9] = {31500, 0, 4500, 27000, kCentredPOV, 9000, 22500, 18000, 13500};

std::int32_t Side(std::int32_t raw, const std::optional<AxisRange>& range)
{
    if (!range)
        return 0;
    // Twice the centre, so that an odd range keeps its middle exactly.
    const std::int64_t doubled = std::int64_t(raw) * 2;
    const std::int64_t centre = std::int64_t(range->minimum) + range->maximum;
    return doubled < centre ? -1 : (doubled > centre ? 1 : 0);
}

}  // namespace

std::uint16_t AxisCode(JoystickAxis axis) { return kAxisCodes[static_cast<std::size_t>(axis)]; }

std::uint32_t HatPOV(std::int32_t x, std::int32_t y)
{
    x = std::clamp(x, -1, 1);
    y = std::clamp(y, -1, 1);
    return kDirections[(y + 1) * 3 + (x + 1)];
}

std::int32_t RescaleAxis(std::int32_t raw, AxisRange from, AxisRange to)
{
    const std::int64_t low = std::min(from.minimum, from.maximum);
    const std::int64_t high = std::max(from.minimum, from.maximum);
    if (high == low)
        return static_cast<std::int32_t>((std::int64_t(to.minimum) + to.maximum) / 2);
    const std::int64_t taken = std::clamp<std::int64_t>(raw, low, high);
    const double span = double(std::int64_t(to.maximum) - to.minimum);
    const double scaled = double(to.minimum) + double(taken - low) * span / double(high - low);
    return static_cast<std::int32_t>(std::llround(scaled));
}

JoystickReducer::JoystickReducer(const JoystickLayout& layout)
{
    for (std::size_t a = 0; a < m_axes.size(); ++a) {
        const auto found = layout.absolute.find(kAxisCodes[a]);
        if (found == layout.absolute.end())
            continue;
        m_axes[a].present = true;
        m_axes[a].node = found->second;
    }
    m_sliderCount = std::int32_t(m_axes[std::size_t(JoystickAxis::kSlider0)].present) +
                    std::int32_t(m_axes[std::size_t(JoystickAxis::kSlider1)].present);
    for (std::size_t h = 0; h < m_hats.size(); ++h) {
        const auto x = layout.absolute.find(kHatCodes[h]);
        const auto y = layout.absolute.find(std::uint16_t(kHatCodes[h] + 1));
        if (x != layout.absolute.end())
            m_hats[h].x = x->second;
        if (y != layout.absolute.end())
            m_hats[h].y = y->second;
        if (m_hats[h].x || m_hats[h].y)
            m_povSlots.push_back(h);
    }
    m_povCount = static_cast<std::int32_t>(m_povSlots.size());
    // Joystick and gamepad keys first, then the miscellaneous buttons.
    for (std::uint16_t code : layout.keys)
        if (code >= BTN_JOYSTICK)
            m_buttons.push_back(code);
    for (std::uint16_t code : layout.keys)
        if (code >= BTN_MISC && code < BTN_JOYSTICK)
            m_buttons.push_back(code);
    if (m_buttons.size() > std::size_t(kJoystickButtons))
        m_buttons.resize(kJoystickButtons);
    for (std::size_t b = 0; b < m_buttons.size(); ++b)
        m_buttonOf[m_buttons[b]] = b;
}

bool JoystickReducer::HasAxis(JoystickAxis axis) const { return m_axes[static_cast<std::size_t>(axis)].present; }

void JoystickReducer::SetRange(JoystickAxis axis, AxisRange range) { m_axes[static_cast<std::size_t>(axis)].user = range; }

bool JoystickReducer::Apply(std::span<const input_event> events)
{
    bool resync = false;
    for (const input_event& event : events) {
        if (event.type == EV_SYN && event.code == SYN_DROPPED) {
            m_dropping = true;
            resync = true;
            continue;
        }
        if (m_dropping) {
            if (event.type == EV_SYN && event.code == SYN_REPORT)
                m_dropping = false;
            continue;
        }
        if (event.type == EV_ABS)
            ApplyAbsolute(event.code, event.value);
        else if (event.type == EV_KEY)
            ApplyKey(event.code, event.value != 0);
    }
    return resync;
}

void JoystickReducer::Resync(const JoystickSnapshot& snapshot)
{
    for (const auto& [code, value] : snapshot.absolute)
        ApplyAbsolute(code, value);
    m_pressed = {};
    for (std::uint16_t code : snapshot.pressed)
        ApplyKey(code, true);
    m_dropping = false;
}

void JoystickReducer::ApplyAbsolute(std::uint16_t code, std::int32_t value)
{
    for (std::size_t a = 0; a < m_axes.size(); ++a)
        if (kAxisCodes[a] == code) {
            m_axes[a].raw = value;
            return;
        }
    if (code < ABS_HAT0X || code > ABS_HAT3Y)
        return;
    Hat& hat = m_hats[(code - ABS_HAT0X) / 2];
    ((code - ABS_HAT0X) % 2 == 0 ? hat.rawX : hat.rawY) = value;
}

void JoystickReducer::ApplyKey(std::uint16_t code, bool pressed)
{
    const auto found = m_buttonOf.find(code);
    if (found != m_buttonOf.end())
        m_pressed[found->second] = pressed;
}

JoystickState JoystickReducer::State() const
{
    JoystickState state;
    auto value = [&](JoystickAxis axis) {
        const Valued& valued = m_axes[static_cast<std::size_t>(axis)];
        return valued.present ? RescaleAxis(valued.raw, valued.node, valued.user) : 0;
    };
    state.x = value(JoystickAxis::kX);
    state.y = value(JoystickAxis::kY);
    state.z = value(JoystickAxis::kZ);
    state.rx = value(JoystickAxis::kRx);
    state.ry = value(JoystickAxis::kRy);
    state.rz = value(JoystickAxis::kRz);
    std::size_t slider = 0;
    for (JoystickAxis axis : {JoystickAxis::kSlider0, JoystickAxis::kSlider1})
        if (HasAxis(axis))
            state.sliders[slider++] = value(axis);
    for (std::size_t p = 0; p < m_povSlots.size(); ++p) {
        const Hat& hat = m_hats[m_povSlots[p]];
        state.povs[p] = HatPOV(Side(hat.rawX, hat.x), Side(hat.rawY, hat.y));
    }
    for (std::size_t b = 0; b < m_buttons.size(); ++b)
        state.buttons[b] = m_pressed[b] ? 0x80 : 0;
    return state;
}

}  // namespace Qev::directx
