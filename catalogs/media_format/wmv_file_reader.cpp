#include "catalogs/media_format/wmv_file_reader.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "catalogs/media_management/ffmpeg/media_reader.h"
#include "common/media/scaler_source.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace wmv {

namespace {

constexpr AVRational kHundredNanoseconds{1, 10'000'000};
constexpr std::int64_t kTicksPerSecond = 10'000'000;
// A video stream that gives no rate is read at 25 frames a second.
constexpr std::int64_t kDefaultFrameDuration = 400'000;

enum Kind { kOther = 0, kVideo, kAudio, kText };

int RowStride(int width) { return (width * 3 + 3) & ~3; }

template <class Format>
std::vector<std::uint8_t> MediaTypeOf(const GUID& major, const GUID& subtype, const GUID& formatType,
                                      std::uint32_t sampleSize, const Format& format)
{
    std::vector<std::uint8_t> bytes(sizeof(WmvMediaType) + sizeof(Format));
    WmvMediaType type{};
    type.majorType = major;
    type.subtype = subtype;
    type.fixedSizeSamples = sampleSize != 0;
    type.sampleSize = sampleSize;
    type.formatType = formatType;
    type.formatSize = sizeof(Format);
    std::memcpy(bytes.data(), &type, sizeof type);
    std::memcpy(bytes.data() + sizeof type, &format, sizeof format);
    return bytes;
}

std::vector<std::uint8_t> MediaTypeWithoutFormat(const GUID& major)
{
    std::vector<std::uint8_t> bytes(sizeof(WmvMediaType));
    WmvMediaType type{};
    type.majorType = major;
    std::memcpy(bytes.data(), &type, sizeof type);
    return bytes;
}

}  // namespace

CWmvFileReader::CWmvFileReader() = default;

CWmvFileReader::~CWmvFileReader() { Close(); }

void CWmvFileReader::Open(const std::string& path, bool buildIndex)
{
    // Seeking uses the index that the file carries; none is built.
    static_cast<void>(buildIndex);
    Close();
    const std::string opening = "Cannot open the Windows Media file \"" + path + "\"";
    m_demuxer = Qev::ffmpeg::open_input(path, av_find_input_format("asf"), opening);
    try {
        if (m_demuxer->nb_streams == 0)
            throw std::runtime_error("The Windows Media file \"" + path + "\" has no stream");
        m_fileStart = m_demuxer->start_time == AV_NOPTS_VALUE
                          ? 0
                          : av_rescale_q(m_demuxer->start_time, AVRational{1, AV_TIME_BASE}, kHundredNanoseconds);
        m_outputs.resize(m_demuxer->nb_streams);
        for (std::uint32_t i = 0; i < m_demuxer->nb_streams; ++i) {
            try {
                Describe(i);
            } catch (const std::exception& e) {
                throw std::runtime_error("Cannot read stream " + std::to_string(i) + " of the Windows Media file \"" +
                                         path + "\": " + e.what());
            }
        }
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        if (!m_packet || !m_frame)
            throw std::bad_alloc();
    } catch (...) {
        Close();
        throw;
    }
}

