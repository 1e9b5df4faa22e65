#include "catalogs/system/media/movie_video_grabber.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <stdexcept>

#include "common/media/media_errors.h"
#include "common/threads/worker_thread.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/profiling.h"
#include "qev/IException.h"
#include "sdk/typed_access.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace Qev {

using media::CFrameConverter;
using media::LayoutRect;
using media::ThrowIfFailed;

namespace {

constexpr const char* kImageCatalog = "base";
constexpr const char* kImageClass = "image";

// A job's body with the exceptions of the kernel's family turned into
// standard ones, which the worker thread keeps for whoever waits.
template <class F>
boost::function<void()> Job(F body)
{
    return [body] {
        try {
            body();
        } catch (const IException& e) {
            throw std::runtime_error(e.GetDescription());
        }
    };
}

ROI_2D_INT Clipped(const ROI_2D_INT& roi, std::int32_t width, std::int32_t height)
{
    const std::int32_t x = std::clamp(roi.x, 0, width);
    const std::int32_t y = std::clamp(roi.y, 0, height);
    const auto right = std::clamp<std::int64_t>(std::int64_t{roi.x} + std::max(roi.width, 0), x, width);
    const auto bottom = std::clamp<std::int64_t>(std::int64_t{roi.y} + std::max(roi.height, 0), y, height);
    return {x, y, static_cast<std::int32_t>(right - x), static_cast<std::int32_t>(bottom - y)};
}

counted<IImageInitInfo> CopyOf(IKernelServices* services, const IImageInitInfo& format)
{
    auto copy = CreateDatatypeInitInfoAs<IImageInitInfo>(services, kImageCatalog, kImageClass);
    if (!copy)
        throw std::runtime_error("The image datatype is not available");
    copy->SetColorModel(format.GetColorModel());
    copy->SetPixelModel(format.GetPixelModel());
    copy->SetWidth(format.GetWidth());
    copy->SetHeight(format.GetHeight());
    copy->SetStepSize(format.GetStepSize());
    copy->SetClear(format.GetClear());
    return copy;
}

// Images of one layout for a stream: taken to receive frames, given back when
// the consumer hands its former buffer over; at most kMaximumSpareImages kept.
class CImagePool {
public:
    CImagePool(IKernelServices* services, const IImageInitInfo& format)
        : m_services(services), m_template(CopyOf(services, format))
    {
    }

    counted<IImage> Take()
    {
        if (!m_spares.empty()) {
            counted<IImage> image = std::move(m_spares.front());
            m_spares.pop_front();
            return image;
        }
        auto image = CreateDatatypeAs<IImage>(m_services, kImageCatalog, kImageClass);
        if (!image)
            throw std::runtime_error("The image datatype is not available");
        image->Init(m_template.get());
        return image;
    }

    // An image of another layout (a consumer's buffer that was not one of
    // ours) is let go.
    void Give(counted<IImage> image)
    {
        if (!image || m_spares.size() >= CDShowMovieVideoGrabber::kMaximumSpareImages)
            return;
        try {
            if (image->GetColorModel() != m_template->GetColorModel() ||
                image->GetPixelModel() != m_template->GetPixelModel() ||
                image->GetWidth() != m_template->GetWidth() || image->GetHeight() != m_template->GetHeight())
                return;
        } catch (const IException&) {
            return;  // not initialised
        }
        m_spares.push_back(std::move(image));
    }

    void Clear() { m_spares.clear(); }

private:
    IKernelServices* m_services;
    counted<IImageInitInfo> m_template;
    std::deque<counted<IImage>> m_spares;
};

}  // namespace

// ---- A stream's consumer face -------------------------------------------------------------

