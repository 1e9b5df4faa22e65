#pragma once
// The writing layer between the media blocks and FFmpeg: a writer makes one
// media file in a container named by FFmpeg's short name, with at most one
// video stream fed with packed 8-bit BGR frames (any size: they are scaled to
// the configured one) and at most one audio stream fed with interleaved PCM
// bytes of any length, plus up to eight text tags.
//
// The writer is configured, opened once, written and closed; a closed writer
// is not reopened. Every packet goes to the file as it is muxed, no stream
// holding another's packets back longer than a checkpoint of a recording
// (half a second), so that a recording that the process does not live to
// close reads up to its last checkpoint in every container of the table
// below (SurvivingContainers); another container is whole only at its end. Failures throw Qev::CLogicExceptionImpl with the texts of
// the .cpp file, "<text>: <FFmpeg's reason>" where FFmpeg gives one. A writer
// is used by one thread at a time.
#include <cstddef>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/files/wide_file_names.h"

namespace tqc {
class RecordingFile;
}

struct AVCodecContext;
struct AVDictionary;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwrContext;
struct SwsContext;

namespace Qev::ffmpeg {

// Samples per encoded frame for the audio encoders that take any length (the
// PCM ones).
inline constexpr int kVariableAudioFrameSize = 1024;
// The video encoder's group of pictures.
inline constexpr int kVideoGopSize = 12;

// The tags of a file; an empty text leaves its tag out.
class media_writer_metadata {
public:
    void set_title(std::string text) { title = std::move(text); }
    void set_artist(std::string text) { artist = std::move(text); }
    void set_copyright(std::string text) { copyright = std::move(text); }
    void set_comment(std::string text) { comment = std::move(text); }
    void set_album(std::string text) { album = std::move(text); }
    void set_year(std::string text) { year = std::move(text); }
    void set_track(std::string text) { track = std::move(text); }
    void set_genre(std::string text) { genre = std::move(text); }

    std::string title, artist, copyright, comment, album, year, track, genre;
    // Further tags of the container, by name, as given.
    std::vector<std::pair<std::string, std::string>> extra;
};

// How a recording in a container reads when the process that writes it dies,
// or its disk fills, before its end, and what the writer does for it.
enum class Survival {
    Sizes,       // its sizes (RIFF, Wave64, AIFF, CAF, FLAC) put in with every packet
    Clusters,    // Matroska's clusters, Ogg's pages: of at most a checkpoint
    Fragments,   // the MP4 family: fragments of at most a checkpoint
    AsWritten,   // it needs no size nor index: it reads to its last packet
    WholeAtEnd,  // it reads only once closed
};
struct ContainerSurvival {
    const char* name;  // FFmpeg's short name
    Survival survival;
};
// The containers that read after a crash, and how; every other one is whole
// only at its end.
const std::vector<ContainerSurvival>& SurvivingContainers();
Survival SurvivalOf(const std::string& shortName);
// "The container \"<name>\" is whole only at its end: ..." for a container
// that is; empty for one that reads after a crash.
std::string WholeOnlyAtEndWarning(const std::string& shortName);

// Bytes of one sample of a packed sample-format code (0 unsigned 8-bit, 1
// signed 16-bit, 2 signed 32-bit, 3 float, 4 double); 0 for any other code.
int BytesPerSampleOfFormat(int sampleFormat);

// The FFmpeg codec id of a video FourCC as AVI files name their codecs (the
// first character the lowest byte, either case), 0 for a code FFmpeg does
// not know.
int VideoCodecIdOfFourCC(std::uint32_t fourcc);

class ffmpeg_media_writer {
public:
    // Silences FFmpeg's own log for the whole process.
    ffmpeg_media_writer();
    // Closes the file, swallowing a failure.
    ~ffmpeg_media_writer();
    ffmpeg_media_writer(const ffmpeg_media_writer&) = delete;
    ffmpeg_media_writer& operator=(const ffmpeg_media_writer&) = delete;

    // Configuration before open, stored as given.
    void set_file_format(const std::string& shortName) { m_formatName = shortName; }
    // FFmpeg encoder ids; 0 leaves the stream out.
    void set_video_codec(int codecId) { m_videoCodecId = codecId; }
    void set_audio_codec(int codecId) { m_audioCodecId = codecId; }
    // The FourCC the container names the video codec with (0: its own
    // choice); the container refuses, at open, a code of another codec.
    void set_video_codec_tag(std::uint32_t fourcc) { m_videoCodecTag = fourcc; }
    // One frame lasts numerator / denominator seconds.
    void set_video_parameters(int width, int height, int bitRate, int timeBaseNumerator, int timeBaseDenominator);
    void set_audio_parameters(int sampleRate, int channels, int sampleFormat, int bitRate);
    // The file's name: WideFileName of its bytes.
    void set_filename(const std::wstring& path) { m_filename = path; }
    // The recording the file belongs to (recording_file.h), told of each
    // packet that reaches the file whole (MarkWhole); none by default.
    void set_recording_file(tqc::RecordingFile* file) { m_recording = file; }
    const std::wstring& filename() const { return m_filename; }

