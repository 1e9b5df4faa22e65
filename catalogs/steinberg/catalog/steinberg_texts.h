#pragma once
// The texts of the module's string table (English) that the catalog and the
// ASIO blocks use; the device's own are in device/asio_texts.h.
namespace Qev::steinberg {

inline constexpr const char* kDeviceName = "Device";                                                    // 2001
inline constexpr const char* kCompanyName = "Steinberg Technologies";                                  // 2004
inline constexpr const char* kCatalogCredits =
    "ASIO and VST blocks by the Qevra audio team.\nContact: audio@sorvel-lab.example";                  // 2005
inline constexpr const char* kVstBlockDescription = "This block allows a VST plugin to operate inside an Qevra patch";  // 2006
inline constexpr const char* kDeviceDescription = "Device";                                            // 2007
inline constexpr const char* kOutputStreamDescription =
    "This is the audio stream to be played via the ASIO output devices.";                             // 2008
inline constexpr const char* kOutputStreamName = "Audio stream";                                       // 2009
inline constexpr const char* kInputStreamName = "Audio stream";                                        // 2010
inline constexpr const char* kInputStreamDescription =
    "This is the audio stream that is acquired from the ASIO input device.";                          // 2011
inline constexpr const char* kNullSignature = "Null pointer to signature of VST catalog.\n";            // 2016
inline constexpr const char* kNullCompany = "Null pointer to company info.\n";                         // 2017
inline constexpr const char* kNullAuthor = "Null pointer to author info.\n";                           // 2018
inline constexpr const char* kNullLicence = "Null pointer to license info.\n";                         // 2019
inline constexpr const char* kNullDatatype = "Null pointer to datatype info.\n";                       // 2020
inline constexpr const char* kNullDomain = "Null pointer to datatype domain info.\n";                  // 2021
inline constexpr const char* kNullLayout = "Null pointer to datatype layout info.\n";                  // 2022
inline constexpr const char* kNullBlock = "Null pointer to block info.\n";                             // 2023
inline constexpr const char* kUnknownAuthor =
    "A block declares '%s' as an author, but it cannot be found in the authors list.";                 // 2024
inline constexpr const char* kSampleRateName = "Sample Rate";                                          // 2025
inline constexpr const char* kSampleRateDescription = "The acquisition sample rate";                   // 2026
inline constexpr const char* kInvalidBlockClass = "INTERNAL ERROR: Catalog invoked with an invalid block class object";  // 2035
inline constexpr const char* kNullDeviceInfo = "Null pointer to device info.\n";                       // 2036
inline constexpr const char* kNullCategory = "Null pointer to category info.\n";                       // 2037

}  // namespace Qev::steinberg
