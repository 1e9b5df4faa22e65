#pragma once
// The reading layer between FFmpeg and the media blocks: a reader opens a file
// or URL, finds its first video and its first audio stream and makes a track
// for each. A track decodes its stream on a demuxer of its own (the two tracks
// read the file independently), knows the time of the frame it holds, seeks
// by frame index or by time, and hands out its pictures as packed 8-bit BGR
// and its sound converted to the interleaved PCM format its user asks for.
//
// Every time here is a signed count of microseconds, from the start of its
// stream (the stream's first time stamp is 0 here). Failures are thrown as
// std::runtime_error with the texts below; the end of a stream is not one.
// A reader and its tracks are used by one thread at a time.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
#include <libavutil/samplefmt.h>
}

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVInputFormat;
struct AVPacket;
struct AVStream;
struct SwrContext;
struct SwsContext;

namespace Qev::ffmpeg {

// The streams a caller requires (a bit set).
inline constexpr int kAudioStream = 1;
inline constexpr int kVideoStream = 2;

// The media duration a stream without one reports (a live stream).
inline constexpr std::int64_t kUnknownDuration = INT64_MIN;

// Frame rate when neither the stream nor its codec gives one.
inline constexpr double kDefaultFrameRate = 25.0;

// FFmpeg's description of an error code; empty when it has none.
std::string FFmpegText(int code);

// A local path when the name has no "scheme://" or is a "file:" URL (with or
// without "//"): FFmpeg then reads it as a file, which must be a regular one
// (a FIFO, a device or "pipe:0" would block the caller). Any other URL is a
// peer's (a sender, a server).
bool IsLocalPath(const std::string& url);
// A URL of a sender without a connection (UDP, RTP), whose going away
// nothing tells: a live stream of one ends once its reads get nothing for
// kConnectionlessSilence microseconds.
bool IsConnectionless(const std::string& url);
inline constexpr std::int64_t kConnectionlessSilence = 5'000'000;

// A negative FFmpeg result throws "<message> - <FFmpeg's text>" (the message
// alone when FFmpeg has no text); zero or positive passes.
void check_result(int code, const std::string& message);

// Opens the URL on a new demuxer (a local file must be a regular one, never
// blocking on a FIFO) and reads its stream info; failures throw "<message> -
// <reason>". The caller closes it (avformat_close_input).
AVFormatContext* open_input(const std::string& url, const AVInputFormat* format, const std::string& message);
// An opened decoder for the stream (one thread, the stream's time base);
// throws "Codec not found!" or "Could not open codec - <reason>". The caller
// frees it (avcodec_free_context).
AVCodecContext* open_decoder(const AVStream* stream);

// (name, long name) of every demuxer FFmpeg knows, in its order.
std::vector<std::pair<std::string, std::string>> list_input_formats();

// A codec time base of N/1 with N above 1000 (1001/1, a lost /1000) read as
// N/1000; any other is kept.
AVRational RepairedTimeBase(AVRational timeBase);

// The frame duration a stream's rates give: the real frame rate when its
// denominator (and numerator) are above 0, else sample rate / frame size when
// the frame size is above 0, else 25 fps.
std::int64_t StreamFrameDuration(AVRational realFrameRate, int sampleRate, int frameSize);

// Why a URL's port cannot be one ("scheme://[user@]host:port/..."): a port
// that is no number or lies above 65535; empty when the URL names none or a
// port that can be.
std::string url_port_problem(const std::string& url);

class media_track {
public:
    virtual ~media_track();
    media_track(const media_track&) = delete;
    media_track& operator=(const media_track&) = delete;

    // Reads the frame of that index (index x requested frame duration); true
    // when the track holds it (the index already held reads nothing).
    virtual bool seek_to_frame(int index);
    // Reads up to the frame shown at that time; false when the stream ends
    // first.
    virtual bool seek_to_time(std::int64_t time);
    // Decodes the next frame of the stream; at its end nothing changes.
    void read_next_frame();

    // Reads from a second before the estimated end to the stream's last
    // frame: where that frame ends (its time plus the stream's frame
    // duration), or -1 when nothing decodes. The track is left at its end.
    std::int64_t find_end(std::int64_t estimate);
    // Reads the stream from its start to its second key frame, when its
    // packets keep only decoding times, to learn how far a key packet's
    // decoding time lies before its picture's (its seeks need it); or takes
    // what another track of the stream learned.
    void learn_key_times();
    void learn_key_times(const media_track& other);

    // The time (microseconds) from which the reader's tracks count theirs:
    // the earliest start of the streams read together, so that a stream
    // that starts later starts later. Until set, the stream's own start.
    void set_origin(std::int64_t origin);
    // Where the stream's times begin, in microseconds of the file.
    std::int64_t get_stream_start() const { return m_reportedStart; }

