#pragma once
// CDShowMovieVideoGrabber: the video streams of a media file decoded on
// request into images of the system's image datatype, cut to a region of
// interest, for the video file reader.
//
// One demuxer and one decoder per video stream work on the grabber's worker
// thread, which also runs every opening, seek, stop and tear-down in the
// order they are asked for. There is no clock: a stream decodes one frame
// ahead of what it has delivered and then waits for the consumer's next
// request, so decoding goes as fast as frames are asked for. A delivered
// frame is converted once, from the decoder into a pooled image (at most
// kMaximumSpareImages spares per stream), and handed over by exchanging the
// contents of the consumer's image with it.
//
// Use: construct, SetMediaSubtype (the decoder output layout, frame_layout.h,
// RGB24 by default), SetOutputFormat (colour model and size of the images),
// Open and WaitOpened (which rethrows a failure: the libraries' text, or
// "Video stream not found"), then RequestFrames / WaitRequest and
// WaitFrame, TakeFrame or CopyFrame per stream (0 is the first video
// stream), Seek, IsEndOfStream; Stop and Close at the end.
//
// Frame delivery: a frame whose media time lies below the stream's drop
// threshold (the time last sought) is dropped; otherwise its rectangle of
// interest, the region scaled by frame size / output size, is imported into
// the image's region of interest (resized when the sizes differ), the image
// gets the frame's media time and the stream's interlace mode and joins the
// stream's ready queue. Planar 4:2:0 layouts (YV12, IYUV) are copied whole
// into images of their own colour model and size alone (any other output
// fails the open).
//
// Seek to T: the position P is T, or one frame duration before the end
// (min(duration, stop time)) when T is at or after it; every stream drops
// what it holds and below T; the demuxer goes to the last key frame at or
// before P on stream 0's own timestamps and the streams decode. The position
// reached is the time of the first frame decoded: more than 2 ms after P,
// the demuxer seeks again from one frame before P, then two, four and so
// on (down to the start), T staying what it was; more than 2 ms before P,
// frames are requested until stream 0's front frame is no more than 2 ms
// before P, within as many requests as there are frames between the two,
// or the end of the file; a catch-up that runs out ends stream 0.
//
// End of stream (stream 0): its front (or last) frame's time at or after the
// stop time; or its decoder has delivered its last frame and that frame has
// been taken (none is ready), so that the reader shows every frame of the
// file before it acts on the end.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "catalogs/system/media/frame_layout.h"
#include "catalogs/system/media/media_file.h"
#include "catalogs/system/media/media_file_info.h"
#include "common/threads/worker_thread.h"
#include "kernel/patch/counted.h"
#include "qev/BaseValueTypes.h"
#include "qev/IImage.h"
#include "qev/IKernelServices.h"
#include "qev/IProfiler.h"

namespace Qev {

class CDShowMovieVideoGrabber {
public:
    static constexpr std::size_t kMaximumSpareImages = 10;
    // How far a seek may land from its position and still count as there.
    static constexpr TIME kSeekTolerance = 20'000;
    // Packets kept for a stream that is not decoding, before the others wait.
    static constexpr std::size_t kMaximumQueuedPackets = 64;
    // Seeks of the demuxer for one seek, each from twice as far before the
    // position as the last (2^40 frames: the start of any file).
    static constexpr int kMaximumSeekAttempts = 40;

    // A stop time of 0 plays to the end of the file.
    CDShowMovieVideoGrabber(IKernelServices* services, const std::string& fileName, IProfilingInfo* profiling,
                            TIME startTime, TIME stopTime);
    virtual ~CDShowMovieVideoGrabber();
    CDShowMovieVideoGrabber(const CDShowMovieVideoGrabber&) = delete;
    CDShowMovieVideoGrabber& operator=(const CDShowMovieVideoGrabber&) = delete;

    void SetMediaSubtype(media::MediaSubtype subtype, bool grey);
    void SetOutputFormat(IImageInitInfo* format);

