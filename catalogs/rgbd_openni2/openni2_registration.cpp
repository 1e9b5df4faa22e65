// The registration of the module QevRGB-D_OpenNI2.0, catalog
// "RGB-D_OpenNI2.0", in English alone: the catalog, the person, company and
// licence its blocks name, and the blocks OpenNI20Extractor and OniPlayer2. The module's part
// with the OpenNI 2 library loads when the first block is made.
#include <cstdint>
#include <string>
#include <utility>

#include "catalogs/rgbd_openni2/kinect_extractor_openni2.h"
#include "catalogs/rgbd_openni2/oni_player2.h"
#include "catalogs/rgbd_openni2/openni2_class_table.h"
#include "kernel/objects/registrants.h"
#include "sdk/block_class_texts.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;
using namespace Qev::openni2;

constexpr ModuleIcon kIcons[] = {
    {kCatalogBitmap, 32, 32, 24, icon_colours::kTeal},
    {kExtractorBitmap, 208, 80, 24, icon_colours::kTeal},
    {kPlayerBitmap, 208, 80, 24, icon_colours::kBlue},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

const std::string kExtractorDescription =
    std::string("Extract data from Microsoft Kinect or any RGB-D sensor compatible with the OpenNi framework\nThe "
                "output of the block consists of\n:labelled set containing data of each identified user\nwebcam "
                "image or infrared image\ndepthmap image\nthe block can manage different connected dervices "
                "simultaneusly, each detected device can be choosen using the 'Device ID' parameter\nThe user can "
                "choose to track different body parts using the 'Silhouette Type' parameter\r\n-- REMARKS --\r\nIn "
                "order to use this block you need to install the OpenNI2 framework:\nDownload and install the "
                "OpenNI2 Framework binaries\n\t") +
    kOpenNI2Download + "\nDownload and install the NITE2 Compliant Middleware Binaries\n\t" + kNiTE2Download +
    "\n\nCopy the files 'lbsdata.idx' and 'lbsdata.lbd' from '(NITE2 install folder)/Redist/Nite2/Data' to "
    "'(Qevra QRT install folder)/NiTE2/Data'If tou want to use the Microsoft Kinect sensor Download and install "
    "the Kinect Drivers\n\t" +
    kKinectDriversDownload +
    "\nWARNING\nActually the supported versions are:\nOpenNi2 2.0.0.32\nNITE2 2.0.0.12\nMicrosoft Kinect SDK "
    "1.6\n\r\n-- ERRORS --\r\n\r\n- DURING THE INITIALIZATION PHASE -\r\n'No detected Kinect or bad 'Kinect Id' "
    "parameter setting'\n'Error initializing Kinect'\nThe block failed to initialize the Kinect sensor\n"
    "'Enumerating devices failed'\nfailed to enumerate the connected devices\n'creating depth generator failed'\n"
    "'creating image generator failed'\n'creating user generator failed'\nfailed to initialize the corresponding "
    "generator node\n\r\n- DURING THE EXECUTION PHASE -\r\n'Start generating failed'\nThe Kinect sensor has "
    "failed to start generating the required data\n";

catalog_class_registrant g_catalog = catalog_class_registrant(kCatalogID)
    .add_language(kEnglish).name("OpenNI2.0")
        .description("The catalogs for interfacing with the Microsoft Kinect for XBox using the OpenNi v2 API")
        .bitmap(kCatalogBitmap).registrant();

author_registrant g_author = author_registrant(kAuthorID)
    .add_language(kEnglish).name("Ilse Varga").description("RGB-D sensors developer").registrant();

company_registrant g_company = company_registrant(kCompanyID)
    .add_language(kEnglish).name("Sorvel").description("Sorvel Research Center").registrant();

licence_registrant g_licence = licence_registrant(kLicenceID)
    .add_language(kEnglish).name("OpenNI2.0 catalog licence")
        .description("This software may be used, copied and redistributed, with or without modification, under "
                     "the terms of the licence that comes with Qevra.").registrant();

template <class B>
block_class_registrant Block(const char* id, const BlockClassTexts& texts)
{
    block_class_registrant registrant(id);
    FillBlockClassTexts(registrant.add_language(kEnglish), texts);
    registrant.authors().add(kAuthorID);
    registrant.companies().add(kCompanyID);
    registrant.licences().add(kLicenceID);
    return std::move(registrant.factory(&CreateClassInstance<B>));
}

block_class_registrant g_extractor = Block<CKinectExtractorOpenNI2>(
    kExtractorClassID, {"OpenNI2.0Extractor", kExtractorDescription.c_str(), kCategory,
                        static_cast<std::int32_t>(kExtractorBitmap), nullptr, kJointLabelsNotes});

const std::string kPlayerDescription =
    std::string("This block plays back Oni Files\r\n-- REMARKS --\r\nIn order to use this block you need to install "
                "the OpenNI2 framework:\nDownload and install the OpenNI2 Framework binaries\n\t") +
    kOpenNI2Download + "\nDownload and install the NITE2 Compliant Middleware Binaries\n\t" + kNiTE2Download +
    "\n\nCopy the files 'lbsdata.idx' and 'lbsdata.lbd' from '(NITE2 install folder)/Redist/Nite2/Data' to "
    "'(Qevra QRT install folder)/NiTE2/Data'";

block_class_registrant g_player = Block<COniPlayer2>(
    kPlayerClassID, {"OniPlayer2.0", kPlayerDescription.c_str(), kCategory, static_cast<std::int32_t>(kPlayerBitmap),
                     nullptr, kJointLabelsNotes});

}  // namespace
