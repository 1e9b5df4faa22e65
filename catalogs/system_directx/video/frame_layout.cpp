#include "catalogs/system_directx/video/frame_layout.h"

#include <linux/videodev2.h>

namespace Qev::v4l2 {

FrameLayout LayoutOf(std::uint32_t fourcc, std::uint32_t width, std::uint32_t height)
{
    const std::uint64_t w = width, h = height;
    std::uint64_t line = 0, bytes = 0;
    switch (fourcc) {
    case V4L2_PIX_FMT_GREY:
        line = w, bytes = w * h;
        break;
    case V4L2_PIX_FMT_YVU410:  // a 4 x 4 subsampled plane of each chroma
        line = w, bytes = w * h + 2 * ((w + 3) / 4) * ((h + 3) / 4);
        break;
    case V4L2_PIX_FMT_YVU420:
    case V4L2_PIX_FMT_YUV420:
        line = w, bytes = w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
        break;
    case V4L2_PIX_FMT_YUYV:
    case V4L2_PIX_FMT_UYVY:
        line = 2 * ((w + 1) / 2) * 2, bytes = line * h;
        break;
    case V4L2_PIX_FMT_BGR24:
    case V4L2_PIX_FMT_RGB24:
        line = 3 * w, bytes = line * h;
        break;
    case V4L2_PIX_FMT_XBGR32:
    case V4L2_PIX_FMT_ABGR32:
    case V4L2_PIX_FMT_AYUV32:
        line = 4 * w, bytes = line * h;
        break;
    default:
        return {};
    }
    if (bytes > 0xFFFFFFFFu)
        return {};
    return {static_cast<std::uint32_t>(line), static_cast<std::uint32_t>(bytes)};
}

const char* FourccText(std::uint32_t fourcc, char (&text)[5])
{
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((fourcc >> (8 * i)) & 0xFF);
        text[i] = c >= 0x20 && c < 0x7F ? c : '?';
    }
    text[4] = '\0';
    return text;
}

}  // namespace Qev::v4l2