class CDShowMovieVideoGrabber::CDShowSampleGrabberCB {
public:
    CDShowSampleGrabberCB(IKernelServices* services, const IImageInitInfo& output, std::int32_t frameWidth,
                          std::int32_t frameHeight, IProfilingInfo* profiling, std::int32_t interlaceMode,
                          media::MediaSubtype subtype, bool grey)
        : m_pool(services, output),
          m_outputWidth(output.GetWidth()),
          m_outputHeight(output.GetHeight()),
          m_frameWidth(frameWidth),
          m_frameHeight(frameHeight),
          m_horizontalScale(m_outputWidth > 0 ? double(frameWidth) / m_outputWidth : 0.0),
          m_verticalScale(m_outputHeight > 0 ? double(frameHeight) / m_outputHeight : 0.0),
          m_interlaceMode(interlaceMode),
          m_profiling(profiling),
          m_converter(subtype, grey),
          m_roi{0, 0, m_outputWidth, m_outputHeight}
    {
    }

    // A trial import of a blank frame: the output format must take the layout.
    // Planar 4:2:0 frames are copied whole, into images of their own model
    // and size alone: the image datatype's conversions of such buffers read
    // past them.
    void CheckConversion(int pixelFormat, std::int32_t outputModel)
    {
        m_converter.CheckSource(pixelFormat);
        if (IsPlanar()) {
            if (m_converter.Layout().colorModel != outputModel || m_frameWidth != m_outputWidth ||
                m_frameHeight != m_outputHeight)
                throw std::runtime_error("Planar frames cannot be converted into the output's colour model or size");
            return;
        }
        if (m_frameWidth <= 0 || m_frameHeight <= 0)
            return;
        std::lock_guard lock(m_lock);
        counted<IImage> image = m_pool.Take();
        const LayoutRect blank = m_converter.Blank(m_frameWidth, m_frameHeight, {0, 0, m_frameWidth, m_frameHeight});
        Import(*image, blank);
        m_pool.Give(std::move(image));
    }

    void Request(const ROI_2D_INT& roi)
    {
        std::lock_guard lock(m_lock);
        m_roi = roi;
        m_requested = true;
    }

    // Consumes a request; false when there is none.
    bool TakeRequest()
    {
        std::lock_guard lock(m_lock);
        return std::exchange(m_requested, false);
    }

    TIME DropThreshold() const
    {
        std::lock_guard lock(m_lock);
        return m_dropThreshold;
    }

    // Before a seek: nothing asked for, nothing ready, frames below the
    // threshold dropped from now on.
    void Reset(TIME dropThreshold)
    {
        std::lock_guard lock(m_lock);
        m_requested = false;
        m_completed = false;
        m_dropThreshold = dropThreshold;
        for (counted<IImage>& image : m_ready)
            m_pool.Give(std::move(image));
        m_ready.clear();
    }

    // The frame into an image of the pool, cut to the region, then ready.
    void Deliver(const AVFrame* frame, TIME mediaTime)
    {
        std::lock_guard lock(m_lock);
        std::unique_ptr<profiling_scope> scope;
        if (m_profiling)
            scope = std::make_unique<profiling_scope>(m_profiling.get(), 1);
        counted<IImage> image = m_pool.Take();
        m_roi = Clipped(m_roi, m_outputWidth, m_outputHeight);
        image->SetRoi(m_roi);
        const bool whole = m_roi == ROI_2D_INT{0, 0, m_outputWidth, m_outputHeight};
        if (IsPlanar()) {
            CopyPlanes(*image, m_converter.Convert(frame, {0, 0, frame->width, frame->height}));
        } else if (whole && frame->width == m_outputWidth && frame->height == m_outputHeight && m_converter.WritesRows() &&
            m_converter.Layout().colorModel == image->GetColorModel() && image->GetPixelModel() == PIXEL_MODEL_8U) {
            m_converter.ConvertInto(frame, static_cast<std::uint8_t*>(image->GetBuffer()), image->GetStep());
        } else {
            const ROI_2D_INT rect =
                Clipped({static_cast<std::int32_t>(m_roi.x * m_horizontalScale),
                         static_cast<std::int32_t>(m_roi.y * m_verticalScale),
                         static_cast<std::int32_t>(m_roi.width * m_horizontalScale),
                         static_cast<std::int32_t>(m_roi.height * m_verticalScale)},
                        frame->width, frame->height);
            Import(*image, m_converter.Convert(frame, rect));
        }
        image->SetRoi(m_roi);
        image->SetMediaTime(mediaTime);
        image->SetInterlaceMode(m_interlaceMode);
        m_ready.push_back(std::move(image));
        m_readyCondition.notify_all();
    }

