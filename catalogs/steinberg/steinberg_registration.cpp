// The registration of the module QevSteinberg, of the older kind: the
// catalog "Steinberg" (built by the module itself, catalog/steinberg_catalog.h)
// with its signatures in English and Italian, the ASIO device class
// "asio_device" with its shared-instance enumerator, the blocks "asio_input"
// and "asio_output" (English only), the company, the authors and the
// licence, and the bitmaps. The device, its drivers (libjack) and the blocks
// are in the implementation part (QevSteinberg_impl.so), loaded with the
// first block, device or enumerator made.
#include <array>
#include <cstdint>
#include <utility>

#include "catalogs/steinberg/blocks/asio_input.h"
#include "catalogs/steinberg/blocks/asio_output.h"
#include "catalogs/steinberg/catalog/steinberg_catalog.h"
#include "catalogs/steinberg/device/asio_device.h"
#include "catalogs/steinberg/device/asio_device_enumerator.h"
#include "kernel/objects/registrants.h"
#include "sdk/catalog_factory.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;
using namespace Qev::steinberg;

constexpr std::int32_t kEnglish = 1033;
constexpr std::int32_t kItalian = 1040;
constexpr const char* kDeviceClassID = "asio_device";
constexpr const char* kCompany = "sorvel";
constexpr const char* kLicence = "dedo_rerover";
constexpr const char* kDeviceAuthor = "asio_device_author";
constexpr const char* kBlocksAuthor = "asio_blocks_author";
constexpr std::uint32_t kInputBitmap = 104;
constexpr std::uint32_t kOutputBitmap = 105;

constexpr ModuleIcon kIcons[] = {
    {kCatalogBitmap, 16, 16, 24, icon_colours::kOrange},
    {kInputBitmap, 16, 16, 24, icon_colours::kGreen},
    {kOutputBitmap, 16, 16, 24, icon_colours::kBlue},
    {kVstClassBitmap, 16, 16, 24, icon_colours::kViolet},
    {kVstHostBitmap, 16, 16, 24, kVstHostBackground},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

catalog_class_registrant g_signature = catalog_class_registrant(kCatalogID)
    .add_language(kEnglish).name("Steinberg").description("Steinberg Catalog").bitmap(kCatalogBitmap).registrant()
    .add_language(kItalian).name("Steinberg").description("Catalogo Steinberg").bitmap(kCatalogBitmap).registrant();

catalog_factory_registrant g_catalog(kCatalogID, &CreateSteinbergCatalog);

device_class_registrant g_device = device_class_registrant(kDeviceClassID)
    .add_language(kEnglish).name("ASIO device").description("Audio device with Steinberg's ASIO drivers").registrant()
    .add_language(kItalian).name("Dispositivo ASIO").description("Scheda audio con driver ASIO").registrant()
    .authors().add(kDeviceAuthor).this_class_ref()
    .licences().add(kLicence).this_class_ref()
    .companies().add(kCompany).this_class_ref()
    .factory(&CreateClassInstance<CASIODeviceImpl>);

device_enumerator_class_registrant g_devices = device_enumerator_class_registrant(kDeviceClassID)
    .flag(true)
    .factory(&CreateClassInstance<CASIODeviceEnumeratorImpl>);

template <class T>
block_class_registrant MakeBlockRegistrant(const char* id, const char* name, const char* description,
                                           const char* library, std::uint32_t bitmap)
{
    block_class_registrant registrant(id);
    // English only: the Italian signature holds no block.
    registrant.language_fallback(false);
    registrant.add_language(kEnglish).name(name).description(description).library(library).bitmap(bitmap);
    registrant.authors().add(kDeviceAuthor);
    registrant.authors().add(kBlocksAuthor);
    registrant.companies().add(kCompany);
    registrant.licences().add(kLicence);
    return std::move(registrant.factory(&CreateClassInstance<T>));
}

block_class_registrant g_input = MakeBlockRegistrant<CASIOInputImpl>(
    kInputClassID, "ASIOInput", "Records an audio stream using Steinberg's ASIO", "Audio.Input", kInputBitmap);
block_class_registrant g_output = MakeBlockRegistrant<CASIOOutputImpl>(
    kOutputClassID, "ASIOOutput", "Renders an audio stream using Steinberg's ASIO", "Audio.Output", kOutputBitmap);

company_registrant g_company = company_registrant(kCompany)
    .add_language(kEnglish).name("Sorvel Lab, Department of Informatics, University of Castelvario")
        .description("Sorvel Lab, Department of Informatics, University of Castelvario")
        .details("Sorvel Lab\nVia dei Tessitori 14\n16128 Castelvario\nItaly\nhttps://sorvel-lab.example")
        .registrant()
    .add_language(kItalian).name("Sorvel Lab, Dipartimento di Informatica, Università di Castelvario")
        .description("Sorvel Lab, Dipartimento di Informatica, Università di Castelvario")
        .details("Sorvel Lab\nVia dei Tessitori 14\n16128 Castelvario\nItalia\nhttps://sorvel-lab.example")
        .registrant();

author_registrant g_deviceAuthor = author_registrant(kDeviceAuthor)
    .add_language(kEnglish).name("Sorvel audio team")
        .description("<a href=\"mailto:audio@sorvel-lab.example\">audio@sorvel-lab.example</a>").registrant()
    .add_language(kItalian).name("Gruppo audio Sorvel")
        .description("<a href=\"mailto:audio@sorvel-lab.example\">audio@sorvel-lab.example</a>").registrant();

author_registrant g_blocksAuthor = author_registrant(kBlocksAuthor)
    .add_language(kEnglish).name("Sorvel streaming team")
        .description("<a href=\"mailto:streaming@sorvel-lab.example\">streaming@sorvel-lab.example</a>").registrant()
    .add_language(kItalian).name("Gruppo streaming Sorvel")
        .description("<a href=\"mailto:streaming@sorvel-lab.example\">streaming@sorvel-lab.example</a>").registrant();

licence_registrant g_licence = licence_registrant(kLicence)
    .add_language(kEnglish).name("license")
        .description("This software may be used, copied and redistributed, with or without modification, under "
                     "the terms of the licence that comes with Qevra.")
        .registrant()
    .add_language(kItalian).name("licenza")
        .description("Questo software può essere usato, copiato e ridistribuito, con o senza modifiche, secondo i "
                     "termini della licenza che accompagna Qevra.")
        .registrant();

}  // namespace
