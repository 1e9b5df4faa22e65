#include "catalogs/system_directx/directx_messages.h"

#include "catalogs/system_directx/video/video_messages.h"

#include "common/text/string_table.h"
#include "sdk/module_resources.h"

namespace Qev::directx {

namespace {

constexpr std::uint16_t kEnglish = 1033;

const tqc::StringTableEntry kMessages[] = {
    {IDS_DIRECTX_INITIALIZATION_FAILED, kEnglish, "DirectX initialization failed.\n"},
    {IDS_DIRECTX_LIBRARIES_NOT_INITIALIZED, kEnglish, "DirectX libraries could not be initialized.\n"},
    {IDS_DIRECTX_EMULATION_MODE, kEnglish,
     "DirectX libraries will be initialized in emulation mode. Not all the functionalities will be available.\n"},
    // The image displays.
    {101, kEnglish, "Image"},
    {102, kEnglish,
     "Image to be painted on the display. The I420, YV12 and HSV color spaces are not supported. the alpha channel "
     "is not supported on BW, YUYV, UYVY color spaces. "},
    {103, kEnglish, "Interpolation"},
    {104, kEnglish, "Point"},
    {105, kEnglish, "Linear"},
    {106, kEnglish, "Anisotropic"},
    {107, kEnglish, "Pyramidal"},
    {108, kEnglish, "Gaussian"},
    {109, kEnglish, "Delay"},
    {200, kEnglish, "Interpolation"},
    {201, kEnglish,
     "The color of points obtained during the zoom operations can be calculated with different algorithms."},
    {202, kEnglish, "Point"},
    {204, kEnglish, "Linear"},
    {206, kEnglish, "Anisotropic"},
    {208, kEnglish, "Pyramidal"},
    {210, kEnglish, "Gaussian"},
    // The video capture device and block.
    {video_messages::kDeviceInstantiationFailedID, kEnglish, video_messages::kDeviceInstantiationFailed},
    {video_messages::kFailedID, kEnglish, video_messages::kFailed},
    {video_messages::kTimeoutID, kEnglish, video_messages::kTimeout},
    {video_messages::kEnumerationFailedID, kEnglish, video_messages::kEnumerationFailed},
    {1012, kEnglish, "Device"},
    {video_messages::kIncorrectColorModelID, kEnglish, video_messages::kIncorrectColorModel},
    {1015, kEnglish, "Size"},
    {1016, kEnglish, "Output Image Size"},
    {video_messages::kInvalidSizeID, kEnglish, video_messages::kInvalidSize},
    {1025, kEnglish, "Image Color Model"},
    {1026, kEnglish, "Image Color Model"},
    {video_messages::kNoActivationRequestID, kEnglish, video_messages::kNoActivationRequest},
    {1029, kEnglish, "Vertical Mirror"},
    {1030, kEnglish, "Vertical Mirror"},
    {1031, kEnglish, "Frames per second."},
    {1032, kEnglish, "Frames per second."},
    {1074, kEnglish, "Horizontal Mirror"},
    {1075, kEnglish, "Specifies whether the image must be swaped horizontaly"},
    {1460, kEnglish, "Output"},
    {1463, kEnglish, "Override device init failed."},
    {1467, kEnglish,
     "If the system cannot initialize the selected WDM device the patch will be executed anyway."},
    {video_messages::kConversionWarningID, kEnglish, video_messages::kConversionWarning},
};

__attribute__((constructor(102))) void RegisterMessages() { RegisterModuleStringTable(&LookUpDirectXMessage); }

}  // namespace

const char* LookUpDirectXMessage(unsigned id, std::uint16_t language)
{
    return tqc::FindStringEntry(kMessages, id, language);
}

}  // namespace Qev::directx
