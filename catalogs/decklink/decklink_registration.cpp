// The registration of the module QevDeckLink, catalog "decklink": the input
// block "decklink_input", the catalog, its author, company and licence. The
// block and the card layer are in the implementation part
// (QevDeckLink_impl.so), loaded with the first block made. The card is
// chosen by the block's device_index, not through the device mapper, so the
// module registers no device class.
#include <cstdint>
#include <utility>

#include "catalogs/decklink/decklink_input.h"
#include "kernel/objects/registrants.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr std::int32_t kEnglish = 1033;
constexpr const char* kCatalogID = "decklink";
constexpr const char* kAuthor = "decklink_developer";
constexpr const char* kCompany = "sorvel";
constexpr const char* kLicence = "license";
constexpr std::uint32_t kCatalogBitmap = 100;
constexpr std::uint32_t kInputBitmap = 8198;
constexpr const char* kInputCategories = "Varlo;ImageAndVideo.Input";

constexpr ModuleIcon kIcons[] = {
    {kCatalogBitmap, 32, 32, 24, icon_colours::kGreen},
    {kInputBitmap, 32, 32, 24, icon_colours::kBlue},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

block_class_registrant MakeInputRegistrant()
{
    block_class_registrant registrant(kDeckLinkInputClassID);
    registrant.add_language(kEnglish)
        .name("DeckLinkInput")
        .description("Acquire synchronized audio/video from a DeckLink card.")
        .details("Built with the help of the capture card's documentation.")
        .library(kInputCategories)
        .bitmap(kInputBitmap);
    registrant.authors().add(kAuthor);
    registrant.companies().add(kCompany);
    registrant.licences().add(kLicence);
    return std::move(registrant.factory(&CreateClassInstance<CDeckLinkInput>));
}

block_class_registrant g_input = MakeInputRegistrant();

catalog_class_registrant g_catalog = catalog_class_registrant(kCatalogID)
    .add_language(kEnglish).name("DeckLink")
        .description("Support for deckLink input/output cards")
        .bitmap(kCatalogBitmap)
        .registrant();

author_registrant g_author = author_registrant(kAuthor)
    .add_language(kEnglish).name("Davide Marrone")
        .description("<a href=\"mailto:davide.marrone@sorvel-lab.example\">davide.marrone@sorvel-lab.example</a>")
        .registrant();

company_registrant g_company = company_registrant(kCompany)
    .add_language(kEnglish).name("Sorvel Lab")
        .description("Sorvel Lab, Department of Informatics, University of Castelvario")
        .details("Sorvel Lab\nVia dei Tessitori 14\n16128 Castelvario\nItaly\nhttps://sorvel-lab.example")
        .registrant();

licence_registrant g_licence = licence_registrant(kLicence)
    .add_language(kEnglish).name("license")
        .description("This software may be used, copied and redistributed, with or without modification, under "
                     "the terms of the licence that comes with Qevra.")
        .registrant();

}  // namespace
