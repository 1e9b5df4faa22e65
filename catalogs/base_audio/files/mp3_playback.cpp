#include "catalogs/base_audio/files/mp3_playback.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/media/media_errors.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace Qev::base_audio {

namespace {

constexpr TIME kTicksPerSecond = 10'000'000;

}  // namespace

void CSteadyRenderClock::Start()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_start = std::chrono::steady_clock::now();
    m_interrupted = false;
}

bool CSteadyRenderClock::WaitUntil(TIME time)
{
    std::unique_lock<std::mutex> lock(m_lock);
    const auto due = m_start + std::chrono::nanoseconds(time * 100);
    m_changed.wait_until(lock, due, [&] { return m_interrupted; });
    return !m_interrupted;
}

void CSteadyRenderClock::Interrupt()
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_interrupted = true;
    }
    m_changed.notify_all();
}

// The demuxer, the decoder of the file's MP3 stream and the conversion of
// its frames into interleaved 16-bit samples of the same rate and channels.
struct CMp3Playback::Decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* converter = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    bool draining = false;
    // The format of the first frame, which the conversion keeps; frames of
    // another format are skipped.
    int channels = 0;
    int rate = 0;
    int sampleFormat = -1;

    ~Decoder()
    {
        swr_free(&converter);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format)
            avformat_close_input(&format);
    }

    // 0, or the negative result of the call that failed.
    int Open(const std::string& path)
    {
        if (int result = avformat_open_input(&format, path.c_str(), nullptr, nullptr); result < 0)
            return result;
        if (int result = avformat_find_stream_info(format, nullptr); result < 0)
            return result;
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (stream < 0)
            return stream;
        const AVCodecParameters* parameters = format->streams[stream]->codecpar;
        if (parameters->codec_id != AV_CODEC_ID_MP3 || !decoder)
            return AVERROR_DECODER_NOT_FOUND;
        // Bytes taken for MP3 (by the name, say) in which no frame header
        // was found give a stream without a format.
        if (parameters->sample_rate <= 0 || parameters->ch_layout.nb_channels <= 0)
            return AVERROR_INVALIDDATA;
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (static_cast<int>(i) != stream)
                format->streams[i]->discard = AVDISCARD_ALL;
        codec = avcodec_alloc_context3(decoder);
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (!codec || !packet || !frame)
            return AVERROR(ENOMEM);
        if (int result = avcodec_parameters_to_context(codec, parameters); result < 0)
            return result;
        return avcodec_open2(codec, decoder, nullptr);
    }

    // The next decoded frame's interleaved samples; false at the end of the
    // stream, or with `failure` set when the decoder gives up. A damaged
    // packet is skipped, as a player skips it.
    bool Next(std::vector<std::int16_t>& samples, int& failure)
    {
        for (;;) {
            const int received = avcodec_receive_frame(codec, frame);
            if (received == 0) {
                failure = Convert(samples);
                av_frame_unref(frame);
                if (failure < 0)
                    return false;
                if (samples.empty())
                    continue;
                return true;
            }
            if (received == AVERROR_EOF)
                return false;
            if (received != AVERROR(EAGAIN)) {
                failure = received;
                return false;
            }
            if (draining)
                return false;
            const int read = av_read_frame(format, packet);
            if (read < 0) {
                // The end of the file, or a read that fails: the decoder
                // gives what it still holds.
                draining = true;
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream)
                avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
    }

    int Convert(std::vector<std::int16_t>& samples)
    {
        samples.clear();
        if (converter && (frame->ch_layout.nb_channels != channels || frame->sample_rate != rate ||
                          frame->format != sampleFormat))
            return 0;
        if (!converter) {
            channels = frame->ch_layout.nb_channels;
            rate = frame->sample_rate;
            sampleFormat = frame->format;
            if (channels <= 0 || rate <= 0)
                return AVERROR_INVALIDDATA;
            AVChannelLayout layout{};
            if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_default(&layout, frame->ch_layout.nb_channels);
            else if (int result = av_channel_layout_copy(&layout, &frame->ch_layout); result < 0)
                return result;
            int result = swr_alloc_set_opts2(&converter, &layout, AV_SAMPLE_FMT_S16, frame->sample_rate, &layout,
                                             static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                             nullptr);
            av_channel_layout_uninit(&layout);
            if (result >= 0)
                result = swr_init(converter);
            if (result < 0)
                return result;
        }
        samples.assign(static_cast<std::size_t>(frame->nb_samples) * static_cast<std::size_t>(channels), 0);
        auto* out = reinterpret_cast<std::uint8_t*>(samples.data());
        const int converted = swr_convert(converter, &out, frame->nb_samples,
                                          const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
        if (converted < 0)
            return converted;
        samples.resize(static_cast<std::size_t>(converted) * static_cast<std::size_t>(channels));
        return 0;
    }
};

CMp3Playback::CMp3Playback(ChunkSink sink, std::unique_ptr<IRenderClock> clock)
    : m_sink(std::move(sink)), m_clock(std::move(clock))
{
}

CMp3Playback::~CMp3Playback() { Close(); }

std::string CMp3Playback::Open(const std::string& path)
{
    Close();
    media::QuietMediaLibraries();
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return media::MediaErrorText(AVERROR(errno));
    if (S_ISDIR(info.st_mode))
        return media::MediaErrorText(AVERROR(EISDIR));
    if (!S_ISREG(info.st_mode))
        return "Not a regular file";
    auto decoder = std::make_unique<Decoder>();
    if (const int result = decoder->Open(path); result < 0)
        return media::MediaErrorText(result);
    int failure = 0;
    if (!decoder->Next(m_pending, failure))
        return media::MediaErrorText(failure < 0 ? failure : AVERROR_INVALIDDATA);
    m_channels = decoder->channels;
    m_rate = decoder->rate;
    m_decoder = std::move(decoder);
    return {};
}

void CMp3Playback::Start()
{
    if (!m_decoder)
        return;
    if (m_thread.joinable()) {
        if (m_playing)
            return;
        m_thread.join();
    }
    m_stopping = false;
    m_framesSinceStart = 0;
    m_clock->Start();
    m_playing = true;
    m_thread = std::thread([this] { Run(); });
}

void CMp3Playback::Stop()
{
    m_stopping = true;
    m_clock->Interrupt();
    if (m_thread.joinable())
        m_thread.join();
    m_playing = false;
}

void CMp3Playback::Close()
{
    Stop();
    m_decoder.reset();
    m_pending.clear();
    m_channels = 0;
    m_rate = 0;
}

void CMp3Playback::Run()
{
    std::vector<std::int16_t> samples = std::move(m_pending);
    m_pending.clear();
    int failure = 0;
    while (!m_stopping) {
        if (samples.empty() && !m_decoder->Next(samples, failure))
            break;
        const std::int64_t frames = static_cast<std::int64_t>(samples.size()) / m_channels;
        const TIME end = (m_framesSinceStart + frames) * kTicksPerSecond / m_rate;
        if (!m_clock->WaitUntil(end - kRenderLead)) {
            m_pending = std::move(samples);
            break;
        }
        m_framesSinceStart += frames;
        m_sink(std::move(samples));
        samples.clear();
    }
    m_playing = false;
}

}  // namespace Qev::base_audio
