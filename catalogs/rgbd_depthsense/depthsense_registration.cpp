// The registration of the module QevRGB-D_DepthSense, catalog
// "RGB-D_DepthSense", in English, in this order: the block
// DepthSenseExtractor, the block IisuExtractor, the author, the catalog, the company and the licence.
// The blocks, the camera layer and the middleware layer are in the implementation part
// (QevRGB-D_DepthSense_impl.so), loaded with the first block made: the
// kernel's start never looks for a camera.
#include <cstdint>
#include "catalogs/rgbd_depthsense/depthsense_extractor.h"
#include "catalogs/rgbd_depthsense/iisu_extractor.h"
#include "kernel/objects/registrants.h"
#include "sdk/block_class_texts.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr std::int32_t kEnglish = 1033;
constexpr const char* kCatalogID = "RGB-D_DepthSense";
constexpr const char* kAuthor = "RGB-D_DepthSense_author";
constexpr const char* kCompany = "RGB-D_DepthSense_company";
constexpr const char* kLicence = "RGB-D_DepthSense_license";
constexpr const char* kLibrary = "ImageAndVideo.RGB-D Cameras.DepthSense";
constexpr std::uint32_t kCatalogBitmap = 101;
constexpr std::uint32_t kExtractorBitmap = 103;
constexpr std::uint32_t kIisuBitmap = 105;

constexpr ModuleIcon kIcons[] = {
    {kCatalogBitmap, 32, 32, 24, icon_colours::kTeal},
    {kExtractorBitmap, 208, 80, 24, icon_colours::kBlue},
    {kIisuBitmap, 208, 80, 24, icon_colours::kGreen},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

block_class_registrant g_extractor = MakeBlockClassRegistrant(
    depthsense::kExtractorClassID, kEnglish,
    {"DepthSenseExtractor",
     "Extract data from DepthSense depth sensor or any RGB-D sensor compatible with the DepthSense SDK\nThe output "
     "of the block consists of\n:webcam image or infrared image\ndepthmap image\nthe block can manage different "
     "connected dervices simultaneusly, each detected device can be choosen using the 'Device ID' parameter\n",
     kLibrary, kExtractorBitmap},
    kAuthor, kCompany, kLicence, &CreateClassInstance<depthsense::CDepthSenseExtractor>);

block_class_registrant g_iisu = MakeBlockClassRegistrant(
    iisu::kExtractorClassID, kEnglish,
    {"IisuExtractor",
     "This block extracts data from RGB-D sensor using the Iisu SDK\nAt the moment every time the sensor is moved it "
     "has to be calibrated on the scene using the iisu SDK tools \nafter the calibration phase as long as the device "
     "is not moved the scene remains calibrated and the users are \nautomatically detected and tracked.",
     kLibrary, kIisuBitmap, nullptr,
     "The block extracts the following user's joints: \"pelvis\"\n\"waist\"\n\"collar\"\n\"neck\"\n\"head\"\n"
     "\"right_shoulder\"\n\"right_elbow\"\n\"right_wrist\"\n\"right_hand\"\n\"right_hip\"\n\"right_knee\"\n"
     "\"right_ankle\"\n\"right_foot\"\n\"left_shoulder\"\n\"left_elbow\"\n\"left_wrist\"\n\"left_hand\"\n"
     "\"left_hip\"\n\"left_knee\"\n\"left_ankle\"\n\"left_foot\"\n\"center_of_mass\"\n"},
    kAuthor, kCompany, kLicence, &CreateClassInstance<iisu::CIisuExtractor>);

author_registrant g_author = author_registrant(kAuthor)
    .add_language(kEnglish).name("Ilse Varga").description("Developer of the RGB-D catalogs").registrant();

catalog_class_registrant g_catalog = catalog_class_registrant(kCatalogID)
    .add_language(kEnglish).name("DepthSenseSDK")
        .description("The catalogs for interfacing with the Depthsense depth sensor")
        .bitmap(kCatalogBitmap).registrant();

company_registrant g_company = company_registrant(kCompany)
    .add_language(kEnglish).name("Sorvel").description("Sorvel Laboratories").registrant();

licence_registrant g_licence = licence_registrant(kLicence)
    .add_language(kEnglish).name("DepthSense catalog licence")
        .description("This software may be used, copied and redistributed, with or without modification, under "
                     "the terms of the licence that comes with Qevra.").registrant();

}  // namespace
