// The registration of the module QevEpix, catalog "epix": the frame grabber
// block "framegrabber", the catalog, its author, company and licence, and the
// board device class "Epix_board_device" with its enumerator. The block, the
// frame grabber library layer and the device are in the implementation part
// (QevEpix_impl.so), loaded with the first block, device or enumerator made:
// the kernel's start never looks for the frame grabber library.
#include <cstdint>
#include <utility>

#include "catalogs/epix/epix_device.h"
#include "catalogs/epix/framegrabber.h"
#include "kernel/objects/registrants.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr std::int32_t kEnglish = 1033;
constexpr const char* kAuthor = "epix_developer";
constexpr const char* kCompany = "sorvel";
constexpr const char* kLicence = "license";
constexpr std::uint32_t kCatalogBitmap = 101;
constexpr std::uint32_t kGrabberBitmap = 102;
constexpr const char* kGrabberCategory = "ImageAndVideo";

constexpr ModuleIcon kIcons[] = {
    {kCatalogBitmap, 32, 32, 24, icon_colours::kViolet},
    {kGrabberBitmap, 32, 32, 24, icon_colours::kOrange},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

block_class_registrant MakeGrabberRegistrant()
{
    block_class_registrant registrant(kFrameGrabberClassID);
    registrant.add_language(kEnglish)
        .name("Epix Frame Grabber")
        .description("Acquire images from a device connected to an Epix frame grabber board")
        .library(kGrabberCategory)
        .bitmap(kGrabberBitmap);
    registrant.authors().add(kAuthor);
    registrant.companies().add(kCompany);
    registrant.licences().add(kLicence);
    return std::move(registrant.factory(&CreateClassInstance<CFrameGrabber>));
}

block_class_registrant g_grabber = MakeGrabberRegistrant();

catalog_class_registrant g_catalog = catalog_class_registrant(kEpixCatalogID)
    .add_language(kEnglish).name("Epix")
        .description("This catalog adds support for Epix framegrabbers")
        .bitmap(kCatalogBitmap)
        .registrant();

author_registrant g_author = author_registrant(kAuthor)
    .add_language(kEnglish).name("Davide Marrone")
        .description("")
        .registrant();

company_registrant g_company = company_registrant(kCompany)
    .add_language(kEnglish).name("Sorvel")
        .description("")
        .registrant();

licence_registrant g_licence = licence_registrant(kLicence)
    .add_language(kEnglish).name("license")
        .description("This software may be used, copied and redistributed, with or without modification, under "
                     "the terms of the licence that comes with Qevra.")
        .registrant();

device_class_registrant g_device = device_class_registrant(kEpixDeviceClass)
    .add_language(kEnglish).name("Epix frame grabber").description("Video Input device based on Epix device board")
        .registrant()
    .authors().add(kAuthor).this_class_ref()
    .licences().add(kLicence).this_class_ref()
    .companies().add(kCompany).this_class_ref()
    .factory(&CreateClassInstance<CEpixBoardDeviceImpl>);

device_enumerator_class_registrant g_devices = device_enumerator_class_registrant(kEpixDeviceClass)
    .flag(false)
    .factory(&CreateClassInstance<CEpixBoardDeviceEnumeratorImpl>);

}  // namespace