void CWmvFileReader::Describe(std::uint32_t index)
{
    const AVStream* stream = m_demuxer->streams[index];
    const AVCodecParameters* codec = stream->codecpar;
    Output& output = m_outputs[index];
    switch (codec->codec_type) {
    case AVMEDIA_TYPE_VIDEO: {
        output.kind = kVideo;
        output.decoder = Qev::ffmpeg::open_decoder(stream);
        AVRational rate = stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0 ? stream->avg_frame_rate
                                                                                            : stream->r_frame_rate;
        output.frameDuration = rate.num > 0 && rate.den > 0
                                   ? av_rescale(kTicksPerSecond, rate.den, rate.num)
                                   : kDefaultFrameDuration;
        if (codec->width <= 0 || codec->height <= 0)
            throw std::runtime_error("the video stream has no picture size");
        WmvVideoInfo info{};
        info.source = info.target = WmvRect{0, 0, codec->width, codec->height};
        info.bitRate = static_cast<std::uint32_t>(std::clamp<std::int64_t>(codec->bit_rate, 0, UINT32_MAX));
        info.averageTimePerFrame = output.frameDuration;
        info.bitmap.size = sizeof(WmvBitmapInfo);
        info.bitmap.width = codec->width;
        info.bitmap.height = codec->height;
        info.bitmap.planes = 1;
        info.bitmap.bitCount = 24;
        info.bitmap.sizeImage = static_cast<std::uint32_t>(RowStride(codec->width)) *
                                static_cast<std::uint32_t>(codec->height);
        output.mediaType =
            MediaTypeOf(kMediaTypeVideo, kSubtypeRGB24, kFormatVideoInfo, info.bitmap.sizeImage, info);
        break;
    }
    case AVMEDIA_TYPE_AUDIO: {
        output.kind = kAudio;
        output.decoder = Qev::ffmpeg::open_decoder(stream);
        const int channels = std::max(output.decoder->ch_layout.nb_channels, 1);
        const int rate = output.decoder->sample_rate;
        if (rate <= 0)
            throw std::runtime_error("the audio stream has no sampling rate");
        WmvWaveFormat wave{};
        wave.formatTag = 1;
        wave.channels = static_cast<std::uint16_t>(channels);
        wave.samplesPerSecond = static_cast<std::uint32_t>(rate);
        wave.bitsPerSample = 16;
        wave.blockAlign = static_cast<std::uint16_t>(channels * 2);
        wave.averageBytesPerSecond = wave.samplesPerSecond * wave.blockAlign;
        output.mediaType = MediaTypeOf(kMediaTypeAudio, kSubtypePCM, kFormatWaveFormatEx, wave.blockAlign, wave);
        break;
    }
    case AVMEDIA_TYPE_SUBTITLE:
        output.kind = kText;
        output.mediaType = MediaTypeWithoutFormat(kMediaTypeText);
        break;
    default:
        output.kind = kOther;
        output.mediaType = MediaTypeWithoutFormat(kNoGuid);
        break;
    }
}

void CWmvFileReader::Close()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (Output& output : m_outputs) {
        avcodec_free_context(&output.decoder);
        sws_freeContext(output.scaler);
        swr_free(&output.converter);
    }
    m_outputs.clear();
    m_ready.clear();
    m_requests.clear();
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avformat_close_input(&m_demuxer);
    m_drained = false;
    m_rangeStart = m_rangeEnd = 0;
    m_current = Sample{};
    m_hasCurrent = false;
    m_ended = false;
}

const CWmvFileReader::Output& CWmvFileReader::OutputAt(std::uint32_t output) const
{
    if (output >= m_outputs.size())
        throw std::runtime_error("CWmvFileReader - no output " + std::to_string(output));
    return m_outputs[output];
}

std::uint32_t CWmvFileReader::GetOutputCount() const { return static_cast<std::uint32_t>(m_outputs.size()); }

GUID CWmvFileReader::GetOutputMajorType(std::uint32_t output) const
{
    return reinterpret_cast<const WmvMediaType*>(OutputAt(output).mediaType.data())->majorType;
}

std::int32_t CWmvFileReader::FindFirstVideoOutput() const
{
    for (std::uint32_t i = 0; i < m_outputs.size(); ++i)
        if (m_outputs[i].kind == kVideo)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::uint32_t CWmvFileReader::GetOutputMediaTypeSize(std::uint32_t output) const
{
    return static_cast<std::uint32_t>(OutputAt(output).mediaType.size());
}

void CWmvFileReader::CopyOutputMediaType(std::uint32_t output, WmvMediaType* destination) const
{
    const Output& source = OutputAt(output);
    if (!destination)
        throw std::runtime_error("CWmvFileReader::CopyOutputMediaType - no destination");
    std::memcpy(destination, source.mediaType.data(), source.mediaType.size());
}

std::uint16_t CWmvFileReader::GetStreamNumberForOutput(std::uint32_t output) const
{
    OutputAt(output);
    return static_cast<std::uint16_t>(output + 1);
}

void CWmvFileReader::RequestUncompressedSamples(std::uint32_t output)
{
    m_requests.push_back(GetStreamNumberForOutput(output));
}

std::uint64_t CWmvFileReader::TimeOf(std::uint32_t index, std::int64_t timestamp) const
{
    const std::int64_t time =
        av_rescale_q(timestamp, m_demuxer->streams[index]->time_base, kHundredNanoseconds) - m_fileStart;
    return static_cast<std::uint64_t>(std::max<std::int64_t>(time, 0));
}

void CWmvFileReader::SetRange(std::uint64_t start, std::uint64_t duration)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_demuxer)
        throw std::runtime_error("CWmvFileReader::SetRange - no file is open");
    m_rangeStart = start;
    m_rangeEnd = duration == 0 ? 0 : start + duration;
    const std::int64_t target =
        av_rescale_q(static_cast<std::int64_t>(start) + m_fileStart, kHundredNanoseconds, AVRational{1, AV_TIME_BASE});
    // Where the file cannot seek, reading goes on from where it is (at the
    // start, after opening) and drops what lies before the range.
    if (av_seek_frame(m_demuxer, -1, target, AVSEEK_FLAG_BACKWARD) < 0 && start > 0)
        av_seek_frame(m_demuxer, -1, 0, AVSEEK_FLAG_BACKWARD);
    for (Output& output : m_outputs) {
        if (output.decoder)
            avcodec_flush_buffers(output.decoder);
        output.nextTime = 0;
    }
    m_ready.clear();
    m_drained = false;
    m_current = Sample{};
    m_hasCurrent = false;
    m_ended = false;
}

