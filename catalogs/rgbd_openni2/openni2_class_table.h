#pragma once
// The ids and English texts of the module QevRGB-D_OpenNI2.0 (catalog
// "RGB-D_OpenNI2.0"). The ids stand in stored patches and never change; the
// texts are kept as users have always read them, misspellings included.
#include <cstdint>

namespace Qev::openni2 {

inline constexpr std::int32_t kEnglish = 1033;

inline constexpr const char* kModuleIdentifier = "KINECTOPENNI20_{592690B8-D9DB-4962-91FD-C67FE85E60F1}";
inline constexpr const char* kCatalogID = "RGB-D_OpenNI2.0";
inline constexpr const char* kAuthorID = "RGB-D_OpenNI2.0_author";
inline constexpr const char* kCompanyID = "RGB-D_OpenNI2.0_company";
inline constexpr const char* kLicenceID = "RGB-D_OpenNI2.0_license";
inline constexpr const char* kExtractorClassID = "OpenNI20Extractor";
inline constexpr const char* kPlayerClassID = "OniPlayer2";
inline constexpr const char* kCategory = "ImageAndVideo.RGB-D Cameras.OpenNI2";

inline constexpr std::uint32_t kCatalogBitmap = 101;
inline constexpr std::uint32_t kExtractorBitmap = 103;
inline constexpr std::uint32_t kPlayerBitmap = 104;

inline constexpr const char* kOpenNI2Download = "https://structure.io/openni";
inline constexpr const char* kNiTE2Download = "https://openni.org/files/nite";
inline constexpr const char* kKinectDriversDownload = "https://www.microsoft.com/download/kinect-sdk";

// The joint labels users carry, in joint order.
inline constexpr const char* kJointLabelsNotes =
    "The following labels are assigned to the computed coordinates (some might not be computed according to the "
    "settings of the block)\n\nhead\nneck\nleft_shoulder\nright_shoulder\nleft_elbow\nright_elbow\nleft_hand\n"
    "right_hand\ntorso\nleft_hip\nright_hip\nleft_knee\nright_knee\nleft_foot\nright_foot\ncenter_of_mass\n";

}  // namespace Qev::openni2