    void SetCompleted()
    {
        std::lock_guard lock(m_lock);
        m_completed = true;
    }

    bool IsCompleted() const
    {
        std::lock_guard lock(m_lock);
        return m_completed;
    }

    // For good: consumers waiting are woken, nothing more comes.
    void Close()
    {
        std::lock_guard lock(m_lock);
        m_closed = true;
        m_ready.clear();
        m_pool.Clear();
        m_readyCondition.notify_all();
    }

    // Whether a frame is ready, waiting until the deadline; a time-out asks
    // for a frame (the caller has the decoding go on).
    bool WaitFrame(TIME frameDuration, const ROI_2D_INT& roi, bool* requested)
    {
        std::unique_lock lock(m_lock);
        *requested = false;
        if (!m_ready.empty())
            return true;
        if (m_closed)
            return false;
        const auto wait = std::chrono::microseconds(std::max<TIME>(2 * frameDuration, 0) / 10);
        if (m_readyCondition.wait_for(lock, wait, [&] { return !m_ready.empty() || m_closed; }) && !m_ready.empty())
            return true;
        if (m_closed)
            return false;
        m_roi = roi;
        m_requested = true;
        *requested = true;
        return false;
    }

    bool CopyFront(IDatatype* target)
    {
        std::lock_guard lock(m_lock);
        if (m_ready.empty())
            return false;
        IImage* front = m_ready.front().get();
        target->CopyFrom(front);
        target->SetMediaTime(front->GetMediaTime());
        return true;
    }

    bool TakeFront(IDatatype* target)
    {
        std::lock_guard lock(m_lock);
        if (m_ready.empty())
            return false;
        counted<IImage> front = m_ready.front();
        SwapDatatype(target, front.get());
        m_ready.pop_front();
        m_pool.Give(std::move(front));
        return true;
    }

    TIME FrontMediaTime()
    {
        std::lock_guard lock(m_lock);
        if (!m_ready.empty())
            m_lastMediaTime = m_ready.front()->GetMediaTime();
        return m_lastMediaTime;
    }

    void SetFrontMediaTime(TIME time)
    {
        std::lock_guard lock(m_lock);
        if (!m_ready.empty())
            m_ready.front()->SetMediaTime(time);
    }

    std::size_t ReadyCount() const
    {
        std::lock_guard lock(m_lock);
        return m_ready.size();
    }

    // Frames ready earlier than the time are given back.
    void DropReadyBefore(TIME time)
    {
        std::lock_guard lock(m_lock);
        while (!m_ready.empty() && m_ready.front()->GetMediaTime() < time) {
            m_pool.Give(std::move(m_ready.front()));
            m_ready.pop_front();
        }
    }

private:
    bool IsPlanar() const
    {
        const std::int32_t layout = m_converter.Layout().colorModel;
        return layout == COLOR_MODEL_YV12 || layout == COLOR_MODEL_I420;
    }

    // The compact planes, rows of the image's 4:2:0 step, from the image's
    // buffer start, as far as both reach.
    static void CopyPlanes(IImage& image, const LayoutRect& planes)
    {
        if (!planes.data)
            return;
        auto* rows = static_cast<std::uint8_t*>(image.GetBuffer());
        const std::int32_t width = std::min(planes.step, 3 * image.GetWidth());
        const std::int32_t height = std::min(planes.height, image.GetHeight()) / 2;
        for (std::int32_t row = 0; row < height; ++row)
            std::memcpy(rows + static_cast<std::ptrdiff_t>(row) * image.GetStep(),
                        planes.data + static_cast<std::ptrdiff_t>(row) * planes.step, static_cast<std::size_t>(width));
    }