    // Queues the opening; WaitOpened waits for it and rethrows its failure.
    virtual void Open();
    void WaitOpened();

    // Every stream is asked for a frame, cut to the region (output pixels);
    // WaitRequest waits for the last such request.
    void RequestFrames(const ROI_2D_INT& roi);
    void WaitRequest();

    // Whether a frame of the stream is ready, waiting up to two frame
    // durations; when none comes the stream is asked for one. Never throws.
    bool WaitFrame(std::int32_t stream, TIME frameDuration);
    // The front frame copied into the image, which gets its media time; the
    // frame stays ready.
    bool CopyFrame(std::int32_t stream, IDatatype* image);
    // The front frame exchanged with the datatype (an image of the output
    // format), which gets its times; the datatype's former buffer goes to the
    // pool.
    bool TakeFrame(std::int32_t stream, IDatatype* datatype);
    // The front frame's media time, remembered; the last one remembered when
    // none is ready.
    TIME GetFrameMediaTime(std::int32_t stream);
    void SetFrontMediaTime(std::int32_t stream, TIME time);
    std::int32_t GetStreamCount() const;

    bool IsEndOfStream();
    // Whether a frame of the stream is ready, without waiting.
    bool HasFrame(std::int32_t stream) const;
    void Seek(TIME time);
    void SeekAsync(TIME time);
    // The stop time becomes min(time, duration) (the time itself before the
    // file is open).
    void SetStopTime(TIME time);
    TIME GetStopTime() const { return m_stop.load(); }

    // Of the file info (media_file_info.h); the duration waits for its
    // measurement.
    TIME GetDuration();
    double GetFrameRate() const;
    TIME GetFrameDuration() const;

    // Decoding stops until the next seek.
    void Stop();
    // Ends decoding, releases the file and ends the worker thread; consumers
    // waiting for a frame are woken. Later calls do nothing.
    void Close();

    class CDShowSampleGrabberCB;

private:
    struct StreamDecoding;
    using Callback = std::shared_ptr<CDShowSampleGrabberCB>;

    // Jobs of the worker thread.
    void Build();
    void SeekJob(TIME target);
    void CatchUp(TIME position, TIME reached);
    void RequestJob();
    void TearDown();
    // Delivers held frames that are asked for and, with decodeAhead, decodes
    // until every stream holds its next frame or has ended.
    void Pump(bool decodeAhead);
    bool DecodeStep(std::size_t stream);
    bool ReadPacket();
    void ResetDecoding(StreamDecoding& decoding);
    void QueuePump();

    Callback StreamAt(std::int32_t stream) const;
    std::vector<Callback> Streams() const;
    ROI_2D_INT CurrentRoi() const;
    void ClearEndOfStream();

    IKernelServices* m_services;
    const std::string m_fileName;
    counted<IProfilingInfo> m_profiling;
    const TIME m_start;
    std::atomic<TIME> m_stop;
    media::MediaSubtype m_subtype = media::MediaSubtype::RGB24;
    bool m_grey = false;
    counted<IImageInitInfo> m_outputFormat;

    mutable std::mutex m_roiLock;
    ROI_2D_INT m_roi;

    CQevMMediaFileInfo m_fileInfo;
    std::atomic<TIME> m_fileDuration{0};

    // The worker thread's own.
    media::CMediaFile m_file;
    std::vector<std::unique_ptr<StreamDecoding>> m_decoding;
    bool m_running = false;
    bool m_demuxEnded = false;
    TIME m_reached = -1;

    // The streams' consumer faces and end-of-stream flags.
    mutable std::mutex m_streamsLock;
    std::vector<Callback> m_streams;
    std::vector<bool> m_endOfStream;

    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_closed{false};
    std::mutex m_jobsLock;
    boost::shared_ptr<tqc::worker_thread_types::async_execute_info_void> m_openJob;
    boost::shared_ptr<tqc::worker_thread_types::async_execute_info_void> m_requestJob;
    // Last: ends before what its jobs use.
    std::unique_ptr<tqc::worker_thread> m_worker;
};

}  // namespace Qev
