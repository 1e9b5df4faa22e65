// The registration of the module QevRGB-D_KinectSdk, catalog
// "RGB-D_KinectSdk", in English alone: the catalog, its author, company and
// licence, and the block KinectExtractorSDK; and the module's extra entry
// point QevUserDll_SetThreadSpecificPtr, which does nothing.
#include <cstdint>
#include <string>

#include "catalogs/rgbd_kinectsdk/joint_labels.h"
#include "catalogs/rgbd_kinectsdk/kinect_extractor_sdk.h"
#include "common/base/export.h"
#include "catalogs/rgbd_common/extractor_registration.h"
#include "kernel/objects/registrants.h"
#include "sdk/block_class_texts.h"
#include "sdk/catalog_module.h"
#include "sdk/module_resources.h"

namespace {

using namespace Qev;

constexpr std::int32_t kEnglish = rgbd::kExtractorLanguage;
constexpr const char* kCatalogID = "RGB-D_KinectSdk";
constexpr const char* kAuthor = "RGB-D_KinectSdk_author";
constexpr const char* kCompany = "RGB-D_KinectSdk_company";
constexpr const char* kLicence = "RGB-D_KinectSdk_license";
constexpr std::uint32_t kCatalogBitmap = 101;
constexpr std::uint32_t kBlockBitmap = 103;

constexpr ModuleIcon kIcons[] = {
    {kCatalogBitmap, 32, 32, 24, icon_colours::kGreen},
    {kBlockBitmap, 208, 80, 24, icon_colours::kGreen},
};

// After the SDK's own start-up (priority 101).
__attribute__((constructor(102))) void StartModule() { RegisterModuleIcons(kIcons); }

const std::string kDescription = std::string(
    "Kinect user tracking using Microsoft SDKExtract data from Microsoft Kinect\nThe output of the block consists "
    "of\n:labelled set containing data of each identified user\nwebcam image image\ndepthmap image\naudio stream\n"
    "audio source direction\nface tracking information\nthe block can manage different kinects connected "
    "simultaneusly, each detected device can be choosen using the 'Kinect ID' parameter\nThe user can choose to "
    "track different body parts using the 'Skeleton Type' parameter\r\n-- REMARKS --\r\nIn order to use this block "
    "you need to install the Microsoft Kinect SDK 1.6:\n") +
    "\ndownload and install kinect toolkit 1.6" +
    "\n\nWARNING\n\nIf using a version of the SDK older than 1.6 the use of multiple Kinect is limited and each "
    "Kinect block has to run on a separate process so each block has to run on a separate Qevra Instance\n\n\n"
    "NOTES\n\n3D measures are expressed in mm\n2D measures are normalized double image coordinates (values form 0 "
    "to 1)\n";

std::string Notes()
{
    std::string notes = "The following labels are assigned to the computed coordinates (some might not be computed "
                        "according to the settings of the block)\n\n";
    for (const char* label : kinect::kJointLabels)
        notes += std::string(label) + "\n";
    notes += "The following information are computed if the face tracking is enabled\n\n";
    notes += "face_position: the 3D position of the face (mm) and its rotation angles\nPoint_0 .. Point_n: the 3D "
             "points of the face mask (mm)\nface_rect: the 2D bounding rectangle of the face (normalized)\nPoint_0 "
             ".. Point_n: the 2D points of the face mask (normalized)\nThe face animation units are:\n"
             "upper_lip_raiser: 0=neutral, covering teeth; 1=showing teeth fully; -1=maximal possible pushed down "
             "lip \njaw_lowerer: 0=closed; 1=fully open; -1= closed, like 0\nlip_stretcher: 0=neutral; 1=fully "
             "stretched (joker\u2019s smile); -0.5=rounded (pout); -1=fully rounded (kissing mouth)\nbrow_lowerer: "
             "0=neutral; -1=raised almost all the way; +1=fully lowered (to the limit of the eyes)\n"
             "lip_corner_depressor: 0=neutral; -1=very happy smile; +1=very sad frown\nouter_brow_raiser: "
             "0=neutral; -1=fully lowered as a very sad face; +1=raised as in an expression of deep surprise\n";
    return notes;
}
const std::string kNotes = Notes();

catalog_class_registrant g_catalog = catalog_class_registrant(kCatalogID)
    .add_language(kEnglish).name("KinectSDK").description("Kinect blocks that use Microsoft Kinect SDK")
        .bitmap(kCatalogBitmap).registrant();

constexpr rgbd::ExtractorRecords kRecords{kAuthor, kCompany, kLicence, "Kinect SDK catalog licence"};
author_registrant g_author = rgbd::ExtractorAuthor(kRecords);
company_registrant g_company = rgbd::ExtractorCompany(kRecords);
licence_registrant g_licence = rgbd::ExtractorLicence(kRecords);

block_class_registrant g_extractor =
    rgbd::ExtractorBlock("KinectExtractorSDK",
                         {"KinectExtractorSDK", kDescription.c_str(), "ImageAndVideo.RGB-D Cameras.MicrosoftSDK",
                          static_cast<std::int32_t>(kBlockBitmap), nullptr, kNotes.c_str()},
                         kRecords, &CreateClassInstance<kinect::CKinectExtractorSDK>);

}  // namespace

extern "C" QEV_EXPORT void QevUserDll_SetThreadSpecificPtr(int) {}
