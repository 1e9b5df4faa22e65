// A catalog module for the file player's tests, catalog "system": the device
// class "dshow_file_player_device" and its enumerator (shared devices) over
// one set of virtual outputs (virtual_output.h), and the FilePlayer block. A
// test in the same process reaches the outputs through the module's export
// QevTestVirtualOutputs.
#include <memory>

#include "catalogs/system_directx/player/file_player_block.h"
#include "catalogs/system_directx/player/file_player_device.h"
#include "catalogs/system_directx/player/testing/virtual_output.h"
#include "common/base/export.h"
#include "kernel/objects/registrants.h"
#include "kernel/objects/sdk_utilities.h"
#include "sdk/catalog_module.h"

namespace {

using namespace Qev;
using Qev::directx::testing::CVirtualOutputs;

std::shared_ptr<CVirtualOutputs>& Outputs()
{
    static std::shared_ptr<CVirtualOutputs> outputs = std::make_shared<CVirtualOutputs>();
    return outputs;
}

IObject* CreatePlayer(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([&] { return new CDShowFilePlayerDeviceImpl(context, Outputs()); });
}
IObject* CreatePlayers(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([&] { return new CDShowFilePlayerDeviceEnumeratorImpl(context, Outputs()); });
}

catalog_class_registrant g_catalog = catalog_class_registrant("system")
    .add_language(1033).name("System (virtual outputs)").description("File players on virtual outputs").registrant();
company_registrant g_company = company_registrant("fake_player_company")
    .add_language(1033).name("Fake players").description("Makes virtual outputs").registrant();
licence_registrant g_licence = licence_registrant("fake_player_licence")
    .add_language(1033).name("Fake player licence").description("For tests").registrant();

device_class_registrant g_player = device_class_registrant("dshow_file_player_device")
    .add_language(1033).name("DShowFilePlayerDevice").description("The device over virtual outputs").registrant()
    .companies().add("fake_player_company").this_class_ref()
    .licences().add("fake_player_licence").this_class_ref()
    .factory(&CreatePlayer);
device_enumerator_class_registrant g_players = device_enumerator_class_registrant("dshow_file_player_device")
    .add_language(1033).name("File players").registrant()
    .flag(true)
    .factory(&CreatePlayers);
block_class_registrant g_block = block_class_registrant("file_player")
    .add_language(1033).name("FilePlayer").description("This block plays the given file on the given output device.")
        .library("Audio.Output").registrant()
    .companies().add("fake_player_company").this_class_ref()
    .licences().add("fake_player_licence").this_class_ref()
    .factory(&CreateClassInstance<CFilePlayer>);

}  // namespace

extern "C" QEV_EXPORT Qev::directx::testing::CVirtualOutputs* QevTestVirtualOutputs()
{
    return Outputs().get();
}
