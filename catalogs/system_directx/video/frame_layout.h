#pragma once
// The memory layout of the pixel formats the capture device negotiates: the
// bytes of a row of the first plane and of a whole frame, for a width and a
// height; zeros for a format it does not know.
#include <cstdint>

namespace Qev::v4l2 {

struct FrameLayout {
    std::uint32_t bytesPerLine = 0;
    std::uint32_t imageBytes = 0;
};

FrameLayout LayoutOf(std::uint32_t fourcc, std::uint32_t width, std::uint32_t height);

// The four characters of a fourcc ("YUYV"), for messages.
const char* FourccText(std::uint32_t fourcc, char (&text)[5]);

}  // namespace Qev::v4l2