    void Import(IImage& image, const LayoutRect& rect)
    {
        if (!rect.data)
            return;
        image.ConvertFromBuffer(rect.data, rect.width, rect.height, rect.step, m_converter.Layout().colorModel,
                                PIXEL_MODEL_8U, INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 0);
    }

    mutable std::mutex m_lock;
    std::condition_variable m_readyCondition;
    CImagePool m_pool;
    const std::int32_t m_outputWidth;
    const std::int32_t m_outputHeight;
    const std::int32_t m_frameWidth;
    const std::int32_t m_frameHeight;
    const double m_horizontalScale;
    const double m_verticalScale;
    const std::int32_t m_interlaceMode;
    counted<IProfilingInfo> m_profiling;
    CFrameConverter m_converter;
    ROI_2D_INT m_roi;
    std::deque<counted<IImage>> m_ready;
    TIME m_dropThreshold = 0;
    TIME m_lastMediaTime = 0;
    bool m_requested = false;
    bool m_completed = false;
    bool m_closed = false;
};

// ---- A stream's decoding (the worker thread's alone) ----------------------------------------

struct CDShowMovieVideoGrabber::StreamDecoding {
    explicit StreamDecoding(const media::CMediaFile& file, int streamIndex)
        : index(streamIndex), decoder(file.Stream(streamIndex)), held(av_frame_alloc()), scratch(av_frame_alloc())
    {
        if (!held || !scratch) {
            av_frame_free(&held);
            av_frame_free(&scratch);
            ThrowIfFailed(AVERROR(ENOMEM));
        }
    }
    ~StreamDecoding()
    {
        ClearPackets();
        av_frame_free(&held);
        av_frame_free(&scratch);
    }
    StreamDecoding(const StreamDecoding&) = delete;
    StreamDecoding& operator=(const StreamDecoding&) = delete;

    void ClearPackets()
    {
        for (AVPacket*& packet : packets)
            av_packet_free(&packet);
        packets.clear();
    }

    const int index;
    media::CStreamDecoder decoder;
    // The next frame, decoded and waiting to be asked for.
    AVFrame* held;
    bool hasHeld = false;
    TIME heldTime = 0;
    AVFrame* scratch;
    // Packets read while the decoder had output to give first.
    std::deque<AVPacket*> packets;
    // The demuxer has ended: the decoder is to be drained (then drained).
    bool drainPending = false;
    bool drained = false;
    bool ended = false;
    // After a seek, until the stream's first key frame: its packets before
    // it would decode into pictures without their references.
    bool awaitingKey = false;
    TIME lastTime = -1;
};

// ---- The grabber ----------------------------------------------------------------------------

CDShowMovieVideoGrabber::CDShowMovieVideoGrabber(IKernelServices* services, const std::string& fileName,
                                                 IProfilingInfo* profiling, TIME startTime, TIME stopTime)
    : m_services(services),
      m_fileName(fileName),
      m_profiling(profiling),
      m_start(startTime),
      m_stop(stopTime),
      m_worker(std::make_unique<tqc::worker_thread>())
{
}

CDShowMovieVideoGrabber::~CDShowMovieVideoGrabber() { Close(); }

void CDShowMovieVideoGrabber::SetMediaSubtype(media::MediaSubtype subtype, bool grey)
{
    m_subtype = subtype;
    m_grey = grey;
}

void CDShowMovieVideoGrabber::SetOutputFormat(IImageInitInfo* format) { m_outputFormat.reset(format); }

void CDShowMovieVideoGrabber::Open()
{
    auto job = m_worker->async_execute(Job([this] { Build(); }));
    std::lock_guard lock(m_jobsLock);
    m_openJob = job;
}

void CDShowMovieVideoGrabber::WaitOpened()
{
    boost::shared_ptr<tqc::worker_thread_types::async_execute_info_void> job;
    {
        std::lock_guard lock(m_jobsLock);
        job = m_openJob;
    }
    if (!job)
        throw std::logic_error("The movie has not been opened");
    job->wait();
}

