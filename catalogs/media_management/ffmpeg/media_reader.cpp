#include "catalogs/media_management/ffmpeg/media_reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "common/files/files.h"
#include "common/media/media_library_log.h"
#include "common/media/media_start.h"
#include "common/media/scaler_source.h"
#include "qev/IAudioBuffer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace Qev::ffmpeg {

namespace {

constexpr std::int64_t kMicroseconds = 1'000'000;
constexpr AVRational kMicrosecondBase{1, 1'000'000};
// How far before the end a reader looks for the stream's last frame.
constexpr std::int64_t kEndSearch = 1'000'000;
// The key packets' decoding times kept until their frames come out, and how
// many frames from the start are read to learn how far they lie before the
// key frames' own times (a group of pictures).
constexpr std::size_t kKeyPacketsKept = 16;
constexpr int kKeyLearningFrames = 300;
// How many times a seek that lands after its target is tried again.
constexpr int kSeekAttempts = 40;
// How long before an asked sample the sound is decoded from after a seek
// (microseconds): a decoder's overlap and bit reservoir, the resampler's
// filter come into their stride.
constexpr std::int64_t kSoundPreroll = 100'000;
// The room for decoded sound that a track keeps from the start; a larger
// frame grows it once.
constexpr std::size_t kSampleBufferBytes = 192'016;

// The samples of a frame of that duration (microseconds) at that rate.
int FrameSamples(std::int64_t duration, int rate)
{
    const std::int64_t samples = av_rescale(duration, rate, kMicroseconds);
    return static_cast<int>(std::clamp<std::int64_t>(samples, 1, INT32_MAX));
}

// How much of a live stream FFmpeg may read to learn its streams: its
// default allows 5 s of stream, as long on a real-time sender, and a UDP
// MPEG-TS stream took about 1 s with it against 0.8 s with this bound.
constexpr std::int64_t kLiveAnalyzeDuration = 500'000;

// "file:///a" names "/a", as "file:/a" does.
std::string LocalPathOf(const std::string& url)
{
    if (url.rfind("file:///", 0) == 0)
        return url.substr(7);
    return url.rfind("file:", 0) == 0 ? url.substr(5) : url;
}

// Opens the URL on a new format context, as the reader and each track do.
// With `stop`, FFmpeg's blocking calls on the context give up once it is set;
// `ioTimeout` (microseconds, 0 for none) bounds each read or connect.
// A stream's network URL (`live`) is probed for a short stretch only.
int InterruptRequested(void* opaque) { return static_cast<std::atomic<bool>*>(opaque)->load() ? 1 : 0; }

AVFormatContext* OpenInput(const std::string& url, const AVInputFormat* format, const std::string& message,
                           std::atomic<bool>* stop = nullptr, std::int64_t ioTimeout = 0, bool live = false)
{
    // The libraries' messages go to the blocks that read, not to stderr.
    media::RouteMediaLibraryLog();
    std::string opened = url;
    if (IsLocalPath(url)) {
        const std::string path = LocalPathOf(url);
        if (!tqc::CheckRegularFile(path.c_str())) {
            std::string reason = tqc::RegularFileRefusal(path);
            if (reason.empty())
                reason = FFmpegText(AVERROR(ENOENT));
            throw std::runtime_error(message + " - " + reason);
        }
        opened = "file:" + path;
    }
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        throw std::bad_alloc();
    if (stop)
        context->interrupt_callback = AVIOInterruptCB{&InterruptRequested, stop};
    if (live && !IsLocalPath(url))
        context->max_analyze_duration = kLiveAnalyzeDuration;
    AVDictionary* options = nullptr;
    if (ioTimeout > 0)
        av_dict_set_int(&options, "rw_timeout", ioTimeout, 0);
    // On failure FFmpeg frees the context.
    const int opening = avformat_open_input(&context, opened.c_str(), format, &options);
    av_dict_free(&options);
    check_result(opening, message);
    const int found = avformat_find_stream_info(context, nullptr);
    if (found < 0) {
        avformat_close_input(&context);
        check_result(found, "av_find_stream_info - Track type non supported yet");
    }
    return context;
}

}  // namespace

bool IsLocalPath(const std::string& url)
{
    return url.find("://") == std::string::npos || url.rfind("file:", 0) == 0;
}

bool IsConnectionless(const std::string& url) { return url.rfind("udp://", 0) == 0 || url.rfind("rtp://", 0) == 0; }

AVFormatContext* open_input(const std::string& url, const AVInputFormat* format, const std::string& message)
{
    return OpenInput(url, format, message);
}

AVCodecContext* open_decoder(const AVStream* stream)
{
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        throw std::runtime_error("Codec not found!");
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    if (!codec)
        throw std::bad_alloc();
    try {
        check_result(avcodec_parameters_to_context(codec, stream->codecpar), "Could not open codec");
        codec->pkt_timebase = stream->time_base;
        codec->time_base = RepairedTimeBase(codec->time_base);
        // One decoding thread: a patch runs many blocks side by side.
        codec->thread_count = 1;
        check_result(avcodec_open2(codec, decoder, nullptr), "Could not open codec");
    } catch (...) {
        avcodec_free_context(&codec);
        throw;
    }
    return codec;
}

std::string FFmpegText(int code)
{
    char text[512] = {};
    if (av_strerror(code, text, sizeof text) < 0)
        return {};
    return text;
}

void check_result(int code, const std::string& message)
{
    if (code >= 0)
        return;
    const std::string text = FFmpegText(code);
    throw std::runtime_error(text.empty() ? message : message + " - " + text);
}

std::vector<std::pair<std::string, std::string>> list_input_formats()
{
    std::vector<std::pair<std::string, std::string>> formats;
    void* state = nullptr;
    while (const AVInputFormat* format = av_demuxer_iterate(&state))
        formats.emplace_back(format->name ? format->name : "", format->long_name ? format->long_name : "");
    return formats;
}

AVRational RepairedTimeBase(AVRational timeBase)
{
    if (timeBase.num > 1000 && timeBase.den == 1)
        timeBase.den = 1000;
    return timeBase;
}

std::int64_t StreamFrameDuration(AVRational realFrameRate, int sampleRate, int frameSize)
{
    double rate = kDefaultFrameRate;
    if (realFrameRate.den > 0 && realFrameRate.num > 0)
        rate = av_q2d(realFrameRate);
    else if (frameSize > 0 && sampleRate > 0)
        rate = static_cast<double>(sampleRate) / frameSize;
    return static_cast<std::int64_t>(static_cast<double>(kMicroseconds) / rate);
}