    std::int64_t get_current_time() const { return m_currentTime; }
    std::int64_t get_frame_duration() const { return m_frameDuration; }
    std::int64_t get_current_frame_index() const { return m_frameIndex; }
    int get_sample_rate() const { return m_sampleRate; }
    int get_channel_count() const { return m_channelCount; }
    int get_stream_index() const { return m_streamIndex; }
    // Frames decoded since the track was made (each read or seek counts what
    // it decoded).
    std::int64_t get_decoded_frame_count() const { return m_decodedFrames; }

protected:
    // Opens the URL on a demuxer of the track's own, or takes over `adopted`
    // (opened already, freed by the track even when it throws).
    media_track(int kind, const std::string& url, int streamIndex, const std::int64_t* requestedFrameDuration,
                const AVInputFormat* format, AVFormatContext* adopted = nullptr);

    // A frame was received into m_frame: the track's own use of it.
    virtual void on_frame() {}
    // After a seek, what the track keeps of the stream before it is dropped.
    virtual void on_seek() {}
    // The frame held lies before a seek's target: the track drops it.
    virtual void on_skipped() {}
    // The decoder gave every frame it had.
    virtual void on_end() {}

    // The demuxer at the stream's last key frame at or before the time
    // (microseconds from the origin), or at the file's first byte, with that
    // key packet kept for the decoder; false when the stream has no key
    // packet from there.
    bool position_at(std::int64_t from, bool fromFirstByte);
    // Whether the stream gave its last frame.
    bool at_end() const { return m_ended; }

    AVCodecContext* codec() const { return m_codec; }
    const AVStream* stream() const;
    AVFrame* frame() const { return m_frame; }
    AVRational stream_time_base() const { return m_streamTimeBase; }
    std::int64_t origin() const { return m_origin; }
    std::int64_t frame_index_step() const { return m_requestedFrameDuration; }

private:
    // Receives the next frame into `into`, reading and sending packets as
    // needed and draining the decoder at the end of the stream; false at
    // the end.
    bool receive_frame(AVFrame* into);
    // The next frame decoded into `into` and its time from the origin;
    // false at the end of the stream.
    bool decode_next(AVFrame* into, std::int64_t* time);
    // The frame after the one held, decoded ahead (a picture is held until
    // the time of the next one comes); false at the end of the stream.
    bool peek();
    // The picture held (or the ones after it) until the time comes of the
    // next one (`slack` before it); false when the stream's last picture
    // has ended before the time.
    bool hold_until(std::int64_t time, std::int64_t slack);
    // A key packet of the stream without a presentation time goes to the
    // decoder: its decoding time is kept until its frame comes out.
    void NoteKeyPacket(const AVPacket* packet);

    AVFormatContext* m_demuxer = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVPacket* m_packet = nullptr;
    AVPacket* m_start = nullptr;    // the key packet a seek found, decoded first
    bool m_hasStart = false;
    bool m_afterSeek = false;       // no frame decoded since the seek
    std::int64_t m_startTime = 0;   // the key packet's time
    int m_kind = 0;
    std::int64_t m_seeks = 0;
    // Decoding times (of the file, microseconds) of the key packets sent
    // whose frames have not come out yet.
    std::deque<std::int64_t> m_keyPackets;
    // A key picture's time after its packet's decoding time: the first key
    // frame's, until a later one's is learned.
    std::int64_t m_keyShift = 0;
    bool m_keyShiftKnown = false;
    static constexpr std::int64_t kNoTime = INT64_MIN;
    std::int64_t m_firstKeyTime = kNoTime;  // the stream's first key packet's decoding time, of the file
    AVFrame* m_frame = nullptr;     // the frame held
    AVFrame* m_next = nullptr;      // the frame after it, when decoded ahead
    bool m_hasNext = false;
    std::int64_t m_nextTime = 0;
    AVFrame* m_received = nullptr;  // where the decoder puts the next one
    int m_streamIndex = -1;
    AVRational m_streamTimeBase{1, 1};
    std::int64_t m_streamStart = 0;    // microseconds: where the stream's times begin (its first picture)
    std::int64_t m_reportedStart = 0;  // the same, as the file gives it
    std::int64_t m_origin = 0;         // microseconds of the file: time 0 of the track
    bool m_draining = false;
    bool m_ended = false;
    std::int64_t m_currentTime = 0;
    std::int64_t m_decodedTime = 0;  // the time of the last frame decoded (held or ahead)
    std::int64_t m_frameDuration = 0;
    std::int64_t m_streamFrameDuration = 0;  // the stream's own, whatever the request
    std::int64_t m_halfFrameDuration = 0;
    std::int64_t m_requestedFrameDuration = 0;
    std::int64_t m_frameIndex = 0;
    bool m_hasIndex = false;   // m_frameIndex is the one a seek asked for
    bool m_holding = false;    // a frame of the stream is held
    std::int64_t m_decodedFrames = 0;
    std::int64_t m_countedFrames = 0;  // pictures timed by their count, without a time of their own
    bool m_countAnchored = false;      // a picture's own time has set the count since the last seek
    int m_sampleRate = 0;
    int m_channelCount = 0;
};

class video_track final : public media_track {
public:
    video_track(const std::string& url, int streamIndex, const std::int64_t* requestedFrameDuration,
                const AVInputFormat* format, AVFormatContext* adopted = nullptr);
    ~video_track() override;

