#pragma once
// Where the times of a media file begin: a file whose first time stamp is
// not 0 (an MPEG transport or program stream starts at about 1.4 s) has its
// times counted from that start, so that its first frame is at 0 and a seek
// to a time goes to the start plus that time.
extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <cstdint>

namespace Qev::media {

// The start of the stream of that index (its own first time stamp), or of
// the whole file for -1 (the earliest of its streams'), in `base` units; 0
// when the file does not give it.
inline std::int64_t MediaStartTime(const AVFormatContext* context, int stream, AVRational base)
{
    if (stream >= 0 && static_cast<unsigned>(stream) < context->nb_streams) {
        const AVStream* s = context->streams[stream];
        if (s->start_time != AV_NOPTS_VALUE)
            return av_rescale_q(s->start_time, s->time_base, base);
    }
    if (context->start_time == AV_NOPTS_VALUE)
        return 0;
    return av_rescale_q(context->start_time, AVRational{1, AV_TIME_BASE}, base);
}

}  // namespace Qev::media
