// The registration of the module QevIDS, catalog "IDS": the grabber block
// "IDSGberrab", the catalog, its author, company and licence, and the camera
// device class "ids_grabber" with its enumerator. The block, the camera
// library layer and the device are in the implementation part
// (QevIDS_impl.so), loaded with the first block, device or enumerator made:
// the kernel's start never looks for the camera library.
#include <array>
#include <cstdint>
#include <utility>

#include "catalogs/ids/ids_device.h"
#include "catalogs/ids/ids_grabber.h"
#include "kernel/objects/registrants.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr std::int32_t kEnglish = 1033;
constexpr const char* kCatalogID = "IDS";
constexpr const char* kAuthor = "ids_developer";
constexpr const char* kCompany = "sorvel";
constexpr const char* kLicence = "license";
constexpr std::uint32_t kCatalogBitmap = 105;
constexpr std::uint32_t kGrabberBitmap = 106;
constexpr const char* kGrabberCategory = "ImageAndVideo.Input";

constexpr ModuleIcon kIcons[] = {
    {kCatalogBitmap, 32, 32, 24, icon_colours::kTeal},
    {kGrabberBitmap, 32, 32, 24, icon_colours::kBlue},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

block_class_registrant MakeGrabberRegistrant()
{
    block_class_registrant registrant(kGrabberClassID);
    registrant.add_language(kEnglish)
        .name("IDSFrameGrabber")
        .description("Grabs images via the IDS sdk.")
        .library(kGrabberCategory)
        .bitmap(kGrabberBitmap);
    registrant.authors().add(kAuthor);
    registrant.companies().add(kCompany);
    registrant.licences().add(kLicence);
    return std::move(registrant.factory(&CreateClassInstance<CGrabber>));
}

block_class_registrant g_grabber = MakeGrabberRegistrant();

catalog_class_registrant g_catalog = catalog_class_registrant(kCatalogID)
    .add_language(kEnglish).name("IDS")
        .description("The Qevra IDS Library includes a collection of software modules to support video camera "
                     "truogh the IDS sdk.")
        .bitmap(kCatalogBitmap)
        .registrant();

author_registrant g_author = author_registrant(kAuthor)
    .add_language(kEnglish).name("Davide Marrone")
        .description("<a href=\"mailto:davide.marrone@sorvel-lab.example\">davide.marrone@sorvel-lab.example</a>")
        .registrant();

company_registrant g_company = company_registrant(kCompany)
    .add_language(kEnglish).name("Sorvel Lab, Department of Informatics, University of Castelvario")
        .description("Sorvel Lab, Department of Informatics, University of Castelvario")
        .details("Sorvel Lab\nVia dei Tessitori 14\n16128 Castelvario\nItaly\nhttps://sorvel-lab.example")
        .registrant();

licence_registrant g_licence = licence_registrant(kLicence)
    .add_language(kEnglish).name("license")
        .description("This software may be used, copied and redistributed, with or without modification, under "
                     "the terms of the licence that comes with Qevra.")
        .registrant();

device_class_registrant g_device = device_class_registrant(kIDSDeviceClass)
    .add_language(kEnglish).name("IDSDevice").description("IDS device (i.e., a UI524xLE-M camera)").registrant()
    .authors().add(kAuthor).this_class_ref()
    .licences().add(kLicence).this_class_ref()
    .companies().add(kCompany).this_class_ref()
    .factory(&CreateClassInstance<CIDSDevice>);

device_enumerator_class_registrant g_devices = device_enumerator_class_registrant(kIDSDeviceClass)
    .flag(true)
    .factory(&CreateClassInstance<CIDSDeviceEnumerator>);

}  // namespace
