#pragma once
// A media file opened for reading its video streams, or its primary audio
// stream: the demuxer, with what the file tells of each stream, and a decoder
// per stream. Times are 100-ns ticks counted from the start of the file.
//
// Frame duration of a video stream: 10^7 / its average frame rate, else
// 10^7 / its base frame rate, truncated; 0 when neither is known.
// Interlace mode, from the stream's field order as displayed: 0 progressive
// (or unknown), 1 top field first, 2 bottom field first.
#include <cstdint>
#include <string>
#include <vector>

#include "qev/types.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace Qev::media {

inline constexpr TIME kTicksPerSecond = 10'000'000;

class CMediaFile {
public:
    CMediaFile() = default;
    ~CMediaFile();
    CMediaFile(const CMediaFile&) = delete;
    CMediaFile& operator=(const CMediaFile&) = delete;

    enum class EStreams { Video, PrimaryAudio };

    // Opens the file and reads its stream information; the libraries'
    // failure text (media_errors.h) when it cannot. An empty name throws
    // before anything is opened. Only the video streams are read or, for
    // PrimaryAudio, the demuxer's best audio stream (AudioStream(); opening
    // a file without one fails).
    void Open(const std::string& fileName, EStreams streams = EStreams::Video);
    void Close();
    bool IsOpen() const { return m_context != nullptr; }

    // The indices of the video streams, in file order.
    const std::vector<int>& VideoStreams() const { return m_videoStreams; }
    // The primary audio stream's index; -1 when not opened for it.
    int AudioStream() const { return m_audioStream; }
    AVStream* Stream(int index) const;

    // The duration the container reports; 0 when it reports none.
    TIME GetDuration() const;
    TIME GetFrameDuration(int index) const;
    void GetFrameSize(int index, std::int32_t* width, std::int32_t* height) const;
    std::int32_t GetInterlaceMode(int index) const;
    // A stream's timestamp as a time from the start of the file.
    TIME MediaTimeOf(int index, std::int64_t timestamp) const;

    // Positions the demuxer at the last key frame at or before the time.
    void SeekTo(TIME position);
    // The same on a stream's own timestamps, rounded down, so that the key
    // frame is never one after the time (the stream-less seek rounds the
    // time to the nearest timestamp of the default stream). A demuxer that
    // searches its timestamps (a transport stream's) may still land after
    // the key frame.
    void SeekStreamTo(int index, TIME position);
    // Whether the demuxer can be taken back to the file's first byte, and
    // doing so (the start of a transport stream, which a timestamp search
    // may miss).
    bool CanSeekToFirstByte() const;
    void SeekToFirstByte();
    // The next packet of a stream read (av_read_frame's result).
    int ReadPacket(AVPacket* packet);

private:
    AVFormatContext* m_context = nullptr;
    std::vector<int> m_videoStreams;
    int m_audioStream = -1;
    TIME m_startOffset = 0;
};

// The decoder of one stream, video or audio.
class CStreamDecoder {
public:
    explicit CStreamDecoder(const AVStream* stream);
    ~CStreamDecoder();
    CStreamDecoder(const CStreamDecoder&) = delete;
    CStreamDecoder& operator=(const CStreamDecoder&) = delete;

    AVCodecContext* Context() const { return m_context; }
    // avcodec_send_packet's and avcodec_receive_frame's results; a null
    // packet starts draining.
    int Send(const AVPacket* packet);
    int Receive(AVFrame* frame);
    void Flush();

private:
    AVCodecContext* m_context = nullptr;
};

}  // namespace Qev::media
