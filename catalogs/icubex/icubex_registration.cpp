// The registration of the module QevICubeX, catalog "icubex", in English and
// in this order: the block MicroDig, the catalog, the company "sorvel", the
// two authors and the partner company; the licence the block names. The
// module needs no vendor library: it reaches the device through a serial
// port. Bitmaps: 101 the catalog's, 102 and 103 the block's (connected and
// disconnected).
#include <array>
#include <cstdint>

#include "catalogs/icubex/micro_dig.h"
#include "kernel/objects/registrants.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr std::int32_t kEnglish = 1033;
constexpr const char* kCatalogID = "icubex";
constexpr const char* kSorvel = "sorvel";
constexpr const char* kPartner = "icubex_partner";
constexpr const char* kFirstAuthor = "icubex_developer_1";
constexpr const char* kSecondAuthor = "icubex_developer_2";
constexpr const char* kLicence = "license";
constexpr const char* kLibrary = "Peripherals.Accelerometer.Input.Wi-MicroDig";

constexpr std::uint32_t kCatalogBitmap = 101;
constexpr std::array<std::uint8_t, 3> kRed = {0x50, 0x50, 0xD0};
constexpr ModuleIcon kIcons[] = {
    {kCatalogBitmap, 130, 40, 24, icon_colours::kOrange},
    {icubex::kConnectedBitmap, 48, 48, 24, icon_colours::kGreen},
    {icubex::kDisconnectedBitmap, 48, 48, 24, kRed},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

block_class_registrant MakeMicroDigRegistrant()
{
    block_class_registrant registrant("MicroDig");
    registrant.add_language(kEnglish)
        .name("MicroDig")
        .description("The block parses microDig data and controls the unit.")
        .library(kLibrary)
        .bitmap(icubex::kConnectedBitmap);
    registrant.authors().add(kFirstAuthor).add(kSecondAuthor);
    registrant.companies().add(kPartner).add(kSorvel);
    registrant.licences().add(kLicence);
    return std::move(registrant.factory(&CreateClassInstance<icubex::CmicroDig>));
}

block_class_registrant g_microDig = MakeMicroDigRegistrant();

catalog_class_registrant g_catalog = catalog_class_registrant(kCatalogID)
    .add_language(kEnglish).name("ICube-X").description("This catalog contains support for ICubeX sensors.")
        .bitmap(kCatalogBitmap).registrant();

company_registrant g_sorvel = company_registrant(kSorvel)
    .add_language(kEnglish).name("Sorvel Lab")
        .description("https://www.sorvel-lab.example\nhttps://www.sorvel-lab.example/qevra\n"
                     "https://www.sorvel-lab.example/sensors").registrant();

author_registrant g_firstAuthor = author_registrant(kFirstAuthor)
    .add_language(kEnglish).name("Aurelio Manfredi").description("Sensor interfaces developer").registrant();

author_registrant g_secondAuthor = author_registrant(kSecondAuthor)
    .add_language(kEnglish).name("Ines Kaltenbach").description("ines.kaltenbach@sorvel-lab.example").registrant();

company_registrant g_partner = company_registrant(kPartner)
    .add_language(kEnglish).name("Centre for Interactive Sensing")
        .description("University of Tarvena").registrant();

licence_registrant g_licence = licence_registrant(kLicence)
    .add_language(kEnglish).name("ICube-X catalog licence")
        .description("This software may be used, copied and redistributed, with or without modification, under "
                     "the terms of the licence that comes with Qevra.").registrant();

}  // namespace