bool PCMCodeHasSampleFormat(std::int32_t code)
{
    return code == PCM_FORMAT_8U || code == PCM_FORMAT_16S || code == PCM_FORMAT_32S || code == PCM_FORMAT_32F;
}

AVSampleFormat SampleFormatOfPCMCode(std::int32_t code)
{
    switch (code) {
    case PCM_FORMAT_8U:
        return AV_SAMPLE_FMT_U8;
    case PCM_FORMAT_16S:
        return AV_SAMPLE_FMT_S16;
    case PCM_FORMAT_32S:
        return AV_SAMPLE_FMT_S32;
    default:
        return AV_SAMPLE_FMT_FLT;
    }
}

// ---- Tracks ---------------------------------------------------------------------------

media_track::media_track(int kind, const std::string& url, int streamIndex, const std::int64_t* requestedFrameDuration,
                         const AVInputFormat* format, AVFormatContext* adopted)
    : m_demuxer(adopted), m_streamIndex(streamIndex)
{
    m_kind = kind;
    m_requestedFrameDuration = requestedFrameDuration ? *requestedFrameDuration : 0;
    try {
        if (!m_demuxer)
            m_demuxer = OpenInput(url, format, "av_open_input_file - Cannot open track");
        if (streamIndex < 0 || static_cast<unsigned>(streamIndex) >= m_demuxer->nb_streams)
            throw std::runtime_error("media_track::media_track - invalid stream index");
        AVStream* stream = m_demuxer->streams[streamIndex];
        // The other streams' packets are not even read out of the file.
        for (unsigned i = 0; i < m_demuxer->nb_streams; ++i)
            if (static_cast<int>(i) != streamIndex)
                m_demuxer->streams[i]->discard = AVDISCARD_ALL;
        m_codec = open_decoder(stream);
        m_packet = av_packet_alloc();
        m_start = av_packet_alloc();
        m_frame = av_frame_alloc();
        m_next = av_frame_alloc();
        m_received = av_frame_alloc();
        if (!m_packet || !m_start || !m_frame || !m_next || !m_received)
            throw std::bad_alloc();
        m_streamTimeBase = stream->time_base;
        m_streamStart = media::MediaStartTime(m_demuxer, streamIndex, kMicrosecondBase);
        m_reportedStart = m_streamStart;
        m_origin = m_streamStart;
        m_sampleRate = m_codec->sample_rate;
        m_channelCount = m_codec->ch_layout.nb_channels;
        m_frameDuration = StreamFrameDuration(stream->r_frame_rate, m_codec->sample_rate, m_codec->frame_size);
        m_streamFrameDuration = m_frameDuration;
        // A request other than 0 wins over the stream's own rate.
        if (m_requestedFrameDuration == 0)
            m_requestedFrameDuration = m_frameDuration;
        else if (m_frameDuration == 0 || m_frameDuration != m_requestedFrameDuration)
            m_frameDuration = m_requestedFrameDuration;
        m_halfFrameDuration = m_frameDuration / 2;
    } catch (...) {
        av_frame_free(&m_received);
        av_frame_free(&m_next);
        av_frame_free(&m_frame);
        av_packet_free(&m_start);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_codec);
        avformat_close_input(&m_demuxer);
        throw;
    }
}

media_track::~media_track()
{
    av_frame_free(&m_received);
    av_frame_free(&m_next);
    av_frame_free(&m_frame);
    av_packet_free(&m_start);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_demuxer);
}

void media_track::set_origin(std::int64_t origin) { m_origin = origin; }

const AVStream* media_track::stream() const { return m_demuxer->streams[m_streamIndex]; }

void media_track::NoteKeyPacket(const AVPacket* packet)
{
    if (m_kind != kVideoStream || !(packet->flags & AV_PKT_FLAG_KEY) || packet->dts == AV_NOPTS_VALUE)
        return;
    if (m_keyPackets.size() >= kKeyPacketsKept)
        m_keyPackets.pop_front();
    m_keyPackets.push_back(av_rescale_q(packet->dts, m_streamTimeBase, kMicrosecondBase));
}

bool media_track::receive_frame(AVFrame* into)
{
    for (;;) {
        const int received = avcodec_receive_frame(m_codec, into);
        if (received >= 0)
            return true;
        if (received == AVERROR_EOF) {
            if (!m_ended) {
                m_ended = true;
                on_end();
            }
            return false;
        }
        // A broken frame: the decoder goes on with the next packet.
        if (m_draining)
            return false;
        // The decoder wants more: the key packet a seek found, else the next
        // packet of the stream.
        for (;;) {
            if (m_hasStart) {
                m_hasStart = false;
                NoteKeyPacket(m_start);
                const int sent = avcodec_send_packet(m_codec, m_start);
                av_packet_unref(m_start);
                if (sent >= 0 || sent == AVERROR(EAGAIN))
                    break;
                continue;
            }
            av_packet_unref(m_packet);
            const int read = av_read_frame(m_demuxer, m_packet);
            if (read < 0) {
                // The end (or an unreadable rest): what the decoder holds comes out.
                m_draining = true;
                avcodec_send_packet(m_codec, nullptr);
                break;
            }
            if (m_packet->stream_index != m_streamIndex)
                continue;
            NoteKeyPacket(m_packet);
            const int sent = avcodec_send_packet(m_codec, m_packet);
            av_packet_unref(m_packet);
            if (sent >= 0 || sent == AVERROR(EAGAIN))
                break;
            // A packet the decoder refuses is skipped.
        }
    }
}

