// A catalog module for the tests of the tape recorder device, catalog
// "system": the device class "video_tape_recorder_device" and its
// enumerator, both over one fake tape bus (fake_tape_bus.h) that lists one
// deck, "Fake deck". A test in the same process reaches the bus through the
// module's export QevTestFakeTapeBus; one that runs the module in another
// process (a console) scripts the deck by the environment: the mode in
// QEV_FAKE_TAPE_MODE, the BCD timecode in hexadecimal in
// QEV_FAKE_TAPE_TIMECODE, and the file the bus logs its calls to in
// QEV_FAKE_TAPE_LOG.
#include <cstdlib>
#include <memory>

#include "catalogs/system_directx/vtr/testing/fake_tape_bus.h"
#include "catalogs/system_directx/vtr/video_tape_recorder_device.h"
#include "common/base/export.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/registrants.h"
#include "kernel/objects/sdk_utilities.h"

namespace {

using namespace Qev;
using Qev::directx::testing::CFakeTapeBus;

inline constexpr const char* kFakeDeckKey = "0800460000ABCDEF";

std::shared_ptr<CFakeTapeBus>& Bus()
{
    static std::shared_ptr<CFakeTapeBus> bus = [] {
        directx::testing::FakeDeck deck{kFakeDeckKey, "Fake deck"};
        if (const char* mode = std::getenv("QEV_FAKE_TAPE_MODE"))
            deck.mode = std::atoi(mode);
        if (const char* timecode = std::getenv("QEV_FAKE_TAPE_TIMECODE"))
            deck.timecode = static_cast<std::uint32_t>(std::strtoul(timecode, nullptr, 16));
        auto made = std::make_shared<CFakeTapeBus>(std::vector<directx::testing::FakeDeck>{deck});
        if (const char* log = std::getenv("QEV_FAKE_TAPE_LOG"))
            made->LogTo(log);
        return made;
    }();
    return bus;
}

IObject* CreateRecorder(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([&] { return new CVideoTapeRecorderDeviceImpl(context, Bus()); });
}
IObject* CreateRecorders(const OBJECT_CREATIONCTX* context)
{
    return RethrowStdExceptions([&] { return new CVideoTapeRecorderDeviceEnumeratorImpl(context, Bus()); });
}

catalog_class_registrant g_catalog = catalog_class_registrant("system")
    .add_language(1033).name("System (fake tape bus)").description("Tape recorders on a fake bus").registrant();
company_registrant g_company = company_registrant("fake_tape_company")
    .add_language(1033).name("Fake tapes").description("Makes fake tape decks").registrant();
licence_registrant g_licence = licence_registrant("fake_tape_licence")
    .add_language(1033).name("Fake tape licence").description("For tests").registrant();

device_class_registrant g_recorder = device_class_registrant("video_tape_recorder_device")
    .add_language(1033).name("VideoTapeRecorderDevice").description("The device over a fake tape bus").registrant()
    .companies().add("fake_tape_company").this_class_ref()
    .licences().add("fake_tape_licence").this_class_ref()
    .factory(&CreateRecorder);
device_enumerator_class_registrant g_recorders = device_enumerator_class_registrant("video_tape_recorder_device")
    .add_language(1033).name("Video tape recorders").registrant()
    .flag(true)
    .factory(&CreateRecorders);

}  // namespace

extern "C" QEV_EXPORT Qev::directx::testing::CFakeTapeBus* QevTestFakeTapeBus()
{
    return Bus().get();
}
