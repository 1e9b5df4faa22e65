#pragma once
// The joystick device ("joystick_device") and its enumerator, over a bus of
// controllers (joystick_node.h): the machine's, or one a test gives.
//
// Open parses the device id as a GUID text and opens the controller listed
// under it, reading which axes, rotations, sliders, hats and buttons it has
// (the counts capped at the state record's 2 sliders, 4 POVs and 32
// buttons). The first Update acquires it (its whole state read), every
// Update then drains the events queued on its node without waiting and
// reads its whole state back after a drop. An unplugged controller is
// reopened at most kReopenTries times per Update; when it stays away the
// first such Update reports the loss ("Cannot get the joystick state.\n")
// and later ones return quietly with the last state, until it comes back.
// The getters give what the last Update read. Update before Open or after
// Close reads nothing.
//
// The enumerator lists the controllers attached when it is made.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/system_directx/joystick/joystick_node.h"
#include "catalogs/system_directx/joystick/joystick_state.h"
#include "kernel/objects/object_impl.h"
#include "qev/IJoystickDevice.h"
#include "sdk/catalog_device.h"

namespace Qev {

class CJoystickDeviceImpl final : public CDeviceImpl<IJoystickDevice> {
public:
    static constexpr int kReopenTries = 3;

    explicit CJoystickDeviceImpl(const OBJECT_CREATIONCTX* context);
    CJoystickDeviceImpl(const OBJECT_CREATIONCTX* context, std::shared_ptr<directx::IJoystickBus> bus);
    ~CJoystickDeviceImpl() override;

    void Open() override;
    void Close() override;
    bool HasAxis(std::int32_t axis) override;
    bool HasAxisRotation(std::int32_t axis) override;
    std::int32_t GetPOVCount() override { return m_povCount; }
    std::int32_t GetSliderCount() override { return m_sliderCount; }
    std::int32_t GetButtonCount() override { return m_buttonCount; }
    void SetAxisRange(std::int32_t axis, std::int32_t minimum, std::int32_t maximum) override;
    void Update() override;
    std::int32_t GetAxis(std::int32_t axis) override;
    std::int32_t GetAxisRotation(std::int32_t axis) override;
    std::int32_t GetButton(std::int32_t button) override;
    std::int32_t GetSlider(std::int32_t slider) override;
    std::uint32_t GetPOV(std::int32_t pov) override;

private:
    bool Reopen();
    void Acquire();
    void ReportLoss();

    std::shared_ptr<directx::IJoystickBus> m_bus;
    std::unique_ptr<directx::IJoystickNode> m_node;
    std::optional<directx::JoystickReducer> m_reducer;
    std::vector<directx::AxisRange> m_ranges;  // the user's ranges, by record axis
    std::vector<input_event> m_events;
    directx::JoystickState m_state;
    bool m_open = false;
    bool m_acquired = false;
    bool m_lossReported = false;
    bool m_axes[3] = {};
    bool m_rotations[3] = {};
    std::int32_t m_sliderCount = 0;
    std::int32_t m_povCount = 0;
    std::int32_t m_buttonCount = 0;
};

class CJoystickDeviceEnumeratorImpl final : public CObjectImpl<IDeviceEnumerator, IDeviceClass> {
public:
    explicit CJoystickDeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context);
    CJoystickDeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context, const std::shared_ptr<directx::IJoystickBus>& bus);

    std::int32_t GetDeviceCount() override;
    const char* GetDeviceID(std::int32_t index) override;
    const char* GetDeviceName(std::int32_t index) override;

private:
    const directx::ListedJoystick& At(std::int32_t index) const;

    std::vector<directx::ListedJoystick> m_listed;
};

}  // namespace Qev
