#pragma once
// What a media file tells of its video before anything is decoded for show.
//
// CQevMMediaFileInfoOld: the first video stream's frame duration (100-ns
// ticks; media_file.h gives the rule), frame rate (10^7 / frame duration,
// 0.0 when that is 0) and frame size; 0, 0.0 and (0, 0) for a file without
// video.
//
// CQevMMediaFileInfo adds the file's real duration, measured on a worker
// thread of its own as soon as the file is open: the decoder starts back
// from the end the container reports, D, by min(D / 16, 120 ms), decodes
// the first video stream to the end, and the duration is the smaller of the
// last frame's time plus one frame duration and D; D itself when no frame
// comes (a file without video among them) and the last frame's end when the
// container reports no duration. GetDuration waits for the measurement and
// rethrows its failure.
//
// Open throws, before anything is opened, when no file name is set, and
// throws the libraries' failure text (media_errors.h) for a file they cannot
// read.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "catalogs/system/media/media_file.h"
#include "common/threads/worker_thread.h"
#include "qev/types.h"

namespace Qev {

class CQevMMediaFileInfoOld {
public:
    CQevMMediaFileInfoOld();
    virtual ~CQevMMediaFileInfoOld();
    CQevMMediaFileInfoOld(const CQevMMediaFileInfoOld&) = delete;
    CQevMMediaFileInfoOld& operator=(const CQevMMediaFileInfoOld&) = delete;

    void SetFileName(const std::string& fileName) { m_fileName = fileName; }
    const std::string& GetFileName() const { return m_fileName; }
    virtual void Open();

    TIME GetFrameDuration() const { return m_frameDuration; }
    double GetFrameRate() const;
    void GetVideoSize(std::int32_t* width, std::int32_t* height) const;
    // The first video stream's interlace mode (media_file.h); 0 without video.
    std::int32_t GetInterlaceMode() const { return m_interlaceMode; }

protected:
    std::string m_fileName;
    media::CMediaFile m_file;
    TIME m_frameDuration = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_interlaceMode = 0;
};

class CQevMMediaFileInfo final : public CQevMMediaFileInfoOld {
public:
    // The longest stretch before the reported end that the measurement decodes.
    static constexpr TIME kMaximumBackOff = 1'200'000;

    CQevMMediaFileInfo();
    // Waits for a measurement still running.
    ~CQevMMediaFileInfo() override;

    // Opens the file and starts measuring its duration.
    void Open() override;
    // The real duration; 0 before Open.
    TIME GetDuration();
    // The duration the container reports.
    TIME GetReportedDuration() const { return m_reportedDuration; }
    // The time of the last frame the measurement decoded; -1 before it has
    // decoded one.
    TIME GetLastSampleTime() const;

private:
    void MeasureDuration();

    TIME m_reportedDuration = 0;
    TIME m_duration = 0;
    std::atomic<TIME> m_lastSampleTime{-1};
    boost::shared_ptr<tqc::worker_thread_types::async_execute_info_void> m_measurement;
    std::unique_ptr<tqc::worker_thread> m_worker;
};

}  // namespace Qev
