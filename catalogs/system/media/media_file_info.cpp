#include "catalogs/system/media/media_file_info.h"

#include <algorithm>
#include <stdexcept>

#include "common/media/media_errors.h"
#include "common/threads/worker_thread.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace Qev {

using media::CStreamDecoder;
using media::ThrowIfFailed;

CQevMMediaFileInfoOld::CQevMMediaFileInfoOld() = default;

CQevMMediaFileInfoOld::~CQevMMediaFileInfoOld() = default;

void CQevMMediaFileInfoOld::Open()
{
    if (m_fileName.empty())
        throw std::invalid_argument("No media file name given");
    m_file.Open(m_fileName);
    m_frameDuration = 0;
    m_width = m_height = 0;
    m_interlaceMode = 0;
    if (m_file.VideoStreams().empty())
        return;
    const int video = m_file.VideoStreams().front();
    m_frameDuration = m_file.GetFrameDuration(video);
    m_file.GetFrameSize(video, &m_width, &m_height);
    m_interlaceMode = m_file.GetInterlaceMode(video);
}

double CQevMMediaFileInfoOld::GetFrameRate() const
{
    return m_frameDuration ? 1e7 / static_cast<double>(m_frameDuration) : 0.0;
}

void CQevMMediaFileInfoOld::GetVideoSize(std::int32_t* width, std::int32_t* height) const
{
    *width = m_width;
    *height = m_height;
}

CQevMMediaFileInfo::CQevMMediaFileInfo() : m_worker(std::make_unique<tqc::worker_thread>()) {}

CQevMMediaFileInfo::~CQevMMediaFileInfo() { m_worker->stop_and_wait(); }

void CQevMMediaFileInfo::Open()
{
    if (m_measurement)
        throw std::logic_error("The media file is open already");
    CQevMMediaFileInfoOld::Open();
    m_reportedDuration = m_file.GetDuration();
    m_measurement = m_worker->async_execute(boost::function<void()>([this] { MeasureDuration(); }));
}

TIME CQevMMediaFileInfo::GetDuration()
{
    if (!m_measurement)
        return 0;
    m_measurement->wait();
    return m_duration;
}

TIME CQevMMediaFileInfo::GetLastSampleTime() const { return m_lastSampleTime.load(); }

void CQevMMediaFileInfo::MeasureDuration()
{
    const TIME reported = m_reportedDuration;
    if (m_file.VideoStreams().empty()) {
        m_duration = reported;
        return;
    }
    const int video = m_file.VideoStreams().front();
    CStreamDecoder decoder(m_file.Stream(video));
    const TIME backOff = std::min(reported / 16, kMaximumBackOff);
    if (reported > 0)
        m_file.SeekTo(reported - backOff);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const auto release = [&] {
        av_packet_free(&packet);
        av_frame_free(&frame);
    };
    try {
        if (!packet || !frame)
            ThrowIfFailed(AVERROR(ENOMEM));
        const auto receive = [&] {
            while (decoder.Receive(frame) == 0) {
                if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
                    m_lastSampleTime.store(
                        std::max(m_lastSampleTime.load(), m_file.MediaTimeOf(video, frame->best_effort_timestamp)));
                av_frame_unref(frame);
            }
        };
        for (;;) {
            const int read = m_file.ReadPacket(packet);
            if (read == AVERROR_EOF)
                break;
            ThrowIfFailed(read);
            // A packet the decoder refuses (damaged data) is passed over.
            if (packet->stream_index == video)
                decoder.Send(packet);
            av_packet_unref(packet);
            receive();
        }
        decoder.Send(nullptr);
        receive();
    } catch (...) {
        release();
        throw;
    }
    release();
    // The movie ends where its last frame that decodes does, whatever the
    // container says (a program stream's duration is an estimate from its
    // rate, short or long).
    const TIME last = m_lastSampleTime.load();
    m_duration = last < 0 ? reported : last + m_frameDuration;
}

}  // namespace Qev