    // Makes the container, its streams and encoders, opens the file and
    // writes the header; refuses a writer with neither codec set. On failure
    // nothing stays open.
    void open(const media_writer_metadata& tags);
    // One packed BGR frame of that size and row step in bytes.
    void write_video_frame(const std::uint8_t* pixels, int width, int height, int step);
    // One packed BGR (or, with alphaLast, BGRA) frame at that time in units
    // of the video time base; a time not after the last one written is
    // dropped (false).
    bool write_video_frame_at(const std::uint8_t* pixels, int width, int height, int step, bool alphaLast,
                              std::int64_t pts);
    // Interleaved PCM in the configured format and channel count; a trailing
    // partial sample is dropped.
    void write_audio(const void* data, std::size_t bytes);
    // Encodes the buffered sound padded with silence to a whole frame, drains
    // the encoders and writes the trailer; nothing when not opened.
    void close();

    bool is_opened() const { return m_opened; }
    // Whether a failure was the file's refusing a write (a full disk, the
    // file-size limit), not the encoders' or the container's.
    bool file_refused() const { return m_fileRefused; }
    // Samples per channel of one encoded audio frame (0 before open).
    int audio_frame_size() const { return m_audioFrameSize; }
    // Samples per channel waiting for a whole frame.
    int buffered_samples() const { return m_bufferedSamples; }
    // Scaling contexts made since open (one per change of the source size).
    int scaling_contexts_made() const { return m_scalersMade; }

private:
    void add_video_stream();
    void add_audio_stream();
    void open_video_encoder();
    void open_audio_encoder();
    void open_file();
    // The container's buffer over the file, freed (the file stays open).
    void FreeFileContext() noexcept;
    void encode_audio_frame(const std::uint8_t* samples);
    // Sends a frame (null: drains) and writes every packet that comes out.
    void encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, const char* failure);
    void flush_audio();
    void release() noexcept;
    // A write the file refused: the failure thrown, and the file cut back at
    // its close to its end after the last packet that went to it whole.
    [[noreturn]] void FailWriting(const char* text, int code);
    // The sizes of a container that its muxer writes only at the end (RIFF,
    // Wave64, AIFF, CAF), put in the file as it stands up to `length`.
    void PutSizes(std::int64_t length, std::int64_t samples);
    // A packet more in the file: the recording told.
    void MarkWholeInFile();
    void require_opened(const char* operation) const;

    std::string m_formatName;
    int m_videoCodecId = 0;
    int m_audioCodecId = 0;
    std::uint32_t m_videoCodecTag = 0;
    int m_width = 0;
    int m_height = 0;
    int m_videoBitRate = 0;
    int m_timeBaseNumerator = 0;
    int m_timeBaseDenominator = 0;
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    bool m_sourceAlpha = false;
    std::int64_t m_lastPts = INT64_MIN;
    int m_sampleRate = 0;
    int m_channels = 0;
    int m_audioBitRate = 0;
    int m_sampleFormat = 0;
    int m_bytesPerSample = 0;
    bool m_opened = false;
    bool m_closed = false;
    // The file's length after the last packet written whole (-1: none yet).
    std::int64_t m_wholeBytes = -1;
    std::int64_t m_cutBack = -1;
    Survival m_survival = Survival::WholeAtEnd;
    std::vector<unsigned char> m_sizesHeader;  // the file's first bytes
    std::int64_t m_samplesMuxed = 0;    // sample frames handed to the muxer
    std::int64_t m_samplesAtWhole = 0;  // of them, those in the file
    std::int64_t m_samplesAtCut = 0;
    tqc::RecordingFile* m_recording = nullptr;
    bool m_unmarkedPackets = false;  // packets muxed since the file last grew
    bool m_fileRefused = false;
    std::wstring m_filename;
    int m_fd = -1;  // the file, written through the container's buffer

    AVFormatContext* m_format = nullptr;
    AVStream* m_videoStream = nullptr;
    AVStream* m_audioStream = nullptr;
    AVCodecContext* m_videoCodec = nullptr;
    AVCodecContext* m_audioCodec = nullptr;
    AVFrame* m_picture = nullptr;
    AVFrame* m_audioFrame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
    SwrContext* m_converter = nullptr;
    AVDictionary* m_tags = nullptr;
    std::uint8_t* m_sampleBuffer = nullptr;
    int m_audioFrameSize = 0;
    int m_bufferedSamples = 0;
    std::int64_t m_videoFrames = 0;
    std::int64_t m_audioSamples = 0;
    int m_scalersMade = 0;
};

}  // namespace Qev::ffmpeg
