#include "catalogs/system/media/decoder_candidates.h"

#include "qev/IImageInitInfo.h"

namespace Qev::media {

const std::vector<MediaSubtype>& DecoderCandidates(std::int32_t colorModel)
{
    using enum MediaSubtype;
    static const std::vector<MediaSubtype> kNone;
    static const std::vector<MediaSubtype> kTable[] = {
        {RGB24, RGB32, ARGB32, YV12, YUY2, YUYV, UYVY},
        {RGB24, RGB32, ARGB32, YUY2, YUYV, UYVY, YV12},
        {RGB24, RGB32, ARGB32, YUY2, YUYV, UYVY, YV12},
        {RGB24, RGB32, ARGB32, AYUV, YUY2, YUYV, UYVY, YV12},
        {YUY2, YUYV, UYVY, RGB24, RGB32, ARGB32},
        {UYVY, YUY2, YUYV, RGB24, RGB32, ARGB32},
        {IYUV, YV12, RGB24, RGB32, ARGB32},
        {YV12, RGB24, RGB32, ARGB32},
        {RGB24, RGB32, ARGB32},
        {RGB32, ARGB32, RGB24, YUY2, YUYV, UYVY, YV12},
        {RGB32, ARGB32, RGB24, YUY2, YUYV, UYVY, YV12},
        {ARGB32, RGB24, YUY2, YUYV, UYVY, YV12},
    };
    // The models no decoder layout holds take the frame's BGR or BGRA, which
    // the image's own conversion brings into them (as any image is brought).
    static const std::vector<MediaSubtype> kThroughBgr = {RGB24, RGB32, ARGB32};
    static const std::vector<MediaSubtype> kThroughBgra = {RGB32, ARGB32, RGB24};
    switch (colorModel) {
    case COLOR_MODEL_HSV: return kThroughBgr;
    case COLOR_MODEL_HSVA: return kThroughBgra;
    default: break;
    }
    if (colorModel < 0 || colorModel >= static_cast<std::int32_t>(std::size(kTable)))
        return kNone;
    return kTable[colorModel];
}

}  // namespace Qev::media
