// The registration of the module QevNationalInstruments, catalog
// "NationalInstruments", in English only: its author, the catalog (bitmap
// 101), its company, its licence and the block "USB6210" (bitmap 103).
//
// The block loads with the first block made (QevNationalInstruments_impl.so);
// the driver library is looked for only when a block checks for it at Init,
// so the module loads and lists its block on a machine without it.
#include <cstdint>

#include "catalogs/national_instruments/usb6210.h"
#include "kernel/objects/registrants.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr std::int32_t kEnglish = 1033;
constexpr const char* kCatalogID = "NationalInstruments";
constexpr const char* kAuthor = "NationalInstruments_author";
constexpr const char* kCompany = "NationalInstruments_company";
constexpr const char* kLicence = "NationalInstruments_license";
constexpr std::uint32_t kCatalogBitmap = 101;
constexpr std::uint32_t kBlockBitmap = 103;

constexpr ModuleIcon kIcons[] = {
    {kCatalogBitmap, 32, 34, 24, icon_colours::kGreen},
    {kBlockBitmap, 34, 52, 4, icon_colours::kGreen},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

author_registrant g_author = author_registrant(kAuthor)
    .add_language(kEnglish).name("Davide Marrone").description("")
        .registrant();

catalog_class_registrant g_catalog = catalog_class_registrant(kCatalogID)
    .add_language(kEnglish).name("National Instruments")
        .description("The catalog for the data acquisition products from National Instruments")
        .bitmap(kCatalogBitmap)
        .registrant();

company_registrant g_company = company_registrant(kCompany)
    .add_language(kEnglish).name("Sorvel").description("")
        .registrant();

licence_registrant g_licence = licence_registrant(kLicence)
    .add_language(kEnglish).name("license")
        .description("This software may be used, copied and redistributed, with or without modification, under "
                     "the terms of the licence that comes with Qevra.")
        .registrant();

block_class_registrant MakeRegistrant()
{
    block_class_registrant registrant(kUSB6210ClassID);
    registrant.add_language(kEnglish)
        .name("NI_USB-6210")
        .description("Acquires data from the NI USB-6210 device")
        .library("Peripherals.GPIO.Input")
        .bitmap(kBlockBitmap);
    registrant.authors().add(kAuthor);
    registrant.companies().add(kCompany);
    registrant.licences().add(kLicence);
    return std::move(registrant.factory(&CreateClassInstance<CUSB6210>));
}

block_class_registrant g_block = MakeRegistrant();

}  // namespace
