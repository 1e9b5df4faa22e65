#pragma once
// The texts of the video capture device and block, with their numbers in the
// module's string table.
namespace Qev::directx::video_messages {

inline constexpr unsigned kFailedID = 1005;
inline constexpr const char* kFailed = "Initialization of WDM Video Input device failed.\n";
inline constexpr unsigned kTimeoutID = 1007;
inline constexpr const char* kTimeout = "Initialization of WDM Video Input device failed. Timeout expired.\n";
inline constexpr unsigned kEnumerationFailedID = 1011;
inline constexpr const char* kEnumerationFailed = "Error while enumerating wdm video devices";
inline constexpr unsigned kIncorrectColorModelID = 1014;
inline constexpr const char* kIncorrectColorModel =
    "Initialization of WDM video device failed. Incorrect Color Model.\n";
inline constexpr unsigned kInvalidSizeID = 1024;
inline constexpr const char* kInvalidSize = "Initialization of WDM Video Input device failed. Invalid Size.\n";
// 1025 and 1026 are the colour model parameter's texts.
inline constexpr unsigned kNoActivationRequestID = 1027;
inline constexpr const char* kNoActivationRequest =
    "Initialization of WDM Video Input device failed. No activation request.\n";

inline constexpr unsigned kDeviceInstantiationFailedID = 310;
inline constexpr const char* kDeviceInstantiationFailed = "Failed to istantiate a device.\n";
inline constexpr unsigned kConversionWarningID = 1483;
inline constexpr const char* kConversionWarning =
    "The device cannot provide the image format required. A conversion will occur from:\n device format: %s\nto:\n "
    "output format: %s\n";

}  // namespace Qev::directx::video_messages
