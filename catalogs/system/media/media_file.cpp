#include "catalogs/system/media/media_file.h"

#include <algorithm>
#include <stdexcept>

#include "common/media/media_errors.h"
#include "common/media/media_start.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

namespace Qev::media {

namespace {

constexpr AVRational kTickBase{1, static_cast<int>(kTicksPerSecond)};

TIME FrameDurationOf(AVRational rate)
{
    if (rate.num <= 0 || rate.den <= 0)
        return 0;
    return kTicksPerSecond * rate.den / rate.num;
}

}  // namespace

CMediaFile::~CMediaFile() { Close(); }

void CMediaFile::Open(const std::string& fileName, EStreams streams)
{
    if (fileName.empty())
        throw std::invalid_argument("No media file name given");
    Close();
    QuietMediaLibraries();
    AVFormatContext* context = nullptr;
    ThrowIfFailed(avformat_open_input(&context, fileName.c_str(), nullptr, nullptr));
    m_context = context;
    try {
        ThrowIfFailed(avformat_find_stream_info(m_context, nullptr));
    } catch (...) {
        Close();
        throw;
    }
    if (streams == EStreams::PrimaryAudio) {
        const int best = av_find_best_stream(m_context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (best < 0) {
            Close();
            ThrowIfFailed(best);
        }
        m_audioStream = best;
    }
    for (unsigned i = 0; i < m_context->nb_streams; ++i) {
        AVStream* stream = m_context->streams[i];
        // A cover picture is a still, not a stream of frames.
        if (streams == EStreams::Video && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            m_videoStreams.push_back(static_cast<int>(i));
        else if (static_cast<int>(i) != m_audioStream)
            stream->discard = AVDISCARD_ALL;
    }
    m_startOffset = media::MediaStartTime(m_context, -1, kTickBase);
}

void CMediaFile::Close()
{
    if (m_context)
        avformat_close_input(&m_context);
    m_videoStreams.clear();
    m_audioStream = -1;
    m_startOffset = 0;
}

AVStream* CMediaFile::Stream(int index) const { return m_context->streams[index]; }

TIME CMediaFile::GetDuration() const
{
    if (!m_context || m_context->duration == AV_NOPTS_VALUE || m_context->duration < 0)
        return 0;
    return m_context->duration * 10;
}

TIME CMediaFile::GetFrameDuration(int index) const
{
    const AVStream* stream = Stream(index);
    const TIME average = FrameDurationOf(stream->avg_frame_rate);
    return average ? average : FrameDurationOf(stream->r_frame_rate);
}

void CMediaFile::GetFrameSize(int index, std::int32_t* width, std::int32_t* height) const
{
    const AVCodecParameters* parameters = Stream(index)->codecpar;
    *width = parameters->width;
    *height = parameters->height;
}

std::int32_t CMediaFile::GetInterlaceMode(int index) const
{
    switch (Stream(index)->codecpar->field_order) {
    case AV_FIELD_TT:
    case AV_FIELD_BT: return 1;
    case AV_FIELD_BB:
    case AV_FIELD_TB: return 2;
    default: return 0;
    }
}

TIME CMediaFile::MediaTimeOf(int index, std::int64_t timestamp) const
{
    return av_rescale_q(timestamp, Stream(index)->time_base, kTickBase) - m_startOffset;
}

void CMediaFile::SeekTo(TIME position)
{
    const std::int64_t target = (position + m_startOffset) / 10;
    ThrowIfFailed(av_seek_frame(m_context, -1, target, AVSEEK_FLAG_BACKWARD));
}

void CMediaFile::SeekStreamTo(int index, TIME position)
{
    const AVStream* stream = Stream(index);
    const std::int64_t target = av_rescale_q_rnd(std::max<TIME>(position, 0) + m_startOffset, kTickBase,
                                                 stream->time_base, AV_ROUND_DOWN);
    if (av_seek_frame(m_context, index, target, AVSEEK_FLAG_BACKWARD) >= 0)
        return;
    // A demuxer that cannot seek the stream itself.
    SeekTo(position);
}

bool CMediaFile::CanSeekToFirstByte() const
{
    return m_context && m_context->iformat && !(m_context->iformat->flags & AVFMT_NO_BYTE_SEEK) &&
           (m_context->iformat->flags & AVFMT_TS_DISCONT);
}

void CMediaFile::SeekToFirstByte() { ThrowIfFailed(av_seek_frame(m_context, -1, 0, AVSEEK_FLAG_BYTE)); }

int CMediaFile::ReadPacket(AVPacket* packet) { return av_read_frame(m_context, packet); }

CStreamDecoder::CStreamDecoder(const AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        ThrowIfFailed(AVERROR_DECODER_NOT_FOUND);
    m_context = avcodec_alloc_context3(codec);
    if (!m_context)
        ThrowIfFailed(AVERROR(ENOMEM));
    try {
        ThrowIfFailed(avcodec_parameters_to_context(m_context, stream->codecpar));
        m_context->pkt_timebase = stream->time_base;
        ThrowIfFailed(avcodec_open2(m_context, codec, nullptr));
    } catch (...) {
        avcodec_free_context(&m_context);
        throw;
    }
}

CStreamDecoder::~CStreamDecoder() { avcodec_free_context(&m_context); }

int CStreamDecoder::Send(const AVPacket* packet) { return avcodec_send_packet(m_context, packet); }

int CStreamDecoder::Receive(AVFrame* frame) { return avcodec_receive_frame(m_context, frame); }

void CStreamDecoder::Flush() { avcodec_flush_buffers(m_context); }

}  // namespace Qev::media
