// A catalog module for the SI-1280 block's tests in the kernel library,
// catalog "si_fixture": "ScriptedSI-1280", the SI-1280 block over the camera
// library table that the test installs through the export below (the
// module's own copy of the layer, which the block of this module reads).
#include <memory>

#include "catalogs/silicon_imaging/si1280_driver.h"
#include "catalogs/silicon_imaging/si1280_messages.h"
#include "catalogs/silicon_imaging/siusb_calls.h"
#include "common/base/export.h"
#include "kernel/objects/registrants.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

__attribute__((constructor(102))) void StartModule()
{
    RegisterModuleStringTable(&silicon_imaging::LookUpSiliconImagingMessage);
}

catalog_class_registrant g_catalog = catalog_class_registrant("si_fixture")
    .add_language(1033).name("SI fixture").description("The SI-1280 block over a scripted camera library")
    .registrant();

block_class_registrant g_block = block_class_registrant("ScriptedSI-1280")
    .add_language(1033).name("ScriptedSI-1280").description("SI-1280 over the scripted camera library")
    .library("Fixture")
    .registrant()
    .factory(&CreateClassInstance<CSI_1280Driver>);

}  // namespace

// The table the module's blocks use from their next Init (null: choose again).
extern "C" QEV_EXPORT void SiFixture_InstallCalls(const std::shared_ptr<const Qev::silicon_imaging::SiusbCalls>* calls)
{
    Qev::silicon_imaging::InstallCalls(calls ? *calls : nullptr);
}