void CDShowMovieVideoGrabber::RequestFrames(const ROI_2D_INT& roi)
{
    {
        std::lock_guard lock(m_roiLock);
        m_roi = roi;
    }
    auto job = m_worker->async_execute(Job([this] { RequestJob(); }));
    {
        std::lock_guard lock(m_jobsLock);
        m_requestJob = job;
    }
    QueuePump();
}

void CDShowMovieVideoGrabber::WaitRequest()
{
    boost::shared_ptr<tqc::worker_thread_types::async_execute_info_void> job;
    {
        std::lock_guard lock(m_jobsLock);
        job = m_requestJob;
    }
    if (job)
        job->wait();
}

bool CDShowMovieVideoGrabber::WaitFrame(std::int32_t stream, TIME frameDuration)
{
    const Callback callback = StreamAt(stream);
    if (!callback)
        return false;
    bool requested = false;
    if (callback->WaitFrame(frameDuration, CurrentRoi(), &requested))
        return true;
    if (requested)
        QueuePump();
    return false;
}

bool CDShowMovieVideoGrabber::CopyFrame(std::int32_t stream, IDatatype* image)
{
    if (!WaitFrame(stream, GetFrameDuration()))
        return false;
    const Callback callback = StreamAt(stream);
    return callback && callback->CopyFront(image);
}

bool CDShowMovieVideoGrabber::TakeFrame(std::int32_t stream, IDatatype* datatype)
{
    if (!WaitFrame(stream, GetFrameDuration()))
        return false;
    const Callback callback = StreamAt(stream);
    return callback && callback->TakeFront(datatype);
}

TIME CDShowMovieVideoGrabber::GetFrameMediaTime(std::int32_t stream)
{
    const Callback callback = StreamAt(stream);
    return callback ? callback->FrontMediaTime() : 0;
}

void CDShowMovieVideoGrabber::SetFrontMediaTime(std::int32_t stream, TIME time)
{
    if (const Callback callback = StreamAt(stream))
        callback->SetFrontMediaTime(time);
}

std::int32_t CDShowMovieVideoGrabber::GetStreamCount() const
{
    std::lock_guard lock(m_streamsLock);
    return static_cast<std::int32_t>(m_streams.size());
}

bool CDShowMovieVideoGrabber::IsEndOfStream()
{
    const std::vector<Callback> streams = Streams();
    if (streams.empty())
        return true;
    const Callback& first = streams.front();
    const TIME stop = m_stop.load();
    if (first->FrontMediaTime() >= stop)
        return true;
    const auto firstEnded = [&] {
        std::lock_guard lock(m_streamsLock);
        return !m_endOfStream.empty() && m_endOfStream.front();
    };
    // The streams whose decoders have delivered their last frame.
    for (std::size_t i = 0; i < streams.size(); ++i)
        if (streams[i]->IsCompleted()) {
            std::lock_guard lock(m_streamsLock);
            if (i < m_endOfStream.size())
                m_endOfStream[i] = true;
        }
    // The end comes once the last frame has been taken: a frame still ready
    // is one the reader has not shown yet.
    return firstEnded() && first->ReadyCount() == 0;
}

bool CDShowMovieVideoGrabber::HasFrame(std::int32_t stream) const
{
    const Callback callback = StreamAt(stream);
    return callback && callback->ReadyCount() > 0;
}

void CDShowMovieVideoGrabber::Seek(TIME time)
{
    ClearEndOfStream();
    m_worker->execute(Job([this, time] { SeekJob(time); }));
}

void CDShowMovieVideoGrabber::SeekAsync(TIME time)
{
    ClearEndOfStream();
    m_worker->async_execute(Job([this, time] { SeekJob(time); }));
}

void CDShowMovieVideoGrabber::SetStopTime(TIME time)
{
    // Before the file is open its duration is not known yet.
    const TIME duration = GetDuration();
    m_stop = duration > 0 ? std::min(time, duration) : time;
}

TIME CDShowMovieVideoGrabber::GetDuration() { return m_fileInfo.GetDuration(); }

double CDShowMovieVideoGrabber::GetFrameRate() const { return m_fileInfo.GetFrameRate(); }

TIME CDShowMovieVideoGrabber::GetFrameDuration() const { return m_fileInfo.GetFrameDuration(); }

