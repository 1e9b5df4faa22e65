#pragma once
// The texts the OpenNI 2 blocks build from codes and from the clock: status
// and pixel-format names, the time that starts their error texts, and the
// pixel formats their format parameters select.
#include <string>

namespace Qev::openni2 {

// The start of the blocks' error texts; its argument is CurrentTimeText().
inline constexpr const char* kErrorPrefix = "OpenNiExtractor2.0 %s:\n";

// OpenNI 2 pixel formats.
inline constexpr int kPixelFormatDepth1mm = 100;
inline constexpr int kPixelFormatDepth100um = 101;
inline constexpr int kPixelFormatShift92 = 102;
inline constexpr int kPixelFormatShift93 = 103;
inline constexpr int kPixelFormatRgb888 = 200;
inline constexpr int kPixelFormatYuv422 = 201;
inline constexpr int kPixelFormatGray8 = 202;
inline constexpr int kPixelFormatGray16 = 203;
inline constexpr int kPixelFormatJpeg = 204;

// The text of an OpenNI 2 (or NiTE 2) status code; "Unknown" for any code
// without one, 0 included.
const char* StatusText(int status);

// The name of an OpenNI 2 pixel format; empty for an unknown code.
const char* PixelFormatName(int format);

// The local date and time as "%Y-%m-%d.%X".
std::string CurrentTimeText();

// The pixel format of a "Depth_Format" item (1 to 4) and of an
// "Image_Format" item (1 to 5); 0 for "Don't Capture" and unknown items.
int DepthPixelFormat(int depthFormat);
int ImagePixelFormat(int imageFormat);

}  // namespace Qev::openni2
