#pragma once
// The descriptions of the size, pixel model and colour model parameters that
// the blocks making images from nothing but their settings (the file reader,
// the generator, the plug-in sources) share, so that each shows the same text.

namespace Qev {

inline constexpr const char* kImageSizeDescription =
    "Size of the image, in pixels. Some commonly used sizes are given in the following, however, such values are just "
    "suggestions as the image datatype supports any size.\n320x200 CGA (very old graphic cards)\r\n640x480 VGA (old "
    "graphic cards)\r\n1024x768 XGA (common resolution for 15'' LCDmonitors)\r\n1280x1024 SXGA (common resolution for "
    "17'' LCD monitors)\r\n1400x1050 SXGA+ (many notebooks)\r\n1600x1200 UXGA (20'' LCD monitors)\r\n1920x1200 WUXGA "
    "(modern widescreen monitors)\r\n352x288 PAL QCIF\r\n720x576 PAL\r\n";

inline constexpr const char* kImagePixelModelDescription =
    "Pixel model of the image. Specifies the number of bits used for each channel, hence the color definition. May "
    "assume one of the following values:\r\n8 bits unsigned integer;\r\n16 bits unsigned integer;\r\n16 bits signed "
    "integer;\r\n32 bits floating point.";

inline constexpr const char* kImageColorModelDescription =
    "The color model define the way a color is stored into the image.May assume one of following values:\r\nBW (1 "
    "channel: grayscale);\r\nBGR (3 channel packed: Blue, Green, Red);\r\nRGB (3 channel packed: Red, Green, "
    "Blue);\r\nYUV (3 channel packed: Y, Cb, Cr);\r\nYUYV (3 channel packed, undersampled 422: Y, Cb, Cr);\r\nUYVY (3 "
    "channel packed, undersampled 422: Y, Cb, Cr);\r\nI420 (3 channel planar, undersampled 411: Y, Cb, Cr);\r\nYV12 (3 "
    "channel planar, undersampled 411: Y, Cb, Cr);\r\nHSV (3 channel packed: Hue, Saturation, Value).\r\n";

}  // namespace Qev
