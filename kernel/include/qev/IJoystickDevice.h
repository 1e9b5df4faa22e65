#pragma once
// A game controller (joystick, gamepad, wheel) reached as a device of the
// class ("system", "joystick_device"). The caller opens it, then per reading
// calls Update and any of the getters, which give what the last Update read,
// and finally closes it. Axis indexes are 0 for X, 1 for Y and 2 for Z (for
// rotations: about X, Y and Z). Operations in slot order after those of
// IDevice.
#include <cstdint>

#include "qev/IDevice.h"

namespace Qev {

class QEV_EXPORT IJoystickDevice : public IDevice {
public:
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool HasAxis(std::int32_t axis) = 0;
    virtual bool HasAxisRotation(std::int32_t axis) = 0;
    virtual std::int32_t GetPOVCount() = 0;
    virtual std::int32_t GetSliderCount() = 0;
    virtual std::int32_t GetButtonCount() = 0;
    // The values the axis (0 to 2) reads from the next Update on.
    virtual void SetAxisRange(std::int32_t axis, std::int32_t minimum, std::int32_t maximum) = 0;
    // Reads the controller's whole state; nothing while the device is closed.
    virtual void Update() = 0;
    virtual std::int32_t GetAxis(std::int32_t axis) = 0;
    virtual std::int32_t GetAxisRotation(std::int32_t axis) = 0;
    // 0 or 1.
    virtual std::int32_t GetButton(std::int32_t button) = 0;
    virtual std::int32_t GetSlider(std::int32_t slider) = 0;
    // Hundredths of a degree clockwise from north; 0xFFFFFFFF when centred.
    virtual std::uint32_t GetPOV(std::int32_t pov) = 0;

protected:
    ~IJoystickDevice() = default;
};

}  // namespace Qev
