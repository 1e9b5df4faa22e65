#include "catalogs/system/media/audio_stream_reader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "common/media/media_errors.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

namespace Qev {

using media::kTicksPerSecond;
using media::ThrowIfFailed;

namespace {

// The channel layout to convert from or to: the one given, or the usual one
// for its channel count when the file names no order.
AVChannelLayout LayoutOf(const AVChannelLayout& given)
{
    AVChannelLayout layout{};
    if (given.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_copy(&layout, &given) < 0)
        av_channel_layout_default(&layout, given.nb_channels);
    return layout;
}

}  // namespace

CQevMMStreamAudioFileReader::CQevMMStreamAudioFileReader() = default;

CQevMMStreamAudioFileReader::~CQevMMStreamAudioFileReader() { Close(); }

void CQevMMStreamAudioFileReader::SetFileName(const char* fileName) { m_fileName = fileName ? fileName : ""; }

void CQevMMStreamAudioFileReader::SetFramesBeforeSeek(std::int32_t frames)
{
    m_framesBeforeSeek = frames < 1 ? 0 : frames;
}

void CQevMMStreamAudioFileReader::Close()
{
    swr_free(&m_resampler);
    m_resamplerFormat = -1;
    m_resamplerRate = 0;
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    m_decoder.reset();
    m_file.Close();
}

void CQevMMStreamAudioFileReader::Open()
{
    Close();
    m_endTime = 0;
    // Opening a FIFO would wait for a writer, and a folder is no file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(m_fileName, error))
        throw std::runtime_error(media::MediaErrorText(AVERROR(std::filesystem::exists(m_fileName, error) ? EINVAL
                                                                                                          : ENOENT)));
    m_file.Open(m_fileName, media::CMediaFile::EStreams::PrimaryAudio);
    const AVStream* stream = m_file.Stream(m_file.AudioStream());
    m_decoder = std::make_unique<media::CStreamDecoder>(stream);
    const AVCodecContext* context = m_decoder->Context();
    if (context->ch_layout.nb_channels < 1 || context->sample_rate < 1)
        ThrowIfFailed(AVERROR_INVALIDDATA);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_packet || !m_frame)
        throw std::bad_alloc();
    m_channels = context->ch_layout.nb_channels;
    m_rate = context->sample_rate;
    m_sampleRate = static_cast<double>(m_rate);
    Restart(0);
    m_positionUnknown = false;

    // The end: the end of the last block of the file's last second, read
    // from the start when the file is shorter than a second.
    const TIME probe = m_file.GetDuration() - kTicksPerSecond;
    if (probe > 0)
        Seek(probe);
    while (true) {
        Read(kTicksPerSecond);
        if (m_lastBytes == 0)
            break;
    }
    m_endTime = TimeOf(m_position);
    Seek(0);
    m_lastStartTime = 0;
    m_lastBytes = 0;
}

void CQevMMStreamAudioFileReader::Restart(std::int64_t frame)
{
    m_pending.clear();
    m_pendingOffset = 0;
    m_position = frame;
    m_skipTo = frame;
    m_positionUnknown = true;
    m_draining = false;
    m_ended = false;
}

void CQevMMStreamAudioFileReader::Seek(TIME time)
{
    if (!m_decoder)
        throw std::logic_error("The audio file is not open");
    const TIME target = std::max<TIME>(time, 0);
    const std::int64_t frame = FrameOf(target);
    // A few blocks ahead, decoding on costs less than a seek of the demuxer
    // and gives the samples of reading on.
    if (!m_positionUnknown && !m_ended && m_bufferFrames > 0 && frame >= m_position &&
        frame - m_position <= static_cast<std::int64_t>(m_framesBeforeSeek) * m_bufferFrames) {
        SkipTo(frame);
        return;
    }
    try {
        m_file.SeekTo(target);
    } catch (const std::exception&) {
        // A position past the end of a file whose demuxer refuses it: the
        // end; any other refused seek is a failure.
        if (m_endTime <= 0 || target < m_endTime)
            throw;
        m_decoder->Flush();
        Restart(frame);
        m_positionUnknown = false;
        m_ended = true;
        return;
    }
    m_decoder->Flush();
    Restart(frame);
}

void CQevMMStreamAudioFileReader::SkipTo(std::int64_t frame)
{
    Fill(frame - m_position);
    const std::int64_t dropped = std::min(frame - m_position, Pending());
    m_pendingOffset += static_cast<std::size_t>(dropped) * static_cast<std::size_t>(m_channels);
    // Past the end of the data the position is the target, as after a seek.
    m_position = dropped < frame - m_position ? frame : m_position + dropped;
}

TIME CQevMMStreamAudioFileReader::Read(TIME duration)
{
    if (!m_decoder)
        throw std::logic_error("The audio file is not open");
    const auto frames = static_cast<std::int64_t>(static_cast<double>(std::max<TIME>(duration, 0)) * m_sampleRate /
                                                  static_cast<double>(kTicksPerSecond));
    return ReadFrames(frames);
}