void CWmvFileReader::Queue(Sample sample)
{
    // Samples wholly before the range are dropped; the first at or after its
    // end ends it.
    if (sample.time + sample.duration <= m_rangeStart && !(sample.duration == 0 && sample.time == m_rangeStart))
        return;
    m_ready.push_back(std::move(sample));
}

void CWmvFileReader::TakeVideo(std::uint32_t index, const AVFrame* frame)
{
    Output& output = m_outputs[index];
    const auto* type = reinterpret_cast<const WmvMediaType*>(output.mediaType.data());
    const auto* info = reinterpret_cast<const WmvVideoInfo*>(FormatBlock(type));
    const int width = info->bitmap.width;
    const int height = info->bitmap.height;
    const int stride = RowStride(width);
    if (frame->width <= 0 || frame->height <= 0)
        return;
    // A picture of another size is scaled to the stream's.
    const Qev::media::ScalerSource source =
        Qev::media::ScalerSourceOf(static_cast<AVPixelFormat>(frame->format), frame->color_range);
    output.scaler = sws_getCachedContext(output.scaler, frame->width, frame->height, source.format, width, height,
                                         AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!output.scaler)
        throw std::runtime_error("Cannot initialize the conversion context");
    Qev::media::SetScalerSourceRange(output.scaler, source);
    Sample sample;
    sample.output = static_cast<std::int32_t>(index);
    sample.data.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
    // Bottom-up: the picture's first row goes last.
    std::uint8_t* planes[4] = {sample.data.data() + static_cast<std::size_t>(stride) * (height - 1), nullptr, nullptr,
                               nullptr};
    int steps[4] = {-stride, 0, 0, 0};
    sws_scale(output.scaler, frame->data, frame->linesize, 0, frame->height, planes, steps);
    const std::int64_t timestamp = frame->best_effort_timestamp;
    sample.time = timestamp == AV_NOPTS_VALUE ? static_cast<std::uint64_t>(output.nextTime) : TimeOf(index, timestamp);
    sample.duration = static_cast<std::uint64_t>(output.frameDuration);
    output.nextTime = static_cast<std::int64_t>(sample.time + sample.duration);
    Queue(std::move(sample));
}