bool media_track::decode_next(AVFrame* into, std::int64_t* time)
{
    if (!receive_frame(into))
        return false;
    // The frame's own presentation time; without one, the frame after the
    // last one (a guess from the packets' decoding times, FFmpeg's best
    // effort, lies a frame late in a stream of B-frames whose container
    // keeps a time only for some packets), else the decoder's best guess.
    std::int64_t stamp = into->pts;
    const bool counted = stamp == AV_NOPTS_VALUE && m_decodedFrames > 0 && !m_afterSeek;
    // Right after a seek, the key packet's time where the stream's own
    // decoding times had to be learned.
    if (stamp == AV_NOPTS_VALUE && (m_decodedFrames == 0 || (m_afterSeek && !m_keyShiftKnown))) {
        stamp = into->best_effort_timestamp;
        if (stamp == AV_NOPTS_VALUE)
            stamp = into->pkt_dts;
    }
    // Times from the stream's start here; the stream's place after the
    // origin is added at the end.
    std::int64_t streamTime = 0;
    if (stamp != AV_NOPTS_VALUE) {
        const std::int64_t at = av_rescale_q(stamp, m_streamTimeBase, kMicrosecondBase);
        // The first picture is the start where the file puts its stream
        // earlier (an AVI's times are its packets', a frame before the
        // first picture shown when the stream has B-frames).
        if (m_kind == kVideoStream && m_decodedFrames == 0 && at > m_streamStart)
            m_streamStart = at;
        streamTime = at - m_streamStart;
        // Where a container stamps only some pictures (a program stream
        // keeps the time of a packet that starts in it, and at times gives
        // one time to two packets), a picture between key frames whose time
        // lies more than half a frame from the count is not its own: the
        // count goes on, once a picture's own time has set it (a seek's
        // first picture may have only its packet's estimate).
        const std::int64_t counted = m_decodedTime + m_streamFrameDuration;
        if (m_kind == kVideoStream && m_countedFrames > 0 && m_countAnchored && !m_afterSeek && !into->key_frame &&
            std::llabs(streamTime - counted) > m_streamFrameDuration / 2)
            streamTime = counted;
        else
            m_countAnchored = true;
    } else if (m_afterSeek) {
        // A frame without a time right after a seek is the key frame's.
        streamTime = m_startTime;
    } else {
        streamTime = m_decodedTime + m_streamFrameDuration;
        ++m_countedFrames;
    }
    if (into->key_frame && !m_keyPackets.empty()) {
        // A key frame counted from the start shows how far its packet's
        // decoding time lies before it.
        const std::int64_t decodingTime = m_keyPackets.front() - m_streamStart;
        if (m_seeks == 0 && m_firstKeyTime == kNoTime) {
            m_firstKeyTime = m_keyPackets.front();
            m_keyShift = streamTime - decodingTime;
        } else if (counted && m_seeks == 0 && !m_keyShiftKnown) {
            m_keyShift = streamTime - decodingTime;
            m_keyShiftKnown = true;
        }
        m_keyPackets.pop_front();
    }
    m_afterSeek = false;
    m_decodedTime = streamTime;
    ++m_decodedFrames;
    *time = streamTime + (m_reportedStart - m_origin);
    return true;
}

bool media_track::peek()
{
    if (!m_hasNext)
        m_hasNext = decode_next(m_next, &m_nextTime);
    return m_hasNext;
}

void media_track::read_next_frame()
{
    std::int64_t time = 0;
    if (m_hasNext) {
        std::swap(m_frame, m_next);
        av_frame_unref(m_next);
        m_hasNext = false;
        time = m_nextTime;
    } else {
        if (!decode_next(m_received, &time))
            return;
        // The frame held is kept until the next one comes.
        av_frame_unref(m_frame);
        av_frame_move_ref(m_frame, m_received);
    }
    m_currentTime = time;
    m_holding = true;
    m_frameIndex = m_frameDuration > 0 ? m_currentTime / m_frameDuration : 0;
    on_frame();
}

