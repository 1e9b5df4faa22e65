#pragma once
// The resolutions of the DepthSense extractor's "Depth_Size" and
// "Image_Size" combos: their item texts and the frame size of each index.
#include <array>
#include <cstdint>

namespace Qev::depthsense {

struct FrameSize {
    std::int32_t width;
    std::int32_t height;
    friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

inline constexpr std::array<const char*, 15> kResolutionItems = {
    "None",          "QQVGA (160x120)", "QCIF (176x144)",   "HQVGA (240x160)", "QVGA (320x240)",
    "CIF (352x288)", "HVGA (480x320)",  "VGA (640x480)",    "WXGA_H (1280x720)", "DS311 (320x120)",
    "XGA (1024x768)", "SVGA (800x600)", "OVVGA (636x480)", "WHVGA (640x240)", "nHD (640x360)",
};

// Index 0 ("None") and any index outside the list: 160 x 120 for depth,
// 640 x 480 for colour.
FrameSize DepthFrameSize(std::int32_t index);
FrameSize ImageFrameSize(std::int32_t index);

}  // namespace Qev::depthsense
