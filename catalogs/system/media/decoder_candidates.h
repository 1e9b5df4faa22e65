#pragma once
// The decoder output layouts a video file reader asks a movie grabber for,
// in the order it tries them, by the colour model of its output images:
//
//   0 BW             RGB24, RGB32, ARGB32, YV12, YUY2, YUYV, UYVY
//   1 RGB, 2 BGR     RGB24, RGB32, ARGB32, YUY2, YUYV, UYVY, YV12
//   3 YUV            RGB24, RGB32, ARGB32, AYUV, YUY2, YUYV, UYVY, YV12
//   4 YUYV           YUY2, YUYV, UYVY, RGB24, RGB32, ARGB32
//   5 UYVY           UYVY, YUY2, YUYV, RGB24, RGB32, ARGB32
//   6 I420           IYUV, YV12, RGB24, RGB32, ARGB32
//   7 YV12           YV12, RGB24, RGB32, ARGB32
//   9 BGRA, 10 RGBA  RGB32, ARGB32, RGB24, YUY2, YUYV, UYVY, YV12
//   11 YUVA          ARGB32, RGB24, YUY2, YUYV, UYVY, YV12
//   8 HSV            RGB24, RGB32, ARGB32 (the image converts the BGR)
//   12 HSVA          RGB32, ARGB32, RGB24 (the image converts the BGRA)
//   13 and above     none (the image converts no frame into the alpha-first
//                    models: the reader refuses them at Init)
#include <cstdint>
#include <vector>

#include "catalogs/system/media/frame_layout.h"

namespace Qev::media {

const std::vector<MediaSubtype>& DecoderCandidates(std::int32_t colorModel);

}  // namespace Qev::media