bool media_track::position_at(std::int64_t from, bool fromFirstByte)
{
    if (m_kind == kAudioStream) {
        // A sound decoder starts as new: a flushed one keeps the shape of
        // its last window, which its next frames overlap.
        AVCodecContext* fresh = open_decoder(m_demuxer->streams[m_streamIndex]);
        avcodec_free_context(&m_codec);
        m_codec = fresh;
    } else {
        avcodec_flush_buffers(m_codec);
    }
    ++m_seeks;
    m_keyPackets.clear();
    m_countAnchored = false;
    m_draining = false;
    m_ended = false;
    m_hasStart = false;
    m_hasNext = false;
    m_holding = false;
    av_frame_unref(m_next);
    av_packet_unref(m_start);
    on_seek();
    if (fromFirstByte) {
        if (av_seek_frame(m_demuxer, m_streamIndex, 0, AVSEEK_FLAG_BYTE) < 0)
            return false;
    } else {
        // On the stream's own time stamps, at or before the time: the
        // stream-less seek rounds to the default stream's nearest.
        const std::int64_t inStream = from - (m_reportedStart - m_origin) + m_streamStart;
        const std::int64_t target = av_rescale_q(inStream, kMicrosecondBase, m_streamTimeBase);
        if (avformat_seek_file(m_demuxer, m_streamIndex, INT64_MIN, target, target, 0) < 0 &&
            av_seek_frame(m_demuxer, m_streamIndex, target, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
    }
    // The stream's first key packet from there (any packet of a sound
    // stream); the pictures of the packets before it would lack their
    // references. One without a time stamp is taken only at the first byte.
    for (;;) {
        const int read = av_read_frame(m_demuxer, m_start);
        if (read < 0)
            return false;
        const bool ours = m_start->stream_index == m_streamIndex;
        const bool key = m_kind != kVideoStream || (m_start->flags & AV_PKT_FLAG_KEY);
        const std::int64_t stamp = m_start->pts != AV_NOPTS_VALUE ? m_start->pts : m_start->dts;
        if (ours && key && (stamp != AV_NOPTS_VALUE || fromFirstByte)) {
            const std::int64_t at = stamp != AV_NOPTS_VALUE ? av_rescale_q(stamp, m_streamTimeBase, kMicrosecondBase) : 0;
            m_startTime = at - m_streamStart;
            // A container that keeps only decoding times (an AVI file, an
            // ASF file of B-frames): the key frame is shown that much later
            // (the stream's first one is its first picture).
            if (m_start->pts == AV_NOPTS_VALUE && stamp != AV_NOPTS_VALUE)
                m_startTime = at == m_firstKeyTime ? 0 : m_startTime + m_keyShift;

            m_hasStart = true;
            m_afterSeek = true;
            return true;
        }
        av_packet_unref(m_start);
    }
}

bool media_track::hold_until(std::int64_t time, std::int64_t slack)
{
    if (m_streamFrameDuration <= m_frameDuration) {
        // A stream at the reader's rate or faster: the first picture from
        // half a step before the time (the one nearest to it where the
        // stamps are whole; where a container stamps only some pictures,
        // the counted times between them stay in order).
        while (time - m_currentTime >= slack) {
            if (!peek()) {
                // The stream ended before the time.
                on_skipped();
                m_holding = false;
                return false;
            }
            read_next_frame();
        }
        return true;
    }
    // A slower stream: each picture held until the next one's time comes
    // (half a step before it); the last one lasts its frame, past that the
    // stream has ended.
    while (peek() && m_nextTime <= time + slack)
        read_next_frame();
    if (!m_hasNext && time >= m_currentTime + std::max<std::int64_t>(m_streamFrameDuration, 1)) {
        on_skipped();
        m_holding = false;
        return false;
    }
    return true;
}

bool media_track::seek_to_time(std::int64_t asked)
{
    // A track that holds no frame yet starts from its first one.
    if (m_decodedFrames == 0 && asked >= 0)
        read_next_frame();
    // Before the stream starts (a negative time, a stream that starts after
    // the others): its first frame.
    const std::int64_t time = std::max<std::int64_t>(asked, std::max<std::int64_t>(m_reportedStart - m_origin, 0));
    // A picture is the one shown from a time half a frame before its own
    // (time stamps rounded to a millisecond stay on their frame, and a
    // stream slower than its reader's steps changes picture at the step
    // nearest to its own time) until the next one's.
    const std::int64_t slack =
        std::max<std::int64_t>(std::min(m_streamFrameDuration, m_frameDuration) / 2, 1);
    m_hasIndex = false;
    // Within the next frame (the reader's or the stream's, the longer) it
    // decodes on; further, it seeks, by the key frames' own times.
    if (m_holding && m_currentTime <= time + slack &&
        time - m_currentTime < 2 * std::max(m_frameDuration, m_streamFrameDuration)) {
        if (!hold_until(time, slack))
            return false;
        m_frameIndex = m_frameDuration > 0 ? asked / m_frameDuration : 0;
        m_hasIndex = true;
        return true;
    }
    // The key frame at or before the time, by the frames' own time stamps
    // from the origin: the demuxer goes there, and one that lands after the
    // time (on the next key frame, or a transport stream's search on any
    // packet) is asked again from a frame before it, then two, four and so
    // on, at last from the file's first byte.
    const std::int64_t target = std::max<std::int64_t>(time, 0);
    const auto land = [&](std::int64_t from, bool fromFirstByte) {
        if (!position_at(from, fromFirstByte))
            return false;
        read_next_frame();
        return !m_afterSeek;
    };
    std::int64_t back = 0;
    bool landed = false;
    for (int attempt = 0; attempt <= kSeekAttempts; ++attempt) {
        const std::int64_t from = std::max<std::int64_t>(target - back, 0);
        landed = land(from, false);
        if (landed && m_currentTime - target <= slack)
            break;
        if (from == 0) {
            // Still after it from the start: the file read from its first
            // byte, where a time stamp search may not lead.
            if (!land(0, true))
                landed = land(0, false);
            else
                landed = true;
            break;
        }
        back = back == 0 ? std::max<std::int64_t>(m_frameDuration, 1) : back * 2;
    }
    if (!landed) {
        // Nothing decodes from there: the stream has no frame for the time.
        on_skipped();
        m_holding = false;
        return false;
    }
    // Before the stream's first picture (a negative time, a stream that
    // starts later): that picture.
    if (m_currentTime - time > slack || hold_until(time, slack)) {
        m_frameIndex = m_frameDuration > 0 ? asked / m_frameDuration : 0;
        m_hasIndex = true;
        return true;
    }
    return false;
}

void media_track::learn_key_times(const media_track& other)
{
    m_keyShift = other.m_keyShift;
    m_keyShiftKnown = other.m_keyShiftKnown;
    m_firstKeyTime = other.m_firstKeyTime;
}

void media_track::learn_key_times()
{
    // Only where the packets after the first keep no presentation time.
    for (int frame = 0; frame < kKeyLearningFrames && !m_keyShiftKnown; ++frame) {
        const std::int64_t decoded = m_decodedFrames;
        read_next_frame();
        if (m_decodedFrames == decoded || (frame > 0 && m_frame->pts != AV_NOPTS_VALUE))
            return;
    }
}

std::int64_t media_track::find_end(std::int64_t estimate)
{
    if (!seek_to_time(std::max<std::int64_t>(estimate - kEndSearch, 0)) && !seek_to_time(0))
        return -1;
    // The frames that decode from there, each a frame long: a file cut
    // short ends at its last picture that decodes, however late its time
    // (the pictures before it that lost their references do not count).
    const std::int64_t from = m_currentTime;
    std::int64_t frames = 1;
    while (peek()) {
        read_next_frame();
        ++frames;
    }
    return std::min(m_currentTime, from + (frames - 1) * m_streamFrameDuration) + m_streamFrameDuration;
}

bool media_track::seek_to_frame(int index)
{
    if (m_hasIndex && index == m_frameIndex && m_decodedFrames > 0)
        return true;
    return seek_to_time(static_cast<std::int64_t>(index) * m_requestedFrameDuration);
}

// ---- Video ----------------------------------------------------------------------------

video_track::video_track(const std::string& url, int streamIndex, const std::int64_t* requestedFrameDuration,
                         const AVInputFormat* format, AVFormatContext* adopted)
    : media_track(kVideoStream, url, streamIndex, requestedFrameDuration, format, adopted),
      m_width(codec()->width),
      m_height(codec()->height)
{
}

video_track::~video_track() { sws_freeContext(m_scaler); }

bool video_track::convert_to_bgr(std::uint8_t* destination, int step)
{
    // The picture stays in the decoder's frame until the next one is read.
    AVFrame* picture = frame();
    if (!picture->data[0] || picture->width <= 0 || picture->height <= 0 || m_width <= 0 || m_height <= 0)
        return false;
    const media::ScalerSource source =
        media::ScalerSourceOf(static_cast<AVPixelFormat>(picture->format), picture->color_range);
    m_scaler = sws_getCachedContext(m_scaler, picture->width, picture->height, source.format, m_width, m_height,
                                    AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler)
        throw std::runtime_error("Cannot initialize the conversion context!");
    media::SetScalerSourceRange(m_scaler, source);
    std::uint8_t* planes[4] = {destination, nullptr, nullptr, nullptr};
    int steps[4] = {step, 0, 0, 0};
    sws_scale(m_scaler, picture->data, picture->linesize, 0, picture->height, planes, steps);
    return true;
}

// ---- Audio ----------------------------------------------------------------------------

audio_track::audio_track(const std::string& url, int streamIndex, const std::int64_t* requestedFrameDuration,
                         const AVInputFormat* format)
    : media_track(kAudioStream, url, streamIndex, requestedFrameDuration, format),
      m_outputFormat(av_get_packed_sample_fmt(codec()->sample_fmt)),
      m_outputChannels(codec()->ch_layout.nb_channels),
      m_outputRate(codec()->sample_rate),
      m_rescaleLast(AV_NOPTS_VALUE)
{
    m_samples.reserve(kSampleBufferBytes);
    m_frameSamples = FrameSamples(frame_index_step(), m_outputRate);
}

audio_track::~audio_track() { swr_free(&m_converter); }

void audio_track::set_output_format(AVSampleFormat format, int channels, int rate, int frameSamples)
{
    m_outputFormat = av_get_packed_sample_fmt(format);
    m_outputChannels = std::max(channels, 1);
    m_outputRate = std::max(rate, 1);
    m_frameSamples = frameSamples > 0 ? frameSamples : FrameSamples(frame_index_step(), m_outputRate);
    // The sound is decoded again from where the next read starts.
    swr_free(&m_converter);
    m_samples.clear();
    m_valid = m_offset = 0;
    m_started = false;
    m_position = 0;
}

void audio_track::learn_start(const audio_track& other)
{
    if (m_firstEnd < 0)
        m_firstEnd = other.m_firstEnd;
}

void audio_track::make_converter(std::int64_t firstInput)
{
    const AVFrame* in = frame();
    AVChannelLayout source{};
    if (in->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || in->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&source, std::max(in->ch_layout.nb_channels, 1));
    else
        av_channel_layout_copy(&source, &in->ch_layout);
    AVChannelLayout destination{};
    av_channel_layout_default(&destination, m_outputChannels);
    const int made = swr_alloc_set_opts2(&m_converter, &destination, m_outputFormat, m_outputRate, &source,
                                         static_cast<AVSampleFormat>(in->format), m_inputRate, 0, nullptr);
    // A mono source goes to every channel at its own level.
    if (made >= 0 && source.nb_channels == 1 && m_outputChannels > 1) {
        const std::vector<double> everyChannel(static_cast<std::size_t>(m_outputChannels), 1.0);
        swr_set_matrix(m_converter, everyChannel.data(), 1);
    }
    av_channel_layout_uninit(&source);
    av_channel_layout_uninit(&destination);
    check_result(made, "Cannot initialize the audio conversion");
    // The converter places the frames by their times, as FFmpeg's own
    // decoding with a first time does: a stream that starts later, or a gap
    // of its times, is filled with silence; sound before the first time is
    // dropped.
    av_opt_set_int(m_converter, "first_pts", firstInput, 0);
    const int started = swr_init(m_converter);
    if (started < 0)
        swr_free(&m_converter);
    check_result(started, "Cannot initialize the audio conversion");
    m_converterFormat = in->format;
    m_converterRate = m_inputRate;
    m_converterChannels = in->ch_layout.nb_channels;
}

void audio_track::convert(const std::uint8_t* const* planes, int samples)
{
    const int room = swr_get_out_samples(m_converter, samples);
    if (room <= 0)
        return;
    const std::size_t frameBytes = static_cast<std::size_t>(av_get_bytes_per_sample(m_outputFormat) * m_outputChannels);
    // Samples already handed out leave the front.
    if (m_offset > 0) {
        std::memmove(m_samples.data(), m_samples.data() + m_offset, m_valid - m_offset);
        m_valid -= m_offset;
        m_offset = 0;
    }
    m_samples.resize(m_valid + static_cast<std::size_t>(room) * frameBytes);
    std::uint8_t* out = m_samples.data() + m_valid;
    const int converted = swr_convert(m_converter, &out, room, const_cast<const std::uint8_t**>(planes), samples);
    if (converted > 0)
        m_valid += static_cast<std::size_t>(converted) * frameBytes;
    m_samples.resize(m_valid);
}

std::int64_t audio_track::queued_end() const
{
    const std::size_t frameBytes = static_cast<std::size_t>(av_get_bytes_per_sample(m_outputFormat) * m_outputChannels);
    return m_queueStart + static_cast<std::int64_t>((m_valid - m_offset) / frameBytes);
}

void audio_track::drop_before(std::int64_t position)
{
    if (m_queueStart >= position)
        return;
    const std::size_t frameBytes = static_cast<std::size_t>(av_get_bytes_per_sample(m_outputFormat) * m_outputChannels);
    const std::size_t queued = (m_valid - m_offset) / frameBytes;
    const std::size_t dropped = std::min<std::size_t>(queued, static_cast<std::size_t>(position - m_queueStart));
    m_offset += dropped * frameBytes;
    m_queueStart += static_cast<std::int64_t>(dropped);
    if (m_offset >= m_valid) {
        // Nothing left: what comes next starts where the converter goes on.
        m_valid = m_offset = 0;
        m_samples.clear();
    }
}

void audio_track::on_frame()
{
    AVFrame* in = frame();
    if (in->nb_samples <= 0)
        return;
    m_inputRate = in->sample_rate > 0 ? in->sample_rate : std::max(get_sample_rate(), 1);
    // The frame's first sample on the origin's time line, in samples of the
    // stream's rate, by FFmpeg's own rule: the time stamp moved by the
    // origin (in the stream's time base, as the demuxer's times are), and a
    // time base coarser than a sample keeps the running count while the
    // stamps stay within their rounding.
    std::int64_t stamp = in->pts != AV_NOPTS_VALUE ? in->pts : in->best_effort_timestamp;
    const AVRational samples{1, m_inputRate};
    std::int64_t at = m_nextInput;
    if (stamp != AV_NOPTS_VALUE) {
        stamp -= av_rescale_q(origin(), kMicrosecondBase, stream_time_base());
        at = av_rescale_delta(stream_time_base(), stamp, samples, in->nb_samples, &m_rescaleLast, samples);
        // Right after a seek, where the stamps round to more than a sample
        // and the frames are all of one size: the frame starts a whole
        // number of frames after the stream's first (as read from the
        // start, itself rounded), nearest to its stamp.
        const int frameSize = codec()->frame_size;
        const AVRational base = stream_time_base();
        const std::int64_t tick = av_rescale_q(1, base, samples);
        if (m_seekFrame && m_firstEnd >= 0 && frameSize > 4 * (tick + 1) && tick > 0 && at >= m_firstEnd) {
            const std::int64_t k = (at - m_firstEnd + frameSize / 2) / frameSize;
            const std::int64_t snapped = m_firstEnd + k * frameSize;
            if (std::llabs(snapped - at) <= tick + 1) {
                at = snapped;
                m_rescaleLast = at + in->nb_samples;
            }
        }
    }
    if (!m_seekFrame && m_firstEnd < 0 && m_decodedFromStart)
        m_firstEnd = at + in->nb_samples;
    m_nextInput = at + in->nb_samples;
    const std::uint8_t* const* planes = in->extended_data;
    int count = in->nb_samples;
    std::vector<const std::uint8_t*> moved;
    if (m_seekFrame) {
        m_seekFrame = false;
        if (at > m_lateLimit) {
            // The seek landed too near the asked sample (or after it): the
            // decoder would not have come into its stride.
            m_landedLate = true;
            return;
        }
        // The converter's first input sample: the first one, from the
        // frame's start, whose place on the output rate is a whole sample,
        // so that its resampling is in step with a decoding from the start.
        std::int64_t first = at;
        const std::int64_t step = m_inputRate / std::gcd(m_inputRate, m_outputRate);
        if (step > 1 && (m_lateLimit == INT64_MAX || m_lateLimit - at >= step)) {
            const std::int64_t offset = ((first % step) + step) % step;
            if (offset)
                first += step - offset;
        }
        m_feedFrom = first;
    }
    if (m_feedFrom != kFed) {
        if (at + count <= m_feedFrom)
            return;
        const std::int64_t cut = std::max<std::int64_t>(m_feedFrom - at, 0);
        if (cut > 0) {
            // The frame from that sample on.
            const int bytes = av_get_bytes_per_sample(static_cast<AVSampleFormat>(in->format));
            const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(in->format));
            const int channels = std::max(in->ch_layout.nb_channels, 1);
            moved.assign(planes, planes + (planar ? channels : 1));
            for (auto& plane : moved)
                plane += static_cast<std::size_t>(cut) * static_cast<std::size_t>(bytes) * (planar ? 1u : unsigned(channels));
            planes = moved.data();
            count -= static_cast<int>(cut);
            at += cut;
        }
        swr_free(&m_converter);
        make_converter(at);
        m_valid = m_offset = 0;
        m_samples.clear();
        m_queueStart = av_rescale(at, m_outputRate, m_inputRate);
        m_feedFrom = kFed;
    } else if (!m_converter) {
        // The first frame from the start: the converter's time line begins
        // at the origin.
        make_converter(0);
        if (m_valid == m_offset)
            m_queueStart = 0;
    } else if (in->format != m_converterFormat || m_inputRate != m_converterRate ||
               in->ch_layout.nb_channels != m_converterChannels) {
        // A frame in another format than the one before: what the converter
        // holds comes out, and a converter for it goes on where it ended.
        convert(nullptr, 0);
        const std::int64_t end = queued_end();
        swr_free(&m_converter);
        make_converter(av_rescale(end, m_inputRate, m_outputRate));
    }
    swr_next_pts(m_converter, at * m_outputRate);
    convert(planes, count);
}

void audio_track::on_seek()
{
    m_valid = m_offset = 0;
    m_samples.clear();
    swr_free(&m_converter);
    m_rescaleLast = AV_NOPTS_VALUE;
    m_flushed = false;
}

void audio_track::on_end()
{
    // What the converter holds back comes out at the end.
    if (m_converter && !m_flushed && m_feedFrom == kFed) {
        convert(nullptr, 0);
        m_flushed = true;
    }
}

bool audio_track::decode_more()
{
    const std::int64_t decoded = get_decoded_frame_count();
    const std::int64_t queued = queued_end();
    read_next_frame();
    return get_decoded_frame_count() != decoded || queued_end() != queued;
}

void audio_track::start()
{
    if (m_started)
        return;
    if (get_decoded_frame_count() == 0) {
        // From the file's start, as it was opened: one decoding from there.
        m_started = true;
        m_decodedFromStart = true;
        m_feedFrom = kFed;
        m_queueStart = 0;
        return;
    }
    seek_from(m_position);
}

bool audio_track::seek_from(std::int64_t position)
{
    m_started = true;
    m_decodedFromStart = false;
    m_inputRate = std::max(get_sample_rate(), 1);
    // The input sample of the asked one, and how far before it decoding
    // starts: the stream's own preroll, at least a tenth of a second (a
    // decoder's overlap and bit reservoir, the resampler's filter).
    const std::int64_t asked = av_rescale_rnd(position, m_inputRate, m_outputRate, AV_ROUND_DOWN);
    std::int64_t preroll = av_rescale(kSoundPreroll, m_inputRate, kMicroseconds);
    // The stream's own (an Opus stream's 80 ms) counts on top.
    if (stream()->codecpar->seek_preroll > 0)
        preroll += stream()->codecpar->seek_preroll;
    std::int64_t back = preroll * 2;
    bool fed = false;
    for (int attempt = 0; attempt <= kSeekAttempts && !fed; ++attempt) {
        // Near the start, from before it: the stream's first packet (a coder's
        // delay in it, which its container says to drop, included).
        const bool first = asked - back <= 0;
        const std::int64_t from = first ? -preroll : asked - back;
        m_lateLimit = first ? INT64_MAX : asked - preroll;
        const std::int64_t fromTime = av_rescale_rnd(from, kMicroseconds, m_inputRate, AV_ROUND_DOWN);
        bool positioned = position_at(fromTime, false);
        if (!positioned && first)
            positioned = position_at(0, true);
        if (positioned) {
            m_seekFrame = true;
            m_landedLate = false;
            m_feedFrom = kAwaiting;
            m_rescaleLast = AV_NOPTS_VALUE;
            // Frames up to the one the converter is fed from.
            while (!m_landedLate && m_feedFrom != kFed && decode_more()) {
            }
            fed = m_feedFrom == kFed;
        }
        if (fed || first)
            break;
        back *= 2;
    }
    if (!fed) {
        // Nothing decodes from there: silence to the end.
        m_feedFrom = kFed;
        m_valid = m_offset = 0;
        m_samples.clear();
        m_queueStart = position;
        m_flushed = true;
        return false;
    }
    return true;
}

bool audio_track::seek_to_sample(std::int64_t position)
{
    position = std::max<std::int64_t>(position, 0);
    const bool near = position >= m_position && position - m_position <= std::max(m_outputRate, m_frameSamples * 2);
    if (!m_started && get_decoded_frame_count() == 0 && position <= std::max(m_outputRate, m_frameSamples * 2))
        start();
    else if (!m_started || !near)
        seek_from(position);
    m_position = position;
    // Decoded up to the asked sample, what lies before it dropped.
    for (;;) {
        drop_before(m_position);
        if (queued_end() > m_position)
            return true;
        if (!decode_more())
            return queued_end() > m_position;
    }
}

bool audio_track::seek_to_frame(int index)
{
    return seek_to_sample(static_cast<std::int64_t>(index) * m_frameSamples);
}

bool audio_track::seek_to_time(std::int64_t time)
{
    return seek_to_sample(av_rescale_rnd(std::max<std::int64_t>(time, 0), m_outputRate, kMicroseconds, AV_ROUND_DOWN));
}

std::int64_t audio_track::find_end_sample(std::int64_t estimate)
{
    const std::int64_t from = av_rescale(std::max<std::int64_t>(estimate - kEndSearch, 0), m_outputRate, kMicroseconds);
    if (!seek_to_sample(from) && !seek_to_sample(0))
        return -1;
    for (;;) {
        m_position = queued_end();
        drop_before(m_position);
        if (!decode_more())
            return queued_end();
    }
}

void audio_track::read_samples(void* destination, int bytes)
{
    start();
    auto* out = static_cast<std::uint8_t*>(destination);
    const std::size_t frameBytes = static_cast<std::size_t>(av_get_bytes_per_sample(m_outputFormat) * m_outputChannels);
    const std::size_t wanted = bytes > 0 ? static_cast<std::size_t>(bytes) / frameBytes : 0;
    // Silence: the 8-bit unsigned midpoint is 128.
    const int silence = m_outputFormat == AV_SAMPLE_FMT_U8 ? 0x80 : 0;
    std::size_t copied = 0;
    while (copied < wanted) {
        drop_before(m_position);
        const std::int64_t queued = queued_end() - m_queueStart;
        if (queued <= 0) {
            if (decode_more())
                continue;
            // The end of the stream: silence.
            std::memset(out + copied * frameBytes, silence, (wanted - copied) * frameBytes);
            m_position += static_cast<std::int64_t>(wanted - copied);
            copied = wanted;
            break;
        }
        if (m_queueStart > m_position) {
            // Before the converter's first sample: silence.
            const std::size_t gap = std::min<std::size_t>(wanted - copied, static_cast<std::size_t>(m_queueStart - m_position));
            std::memset(out + copied * frameBytes, silence, gap * frameBytes);
            copied += gap;
            m_position += static_cast<std::int64_t>(gap);
            continue;
        }
        const std::size_t part = std::min<std::size_t>(wanted - copied, static_cast<std::size_t>(queued));
        std::memcpy(out + copied * frameBytes, m_samples.data() + m_offset, part * frameBytes);
        copied += part;
        m_position += static_cast<std::int64_t>(part);
        drop_before(m_position);
    }
    // A part of a sample frame asked at the end: silence.
    const std::size_t rest = static_cast<std::size_t>(bytes > 0 ? bytes : 0) - wanted * frameBytes;
    if (rest > 0)
        std::memset(out + wanted * frameBytes, silence, rest);
}

// ---- Reader ---------------------------------------------------------------------------

media_reader::~media_reader() { close(); }

bool media_reader::open(const std::string& url, int required, const std::int64_t* requestedFrameDuration,
                        const std::string& formatName)
{
    close();
    const AVInputFormat* format = formatName.empty() ? nullptr : av_find_input_format(formatName.c_str());
    m_demuxer = OpenInput(url, format, "av_open_input_file - Cannot open file/url " + url);
    m_hasDuration = m_demuxer->duration != AV_NOPTS_VALUE;
    m_duration = m_demuxer->duration;
    int videoIndex = -1;
    int audioIndex = -1;
    for (unsigned i = 0; i < m_demuxer->nb_streams; ++i) {
        const AVMediaType type = m_demuxer->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && videoIndex < 0 &&
            !(m_demuxer->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            videoIndex = static_cast<int>(i);
        else if (type == AVMEDIA_TYPE_AUDIO && audioIndex < 0)
            audioIndex = static_cast<int>(i);
    }
    if (videoIndex < 0 && (required & kVideoStream))
        throw std::runtime_error("video stream not found");
    if (audioIndex < 0 && (required & kAudioStream))
        throw std::runtime_error("audio stream not found");
    // The tracks open the file as the reader found it (its "file:" form).
    const std::string resolved = m_demuxer->url ? m_demuxer->url : url;
    m_used = required ? required : (kAudioStream | kVideoStream);
    const bool readVideo = videoIndex >= 0 && (m_used & kVideoStream);
    const bool readSound = audioIndex >= 0 && (m_used & kAudioStream);
    // Time 0 is where the first of the streams read together begins, as
    // FFmpeg's own decoding counts from the file's start.
    m_origin = INT64_MAX;
    for (const auto& [read, index] : {std::pair{readVideo, videoIndex}, std::pair{readSound, audioIndex}})
        if (read)
            m_origin = std::min(m_origin, media::MediaStartTime(m_demuxer, index, kMicrosecondBase));
    if (m_origin == INT64_MAX)
        m_origin = media::MediaStartTime(m_demuxer, -1, kMicrosecondBase);
    if (videoIndex >= 0) {
        auto track = std::make_shared<video_track>(resolved, videoIndex, requestedFrameDuration, format);
        track->set_origin(m_origin);
        m_tracks.push_back(track);
        m_trackMap[videoIndex] = track;
        if (readVideo) {
            // The container's duration may be an estimate (a program
            // stream's from its rate, a Windows Media file's with its
            // preroll): the pictures end where the last one decoded ends,
            // found by a track of its own that reads the file's last second.
            const std::int64_t none = 0;
            video_track probe(resolved, videoIndex, &none, format);
            probe.set_origin(m_origin);
            probe.learn_key_times();
            track->learn_key_times(probe);
            m_videoEnd = probe.find_end(get_duration());
        }
    }
    if (audioIndex >= 0) {
        auto track = std::make_shared<audio_track>(resolved, audioIndex, requestedFrameDuration, format);
        track->set_origin(m_origin);
        m_tracks.push_back(track);
        m_trackMap[audioIndex] = track;
        if (readSound) {
            // The sound ends at the decoder's last sample, whatever the
            // container says: a track of its own reads its first frame (a
            // seek places frames by it) and its last second.
            const std::int64_t none = 0;
            audio_track probe(resolved, audioIndex, &none, format);
            probe.set_origin(m_origin);
            if (probe.seek_to_sample(0)) {
                track->learn_start(probe);
                m_soundEnd = probe.find_end_sample(get_duration());
            }
        }
    }
    return true;
}

std::string url_port_problem(const std::string& url)
{
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return {};
    const std::size_t start = scheme + 3;
    const std::size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);
    std::size_t colon = std::string::npos;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close != std::string::npos && close + 1 < authority.size() && authority[close + 1] == ':')
            colon = close + 1;
    } else {
        colon = authority.rfind(':');
    }
    if (colon == std::string::npos)
        return {};
    const std::string port = authority.substr(colon + 1);
    const bool digits = !port.empty() && port.find_first_not_of("0123456789") == std::string::npos;
    if (!digits)
        return "the port \"" + port + "\" of the URL is no number";
    if (port.size() > 5 || std::stoi(port) > 65535)
        return "the port " + port + " of the URL is not a port (0 to 65535)";
    return {};
}

