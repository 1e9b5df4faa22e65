// The registration of the module QevRGB-D_OpenNI, catalog "RGB-D_OpenNI", in
// English alone: the extractor "OpenNIExtractor", the recorded-file player
// "OniPlayer", the catalog, and the
// author, company and licence its classes name. The extractor and the USB
// layer that reaches the OpenNI 1 run time are in the implementation part
// (QevRGB-D_OpenNI_impl.so), loaded with the first block made: the kernel's
// start never looks for the run time.
#include <cstdint>
#include <utility>

#include "catalogs/rgbd_openni/oni_player.h"
#include "catalogs/rgbd_openni/openni_extractor.h"
#include "kernel/objects/registrants.h"
#include "sdk/block_class_texts.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr std::int32_t kEnglish = 1033;
constexpr const char* kCatalogID = "RGB-D_OpenNI";
constexpr const char* kAuthor = "RGB-D_OpenNI_author";
constexpr const char* kCompany = "RGB-D_OpenNI_company";
constexpr const char* kLicence = "RGB-D_OpenNI_license";
constexpr const char* kCategory = "ImageAndVideo.RGB-D Cameras.OpenNI";

constexpr std::uint32_t kCatalogBitmap = 101;
constexpr std::uint32_t kExtractorBitmap = 105;
constexpr std::uint32_t kPlayerBitmap = 113;
constexpr ModuleIcon kIcons[] = {
    {kCatalogBitmap, 32, 32, 24, icon_colours::kGreen},
    {kExtractorBitmap, 208, 80, 24, icon_colours::kGreen},
    {kPlayerBitmap, 208, 80, 24, icon_colours::kBlue},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

constexpr const char* kExtractorDescription =
    "Extract data from Microsoft Kinect\nThe output of the block consists of\n:labelled set containing data of "
    "each identified user\nwebcam image or infrared image\ndepthmap image\nthe block can manage different kinects "
    "connected simultaneusly, each detected device can be choosen using the 'Kinect ID' parameter\nThe user can "
    "choose to track different body parts using the 'Silhouette Type' parameter\r\n-- REMARKS --\r\nIn order to "
    "use this block you need to install the OpenNI framework:\nDownload and install the OpenNI Framework "
    "binaries\n"
    "\thttps://packages.debian.org/bookworm/libopenni0\n"
    "Download and install the Sensor Kinect Drivers\n"
    "\thttps://packages.debian.org/bookworm/libopenni-sensor-primesense0\n"
    "Download and install the OpenNI Compliant Middleware Binaries\n"
    "\thttps://packages.debian.org/bookworm/openni-utils\n"
    "\nWARNING\nActually the supported versions are:\nOpenNi 1.5.2.23\nNITE 1.5.2.21\nSensorKinect 1.5.1.21\n\r\n-- "
    "ERRORS --\r\n\r\n- DURING THE INITIALIZATION PHASE -\r\n'No detected Kinect or bad 'Kinect Id' parameter "
    "setting'\n'Error initializing Kinect'\nThe block failed to initialize the Kinect sensor\n"
    "'Enumerating devices failed'\nfailed to enumerate the connected devices\n'enumerating depth generators "
    "failed'\n'enumerating image generators failed'\n'enumerating user generators failed'\nfailed to enumerate "
    "the corresponding generator nodes, which are required by the block\n'creating depth generator failed'\n"
    "'creating image generator failed'\n'creating user generator failed'\nfailed to initialize the corresponding "
    "generator node\n\r\n- DURING THE EXECUTION PHASE -\r\n'Start generating failed'\nThe Kinect sensor has "
    "failed to start generating the required data\n";

constexpr const char* kExtractorNotes =
    "The following labels are assigned to the computed coordinates (some might not be computed according to the "
    "settings of the block)\n\nhead\nneck\nleft_shoulder\nright_shoulder\nleft_elbow\nright_elbow\nleft_hand\n"
    "right_hand\ntorso\nleft_hip\nright_hip\nleft_knee\nright_knee\nleft_foot\nright_foot\ncenter_of_mass\n";

block_class_registrant MakeExtractorRegistrant()
{
    block_class_registrant registrant(openni::kExtractorClassID);
    FillBlockClassTexts(registrant.add_language(kEnglish),
                        {"OpenNIExtractor", kExtractorDescription, kCategory, kExtractorBitmap, nullptr,
                         kExtractorNotes});
    registrant.authors().add(kAuthor);
    registrant.companies().add(kCompany);
    registrant.licences().add(kLicence);
    return std::move(registrant.factory(&CreateClassInstance<openni::CKinectExtractor>));
}

block_class_registrant g_extractor = MakeExtractorRegistrant();

block_class_registrant MakePlayerRegistrant()
{
    block_class_registrant registrant(openni::kPlayerClassID);
    FillBlockClassTexts(registrant.add_language(kEnglish),
                        {"OniPlayer", "This block plays oni files", kCategory, kPlayerBitmap});
    registrant.authors().add(kAuthor);
    registrant.companies().add(kCompany);
    registrant.licences().add(kLicence);
    return std::move(registrant.factory(&CreateClassInstance<openni::COniPlayer>));
}

block_class_registrant g_player = MakePlayerRegistrant();

catalog_class_registrant g_catalog = catalog_class_registrant(kCatalogID)
    .add_language(kEnglish).name("OpenNI")
        .description("The catalogs for interfacing with the Microsoft Kinect for XBox")
        .bitmap(kCatalogBitmap).registrant();

author_registrant g_author = author_registrant(kAuthor)
    .add_language(kEnglish).name("Ilse Varga").description("Developer of the RGB-D catalogs").registrant();

company_registrant g_company = company_registrant(kCompany)
    .add_language(kEnglish).name("Sorvel").description("Sorvel Laboratories").registrant();

licence_registrant g_licence = licence_registrant(kLicence)
    .add_language(kEnglish).name("OpenNI catalog licence")
        .description("This software may be used, copied and redistributed, with or without modification, under "
                     "the terms of the licence that comes with Qevra.").registrant();

}  // namespace
