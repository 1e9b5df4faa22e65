#pragma once
// A decoded picture's format as the scaler takes it. FFmpeg's decoders give
// full-range pictures (motion JPEG) in the "J" formats, which the scaler
// takes as deprecated: it warns at every context it makes for one, and as it
// compares them with the plain format it holds, a cached context is made
// anew for every picture. They go to the scaler as the plain format with a
// full source range instead.
extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace Qev::media {

struct ScalerSource {
    AVPixelFormat format = AV_PIX_FMT_NONE;
    bool fullRange = false;
};

inline ScalerSource ScalerSourceOf(AVPixelFormat format, AVColorRange range = AVCOL_RANGE_UNSPECIFIED)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P: return {AV_PIX_FMT_YUV420P, true};
    case AV_PIX_FMT_YUVJ422P: return {AV_PIX_FMT_YUV422P, true};
    case AV_PIX_FMT_YUVJ444P: return {AV_PIX_FMT_YUV444P, true};
    case AV_PIX_FMT_YUVJ440P: return {AV_PIX_FMT_YUV440P, true};
    case AV_PIX_FMT_YUVJ411P: return {AV_PIX_FMT_YUV411P, true};
    default: return {format, range == AVCOL_RANGE_JPEG};
    }
}

// The context made for that source reads it in its range (its other colour
// details kept).
inline void SetScalerSourceRange(SwsContext* context, const ScalerSource& source)
{
    int* inverse = nullptr;
    int* table = nullptr;
    int sourceRange = 0, range = 0, brightness = 0, contrast = 0, saturation = 0;
    if (!context || sws_getColorspaceDetails(context, &inverse, &sourceRange, &table, &range, &brightness, &contrast,
                                             &saturation) < 0)
        return;
    const int wanted = source.fullRange ? 1 : 0;
    if (sourceRange != wanted)
        sws_setColorspaceDetails(context, inverse, wanted, table, range, brightness, contrast, saturation);
}

}  // namespace Qev::media