bool media_reader::open_stream(const std::string& url, const std::string& formatName,
                               std::shared_ptr<std::atomic<bool>> stop, std::int64_t ioTimeout)
{
    close();
    // A port the network cannot have is refused before the demuxer reads it
    // (as a number modulo 65536, or not at all).
    if (const std::string problem = url_port_problem(url); !problem.empty())
        throw std::runtime_error(problem);
    m_stop = stop ? std::move(stop) : std::make_shared<std::atomic<bool>>(false);
    const AVInputFormat* format = formatName.empty() ? nullptr : av_find_input_format(formatName.c_str());
    AVFormatContext* context =
        OpenInput(url, format, "av_open_input_file - Cannot open file/url " + url, m_stop.get(), ioTimeout, true);
    // A sender without a connection says nothing when it goes away: once the
    // stream is open, a read that gets nothing for that long ends it.
    if (IsConnectionless(url) && context->pb &&
        (ioTimeout <= 0 || ioTimeout > kConnectionlessSilence))
        av_opt_set_int(context->pb, "rw_timeout", kConnectionlessSilence, AV_OPT_SEARCH_CHILDREN);
    m_hasDuration = context->duration != AV_NOPTS_VALUE;
    m_duration = context->duration;
    int videoIndex = -1;
    for (unsigned i = 0; i < context->nb_streams && videoIndex < 0; ++i)
        if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(context->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            videoIndex = static_cast<int>(i);
    if (videoIndex < 0) {
        avformat_close_input(&context);
        throw std::runtime_error("video stream not found");
    }
    // The track owns the context from here, even when it throws.
    auto track = std::make_shared<video_track>(url, videoIndex, nullptr, format, context);
    m_tracks.push_back(track);
    m_trackMap[videoIndex] = track;
    return true;
}

void media_reader::close()
{
    m_trackMap.clear();
    m_tracks.clear();
    avformat_close_input(&m_demuxer);
    m_hasDuration = false;
    m_duration = 0;
    m_videoEnd = -1;
    m_soundEnd = -1;
    m_used = 0;
    m_origin = 0;
}

std::int64_t media_reader::get_duration() const
{
    if (!m_hasDuration)
        return 0;
    return static_cast<std::int64_t>(static_cast<double>(m_duration) * kMicroseconds / AV_TIME_BASE);
}

std::int64_t media_reader::get_duration_or_unknown() const
{
    return m_hasDuration ? get_duration() : kUnknownDuration;
}

double media_reader::get_fps() const
{
    if (m_tracks.empty() || m_tracks.front()->get_frame_duration() <= 0)
        return 0.0;
    return static_cast<double>(kMicroseconds) / static_cast<double>(m_tracks.front()->get_frame_duration());
}

int media_reader::get_frame_count() const
{
    const double fps = get_fps();
    if (fps <= 0.0)
        return 0;
    const std::int64_t step = m_tracks.front()->get_frame_duration();
    std::int64_t count = -1;
    if (m_videoEnd > 0) {
        // A movie's frames are its pictures': those up to the last one's
        // end, rounded to the nearest.
        count = (m_videoEnd + step / 2) / step;
    } else if (m_soundEnd > 0) {
        // Sound alone: every sample in a frame, the last one partly silent
        // (in the sound's own frames where they are the steps, else in the
        // steps' time).
        const auto audio = first_audio_track();
        const std::int64_t rate = std::max(audio->get_sample_rate(), 1);
        const std::int64_t samples = std::max(audio->get_frame_samples(), 1);
        if (av_rescale_rnd(samples, kMicroseconds, audio->get_output_rate(), AV_ROUND_DOWN) == step) {
            const std::int64_t end = av_rescale_rnd(m_soundEnd, audio->get_output_rate(), rate, AV_ROUND_UP);
            count = (end + samples - 1) / samples;
        } else {
            count = av_rescale_rnd(m_soundEnd, kMicroseconds, rate * step, AV_ROUND_UP);
        }
    }
    if (count < 0) {
        const double frames = static_cast<double>(get_duration()) / (static_cast<double>(kMicroseconds) / fps);
        return frames >= 2147483647.0 ? 2147483647 : static_cast<int>(frames);
    }
    return count >= 2147483647 ? 2147483647 : static_cast<int>(count);
}

bool media_reader::ends_known() const
{
    const bool video = first_video_track() && (m_used & kVideoStream);
    const bool sound = first_audio_track() && (m_used & kAudioStream);
    return (!video || m_videoEnd > 0) && (!sound || m_soundEnd > 0);
}

std::shared_ptr<audio_track> media_reader::first_audio_track() const
{
    for (const auto& track : m_tracks)
        if (auto audio = std::dynamic_pointer_cast<audio_track>(track))
            return audio;
    return {};
}

std::shared_ptr<video_track> media_reader::first_video_track() const
{
    for (const auto& track : m_tracks)
        if (auto video = std::dynamic_pointer_cast<video_track>(track))
            return video;
    return {};
}

void media_reader::read_next_frame_on_all_tracks()
{
    for (const auto& track : m_tracks)
        track->read_next_frame();
}

}  // namespace Qev::ffmpeg
