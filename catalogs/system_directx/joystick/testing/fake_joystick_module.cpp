// A catalog module for the joystick tests, catalog "system": the device
// class "joystick_device" and its enumerator over one bus of scripted
// controllers (fake_joystick_bus.h, TestControllers), and the Joystick block.
// A test in the same process reaches the bus through the module's export
// QevTestFakeJoystickBus; one that runs the module in another process (a
// console) has each drain logged to the file named by QEV_FAKE_JOYSTICK_LOG.
#include <cstdlib>
#include <memory>

#include "catalogs/system_directx/joystick/joystick_block.h"
#include "catalogs/system_directx/joystick/joystick_device.h"
#include "catalogs/system_directx/joystick/testing/fake_joystick_bus.h"
#include "common/base/export.h"
#include "kernel/objects/registrants.h"
#include "kernel/objects/sdk_utilities.h"
#include "sdk/catalog_module.h"

namespace {

using namespace Qev;
using Qev::directx::testing::CFakeJoystickBus;

std::shared_ptr<CFakeJoystickBus>& Bus()
{
    static std::shared_ptr<CFakeJoystickBus> bus = [] {
        auto made = std::make_shared<CFakeJoystickBus>(directx::testing::TestControllers());
        if (const char* log = std::getenv("QEV_FAKE_JOYSTICK_LOG"))
            made->LogDrainsTo(log);
        return made;
    }();
    return bus;
}

IObject* CreateJoystick(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([&] { return new CJoystickDeviceImpl(context, Bus()); });
}
IObject* CreateJoysticks(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([&] { return new CJoystickDeviceEnumeratorImpl(context, Bus()); });
}

catalog_class_registrant g_catalog = catalog_class_registrant("system")
    .add_language(1033).name("System (fake controllers)").description("Joysticks on a fake bus").registrant();
company_registrant g_company = company_registrant("fake_joystick_company")
    .add_language(1033).name("Fake joysticks").description("Makes fake controllers").registrant();
licence_registrant g_licence = licence_registrant("fake_joystick_licence")
    .add_language(1033).name("Fake joystick licence").description("For tests").registrant();

device_class_registrant g_joystick = device_class_registrant("joystick_device")
    .add_language(1033).name("Joystick device").description("The device over a fake bus").registrant()
    .companies().add("fake_joystick_company").this_class_ref()
    .licences().add("fake_joystick_licence").this_class_ref()
    .factory(&CreateJoystick);
device_enumerator_class_registrant g_joysticks = device_enumerator_class_registrant("joystick_device")
    .add_language(1033).name("Joysticks").registrant()
    .factory(&CreateJoysticks);
block_class_registrant g_block = block_class_registrant("Joystick")
    .add_language(1033).name("Joystick").description("This block retrives data from a joystick device.")
        .library("Peripherals.Joystick").registrant()
    .companies().add("fake_joystick_company").this_class_ref()
    .licences().add("fake_joystick_licence").this_class_ref()
    .factory(&CreateClassInstance<CJoystickImpl>);

}  // namespace

extern "C" QEV_EXPORT Qev::directx::testing::CFakeJoystickBus* QevTestFakeJoystickBus()
{
    return Bus().get();
}