void CWmvFileReader::TakeAudio(std::uint32_t index, const AVFrame* frame)
{
    Output& output = m_outputs[index];
    AVCodecContext* codec = output.decoder;
    const int channels = std::max(codec->ch_layout.nb_channels, 1);
    const int rate = codec->sample_rate;
    if (frame->nb_samples <= 0)
        return;
    if (!output.converter) {
        AVChannelLayout source{};
        if (frame->ch_layout.nb_channels > 0 && frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_copy(&source, &frame->ch_layout);
        else
            av_channel_layout_default(&source, channels);
        AVChannelLayout destination{};
        av_channel_layout_default(&destination, channels);
        const int made = swr_alloc_set_opts2(&output.converter, &destination, AV_SAMPLE_FMT_S16, rate, &source,
                                             static_cast<AVSampleFormat>(frame->format),
                                             frame->sample_rate > 0 ? frame->sample_rate : rate, 0, nullptr);
        av_channel_layout_uninit(&source);
        av_channel_layout_uninit(&destination);
        Qev::ffmpeg::check_result(made, "Cannot initialize the audio conversion");
        const int started = swr_init(output.converter);
        if (started < 0)
            swr_free(&output.converter);
        Qev::ffmpeg::check_result(started, "Cannot initialize the audio conversion");
    }
    const int room = swr_get_out_samples(output.converter, frame->nb_samples);
    if (room <= 0)
        return;
    Sample sample;
    sample.output = static_cast<std::int32_t>(index);
    sample.data.resize(static_cast<std::size_t>(room) * static_cast<std::size_t>(channels) * 2);
    std::uint8_t* out = sample.data.data();
    const int converted = swr_convert(output.converter, &out, room,
                                      const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    if (converted <= 0)
        return;
    sample.data.resize(static_cast<std::size_t>(converted) * static_cast<std::size_t>(channels) * 2);
    const std::int64_t timestamp = frame->best_effort_timestamp;
    sample.time = timestamp == AV_NOPTS_VALUE ? static_cast<std::uint64_t>(output.nextTime) : TimeOf(index, timestamp);
    sample.duration = static_cast<std::uint64_t>(av_rescale(converted, kTicksPerSecond, rate));
    output.nextTime = static_cast<std::int64_t>(sample.time + sample.duration);
    Queue(std::move(sample));
}

void CWmvFileReader::Decode(std::uint32_t index, const AVPacket* packet)
{
    Output& output = m_outputs[index];
    if (output.kind == kText) {
        if (!packet || packet->size <= 0)
            return;
        Sample sample;
        sample.output = static_cast<std::int32_t>(index);
        sample.data.assign(packet->data, packet->data + packet->size);
        sample.time = packet->pts == AV_NOPTS_VALUE ? static_cast<std::uint64_t>(output.nextTime)
                                                     : TimeOf(index, packet->pts);
        sample.duration = static_cast<std::uint64_t>(
            std::max<std::int64_t>(av_rescale_q(packet->duration, m_demuxer->streams[index]->time_base,
                                                kHundredNanoseconds),
                                   0));
        output.nextTime = static_cast<std::int64_t>(sample.time + sample.duration);
        Queue(std::move(sample));
        return;
    }
    if (!output.decoder)
        return;
    // A broken packet is skipped: the decoder goes on with the next one.
    if (avcodec_send_packet(output.decoder, packet) < 0 && packet)
        return;
    for (;;) {
        const int received = avcodec_receive_frame(output.decoder, m_frame);
        if (received < 0)
            break;
        if (output.kind == kVideo)
            TakeVideo(index, m_frame);
        else
            TakeAudio(index, m_frame);
        av_frame_unref(m_frame);
    }
}

bool CWmvFileReader::Fill()
{
    while (m_ready.empty()) {
        if (m_drained)
            return false;
        const int read = av_read_frame(m_demuxer, m_packet);
        if (read < 0) {
            // The end of the file (or an unreadable rest): what the decoders
            // hold comes out.
            m_drained = true;
            for (std::uint32_t i = 0; i < m_outputs.size(); ++i)
                Decode(i, nullptr);
            continue;
        }
        if (m_packet->stream_index >= 0 && static_cast<std::size_t>(m_packet->stream_index) < m_outputs.size())
            Decode(static_cast<std::uint32_t>(m_packet->stream_index), m_packet);
        av_packet_unref(m_packet);
    }
    return true;
}

void CWmvFileReader::ReadNextSample()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_demuxer)
        throw std::runtime_error("CWmvFileReader::ReadNextSample - no file is open");
    m_hasCurrent = false;
    m_current.data.clear();
    if (m_ended || !Fill()) {
        m_ended = true;
        return;
    }
    Sample next = std::move(m_ready.front());
    m_ready.pop_front();
    if (m_rangeEnd != 0 && next.time >= m_rangeEnd) {
        m_ended = true;
        return;
    }
    m_current = std::move(next);
    m_hasCurrent = true;
}

std::int32_t CWmvFileReader::GetCurrentSample(const std::uint8_t** data, std::uint32_t* length, std::uint64_t* time,
                                              std::uint64_t* duration, bool* ended)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_hasCurrent)
        return -1;
    *data = m_current.data.data();
    *length = static_cast<std::uint32_t>(m_current.data.size());
    *time = m_current.time;
    *duration = m_current.duration;
    *ended = m_ended;
    return m_current.output;
}

HRESULT CWmvFileReader::QueryInterface(const GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (SameGuid(iid, kIIDUnknown) || SameGuid(iid, kIIDStatusCallback)) {
        *object = static_cast<IWMStatusCallback*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT CWmvFileReader::OnStatus(std::int32_t, HRESULT, std::int32_t, const std::uint8_t*, void*)
{
    // No index is built, so no status ends one.
    return S_OK;
}

}  // namespace wmv
