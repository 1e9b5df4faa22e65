#pragma once
// A bus of scripted controllers for the joystick tests: each has a layout,
// a queue of events its node gives at the next drain, and a whole state read
// back on a snapshot. A controller can be unplugged (its node reports it gone
// and the bus no longer opens it) and plugged back; the bus counts its opens
// and drains, and logs each drain to a file when asked (one line of the
// monotonic clock's microseconds each).
#include <linux/input.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/system_directx/joystick/joystick_node.h"

namespace Qev::directx::testing {

struct FakeController {
    std::string path;
    std::string name;
    JoystickLayout layout;
    JoystickSnapshot state;
    std::vector<input_event> queued;
    bool plugged = true;
    bool failReads = false;
    int opens = 0;
    int drains = 0;
    int openAttempts = 0;
};

inline input_event Event(std::uint16_t type, std::uint16_t code, std::int32_t value)
{
    input_event event{};
    event.type = type;
    event.code = code;
    event.value = value;
    return event;
}

class CFakeJoystickBus final : public IJoystickBus, public std::enable_shared_from_this<CFakeJoystickBus> {
public:
    explicit CFakeJoystickBus(std::vector<FakeController> controllers) : m_controllers(std::move(controllers)) {}

    void LogDrainsTo(const std::string& path) { m_log.open(path, std::ios::app); }

    // Changes a controller under the bus's lock.
    template <class F>
    void With(std::size_t index, F&& change)
    {
        std::lock_guard lock(m_lock);
        change(m_controllers.at(index));
    }
    FakeController Controller(std::size_t index)
    {
        std::lock_guard lock(m_lock);
        return m_controllers.at(index);
    }
    std::string IDOf(std::size_t index) { return JoystickID(Controller(index).path); }

    std::vector<ListedJoystick> List() override
    {
        std::lock_guard lock(m_lock);
        std::vector<ListedJoystick> listed;
        for (const FakeController& controller : m_controllers)
            if (controller.plugged)
                listed.push_back({JoystickID(controller.path), controller.name, controller.path});
        return listed;
    }

    std::unique_ptr<IJoystickNode> Open(const std::string& id) override
    {
        std::lock_guard lock(m_lock);
        for (std::size_t i = 0; i < m_controllers.size(); ++i) {
            FakeController& controller = m_controllers[i];
            if (JoystickID(controller.path) != id)
                continue;
            ++controller.openAttempts;
            if (!controller.plugged)
                return nullptr;
            ++controller.opens;
            return std::make_unique<Node>(shared_from_this(), i, controller.layout);
        }
        return nullptr;
    }

private:
    class Node final : public IJoystickNode {
    public:
        Node(std::shared_ptr<CFakeJoystickBus> bus, std::size_t index, JoystickLayout layout)
            : m_bus(std::move(bus)), m_index(index), m_layout(std::move(layout))
        {
        }
        const JoystickLayout& Layout() const override { return m_layout; }
        NodeRead Drain(std::vector<input_event>& events) override
        {
            std::lock_guard lock(m_bus->m_lock);
            FakeController& controller = m_bus->m_controllers[m_index];
            ++controller.drains;
            if (m_bus->m_log.is_open())
                m_bus->m_log << std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count()
                             << std::endl;
            if (!controller.plugged)
                return NodeRead::kGone;
            if (controller.failReads)
                return NodeRead::kFailed;
            events.insert(events.end(), controller.queued.begin(), controller.queued.end());
            controller.queued.clear();
            return NodeRead::kDrained;
        }
        bool Snapshot(JoystickSnapshot& snapshot) override
        {
            std::lock_guard lock(m_bus->m_lock);
            const FakeController& controller = m_bus->m_controllers[m_index];
            if (!controller.plugged)
                return false;
            snapshot = controller.state;
            return true;
        }

    private:
        std::shared_ptr<CFakeJoystickBus> m_bus;
        std::size_t m_index;
        JoystickLayout m_layout;
    };

    std::mutex m_lock;
    std::vector<FakeController> m_controllers;
    std::ofstream m_log;
};

// The controllers of the tests' module, in its listing order:
//   0 "Fake pad": x, y (no z) of -32768..32767, rotation about x of 0..255,
//     a throttle of 0..1023, hat 0, and 12 buttons
//   1 "Fake wheel": x of 0..255 alone, no buttons
inline std::vector<FakeController> TestControllers()
{
    FakeController pad;
    pad.path = "/dev/input/by-id/usb-Fake_Pad-event-joystick";
    pad.name = "Fake pad";
    pad.layout.absolute = {{ABS_X, {-32768, 32767}},   {ABS_Y, {-32768, 32767}}, {ABS_RX, {0, 255}},
                           {ABS_THROTTLE, {0, 1023}}, {ABS_HAT0X, {-1, 1}},     {ABS_HAT0Y, {-1, 1}}};
    for (std::uint16_t b = 0; b < 12; ++b)
        pad.layout.keys.insert(std::uint16_t(BTN_GAMEPAD + b));
    pad.state.absolute = {{ABS_X, 0}, {ABS_Y, 0}, {ABS_RX, 0}, {ABS_THROTTLE, 0}, {ABS_HAT0X, 0}, {ABS_HAT0Y, 0}};
    FakeController wheel;
    wheel.path = "/dev/input/by-id/usb-Fake_Wheel-event-joystick";
    wheel.name = "Fake wheel";
    wheel.layout.absolute = {{ABS_X, {0, 255}}};
    wheel.state.absolute = {{ABS_X, 128}};
    return {pad, wheel};
}

}  // namespace Qev::directx::testing
