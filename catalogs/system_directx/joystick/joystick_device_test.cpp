// The joystick device over a bus of scripted controllers: opening by id, the
// getters' range checks, Update before Open and after Close, the first
// Update's acquisition, a drop read back, a failed reading, and an
// unplugged controller reopened a bounded number of times per Update with
// one report of its loss; the enumerator's listing and its range check.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalogs/system_directx/joystick/joystick_device.h"
#include "catalogs/system_directx/joystick/testing/fake_joystick_bus.h"
#include "kernel/objects/sdk_utilities.h"
#include "kernel/patch/counted.h"
#include "catalogs/system_directx/testing/failure_of.h"
#include "qev/IException.h"
#include "sdk/testing/catalog_kernel.h"

namespace joystick_device_test {

using namespace Qev;
using namespace Qev::directx;
using Qev::directx::testing::FailureOf;
using Qev::directx::testing::CFakeJoystickBus;
using Qev::directx::testing::Event;
using Qev::directx::testing::FakeController;

class JoystickDevice : public ::testing::Test {
protected:
    JoystickDevice() { MakeCreationContext(&context, &Qev::testing::Services(), nullptr); }
    counted<CJoystickDeviceImpl> Device(const std::string& id)
    {
        counted<CJoystickDeviceImpl> device(new CJoystickDeviceImpl(&context, bus));
        device->SetDeviceID(id.c_str());
        return device;
    }

