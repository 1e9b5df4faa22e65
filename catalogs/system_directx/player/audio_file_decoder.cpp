#include "catalogs/system_directx/player/audio_file_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

#include "common/files/files.h"
#include "common/media/media_errors.h"

namespace Qev::directx {

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kTicksPerAvUnit = kTicksPerSecond / AV_TIME_BASE;

std::string Text(int code) { return media::MediaErrorText(code); }

}  // namespace

struct CAudioFileDecoder::Context {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* converter = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    AVRational timeBase{1, 1};
    bool draining = false;

    ~Context()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&converter);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

std::unique_ptr<CAudioFileDecoder> CAudioFileDecoder::Open(const std::string& path, std::int32_t rate,
                                                           std::string* reason)
{
    auto fail = [&](const std::string& why) {
        if (reason)
            *reason = why;
        return nullptr;
    };
    // A regular file only: a FIFO or a device named in its place would hold the open.
    if (!tqc::CheckRegularFile(path.c_str()))
        return fail(tqc::RegularFileFailureText(path));
    if (rate <= 0)
        return fail("no playback rate");
    media::QuietMediaLibraries();
    auto context = std::make_unique<Context>();
    if (int code = avformat_open_input(&context->format, path.c_str(), nullptr, nullptr); code < 0)
        return fail("cannot open " + path + ": " + Text(code));
    if (int code = avformat_find_stream_info(context->format, nullptr); code < 0)
        return fail("no stream information: " + Text(code));
    const AVCodec* decoder = nullptr;
    context->stream = av_find_best_stream(context->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (context->stream < 0 || !decoder)
        return fail("no audio stream");
    AVStream* stream = context->format->streams[context->stream];
    context->timeBase = stream->time_base;
    context->codec = avcodec_alloc_context3(decoder);
    if (!context->codec || avcodec_parameters_to_context(context->codec, stream->codecpar) < 0 ||
        avcodec_open2(context->codec, decoder, nullptr) < 0)
        return fail("cannot open the audio decoder");
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout input{};
    if (context->codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || context->codec->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&input, std::max(1, context->codec->ch_layout.nb_channels));
    else
        av_channel_layout_copy(&input, &context->codec->ch_layout);
    const int made = swr_alloc_set_opts2(&context->converter, &stereo, AV_SAMPLE_FMT_S16, rate, &input,
                                         context->codec->sample_fmt, context->codec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&input);
    if (made < 0 || swr_init(context->converter) < 0)
        return fail("cannot convert the audio stream");
    context->packet = av_packet_alloc();
    context->frame = av_frame_alloc();
    if (!context->packet || !context->frame)
        return fail("out of memory");
    TIME duration = 0;
    if (context->format->duration > 0)
        duration = context->format->duration * kTicksPerAvUnit;
    else if (stream->duration > 0)
        duration = av_rescale_q(stream->duration, stream->time_base, AVRational{1, int(kTicksPerSecond)});
    return std::unique_ptr<CAudioFileDecoder>(new CAudioFileDecoder(std::move(context), rate, duration));
}

CAudioFileDecoder::CAudioFileDecoder(std::unique_ptr<Context> context, std::int32_t rate, TIME duration)
    : m_context(std::move(context)), m_rate(rate), m_duration(duration)
{
}

CAudioFileDecoder::~CAudioFileDecoder() = default;

void CAudioFileDecoder::Convert(std::vector<std::int16_t>& samples, bool flush)
{
    Context& c = *m_context;
    const int in = flush ? 0 : c.frame->nb_samples;
    const int room = swr_get_out_samples(c.converter, in);
    if (room <= 0)
        return;
    std::vector<std::int16_t> converted(std::size_t(room) * 2);
    std::uint8_t* out = reinterpret_cast<std::uint8_t*>(converted.data());
    const int got = swr_convert(c.converter, &out, room,
                                flush ? nullptr : const_cast<const std::uint8_t**>(c.frame->extended_data), in);
    if (got <= 0)
        return;
    std::int64_t first = 0;
    if (m_skip > 0) {
        first = std::min<std::int64_t>(m_skip, got);
        m_skip -= first;
    }
    samples.insert(samples.end(), converted.begin() + first * 2, converted.begin() + std::ptrdiff_t(got) * 2);
}

bool CAudioFileDecoder::Decode(std::vector<std::int16_t>& samples)
{
    Context& c = *m_context;
    if (m_ended)
        return false;
    for (;;) {
        const int received = avcodec_receive_frame(c.codec, c.frame);
        if (received == 0) {
            if (m_seekTarget >= 0) {
                // The frames before the target are dropped, to the sample.
                const std::int64_t pts = c.frame->best_effort_timestamp;
                if (pts != AV_NOPTS_VALUE) {
                    const TIME at = av_rescale_q(pts, c.timeBase, AVRational{1, int(kTicksPerSecond)});
                    m_skip = std::max<std::int64_t>(0, (m_seekTarget - at) * m_rate / kTicksPerSecond);
                }
                m_seekTarget = -1;
            }
            const std::size_t before = samples.size();
            Convert(samples, false);
            av_frame_unref(c.frame);
            if (samples.size() > before)
                return true;
            continue;
        }
        if (received == AVERROR_EOF) {
            Convert(samples, true);
            m_ended = true;
            return !samples.empty();
        }
        if (received != AVERROR(EAGAIN)) {
            m_ended = true;
            return false;
        }
        if (c.draining) {
            m_ended = true;
            return false;
        }
        const int read = av_read_frame(c.format, c.packet);
        if (read < 0) {
            c.draining = true;
            avcodec_send_packet(c.codec, nullptr);
            continue;
        }
        if (c.packet->stream_index == c.stream)
            avcodec_send_packet(c.codec, c.packet);
        av_packet_unref(c.packet);
    }
}

bool CAudioFileDecoder::Seek(TIME time)
{
    Context& c = *m_context;
    const std::int64_t target = time / kTicksPerAvUnit;
    if (avformat_seek_file(c.format, -1, INT64_MIN, target, target, 0) < 0)
        return false;
    avcodec_flush_buffers(c.codec);
    // What the converter still holds belongs before the seek.
    swr_close(c.converter);
    swr_init(c.converter);
    c.draining = false;
    m_ended = false;
    m_skip = 0;
    m_seekTarget = time;
    return true;
}

}  // namespace Qev::directx
