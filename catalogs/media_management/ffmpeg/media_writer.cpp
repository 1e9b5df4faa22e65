#include "catalogs/media_management/ffmpeg/media_writer.h"

#include "catalogs/media_management/ffmpeg/media_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "common/files/files.h"
#include "common/files/recording_file.h"
#include "common/media/media_library_log.h"
#include "common/media/riff_wave.h"
#include "common/files/wide_file_names.h"
#include "kernel/objects/exception_impl.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace Qev::ffmpeg {

namespace {

// "<text>: <FFmpeg's reason>", or the text alone when FFmpeg has no reason
// for the code.
[[noreturn]] void Fail(const char* text, int code)
{
    const std::string reason = FFmpegText(code);
    if (reason.empty())
        throw CLogicExceptionImpl("%s", text);
    throw CLogicExceptionImpl("%s: %s", text, reason.c_str());
}

[[noreturn]] void Fail(const char* text) { throw CLogicExceptionImpl("%s", text); }

// An encoder's refusal, with the codec and the settings it was given.
[[noreturn]] void FailNaming(const char* text, int code, const std::string& setting)
{
    const std::string reason = FFmpegText(code);
    throw CLogicExceptionImpl("%s%s%s (%s)", text, reason.empty() ? "" : ": ", reason.c_str(), setting.c_str());
}

std::string AudioSetting(const AVCodecContext& c, int sampleFormat)
{
    const char* format = av_get_sample_fmt_name(static_cast<AVSampleFormat>(sampleFormat));
    return "audio codec " + std::string(avcodec_get_name(c.codec_id)) + ", " + std::to_string(c.sample_rate) +
           " Hz, " + std::to_string(c.ch_layout.nb_channels) + " channels, sample format " +
           (format ? std::string(format) : std::to_string(sampleFormat)) + ", " + std::to_string(c.bit_rate) +
           " bit/s";
}

std::string VideoSetting(const AVCodecContext& c)
{
    return "video codec " + std::string(avcodec_get_name(c.codec_id)) + ", " + std::to_string(c.width) + " x " +
           std::to_string(c.height) + ", time base " + std::to_string(c.time_base.num) + "/" +
           std::to_string(c.time_base.den) + ", " + std::to_string(c.bit_rate) + " bit/s";
}

constexpr const char* kNoStream = "No stream to write: neither a video nor an audio codec is set";

// The file's buffer: a frame's packets, however large, in one write.
constexpr int kFileBufferBytes = 4 << 20;

// The file's writes and seeks for the container's own buffer (the opaque
// value is the descriptor); every result is the system's.
int WriteToFile(void* opaque, std::uint8_t* bytes, int count)
{
    const int fd = *static_cast<const int*>(opaque);
    int done = 0;
    while (done < count) {
        const ssize_t wrote = ::write(fd, bytes + done, static_cast<std::size_t>(count - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return wrote < 0 ? AVERROR(errno) : AVERROR(EIO);
        done += static_cast<int>(wrote);
    }
    return count;
}

std::int64_t SeekInFile(void* opaque, std::int64_t offset, int whence)
{
    const int fd = *static_cast<const int*>(opaque);
    if (whence == AVSEEK_SIZE) {
        struct stat status {};
        return ::fstat(fd, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<std::int64_t>(at);
}

// The codec of that id, or none for an id FFmpeg does not know (never cast
// to the enumeration unchecked).
AVCodecID KnownCodecId(int id)
{
    for (const AVCodecDescriptor* d = avcodec_descriptor_next(nullptr); d; d = avcodec_descriptor_next(d))
        if (static_cast<int>(d->id) == id)
            return d->id;
    return AV_CODEC_ID_NONE;
}

// The encoder's own format when it does not take the one asked for.
template <class T>
T Supported(const T* offered, T wanted, T end)
{
    if (!offered)
        return wanted;
    for (const T* f = offered; *f != end; ++f)
        if (*f == wanted)
            return wanted;
    return offered[0] != end ? offered[0] : wanted;
}

// A checkpoint of a recording: no stream holds another's packets back
// longer, no cluster or fragment lasts longer, the sizes are put in as often.
constexpr auto kCheckpoint = tqc::RecordingFile::kCheckpointPeriod;
constexpr std::int64_t kCheckpointMicroseconds =
    std::chrono::duration_cast<std::chrono::microseconds>(kCheckpoint).count();

// A size put in at an offset of the file.
struct SizeField {
    std::int64_t offset;
    std::string bytes;
};

std::uint32_t Get32(const unsigned char* p, bool big)
{
    return big ? std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3]
               : std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

std::uint64_t Get64(const unsigned char* p, bool big)
{
    return big ? std::uint64_t{Get32(p, true)} << 32 | Get32(p + 4, true)
               : std::uint64_t{Get32(p + 4, false)} << 32 | Get32(p, false);
}

std::string Put(std::uint64_t value, int bytes, bool big)
{
    std::string text(static_cast<std::size_t>(bytes), '\0');
    for (int i = 0; i < bytes; ++i)
        text[static_cast<std::size_t>(big ? bytes - 1 - i : i)] = static_cast<char>(value >> (8 * i) & 0xFF);
    return text;
}

// The sizes of a file of `length` bytes (`samples` sample frames of sound)
// in a container whose muxer puts them in only at its end, read from its
// first bytes: RIFF WAVE (the RIFF and the data size), Sony Wave64 (its RIFF
// and data sizes of 64 bits, each counting its own header), AIFF (the FORM
// size, the sample frames of the COMM chunk and the SSND size), CAF (the
// data chunk's size) and FLAC (STREAMINFO's total samples). None where the
// layout is not found whole in those bytes or a size would not fit its
// field.
std::vector<SizeField> ContainerSizes(const std::string& name, const unsigned char* head, std::int64_t got,
                                      std::int64_t length, std::int64_t samples)
{
    std::vector<SizeField> fields;
    if (name == "flac") {
        // STREAMINFO's total samples: the low 36 bits of its fifth to
        // twelfth bytes after the rate.
        constexpr std::int64_t kTotalAt = 21;
        if (got >= kTotalAt + 5 && std::memcmp(head, "fLaC", 4) == 0 && (head[4] & 0x7F) == 0 && samples >= 0 &&
            samples < (std::int64_t{1} << 36)) {
            std::string bytes(5, '\0');
            bytes[0] = static_cast<char>((head[kTotalAt] & 0xF0) | ((samples >> 32) & 0x0F));
            const std::string low = Put(static_cast<std::uint64_t>(samples) & 0xFFFFFFFFu, 4, true);
            std::copy(low.begin(), low.end(), bytes.begin() + 1);
            fields.push_back({kTotalAt, bytes});
        }
        return fields;
    }
    if (name == "wav") {
        std::int64_t at = static_cast<std::int64_t>(qev::wave::kPreambleBytes);
        while (at + 8 <= got && std::memcmp(head + at, "data", 4) != 0)
            at += 8 + std::int64_t{Get32(head + at + 4, false)} + (Get32(head + at + 4, false) & 1u);
        if (at + 8 <= got && length > at + 8 && length - 8 <= 0xFFFFFFFFLL) {
            fields.push_back({static_cast<std::int64_t>(qev::wave::kRiffSizeOffset),
                              Put(static_cast<std::uint64_t>(length - 8), 4, false)});
            fields.push_back({at + 4, Put(static_cast<std::uint64_t>(length - at - 8), 4, false)});
        }
    } else if (name == "w64") {
        constexpr std::int64_t kGuidChunk = 24;  // the GUID and the size
        std::int64_t at = 40;                    // after the riff and wave GUIDs
        while (at + kGuidChunk <= got && std::memcmp(head + at, "data", 4) != 0) {
            const auto size = static_cast<std::int64_t>(Get64(head + at + 16, false));
            if (size < kGuidChunk)
                return {};
            at += (size + 7) & ~std::int64_t{7};
        }
        if (at + kGuidChunk <= got && length > at + kGuidChunk) {
            fields.push_back({16, Put(static_cast<std::uint64_t>(length), 8, false)});
            fields.push_back({at + 16, Put(static_cast<std::uint64_t>(length - at), 8, false)});
        }
    } else if (name == "aiff") {
        std::int64_t at = 12;
        std::int64_t frameBytes = 0;
        std::int64_t frameCountAt = -1;
        while (at + 8 <= got && std::memcmp(head + at, "SSND", 4) != 0) {
            const std::uint32_t size = Get32(head + at + 4, true);
            if (std::memcmp(head + at, "COMM", 4) == 0 && at + 26 <= got) {
                const std::int64_t channels = head[at + 8] << 8 | head[at + 9];
                const std::int64_t bits = head[at + 14] << 8 | head[at + 15];
                frameBytes = channels * ((bits + 7) / 8);
                frameCountAt = at + 10;
                // A compressed AIFF-C counts frames that are no bytes of its own.
                if (size >= 22 && at + 30 <= got) {
                    static const char* const kUncompressed[] = {"NONE", "sowt", "twos", "raw ", "in24", "in32",
                                                               "fl32", "FL32", "fl64", "FL64"};
                    const bool plain = std::any_of(std::begin(kUncompressed), std::end(kUncompressed),
                                                   [&](const char* tag) { return std::memcmp(head + at + 26, tag, 4) == 0; });
                    if (!plain)
                        frameBytes = 0;
                }
            }
            at += 8 + std::int64_t{size} + (size & 1u);
        }
        if (at + 16 <= got && length > at + 16 && length - 8 <= 0xFFFFFFFFLL) {
            fields.push_back({4, Put(static_cast<std::uint64_t>(length - 8), 4, true)});
            fields.push_back({at + 4, Put(static_cast<std::uint64_t>(length - at - 8), 4, true)});
            if (frameBytes > 0 && frameCountAt > 0)
                fields.push_back({frameCountAt, Put(static_cast<std::uint64_t>((length - at - 16) / frameBytes), 4, true)});
            else if (frameCountAt > 0 && samples >= 0 && samples <= 0xFFFFFFFFLL)
                fields.push_back({frameCountAt, Put(static_cast<std::uint64_t>(samples), 4, true)});
        }
    } else if (name == "caf") {
        constexpr std::int64_t kChunkHeader = 12;  // the type and a size of 64 bits
        std::int64_t at = 8;                       // after the file header
        while (at + kChunkHeader <= got && std::memcmp(head + at, "data", 4) != 0) {
            const std::uint64_t size = Get64(head + at + 4, true);
            if (size > static_cast<std::uint64_t>(got))
                return {};
            at += kChunkHeader + static_cast<std::int64_t>(size);
        }
        if (at + kChunkHeader <= got && length >= at + kChunkHeader + 4)
            fields.push_back({at + 4, Put(static_cast<std::uint64_t>(length - at - kChunkHeader), 8, true)});
    }
    return fields;
}

}  // namespace

const std::vector<ContainerSurvival>& SurvivingContainers()
{
    static const std::vector<ContainerSurvival> table = {
        {"wav", Survival::Sizes},          {"w64", Survival::Sizes},
        {"aiff", Survival::Sizes},         {"caf", Survival::Sizes},
        {"matroska", Survival::Clusters},  {"webm", Survival::Clusters},
        {"mp4", Survival::Fragments},      {"mov", Survival::Fragments},
        {"ipod", Survival::Fragments},     {"au", Survival::AsWritten},
        {"flac", Survival::Sizes},         {"avi", Survival::AsWritten},
        {"nut", Survival::AsWritten},      {"mpegts", Survival::AsWritten},
        {"adts", Survival::AsWritten},     {"mp3", Survival::AsWritten},
        {"ogg", Survival::Clusters},       {"asf", Survival::AsWritten},
    };
    return table;
}

Survival SurvivalOf(const std::string& shortName)
{
    for (const ContainerSurvival& c : SurvivingContainers())
        if (shortName == c.name)
            return c.survival;
    return Survival::WholeAtEnd;
}

std::string WholeOnlyAtEndWarning(const std::string& shortName)
{
    if (SurvivalOf(shortName) != Survival::WholeAtEnd)
        return {};
    return "The container \"" + shortName +
           "\" is whole only at its end: a recording that does not end (the process killed, the disk full) may not "
           "read. The containers that read up to their last half second are " +
           [] {
               std::string names;
               for (const ContainerSurvival& c : SurvivingContainers())
                   names += (names.empty() ? "" : ", ") + std::string(c.name);
               return names;
           }();
}

int BytesPerSampleOfFormat(int sampleFormat)
{
    switch (sampleFormat) {
    case AV_SAMPLE_FMT_U8:
        return 1;
    case AV_SAMPLE_FMT_S16:
        return 2;
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_FLT:
        return 4;
    case AV_SAMPLE_FMT_DBL:
        return 8;
    default:
        return 0;
    }
}

int VideoCodecIdOfFourCC(std::uint32_t fourcc)
{
    const AVCodecTag* const tables[] = {avformat_get_riff_video_tags(), nullptr};
    return static_cast<int>(av_codec_get_id(tables, fourcc));
}

// The libraries' messages never reach stderr (common/media/media_library_log.h).
ffmpeg_media_writer::ffmpeg_media_writer() { media::RouteMediaLibraryLog(); }

ffmpeg_media_writer::~ffmpeg_media_writer()
{
    try {
        close();
    } catch (...) {
        // A file that could not be finished is given up.
    }
}

void ffmpeg_media_writer::set_video_parameters(int width, int height, int bitRate, int timeBaseNumerator,
                                               int timeBaseDenominator)
{
    m_width = width;
    m_height = height;
    m_videoBitRate = bitRate;
    m_timeBaseNumerator = timeBaseNumerator;
    m_timeBaseDenominator = timeBaseDenominator;
}

void ffmpeg_media_writer::set_audio_parameters(int sampleRate, int channels, int sampleFormat, int bitRate)
{
    m_sampleRate = sampleRate;
    m_channels = channels;
    m_sampleFormat = sampleFormat;
    m_audioBitRate = bitRate;
}

void ffmpeg_media_writer::open(const media_writer_metadata& tags)
{
    if (m_opened || m_closed)
        throw CLogicExceptionImpl("ffmpeg_media_writer::open - the writer has already been opened");
    const AVOutputFormat* format = av_guess_format(m_formatName.c_str(), nullptr, nullptr);
    if (m_formatName.empty() || !format)
        Fail("Invalid File format");
    try {
        const std::string path = tqc::FileNameBytes(m_filename);
        // Formats without a file of their own (image sequences) take the name.
        if (avformat_alloc_output_context2(&m_format, format, nullptr, path.c_str()) < 0 || !m_format)
            throw std::bad_alloc();
        const std::pair<const char*, const std::string*> keys[] = {
            {"title", &tags.title}, {"artist", &tags.artist}, {"copyright", &tags.copyright},
            {"comment", &tags.comment}, {"album", &tags.album}, {"genre", &tags.genre},
            {"track", &tags.track}, {"year", &tags.year}};
        for (const auto& [key, text] : keys)
            if (!text->empty())
                av_dict_set(&m_tags, key, text->c_str(), 0);
        for (const auto& [key, text] : tags.extra)
            av_dict_set(&m_tags, key.c_str(), text.c_str(), 0);
        m_packet = av_packet_alloc();
        if (!m_packet)
            throw std::bad_alloc();
        // The writer's codec ids alone decide the streams, whatever the
        // container's defaults.
        if (m_videoCodecId != 0)
            add_video_stream();
        if (m_audioCodecId != 0)
            add_audio_stream();
        // A muxer takes a header of no stream at all: a file of nothing.
        if (!m_videoStream && !m_audioStream)
            Fail(kNoStream);
        if (m_videoStream)
            open_video_encoder();
        if (m_audioStream)
            open_audio_encoder();
        if (!(format->flags & AVFMT_NOFILE))
            open_file();
        m_format->metadata = m_tags;
        m_tags = nullptr;
        // A recording that the process does not live to close still reads:
        // every packet goes to the file as it is muxed, and a container
        // whose index is written at its close (MP4, MOV) is written as
        // fragments of at most half a second, each readable once written.
        m_format->flush_packets = 1;
        // A stream that pauses (a camera that stalls, a picture that stops
        // changing) holds the others' packets back a checkpoint at most,
        // where the muxer's default is 10 s.
        m_format->max_interleave_delta = kCheckpointMicroseconds;
        m_survival = SurvivalOf(m_format->oformat->name);
        AVDictionary* options = nullptr;
        if (m_survival == Survival::Fragments && av_opt_find(m_format->priv_data, "movflags", nullptr, 0, 0)) {
            av_dict_set(&options, "movflags",
                        m_videoStream ? "+frag_keyframe+empty_moov+default_base_moof"
                                      : "+empty_moov+default_base_moof",
                        0);
            av_dict_set(&options, "frag_duration", std::to_string(kCheckpointMicroseconds).c_str(), 0);
        }
        // A Matroska cluster is held in memory until it ends (5 s by
        // default), an Ogg page until it is full or a second long.
        if (m_survival == Survival::Clusters && av_opt_find(m_format->priv_data, "cluster_time_limit", nullptr, 0, 0))
            av_dict_set(&options, "cluster_time_limit",
                        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(kCheckpoint).count()).c_str(),
                        0);
        if (m_survival == Survival::Clusters && av_opt_find(m_format->priv_data, "page_duration", nullptr, 0, 0))
            av_dict_set(&options, "page_duration", std::to_string(kCheckpointMicroseconds).c_str(), 0);
        // A header the muxer refuses leaves nothing to write into.
        const int header = avformat_write_header(m_format, &options);
        av_dict_free(&options);
        if (header < 0 || (m_format->pb && m_format->pb->error < 0)) {
            // The file, not the encoders, refused the start.
            m_fileRefused = m_format->pb && m_format->pb->error < 0;
            Fail("Unable to open file", header < 0 ? header : m_format->pb->error);
        }
        m_wholeBytes = m_format->pb ? avio_tell(m_format->pb) : -1;
    } catch (...) {
        release();
        throw;
    }
    m_opened = true;
}

void ffmpeg_media_writer::add_video_stream()
{
    m_videoStream = avformat_new_stream(m_format, nullptr);
    m_videoCodec = m_videoStream ? avcodec_alloc_context3(nullptr) : nullptr;
    if (!m_videoCodec)
        Fail("Could not alloc video stream");
    m_videoStream->id = 0;
    AVCodecContext* c = m_videoCodec;
    c->codec_type = AVMEDIA_TYPE_VIDEO;
    c->codec_id = KnownCodecId(m_videoCodecId);
    c->bit_rate = m_videoBitRate;
    c->width = m_width;
    c->height = m_height;
    c->time_base = AVRational{m_timeBaseNumerator, m_timeBaseDenominator};
    c->framerate = AVRational{m_timeBaseDenominator, m_timeBaseNumerator};
    c->gop_size = kVideoGopSize;
    // The JPEG encoders take full-range pictures only.
    c->pix_fmt = c->codec_id == AV_CODEC_ID_MJPEG ? AV_PIX_FMT_YUVJ422P : AV_PIX_FMT_YUV422P;
    // One encoding thread: a patch runs many blocks side by side.
    c->thread_count = 1;
    if (c->codec_id == AV_CODEC_ID_MPEG2VIDEO)
        c->max_b_frames = 2;
    if (c->codec_id == AV_CODEC_ID_MPEG1VIDEO)
        c->mb_decision = 2;
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    m_videoStream->time_base = c->time_base;
}

void ffmpeg_media_writer::add_audio_stream()
{
    m_audioStream = avformat_new_stream(m_format, nullptr);
    m_audioCodec = m_audioStream ? avcodec_alloc_context3(nullptr) : nullptr;
    if (!m_audioCodec)
        Fail("Could not alloc audio stream");
    m_audioStream->id = 1;
    AVCodecContext* c = m_audioCodec;
    c->codec_type = AVMEDIA_TYPE_AUDIO;
    c->codec_id = KnownCodecId(m_audioCodecId);
    c->bit_rate = m_audioBitRate;
    c->sample_rate = m_sampleRate;
    av_channel_layout_default(&c->ch_layout, m_channels);
    m_bytesPerSample = BytesPerSampleOfFormat(m_sampleFormat);
    // Only the packed formats are taken in: another code would make every
    // write a silent no-op.
    if (m_bytesPerSample == 0)
        FailNaming("codec not opened", AVERROR(EINVAL), AudioSetting(*c, m_sampleFormat));
    c->sample_fmt = static_cast<AVSampleFormat>(m_sampleFormat);
    c->time_base = AVRational{1, m_sampleRate > 0 ? m_sampleRate : 1};
    c->thread_count = 1;
    if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    m_audioStream->time_base = c->time_base;
}

void ffmpeg_media_writer::open_video_encoder()
{
    AVCodecContext* c = m_videoCodec;
    const AVCodec* encoder = avcodec_find_encoder(c->codec_id);
    if (!encoder)
        Fail("codec not found");
    c->pix_fmt = Supported(encoder->pix_fmts, c->pix_fmt, AV_PIX_FMT_NONE);
    // As given: a refusing encoder may clear what it was given.
    const std::string setting = VideoSetting(*c);
    const int opened = avcodec_open2(c, encoder, nullptr);
    if (opened < 0)
        FailNaming("could not open codec", opened, setting);
    if (avcodec_parameters_from_context(m_videoStream->codecpar, c) < 0)
        throw std::bad_alloc();
    // The FourCC asked for; else the encoder's own (a raw encoder names its
    // pixel layout so), which the muxer drops where it does not take it:
    // a container's first raw tag would label the pictures with another
    // layout (NUT's is RGB 5:5:5).
    if (m_videoCodecTag != 0)
        m_videoStream->codecpar->codec_tag = m_videoCodecTag;
    else if (c->codec_id != AV_CODEC_ID_RAWVIDEO)
        m_videoStream->codecpar->codec_tag = 0;
    m_picture = av_frame_alloc();
    if (!m_picture)
        Fail("Could not allocate picture");
    m_picture->format = c->pix_fmt;
    m_picture->width = c->width;
    m_picture->height = c->height;
    if (av_frame_get_buffer(m_picture, 0) < 0)
        Fail("Could not allocate picture");
}

void ffmpeg_media_writer::open_audio_encoder()
{
    AVCodecContext* c = m_audioCodec;
    const AVCodec* encoder = avcodec_find_encoder(c->codec_id);
    if (!encoder)
        Fail("codec not found");
    c->sample_fmt = Supported(encoder->sample_fmts, c->sample_fmt, AV_SAMPLE_FMT_NONE);
    // As given: a refusing encoder may clear what it was given.
    const std::string setting = AudioSetting(*c, m_sampleFormat);
    const int opened = avcodec_open2(c, encoder, nullptr);
    if (opened < 0)
        FailNaming("codec not opened", opened, setting);
    if (avcodec_parameters_from_context(m_audioStream->codecpar, c) < 0)
        throw std::bad_alloc();
    m_audioFrameSize = c->frame_size > 0 ? c->frame_size : kVariableAudioFrameSize;
    m_audioFrame = av_frame_alloc();
    if (!m_audioFrame)
        throw std::bad_alloc();
    m_audioFrame->format = c->sample_fmt;
    m_audioFrame->nb_samples = m_audioFrameSize;
    m_audioFrame->sample_rate = c->sample_rate;
    int made = av_channel_layout_copy(&m_audioFrame->ch_layout, &c->ch_layout);
    if (made >= 0)
        made = av_frame_get_buffer(m_audioFrame, 0);
    if (made < 0)
        FailNaming("codec not opened", made, setting);
    // The packed input in the encoder's own format and layout, same rate.
    made = swr_alloc_set_opts2(&m_converter, &c->ch_layout, c->sample_fmt, c->sample_rate, &c->ch_layout,
                               static_cast<AVSampleFormat>(m_sampleFormat), c->sample_rate, 0, nullptr);
    if (made >= 0)
        made = swr_init(m_converter);
    if (made < 0)
        FailNaming("codec not opened", made, setting);
    const std::size_t frameBytes =
        std::size_t(m_audioFrameSize) * std::size_t(std::max(m_channels, 0)) * std::size_t(m_bytesPerSample);
    m_sampleBuffer = static_cast<std::uint8_t*>(av_mallocz(std::max<std::size_t>(frameBytes, 1)));
    if (!m_sampleBuffer)
        throw std::bad_alloc();
    m_bufferedSamples = 0;
}

void ffmpeg_media_writer::open_file()
{
    const std::string path = tqc::FileNameBytes(m_filename);
    // A FIFO or a device would block or be written blindly: only a regular
    // file, made when missing.
    errno = 0;
    std::FILE* probe = tqc::OpenRegularFileForWriting(path.c_str(), false);
    if (!probe) {
        if (errno != 0)
            Fail("Unable to open file", AVERROR(errno));
        throw CLogicExceptionImpl("Unable to open file: %s", tqc::RegularFileFailureText(path).c_str());
    }
    std::fclose(probe);
    // The file's own buffer, larger than what one frame's packets come to:
    // each frame reaches the file in one write, so that the file ends on a
    // whole packet of its container whenever it is read or the process dies.
    // Read as well: the sizes put in follow the header's chunks.
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0)
        Fail("Unable to open file", AVERROR(errno));
    auto* buffer = static_cast<unsigned char*>(av_malloc(kFileBufferBytes));
    m_format->pb = buffer ? avio_alloc_context(buffer, kFileBufferBytes, 1, &m_fd, nullptr, &WriteToFile, &SeekInFile)
                          : nullptr;
    if (!m_format->pb) {
        av_free(buffer);
        throw std::bad_alloc();
    }
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
}

void ffmpeg_media_writer::FreeFileContext() noexcept
{
    if (m_format && m_format->pb && (m_format->flags & AVFMT_FLAG_CUSTOM_IO)) {
        av_freep(&m_format->pb->buffer);
        avio_context_free(&m_format->pb);
    }
}

void ffmpeg_media_writer::require_opened(const char* operation) const
{
    if (!m_opened)
        throw CLogicExceptionImpl("ffmpeg_media_writer::%s - the writer is not open", operation);
}

void ffmpeg_media_writer::encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, const char* failure)
{
    int result = avcodec_send_frame(codec, frame);
    if (result == AVERROR_EOF && !frame)
        return;
    if (result < 0)
        Fail(failure, result);
    for (;;) {
        result = avcodec_receive_packet(codec, m_packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return;
        if (result < 0)
            Fail(failure, result);
        // A picture lasts one tick of the encoder's time base; without a
        // duration the container ends the last picture where it starts, and
        // readers drop it.
        if (stream == m_videoStream && m_packet->duration <= 0)
            m_packet->duration = 1;
        av_packet_rescale_ts(m_packet, codec->time_base, stream->time_base);
        m_packet->stream_index = stream->index;
        if (stream == m_audioStream) {
            m_packet->flags |= AV_PKT_FLAG_KEY;
            m_samplesMuxed += av_rescale_q(m_packet->duration, stream->time_base, AVRational{1, codec->sample_rate});
        }
        result = av_interleaved_write_frame(m_format, m_packet);
        av_packet_unref(m_packet);
        if (result < 0 || (m_format->pb && m_format->pb->error < 0))
            FailWriting(failure, result < 0 ? result : m_format->pb->error);
        m_unmarkedPackets = true;
        // Each packet goes to the file as it is muxed (an MP4's whole
        // fragment at a time): the file is whole up to here, and holds a
        // record more once it has grown.
        if (m_format->pb) {
            const std::int64_t at = avio_tell(m_format->pb);
            if (at > m_wholeBytes) {
                m_wholeBytes = at;
                m_samplesAtWhole = m_samplesMuxed;
                MarkWholeInFile();
                // The sizes follow every packet: a reader of Wave64 refuses
                // a file that holds more than they say.
                if (m_survival == Survival::Sizes)
                    PutSizes(m_wholeBytes, m_samplesAtWhole);
            }
        }
    }
}

void ffmpeg_media_writer::MarkWholeInFile()
{
    m_unmarkedPackets = false;
    if (m_recording)
        m_recording->MarkWhole();
}

void ffmpeg_media_writer::PutSizes(std::int64_t length, std::int64_t samples)
{
    // The file's own descriptor while it is open, else its name.
    const int fd = m_fd >= 0 ? m_fd : ::open(tqc::FileNameBytes(m_filename).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    // The header, read once: the chunks before the sizes do not change.
    if (m_sizesHeader.empty()) {
        unsigned char header[4096];
        const ssize_t got = ::pread(fd, header, sizeof header, 0);
        if (got > 0)
            m_sizesHeader.assign(header, header + got);
    }
    // A size that cannot be put in leaves the earlier one, which counts less
    // than the file holds.
    if (!m_sizesHeader.empty())
        for (const SizeField& field : ContainerSizes(m_format->oformat->name, m_sizesHeader.data(),
                                                     static_cast<std::int64_t>(m_sizesHeader.size()), length, samples))
            [[maybe_unused]] const ssize_t put =
                ::pwrite(fd, field.bytes.data(), field.bytes.size(), static_cast<off_t>(field.offset));
    if (fd != m_fd)
        ::close(fd);
}

void ffmpeg_media_writer::FailWriting(const char* text, int code)
{
    m_fileRefused = true;
    // Cut when the file is closed, whatever the muxer's end still writes.
    if (m_cutBack < 0) {
        m_cutBack = m_wholeBytes;
        m_samplesAtCut = m_samplesAtWhole;
    }
    Fail(text, code);
}

void ffmpeg_media_writer::write_video_frame(const std::uint8_t* pixels, int width, int height, int step)
{
    write_video_frame_at(pixels, width, height, step, false, m_videoFrames);
}

bool ffmpeg_media_writer::write_video_frame_at(const std::uint8_t* pixels, int width, int height, int step,
                                               bool alphaLast, std::int64_t pts)
{
    require_opened("write_video_frame");
    if (!m_videoStream)
        return false;
    if (pts <= m_lastPts)
        return false;
    if (m_scaler && (width != m_sourceWidth || height != m_sourceHeight || alphaLast != m_sourceAlpha)) {
        sws_freeContext(m_scaler);
        m_scaler = nullptr;
    }
    if (!m_scaler) {
        m_scaler = sws_getContext(width, height, alphaLast ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24, m_videoCodec->width,
                                  m_videoCodec->height, m_videoCodec->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!m_scaler)
            Fail("Cannot initialize the conversion context");
        m_sourceWidth = width;
        m_sourceHeight = height;
        m_sourceAlpha = alphaLast;
        ++m_scalersMade;
    }
    // The encoder may still hold the last picture.
    const int writable = av_frame_make_writable(m_picture);
    if (writable < 0)
        Fail("Error while writing video frame", writable);
    const std::uint8_t* const source[] = {pixels};
    const int sourceStep[] = {step};
    sws_scale(m_scaler, source, sourceStep, 0, height, m_picture->data, m_picture->linesize);
    m_picture->pts = pts;
    m_lastPts = pts;
    m_videoFrames = pts + 1;
    encode(m_videoCodec, m_videoStream, m_picture, "Error while writing video frame");
    return true;
}

void ffmpeg_media_writer::encode_audio_frame(const std::uint8_t* samples)
{
    const int writable = av_frame_make_writable(m_audioFrame);
    if (writable < 0)
        Fail("Error while writing audio frame", writable);
    const std::uint8_t* input[] = {samples};
    const int converted =
        swr_convert(m_converter, m_audioFrame->data, m_audioFrameSize, input, m_audioFrameSize);
    if (converted < 0)
        Fail("Error while writing audio frame", converted);
    m_audioFrame->nb_samples = m_audioFrameSize;
    m_audioFrame->pts = m_audioSamples;
    m_audioSamples += m_audioFrameSize;
    encode(m_audioCodec, m_audioStream, m_audioFrame, "Error while writing audio frame");
}

void ffmpeg_media_writer::write_audio(const void* data, std::size_t bytes)
{
    require_opened("write_audio");
    const std::size_t sampleBytes = std::size_t(std::max(m_channels, 0)) * std::size_t(m_bytesPerSample);
    if (!m_audioStream || sampleBytes == 0)
        return;
    const auto* input = static_cast<const std::uint8_t*>(data);
    std::size_t n = bytes / sampleBytes;
    const std::size_t frame = std::size_t(m_audioFrameSize);
    if (m_bufferedSamples > 0) {
        const std::size_t k = std::min(frame - std::size_t(m_bufferedSamples), n);
        std::memcpy(m_sampleBuffer + std::size_t(m_bufferedSamples) * sampleBytes, input, k * sampleBytes);
        m_bufferedSamples += int(k);
        n -= k;
        input += k * sampleBytes;
        if (std::size_t(m_bufferedSamples) == frame) {
            m_bufferedSamples = 0;
            encode_audio_frame(m_sampleBuffer);
        }
    }
    for (; n >= frame; n -= frame, input += frame * sampleBytes)
        encode_audio_frame(input);
    if (n > 0) {
        std::memcpy(m_sampleBuffer, input, n * sampleBytes);
        m_bufferedSamples = int(n);
    }
}

void ffmpeg_media_writer::flush_audio()
{
    if (!m_audioStream || m_bufferedSamples == 0)
        return;
    const std::size_t sampleBytes = std::size_t(m_channels) * std::size_t(m_bytesPerSample);
    std::memset(m_sampleBuffer + std::size_t(m_bufferedSamples) * sampleBytes, 0,
                std::size_t(m_audioFrameSize - m_bufferedSamples) * sampleBytes);
    m_bufferedSamples = 0;
    encode_audio_frame(m_sampleBuffer);
}

void ffmpeg_media_writer::close()
{
    if (!m_opened)
        return;
    try {
        flush_audio();
        if (m_videoStream)
            encode(m_videoCodec, m_videoStream, nullptr, "Error while writing video frame");
        if (m_audioStream)
            encode(m_audioCodec, m_audioStream, nullptr, "Error while writing audio frame");
        // The end of the file (an index, sizes) and what the file's buffer
        // still holds must reach it for the recording to be whole.
        const int trailer = av_write_trailer(m_format);
        if (trailer < 0)
            FailWriting("Error while writing the end of the file", trailer);
        if (m_format->pb && !(m_format->oformat->flags & AVFMT_NOFILE)) {
            avio_flush(m_format->pb);
            if (m_format->pb->error < 0)
                FailWriting("Error while closing the file", m_format->pb->error);
            // The packets the muxer held to its end (a last fragment) are in.
            if (m_unmarkedPackets)
                MarkWholeInFile();
            FreeFileContext();
            const int closed = ::close(m_fd);
            m_fd = -1;
            if (closed != 0)
                Fail("Error while closing the file", AVERROR(errno));
        }
    } catch (...) {
        release();
        throw;
    }
    release();
}

void ffmpeg_media_writer::release() noexcept
{
    const bool ownsFile = m_format && m_format->oformat && !(m_format->oformat->flags & AVFMT_NOFILE);
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    swr_free(&m_converter);
    av_frame_free(&m_picture);
    av_frame_free(&m_audioFrame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_videoCodec);
    avcodec_free_context(&m_audioCodec);
    av_freep(&m_sampleBuffer);
    if (m_format && ownsFile && m_format->pb)
        avio_flush(m_format->pb);
    FreeFileContext();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    // After a refused write, what reached the file past its last whole
    // packet is no part of it.
    if (m_cutBack > 0 && ownsFile) {
        const std::string path = tqc::FileNameBytes(m_filename);
        struct stat written {};
        if (::stat(path.c_str(), &written) == 0 && written.st_size > m_cutBack) {
            [[maybe_unused]] const int cut = ::truncate(path.c_str(), m_cutBack);
        }
        // The sizes those of what stayed.
        if (m_survival == Survival::Sizes && m_format && m_format->oformat)
            PutSizes(m_cutBack, m_samplesAtCut);
    }
    m_cutBack = -1;
    avformat_free_context(m_format);
    m_format = nullptr;
    av_dict_free(&m_tags);
    m_videoStream = nullptr;
    m_audioStream = nullptr;
    m_bufferedSamples = 0;
    m_wholeBytes = -1;
    m_opened = false;
    m_closed = true;
}

}  // namespace Qev::ffmpeg
