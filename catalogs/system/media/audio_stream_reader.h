#pragma once
// The primary audio stream of a media file (the demuxer's best audio
// stream), read on request as blocks of interleaved signed 16-bit samples at
// the file's own sampling rate and channel count.
//
// Read(duration) decodes the next trunc(duration x rate / 10^7) frames into
// the reader's buffer and returns the block's end time; its start time is
// GetLastStartTime(). At the end of the file a block holds what is left (the
// buffer view's size says how much; the rest of the buffer is silent), and a
// block read past the end holds nothing and starts where the last one ended.
// The buffer is reallocated only when the block size changes. Open finds the
// end time by reading the last second of the file (the whole of a file
// shorter than that). Every failure throws a std::exception; a name that is
// not a regular file (a folder, a FIFO) fails before the file is touched.
// Calls are serialised by the caller.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/system/media/media_file.h"
#include "qev/types.h"

struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace Qev {

class CQevMMStreamAudioFileReader {
public:
    static constexpr std::int32_t kDefaultFramesBeforeSeek = 20;

    CQevMMStreamAudioFileReader();
    virtual ~CQevMMStreamAudioFileReader();
    CQevMMStreamAudioFileReader(const CQevMMStreamAudioFileReader&) = delete;
    CQevMMStreamAudioFileReader& operator=(const CQevMMStreamAudioFileReader&) = delete;

    void SetFileName(const char* fileName);
    // A seek to at most this many blocks (of the last block size) ahead of
    // the position decodes on to it instead of seeking the demuxer. Below 1:
    // 0 (every seek seeks).
    void SetFramesBeforeSeek(std::int32_t frames);
    std::int32_t GetFramesBeforeSeek() const { return m_framesBeforeSeek; }

    void Open();
    TIME Read(TIME duration);
    // The next `frames` frames as a block, as Read gives them.
    TIME ReadFrames(std::int64_t frames);
    // Positions the next block at the time (before 0: at 0; past the end:
    // at the end).
    void Seek(TIME time);

    TIME GetEndTime() const { return m_endTime; }
    double GetSampleRate() const { return m_sampleRate; }
    std::int32_t GetChannelCount() const { return m_channels; }
    TIME GetLastStartTime() const { return m_lastStartTime; }

    // The buffer view: the samples of the last block and its size in bytes
    // (frames read x channels x 2).
    const std::int16_t* GetBufferData() const { return m_buffer.get(); }
    std::size_t GetBufferSize() const { return m_lastBytes; }
    // The frames the buffer holds (the last block size asked for).
    std::int64_t GetBufferFrames() const { return m_bufferFrames; }

private:
    void Close();
    void PrepareBuffer(std::int64_t frames);
    // Decodes until `frames` frames wait or the stream ends.
    void Fill(std::int64_t frames);
    // Decodes on to the frame, dropping what comes before it.
    void SkipTo(std::int64_t frame);
    bool DecodeFrame();
    void ConfigureResampler(const AVFrame* frame);
    void Append(const AVFrame* frame);
    std::int64_t Pending() const;
    void Restart(std::int64_t frame);
    TIME TimeOf(std::int64_t frame) const;
    std::int64_t FrameOf(TIME time) const;

    std::string m_fileName;
    std::int32_t m_framesBeforeSeek = kDefaultFramesBeforeSeek;
    media::CMediaFile m_file;
    std::unique_ptr<media::CStreamDecoder> m_decoder;
    SwrContext* m_resampler = nullptr;
    int m_resamplerFormat = -1;
    int m_resamplerRate = 0;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;

    std::int32_t m_channels = 0;
    double m_sampleRate = 0.0;
    std::int64_t m_rate = 0;
    TIME m_endTime = 0;
    TIME m_lastStartTime = 0;

    // Decoded samples not yet handed out, from m_pendingOffset on; the first
    // of them is frame m_position of the stream.
    std::vector<std::int16_t> m_pending;
    std::size_t m_pendingOffset = 0;
    std::int64_t m_position = 0;
    // After a seek: the stream position comes with the first frame decoded,
    // and frames before m_skipTo are dropped.
    bool m_positionUnknown = false;
    std::int64_t m_skipTo = 0;
    bool m_draining = false;
    bool m_ended = false;

    std::unique_ptr<std::int16_t[]> m_buffer;
    std::int64_t m_bufferFrames = -1;
    std::size_t m_lastBytes = 0;
};

}  // namespace Qev