void CDShowMovieVideoGrabber::Stop()
{
    m_worker->execute(Job([this] { m_running = false; }));
}

void CDShowMovieVideoGrabber::Close()
{
    if (m_closed.exchange(true))
        return;
    m_closing = true;
    try {
        m_worker->execute(Job([this] { TearDown(); }));
    } catch (const std::exception&) {
        // A tear-down that failed still ends the thread below.
    }
    m_worker->abort_and_wait();
}

// ---- Jobs -------------------------------------------------------------------------------------

void CDShowMovieVideoGrabber::Build()
{
    if (!m_outputFormat)
        throw std::logic_error("No output format set for the movie's frames");
    m_fileInfo.SetFileName(m_fileName);
    m_fileInfo.Open();
    m_file.Open(m_fileName);
    std::vector<Callback> streams;
    for (const int index : m_file.VideoStreams()) {
        auto decoding = std::make_unique<StreamDecoding>(m_file, index);
        std::int32_t width = 0, height = 0;
        m_file.GetFrameSize(index, &width, &height);
        auto callback = std::make_shared<CDShowSampleGrabberCB>(m_services, *m_outputFormat, width, height,
                                                                m_profiling.get(), m_fileInfo.GetInterlaceMode(),
                                                                m_subtype, m_grey);
        callback->CheckConversion(decoding->decoder.Context()->pix_fmt, m_outputFormat->GetColorModel());
        m_decoding.push_back(std::move(decoding));
        streams.push_back(std::move(callback));
    }
    if (streams.empty())
        throw std::runtime_error("Video stream not found");
    {
        std::lock_guard lock(m_streamsLock);
        m_streams = streams;
        m_endOfStream.assign(streams.size(), false);
    }
    m_fileDuration = m_fileInfo.GetDuration();
    if (m_stop.load() == 0)
        m_stop = m_fileDuration.load();
    {
        std::lock_guard lock(m_roiLock);
        m_roi = {0, 0, m_outputFormat->GetWidth(), m_outputFormat->GetHeight()};
    }
    SeekJob(m_start);
}

void CDShowMovieVideoGrabber::SeekJob(TIME target)
{
    if (m_decoding.empty() || m_closing)
        return;
    const TIME frameDuration = m_fileInfo.GetFrameDuration();
    const TIME end = std::min(m_fileDuration.load(), m_stop.load());
    const TIME position = std::max<TIME>(target >= end ? end - frameDuration : target, 0);
    const std::vector<Callback> streams = Streams();
    ClearEndOfStream();
    // A demuxer may land after the position (on the next key frame, or
    // anywhere in a transport stream): each try goes back twice as far
    // again, from one frame, until the first frame decoded is at or before
    // the position, or the start of the file has been tried.
    // A seek that decodes nothing before the end landed past the last key
    // frame before the position, and goes back likewise. At the start, a
    // demuxer that still lands too late reads the file from its first byte.
    TIME from = position;
    TIME back = std::max<TIME>(frameDuration, kSeekTolerance);
    TIME reached = -1;
    bool fromFirstByte = false;
    for (int attempt = 0; attempt < kMaximumSeekAttempts && !m_closing; ++attempt) {
        // Each try starts afresh: nothing held or ready of the one before,
        // and the frames before the time asked for dropped.
        for (const Callback& callback : streams)
            callback->Reset(target);
        for (const auto& decoding : m_decoding)
            ResetDecoding(*decoding);
        m_demuxEnded = false;
        if (fromFirstByte)
            m_file.SeekToFirstByte();
        else
            m_file.SeekStreamTo(m_decoding.front()->index, from);
        const ROI_2D_INT roi = CurrentRoi();
        for (const Callback& callback : streams)
            callback->Request(roi);
        m_reached = -1;
        m_running = true;
        Pump(true);
        reached = m_reached;
        const bool late = reached < 0 ? position + frameDuration < end : reached > position + kSeekTolerance;
        if (!late || fromFirstByte)
            break;
        if (from == 0) {
            if (!m_file.CanSeekToFirstByte())
                break;
            fromFirstByte = true;
            continue;
        }
        from = std::max<TIME>(position - back, 0);
        back *= 2;
    }
    if (reached < 0)
        return;  // no frame after the position: the end
    if (reached < position - kSeekTolerance)
        CatchUp(position, reached);
}