TIME CQevMMStreamAudioFileReader::ReadFrames(std::int64_t frames)
{
    if (!m_decoder)
        throw std::logic_error("The audio file is not open");
    frames = std::max<std::int64_t>(frames, 0);
    PrepareBuffer(frames);
    Fill(frames);
    const std::int64_t got = std::min(frames, Pending());
    const std::size_t values = static_cast<std::size_t>(got) * static_cast<std::size_t>(m_channels);
    const std::size_t all = static_cast<std::size_t>(frames) * static_cast<std::size_t>(m_channels);
    if (values)
        std::memcpy(m_buffer.get(), m_pending.data() + m_pendingOffset, values * sizeof(std::int16_t));
    std::fill(m_buffer.get() + values, m_buffer.get() + all, std::int16_t{0});
    m_pendingOffset += values;
    m_lastStartTime = TimeOf(m_position);
    m_position += got;
    m_lastBytes = values * sizeof(std::int16_t);
    return TimeOf(m_position);
}

void CQevMMStreamAudioFileReader::PrepareBuffer(std::int64_t frames)
{
    if (frames == m_bufferFrames)
        return;
    const std::size_t values = static_cast<std::size_t>(frames) * static_cast<std::size_t>(m_channels);
    m_buffer = std::make_unique<std::int16_t[]>(std::max<std::size_t>(values, 1));
    m_bufferFrames = frames;
}

std::int64_t CQevMMStreamAudioFileReader::Pending() const
{
    return static_cast<std::int64_t>((m_pending.size() - m_pendingOffset) / static_cast<std::size_t>(m_channels));
}

void CQevMMStreamAudioFileReader::Fill(std::int64_t frames)
{
    if (Pending() >= frames)
        return;
    // What was handed out goes; what waits moves to the front.
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(m_pendingOffset));
    m_pendingOffset = 0;
    while (Pending() < frames && DecodeFrame()) {
    }
}

bool CQevMMStreamAudioFileReader::DecodeFrame()
{
    while (!m_ended) {
        const int received = m_decoder->Receive(m_frame);
        if (received >= 0) {
            Append(m_frame);
            av_frame_unref(m_frame);
            return true;
        }
        if (received == AVERROR_EOF) {
            m_ended = true;
            break;
        }
        if (received != AVERROR(EAGAIN))
            ThrowIfFailed(received);
        if (m_draining) {
            m_ended = true;
            break;
        }
        const int read = m_file.ReadPacket(m_packet);
        if (read == AVERROR_EOF) {
            m_draining = true;
            m_decoder->Send(nullptr);
            continue;
        }
        ThrowIfFailed(read);
        if (m_packet->stream_index == m_file.AudioStream()) {
            const int sent = m_decoder->Send(m_packet);
            // A damaged packet is skipped, as players do.
            if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN))
                ThrowIfFailed(sent);
        }
        av_packet_unref(m_packet);
    }
    return false;
}

void CQevMMStreamAudioFileReader::ConfigureResampler(const AVFrame* frame)
{
    if (m_resampler && frame->format == m_resamplerFormat && frame->sample_rate == m_resamplerRate)
        return;
    swr_free(&m_resampler);
    AVChannelLayout in = LayoutOf(frame->ch_layout);
    AVChannelLayout out{};
    av_channel_layout_default(&out, m_channels);
    const int made = swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_S16, static_cast<int>(m_rate), &in,
                                         static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    ThrowIfFailed(made);
    ThrowIfFailed(swr_init(m_resampler));
    m_resamplerFormat = frame->format;
    m_resamplerRate = frame->sample_rate;
}

void CQevMMStreamAudioFileReader::Append(const AVFrame* frame)
{
    if (frame->nb_samples <= 0)
        return;
    ConfigureResampler(frame);
    if (m_positionUnknown) {
        m_positionUnknown = false;
        const std::int64_t stamp = frame->best_effort_timestamp;
        if (stamp != AV_NOPTS_VALUE)
            m_position = std::max<std::int64_t>(FrameOf(m_file.MediaTimeOf(m_file.AudioStream(), stamp)), 0);
        else
            m_position = m_skipTo;
    }
    const int room = swr_get_out_samples(m_resampler, frame->nb_samples);
    ThrowIfFailed(room);
    const std::size_t start = m_pending.size();
    m_pending.resize(start + static_cast<std::size_t>(room) * static_cast<std::size_t>(m_channels));
    auto* out = reinterpret_cast<std::uint8_t*>(m_pending.data() + start);
    const int converted = swr_convert(m_resampler, &out, room, const_cast<const std::uint8_t**>(frame->extended_data),
                                      frame->nb_samples);
    if (converted < 0) {
        m_pending.resize(start);
        ThrowIfFailed(converted);
    }
    m_pending.resize(start + static_cast<std::size_t>(converted) * static_cast<std::size_t>(m_channels));
    // After a seek the frames before the target go.
    if (m_skipTo > m_position && m_pendingOffset == 0 && Pending() > 0) {
        const std::int64_t drop = std::min(m_skipTo - m_position, Pending());
        m_pending.erase(m_pending.begin(),
                        m_pending.begin() + static_cast<std::ptrdiff_t>(drop * static_cast<std::int64_t>(m_channels)));
        m_position += drop;
    }
}

TIME CQevMMStreamAudioFileReader::TimeOf(std::int64_t frame) const { return frame * kTicksPerSecond / m_rate; }

std::int64_t CQevMMStreamAudioFileReader::FrameOf(TIME time) const
{
    return (time * m_rate + kTicksPerSecond / 2) / kTicksPerSecond;
}

}  // namespace Qev