    int get_width() const { return m_width; }
    int get_height() const { return m_height; }
    // The last decoded picture as packed BGR, width x height, into the
    // caller's pixels with its row step; false when none is decoded yet.
    bool convert_to_bgr(std::uint8_t* destination, int step);

private:
    int m_width;
    int m_height;
    SwsContext* m_scaler = nullptr;
};

// The sound of a stream as one continuous decode: the decoded frames go
// through one converter (format, channels, rate) kept from the start or from
// a seek, and the buffers are cut from its output in order, each sample at
// its place on the origin's time line (a stream that starts later begins
// with silence, as a gap of its time stamps does). A seek decodes from
// before the asked sample and drops what lies before it.
class audio_track final : public media_track {
public:
    audio_track(const std::string& url, int streamIndex, const std::int64_t* requestedFrameDuration,
                const AVInputFormat* format);
    ~audio_track() override;

    // The interleaved format that read_samples delivers and the samples a
    // frame index steps by (0: the requested frame duration's at that
    // rate); until set, the decoder's own format made interleaved, its
    // channels and its rate.
    void set_output_format(AVSampleFormat format, int channels, int rate, int frameSamples = 0);
    AVSampleFormat get_output_format() const { return m_outputFormat; }
    int get_output_channels() const { return m_outputChannels; }
    int get_output_rate() const { return m_outputRate; }
    int get_frame_samples() const { return m_frameSamples; }

    // The next read starts at sample index x frame samples.
    bool seek_to_frame(int index) override;
    // The next read starts at the sample of that time (microseconds from
    // the origin, rounded down).
    bool seek_to_time(std::int64_t time) override;
    // The next read starts at that sample of the output rate, counted from
    // the origin; false when the sound ends before it.
    bool seek_to_sample(std::int64_t position);
    // The sample the next read starts at.
    std::int64_t get_position() const { return m_position; }
    // Where the sound ends (in samples of the output rate from the origin),
    // read from a second before the estimated end (microseconds); -1 when
    // nothing decodes. The track is left at its end.
    std::int64_t find_end_sample(std::int64_t estimate);
    // Takes where the stream's first frame ends, as another track of it
    // read it from the start (a seek in a stream whose time stamps round
    // to more than a sample places its frames by it).
    void learn_start(const audio_track& other);

    // Exactly `bytes` bytes of sound in the output format from the
    // position on, decoding as needed; past the end of the stream the rest
    // is silence.
    void read_samples(void* destination, int bytes);

private:
    void on_frame() override;
    void on_seek() override;
    void on_end() override;
    // A converter for the frame held, its first input sample at that place.
    void make_converter(std::int64_t firstInput);
    void convert(const std::uint8_t* const* planes, int samples);
    // Decoding begins where the next read starts: from the file's start as
    // it was opened, or by a seek.
    void start();
    // Decodes one more frame into the output; false once the stream gave
    // everything.
    bool decode_more();
    // The decoder and the converter from before the position, the samples
    // before it dropped.
    bool seek_from(std::int64_t position);
    // Drops the output before the position.
    void drop_before(std::int64_t position);
    std::int64_t queued_end() const;