void CDShowMovieVideoGrabber::CatchUp(TIME position, TIME reached)
{
    const Callback first = StreamAt(0);
    const TIME frameDuration = m_fileInfo.GetFrameDuration();
    const TIME bound = frameDuration > 0 ? (position - reached) / frameDuration + 1 : 1;
    for (TIME request = 0;; ++request) {
        if (m_closing)
            return;
        first->DropReadyBefore(position - kSeekTolerance);
        if (first->ReadyCount() > 0)
            return;
        const StreamDecoding& decoding = *m_decoding.front();
        if (decoding.ended && !decoding.hasHeld)
            return;  // the file's end: stream 0 has completed
        if (request >= bound) {
            first->SetCompleted();
            return;
        }
        RequestJob();
        Pump(true);
    }
}

void CDShowMovieVideoGrabber::RequestJob()
{
    const ROI_2D_INT roi = CurrentRoi();
    for (const Callback& callback : Streams())
        callback->Request(roi);
    Pump(false);
}

void CDShowMovieVideoGrabber::TearDown()
{
    for (const Callback& callback : Streams())
        callback->Close();
    m_running = false;
    m_decoding.clear();
    m_file.Close();
    std::lock_guard lock(m_streamsLock);
    m_streams.clear();
    m_endOfStream.clear();
}

void CDShowMovieVideoGrabber::QueuePump()
{
    try {
        m_worker->async_execute(Job([this] { Pump(true); }));
    } catch (const std::exception&) {
        // The worker is stopping: nothing more is decoded.
    }
}

// ---- Decoding -----------------------------------------------------------------------------

void CDShowMovieVideoGrabber::ResetDecoding(StreamDecoding& decoding)
{
    av_frame_unref(decoding.held);
    decoding.hasHeld = false;
    decoding.ClearPackets();
    decoding.decoder.Flush();
    decoding.drainPending = false;
    decoding.drained = false;
    decoding.ended = false;
    decoding.lastTime = -1;
    decoding.awaitingKey = true;
}

void CDShowMovieVideoGrabber::Pump(bool decodeAhead)
{
    if (!m_running)
        return;
    const std::vector<Callback> streams = Streams();
    if (streams.size() != m_decoding.size())
        return;
    for (;;) {
        if (m_closing)
            return;
        for (std::size_t i = 0; i < streams.size(); ++i) {
            StreamDecoding& decoding = *m_decoding[i];
            if (!decoding.hasHeld || !streams[i]->TakeRequest())
                continue;
            try {
                streams[i]->Deliver(decoding.held, decoding.heldTime);
            } catch (...) {
                // A frame that cannot be converted ends its stream.
                decoding.ended = true;
                streams[i]->SetCompleted();
            }
            av_frame_unref(decoding.held);
            decoding.hasHeld = false;
        }
        if (!decodeAhead)
            return;
        bool wanted = false;
        bool progress = false;
        for (std::size_t i = 0; i < streams.size(); ++i) {
            const StreamDecoding& decoding = *m_decoding[i];
            if (decoding.hasHeld || decoding.ended)
                continue;
            wanted = true;
            progress = DecodeStep(i) || progress;
        }
        if (!wanted)
            return;
        if (!progress && !ReadPacket())
            return;
    }
}