    OBJECT_CREATIONCTX context;
    std::shared_ptr<CFakeJoystickBus> bus = std::make_shared<CFakeJoystickBus>(directx::testing::TestControllers());
};

TEST_F(JoystickDevice, AnIdThatIsNoGuidOrListsNoControllerFailsOpenWithTheInitialisationText)
{
    for (const std::string& id : {std::string(""), std::string("Fake pad"), std::string("{not a guid}"),
                                 JoystickID("/dev/input/by-id/usb-Absent-event-joystick")}) {
        SCOPED_TRACE(id);
        counted<CJoystickDeviceImpl> device = Device(id);
        EXPECT_EQ(FailureOf([&] { device->Open(); }), "Cannot initialize the joystick device.\n");
        device->Update();  // not open: reads nothing, throws nothing
        EXPECT_EQ(device->GetAxis(0), 0);
    }
}

TEST_F(JoystickDevice, OpenFindsTheInputsAndTheGettersCheckTheirIndexesAgainstTheCountsAndTheRecord)
{
    counted<CJoystickDeviceImpl> device = Device(bus->IDOf(0));
    device->Open();
    EXPECT_TRUE(device->HasAxis(0));
    EXPECT_TRUE(device->HasAxis(1));
    EXPECT_FALSE(device->HasAxis(2));
    EXPECT_FALSE(device->HasAxis(3));
    EXPECT_FALSE(device->HasAxis(-1));
    EXPECT_TRUE(device->HasAxisRotation(0));
    EXPECT_FALSE(device->HasAxisRotation(1));
    EXPECT_EQ(device->GetButtonCount(), 12);
    EXPECT_EQ(device->GetSliderCount(), 1);
    EXPECT_EQ(device->GetPOVCount(), 1);
    device->Update();
    EXPECT_EQ(device->GetPOV(0), 0xFFFFFFFFu);  // centred
    struct Case {
        std::function<void()> call;
        const char* failure;
    };
    const Case cases[] = {
        {[&] { device->GetAxis(3); }, "Wrong axis value.\n"},
        {[&] { device->GetAxis(-1); }, "Wrong axis value.\n"},
        {[&] { device->GetAxisRotation(3); }, "Wrong axis value.\n"},
        {[&] { device->GetButton(12); }, "The button index is out of range.\n"},
        {[&] { device->GetButton(-1); }, "The button index is out of range.\n"},
        {[&] { device->GetSlider(1); }, "The slider index is out of range.\n"},
        {[&] { device->GetPOV(1); }, "The POV index is out of range.\n"},
        {[&] { device->SetAxisRange(3, 0, 1); }, "Cannot set axis range.\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FailureOf(c.call), c.failure);
    EXPECT_EQ(FailureOf([&] { device->GetButton(11); }), "(no failure)");
}

TEST_F(JoystickDevice, IndexesThirtyTwoTwoAndFourThrowEvenOnAControllerOfMoreInputs)
{
    bus->With(0, [](FakeController& pad) {
        for (std::uint16_t b = 0; b < 40; ++b)
            pad.layout.keys.insert(std::uint16_t(BTN_TRIGGER_HAPPY1 + b));
        pad.layout.absolute[ABS_RUDDER] = {0, 255};
        for (std::uint16_t hat = 1; hat < 4; ++hat)
            pad.layout.absolute[std::uint16_t(ABS_HAT0X + 2 * hat)] = {-1, 1};
    });
    counted<CJoystickDeviceImpl> device = Device(bus->IDOf(0));
    device->Open();
    device->Update();
    EXPECT_EQ(device->GetButtonCount(), 32);
    EXPECT_EQ(device->GetSliderCount(), 2);
    EXPECT_EQ(device->GetPOVCount(), 4);
    EXPECT_EQ(FailureOf([&] { device->GetButton(31); }), "(no failure)");
    EXPECT_EQ(FailureOf([&] { device->GetButton(32); }), "The button index is out of range.\n");
    EXPECT_EQ(FailureOf([&] { device->GetSlider(2); }), "The slider index is out of range.\n");
    EXPECT_EQ(FailureOf([&] { device->GetPOV(4); }), "The POV index is out of range.\n");
}

TEST_F(JoystickDevice, TheFirstUpdateAcquiresTheWholeStateLaterOnesTheEventsAndADropReadsItBack)
{
    bus->With(0, [](FakeController& pad) {
        pad.state.absolute[ABS_X] = 32767;
        pad.state.pressed = {BTN_GAMEPAD};
    });
    counted<CJoystickDeviceImpl> device = Device(bus->IDOf(0));
    device->Open();
    device->SetAxisRange(0, -32768, 32767);
    device->SetAxisRange(1, -32768, 32767);
    EXPECT_EQ(device->GetAxis(0), 0);  // nothing read before the first Update
    device->Update();
    EXPECT_EQ(device->GetAxis(0), 32767);
    EXPECT_EQ(device->GetAxis(1), 0);
    EXPECT_EQ(device->GetAxisRotation(0), 0);  // 0 of 0..255 at the default range's start
    EXPECT_EQ(device->GetButton(0), 1);
    bus->With(0, [](FakeController& pad) {
        pad.queued = {Event(EV_ABS, ABS_Y, -32768), Event(EV_ABS, ABS_RX, 255), Event(EV_KEY, BTN_GAMEPAD, 0),
                      Event(EV_ABS, ABS_HAT0X, 1), Event(EV_ABS, ABS_HAT0Y, 1), Event(EV_SYN, SYN_REPORT, 0)};
    });
    // The getters give what the last Update read.
    EXPECT_EQ(device->GetAxis(1), 0);
    device->Update();
    EXPECT_EQ(device->GetAxis(1), -32768);
    EXPECT_EQ(device->GetAxisRotation(0), 65535);
    EXPECT_EQ(device->GetButton(0), 0);
    EXPECT_EQ(device->GetPOV(0), 13500u);
    bus->With(0, [](FakeController& pad) {
        pad.queued = {Event(EV_SYN, SYN_DROPPED, 0), Event(EV_ABS, ABS_X, 5)};
        pad.state.absolute[ABS_X] = -32768;
        pad.state.absolute[ABS_THROTTLE] = 1023;
        pad.state.pressed = {std::uint16_t(BTN_GAMEPAD + 3)};
    });
    device->Update();
    EXPECT_EQ(device->GetAxis(0), -32768);
    EXPECT_EQ(device->GetSlider(0), 65535);
    EXPECT_EQ(device->GetButton(3), 1);
    device->Close();
    bus->With(0, [](FakeController& pad) { pad.queued = {Event(EV_ABS, ABS_X, 0)}; });
    const int drains = bus->Controller(0).drains;
    device->Update();  // closed: reads nothing
    EXPECT_EQ(bus->Controller(0).drains, drains);
    EXPECT_EQ(device->GetAxis(0), -32768);
}

TEST_F(JoystickDevice, AFailedReadingReportsTheStateTextAndTheNextUpdateReadsAgain)
{
    counted<CJoystickDeviceImpl> device = Device(bus->IDOf(0));
    device->Open();
    device->Update();
    bus->With(0, [](FakeController& pad) { pad.failReads = true; });
    EXPECT_EQ(FailureOf([&] { device->Update(); }), "Cannot get the joystick state.\n");
    bus->With(0, [](FakeController& pad) {
        pad.failReads = false;
        pad.queued = {Event(EV_KEY, BTN_GAMEPAD, 1)};
    });
    device->Update();
    EXPECT_EQ(device->GetButton(0), 1);
}

TEST_F(JoystickDevice, AControllerThatStaysUnpluggedIsTriedABoundedNumberOfTimesPerUpdateAndItsLossReportedOnce)
{
    counted<CJoystickDeviceImpl> device = Device(bus->IDOf(0));
    device->Open();
    bus->With(0, [](FakeController& pad) { pad.queued = {Event(EV_KEY, BTN_GAMEPAD, 1)}; });
    device->Update();
    bus->With(0, [](FakeController& pad) { pad.plugged = false; });
    const int before = bus->Controller(0).openAttempts;
    EXPECT_EQ(FailureOf([&] { device->Update(); }), "Cannot get the joystick state.\n");
    EXPECT_EQ(bus->Controller(0).openAttempts - before, CJoystickDeviceImpl::kReopenTries);
    for (int update = 0; update < 5; ++update)
        EXPECT_EQ(FailureOf([&] { device->Update(); }), "(no failure)");
    EXPECT_EQ(bus->Controller(0).openAttempts - before, 6 * CJoystickDeviceImpl::kReopenTries);
    EXPECT_EQ(device->GetButton(0), 1);  // the last state kept
    // Plugged back: reopened and acquired afresh at the next Update, a later loss reported again.
    bus->With(0, [](FakeController& pad) {
        pad.plugged = true;
        pad.state.pressed = {};
        pad.state.absolute[ABS_X] = 32767;
    });
    device->Update();
    EXPECT_EQ(device->GetButton(0), 0);
    EXPECT_EQ(device->GetAxis(0), 65535);
    bus->With(0, [](FakeController& pad) { pad.plugged = false; });
    EXPECT_EQ(FailureOf([&] { device->Update(); }), "Cannot get the joystick state.\n");
}

TEST_F(JoystickDevice, TheEnumeratorListsThePluggedControllersByIdAndNameAndChecksItsIndexes)
{
    bus->With(1, [](FakeController& wheel) { wheel.plugged = false; });
    counted<CJoystickDeviceEnumeratorImpl> listing(new CJoystickDeviceEnumeratorImpl(&context, bus));
    ASSERT_EQ(listing->GetDeviceCount(), 1);
    EXPECT_EQ(std::string(listing->GetDeviceID(0)), bus->IDOf(0));
    EXPECT_EQ(std::string(listing->GetDeviceName(0)), "Fake pad");
    EXPECT_EQ(std::string(listing->GetDeviceID(0)).size(), 38u);
    EXPECT_EQ(FailureOf([&] { listing->GetDeviceID(1); }),
              "Error while accessing a collection.\nValid range index is [0-0]\nRequired index is 1.\n");
    EXPECT_EQ(FailureOf([&] { listing->GetDeviceName(-1); }),
              "Error while accessing a collection.\nValid range index is [0-0]\nRequired index is -1.\n");
    // The id of a path is the same in every run: upper-case, braced.
    EXPECT_EQ(JoystickID("/dev/input/event0"), JoystickID("/dev/input/event0"));
    EXPECT_NE(JoystickID("/dev/input/event0"), JoystickID("/dev/input/event1"));
    const std::string id = JoystickID("/dev/input/event0");
    EXPECT_EQ(id.front(), '{');
    EXPECT_EQ(id.find_first_of("abcdef"), std::string::npos);
}

TEST_F(JoystickDevice, TheMachinesBusListsNoControllerHereAndItsEnumeratorCountsNone)
{
    counted<CJoystickDeviceEnumeratorImpl> listing(new CJoystickDeviceEnumeratorImpl(&context));
    if (listing->GetDeviceCount() > 0)
        GTEST_SKIP() << "this machine has a game controller: " << listing->GetDeviceName(0);
    EXPECT_EQ(FailureOf([&] { listing->GetDeviceID(0); }),
              "Error while accessing a collection.\nValid range index is [0--1]\nRequired index is 0.\n");
    // A node that is not a character device is never opened (a FIFO would hold the open).
    EXPECT_EQ(OpenEvdevNode("/dev/null"), nullptr);
    EXPECT_EQ(OpenEvdevNode("/"), nullptr);
}

}  // namespace joystick_device_test