    AVSampleFormat m_outputFormat;
    int m_outputChannels;
    int m_outputRate;
    int m_frameSamples = 0;
    SwrContext* m_converter = nullptr;
    std::vector<std::uint8_t> m_samples;  // converted sound not yet handed out
    std::size_t m_valid = 0;
    std::size_t m_offset = 0;
    std::int64_t m_queueStart = 0;   // the output sample at m_offset
    std::int64_t m_position = 0;     // the sample the next read starts at
    bool m_started = false;          // decoding has begun, from the start or a seek
    bool m_flushed = false;          // the converter gave what it held at the end
    // A seek's decoding: the input sample from which the converter is fed
    // (kFed once it is), whether the next frame is the seek's first and
    // whether that one came too late.
    static constexpr std::int64_t kFed = INT64_MIN;
    static constexpr std::int64_t kAwaiting = INT64_MIN + 1;
    std::int64_t m_feedFrom = kFed;
    bool m_seekFrame = false;
    bool m_landedLate = false;
    std::int64_t m_lateLimit = 0;    // the latest input sample a seek's first frame may start at
    bool m_decodedFromStart = false; // decoding began at the file's start
    std::int64_t m_firstEnd = -1;    // where the stream's first frame ends (input samples); -1 unknown
    std::int64_t m_rescaleLast;      // the running sample count between time stamps (FFmpeg's own rule)
    std::int64_t m_nextInput = 0;    // where the frame after the last one starts (input samples)
    int m_inputRate = 1;
    // What the converter was made for.
    int m_converterFormat = -1;
    int m_converterRate = 0;
    int m_converterChannels = 0;
};

class media_reader {
public:
    media_reader() = default;
    ~media_reader();
    media_reader(const media_reader&) = delete;
    media_reader& operator=(const media_reader&) = delete;

    // Opens the URL (a local file must be a regular file) and makes a track
    // for its first video and its first audio stream, whichever exist;
    // `required` (kAudioStream | kVideoStream) names those that must, and
    // that are read together (0: both): their times count from the
    // earliest start among them, and the frame count is theirs. The tracks
    // step by *requestedFrameDuration (0: the stream's own rate). An empty
    // format name lets FFmpeg probe. True, or throws.
    bool open(const std::string& url, int required, const std::int64_t* requestedFrameDuration,
              const std::string& formatName);
    // A live stream (a network sender): opened once, its video track reading
    // the demuxer that probed it (a UDP port is bound once), with no audio
    // track. Every blocking I/O gives up once *stop is set or after
    // ioTimeout microseconds without progress (0: FFmpeg's default; a read
    // of a connectionless sender's after kConnectionlessSilence). A URL
    // whose port cannot be one is refused with url_port_problem's reason.
    bool open_stream(const std::string& url, const std::string& formatName,
                     std::shared_ptr<std::atomic<bool>> stop, std::int64_t ioTimeout);
    void close();

    // Container duration in microseconds (0 when unknown).
    std::int64_t get_duration() const;
    // The same, or kUnknownDuration when FFmpeg gives none (a live stream).
    std::int64_t get_duration_or_unknown() const;
    // 1 000 000 / the first track's frame duration; 0 without tracks.
    double get_fps() const;
    // The frames of the file, by where its decoders end: the pictures' up
    // to the end of the last one decoded (rounded to frames), the sound's
    // up to its last sample (a last frame partly silent); the more of the
    // two that are read. 0 without a rate; the container's duration in
    // frames (truncated) where the streams could not be read to their end.
    int get_frame_count() const;
    // Whether the streams read could be read to their end at the opening
    // (a stream that cannot be read whole, a broken network file, has a
    // length only by what the container says).
    bool ends_known() const;
    // Where the tracks' times begin, in microseconds of the file.
    std::int64_t get_origin() const { return m_origin; }

    std::shared_ptr<media_track> get_track(int index) const { return m_tracks.at(static_cast<std::size_t>(index)); }
    std::size_t get_track_count() const { return m_tracks.size(); }
    std::shared_ptr<audio_track> first_audio_track() const;
    std::shared_ptr<video_track> first_video_track() const;
    void read_next_frame_on_all_tracks();

private:
    AVFormatContext* m_demuxer = nullptr;
    std::int64_t m_duration = 0;  // AV_TIME_BASE units, or FFmpeg's no-value marker
    bool m_hasDuration = false;
    std::int64_t m_videoEnd = -1;  // microseconds from the origin; -1 unknown
    std::int64_t m_soundEnd = -1;  // samples of the sound's output rate from the origin; -1 unknown
    int m_used = 0;                // the streams read together (kAudioStream | kVideoStream)
    std::int64_t m_origin = 0;
    std::shared_ptr<std::atomic<bool>> m_stop;
    std::vector<std::shared_ptr<media_track>> m_tracks;
    std::map<int, std::shared_ptr<media_track>> m_trackMap;
};

// The FFmpeg sample format of a PCM sample-format code (0 to 10), and
// whether the code has one: 8u, 16s, 32s and 32f; the others are converted
// from 32-bit float by the caller.
bool PCMCodeHasSampleFormat(std::int32_t code);
AVSampleFormat SampleFormatOfPCMCode(std::int32_t code);

}  // namespace Qev::ffmpeg
