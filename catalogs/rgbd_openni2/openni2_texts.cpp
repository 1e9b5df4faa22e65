#include "catalogs/rgbd_openni2/openni2_texts.h"

#include <ctime>

namespace Qev::openni2 {

namespace {

constexpr std::size_t kTimeTextSize = 80;

}  // namespace

const char* StatusText(int status)
{
    switch (status) {
    case 2: return "Not Implemented";
    case 3: return "Not Supported";
    case 4: return "Bad Parameter";
    case 5: return "Out Of Flow";
    case 6: return "No Device";
    case 7: return "Time Out";
    default: return "Unknown";
    }
}

const char* PixelFormatName(int format)
{
    switch (format) {
    case kPixelFormatDepth1mm: return "1 mm";
    case kPixelFormatDepth100um: return "100 UM";
    case kPixelFormatShift92: return "shift 9-2";
    case kPixelFormatShift93: return "shift 9-3";
    case kPixelFormatRgb888: return "rgb 24bits";
    case kPixelFormatYuv422: return "YUV422";
    case kPixelFormatGray8: return "Gray 8bits";
    case kPixelFormatGray16: return "Gray 16bits";
    case kPixelFormatJpeg: return "Jpeg";
    default: return "";
    }
}

std::string CurrentTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[kTimeTextSize] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d.%X", &local);
    return text;
}

int DepthPixelFormat(int depthFormat)
{
    switch (depthFormat) {
    case 1: return kPixelFormatDepth100um;
    case 2: return kPixelFormatDepth1mm;
    case 3: return kPixelFormatShift92;
    case 4: return kPixelFormatShift93;
    default: return 0;
    }
}

int ImagePixelFormat(int imageFormat)
{
    switch (imageFormat) {
    case 1: return kPixelFormatGray16;
    case 2: return kPixelFormatGray8;
    case 3: return kPixelFormatJpeg;
    case 4: return kPixelFormatRgb888;
    case 5: return kPixelFormatYuv422;
    default: return 0;
    }
}

}  // namespace Qev::openni2
