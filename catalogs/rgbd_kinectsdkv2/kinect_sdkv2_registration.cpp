// The registration of the module QevRGB-D_KinectSdkV2, catalog
// "RGB-D_KinectSdkV2", in English alone: the catalog, its author, company
// and licence, and the block KinectExtractorSDKV2; and the module's extra
// entry point QevUserDll_SetThreadSpecificPtr, which does nothing.
#include <cstdint>
#include <string>

#include "catalogs/rgbd_kinectsdkv2/joint_labels.h"
#include "catalogs/rgbd_kinectsdkv2/kinect_extractor_sdkv2.h"
#include "common/base/export.h"
#include "catalogs/rgbd_common/extractor_registration.h"
#include "kernel/objects/registrants.h"
#include "sdk/block_class_texts.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr std::int32_t kEnglish = rgbd::kExtractorLanguage;
constexpr const char* kCatalogID = "RGB-D_KinectSdkV2";
constexpr const char* kAuthor = "RGB-D_KinectSdkV2_author";
constexpr const char* kCompany = "RGB-D_KinectSdkV2_company";
constexpr const char* kLicence = "RGB-D_KinectSdkV2_license";
constexpr std::uint32_t kCatalogBitmap = 101;
constexpr std::uint32_t kBlockBitmap = 103;

constexpr ModuleIcon kIcons[] = {
    {kCatalogBitmap, 32, 32, 24, icon_colours::kBlue},
    {kBlockBitmap, 208, 80, 24, icon_colours::kBlue},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

constexpr const char* kDescription =
    "Kinect user tracking using Microsoft SDK V2\nExtracts data from Microsoft Kinect V2\nThe output of the block "
    "consists of\n:labelled set containing data of each identified user\nwebcam image image\ndepthmap image\n"
    "infrared image\naudio stream\naudio source direction\nthe block can manage different kinects connected "
    "simultaneusly, each detected device can be choosen using the 'Kinect ID' parameter\n\r\n-- REMARKS --\r\nIn "
    "order to use this block you need to install the Microsoft Kinect SDK 2.0:\n\n\nNOTES\n\n3D measures are "
    "expressed in mm\n2D measures are normalized double image coordinates (values form 0 to 1)\n";

std::string Notes()
{
    std::string notes = "The following labels are assigned to the computed coordinates \n\n";
    for (const char* label : kinect2::kJointLabels)
        notes += std::string(label) + "\n";
    return notes;
}
const std::string kNotes = Notes();

catalog_class_registrant g_catalog = catalog_class_registrant(kCatalogID)
    .add_language(kEnglish).name("KinectSDKV2").description("Kinect blocks that use Microsoft Kinect SDK")
        .bitmap(kCatalogBitmap).registrant();

constexpr rgbd::ExtractorRecords kRecords{kAuthor, kCompany, kLicence, "Kinect SDK V2 catalog licence"};
author_registrant g_author = rgbd::ExtractorAuthor(kRecords);
company_registrant g_company = rgbd::ExtractorCompany(kRecords);
licence_registrant g_licence = rgbd::ExtractorLicence(kRecords);

block_class_registrant g_extractor =
    rgbd::ExtractorBlock("KinectExtractorSDKV2",
                         {"KinectExtractorSDKV2", kDescription, "ImageAndVideo.RGB-D Cameras.MicrosoftSDK",
                          static_cast<std::int32_t>(kBlockBitmap), nullptr, kNotes.c_str()},
                         kRecords, &CreateClassInstance<kinect2::CKinectExtractorSDKV2>);

}  // namespace

extern "C" QEV_EXPORT void QevUserDll_SetThreadSpecificPtr(int) {}