bool CDShowMovieVideoGrabber::DecodeStep(std::size_t stream)
{
    StreamDecoding& decoding = *m_decoding[stream];
    CDShowSampleGrabberCB& callback = *StreamAt(static_cast<std::int32_t>(stream));
    const int received = decoding.decoder.Receive(decoding.scratch);
    if (received == 0) {
        const std::int64_t timestamp = decoding.scratch->best_effort_timestamp;
        const TIME frameDuration = m_fileInfo.GetFrameDuration();
        const TIME time = timestamp != AV_NOPTS_VALUE ? m_file.MediaTimeOf(decoding.index, timestamp)
                          : decoding.lastTime >= 0 ? decoding.lastTime + frameDuration
                                                   : 0;
        decoding.lastTime = time;
        if (stream == 0 && m_reached < 0)
            m_reached = time;
        if (time < callback.DropThreshold()) {
            av_frame_unref(decoding.scratch);
            return true;
        }
        av_frame_move_ref(decoding.held, decoding.scratch);
        decoding.hasHeld = true;
        decoding.heldTime = time;
        return true;
    }
    if (received == AVERROR(EAGAIN)) {
        if (!decoding.packets.empty()) {
            AVPacket* packet = decoding.packets.front();
            // Damaged data is passed over; a full decoder keeps the packet.
            if (decoding.decoder.Send(packet) == AVERROR(EAGAIN))
                return false;
            decoding.packets.pop_front();
            av_packet_free(&packet);
            return true;
        }
        if (decoding.drainPending && !decoding.drained) {
            decoding.decoder.Send(nullptr);
            decoding.drained = true;
            return true;
        }
        if (decoding.drained) {
            decoding.ended = true;
            callback.SetCompleted();
            return true;
        }
        return false;
    }
    // The last frame has come out, or the decoder cannot go on.
    decoding.ended = true;
    callback.SetCompleted();
    return true;
}

bool CDShowMovieVideoGrabber::ReadPacket()
{
    if (m_demuxEnded) {
        // Nothing more to read and no decoder moved: what waits has ended.
        for (std::size_t i = 0; i < m_decoding.size(); ++i)
            if (!m_decoding[i]->hasHeld && !m_decoding[i]->ended) {
                m_decoding[i]->ended = true;
                StreamAt(static_cast<std::int32_t>(i))->SetCompleted();
            }
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return false;
    if (m_file.ReadPacket(packet) < 0) {
        // The end of the file, or data that cannot be read on: the decoders drain.
        av_packet_free(&packet);
        m_demuxEnded = true;
        for (const auto& decoding : m_decoding)
            decoding->drainPending = true;
        return true;
    }
    const auto found = std::find_if(m_decoding.begin(), m_decoding.end(),
                                    [&](const auto& decoding) { return decoding->index == packet->stream_index; });
    if (found == m_decoding.end() || (*found)->ended) {
        av_packet_free(&packet);
        return true;
    }
    StreamDecoding& decoding = **found;
    if (decoding.awaitingKey && !(packet->flags & AV_PKT_FLAG_KEY)) {
        av_packet_free(&packet);
        return true;
    }
    decoding.awaitingKey = false;
    if (decoding.packets.empty() && decoding.decoder.Send(packet) != AVERROR(EAGAIN)) {
        av_packet_free(&packet);
        return true;
    }
    decoding.packets.push_back(packet);
    // A stream that is not decoding holds the others up once its queue is full.
    return decoding.packets.size() <= kMaximumQueuedPackets;
}

// ---- Streams ------------------------------------------------------------------------------

CDShowMovieVideoGrabber::Callback CDShowMovieVideoGrabber::StreamAt(std::int32_t stream) const
{
    std::lock_guard lock(m_streamsLock);
    if (stream < 0 || static_cast<std::size_t>(stream) >= m_streams.size())
        return nullptr;
    return m_streams[static_cast<std::size_t>(stream)];
}

std::vector<CDShowMovieVideoGrabber::Callback> CDShowMovieVideoGrabber::Streams() const
{
    std::lock_guard lock(m_streamsLock);
    return m_streams;
}

ROI_2D_INT CDShowMovieVideoGrabber::CurrentRoi() const
{
    std::lock_guard lock(m_roiLock);
    return m_roi;
}

void CDShowMovieVideoGrabber::ClearEndOfStream()
{
    std::lock_guard lock(m_streamsLock);
    std::fill(m_endOfStream.begin(), m_endOfStream.end(), false);
}

}  // namespace Qev
