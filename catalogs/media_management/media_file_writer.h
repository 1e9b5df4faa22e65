#pragma once
// MediafileWriter ("media_file_writer"): records the images and the PCM sound
// that reach its inputs into one media file. The engine's thread only
// converts each input into a pooled item (an 8-bit BGR image of the video
// input's size, or a PCM buffer in the recorded layout) and queues its write;
// the block's own worker thread (made with its first file) encodes and
// writes, in the order queued, and returns the item to its pool. A write
// that fails there is told once, at the next activation, and stops the
// recording. The packets go to the file as they are made (MP4 and MOV as
// fragments of at most half a second), so that a recording the process did
// not live to close reads up to its last second. A single-file container is
// written under the name given, or over an existing file as
// "<name>.partial", put in its place once closed whole with at least one
// packet (every result of the writing library checked); a recording that
// failed leaves the file named as it was, and what it wrote readable beside
// it (one that failed before its first packet leaves nothing). A container
// that reads only once closed (ffmpeg::SurvivalOf) is said at Init. The
// file's name is held from Init to Done: a second block of the process
// given it is refused at its Init, naming the first.
//
// Inputs:     v_input (an image; media type 0 or 1), a_input (a PCM buffer;
//             media type 0 or 2); each activates.
// Parameters: media_filename ("" writes nothing), media_type (0 "Audio and
//             Video", 1 "Video", 2 "Audio"; design time), rec, pause, stop
//             (triggers, run time) and recording (0 Recording, 1 Paused,
//             2 Stopped: a file closes only when it is set to Stopped, when
//             the file name changes, or at Done), file_format, video_codec,
//             audio_codec (FFmpeg's containers and encoders), video_framerate
//             (Custom, PAL 25, NTSC 30), video_framerate_num/denum (1 / 25),
//             video_bitrate (100000), size_mode (0 the input's size, 1 size),
//             size (720 x 576), letterbox_mode, audio_bitrate (256000),
//             audio_samplerate (48000), num_audio_channels (2),
//             audio_sample_format (Auto, 8u, 16s, 32s, 32f, 64f recorded as
//             32f; default 16s), presets (MPEG 1, MPEG 2, H264 IPHONE, Mp3,
//             User Defined: a preset other than User Defined sets the media
//             type and hides the three format and encoder lists), and the
//             eight tags title, author ("Qevra"), copyright, comment, album,
//             track, genre, year.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "catalogs/media_management/ffmpeg/media_writer.h"
#include "common/files/recording_file.h"
#include "common/threads/worker_thread.h"
#include "kernel/patch/counted.h"
#include "qev/IImage.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IStringDatatypes.h"
#include "sdk/catalog_block.h"
#include "sdk/input_watch.h"

namespace Qev {

class CMediaFileWriter final : public CCatalogBlock {
public:
    static constexpr std::int32_t kDefaultWidth = 720;
    static constexpr std::int32_t kDefaultHeight = 576;
    static constexpr std::int32_t kDefaultNumerator = 1;
    static constexpr std::int32_t kDefaultDenominator = 25;
    static constexpr std::int32_t kDefaultVideoBitRate = 100000;
    static constexpr std::int32_t kDefaultAudioBitRate = 256000;
    static constexpr std::int32_t kDefaultSampleRate = 48000;
    static constexpr std::int32_t kDefaultChannels = 2;
    static constexpr std::int32_t kDefaultSampleFormat = 2;  // "16bits signed"
    static constexpr std::int32_t kUserDefined = 4;
    // Items added to each pool by every Init.
    static constexpr int kPoolItemsPerInit = 5;

    explicit CMediaFileWriter(const OBJECT_CREATIONCTX* context);
    ~CMediaFileWriter() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // Signature steps.
    void MediaTypeStep();
    void VideoStep();
    void AudioStep();
    void InputStep();
    void PresetStep();
    void RegisterFormat();
    void RegisterVideoCodec();
    void RegisterAudioCodec();
    void RememberVideo();
    void RememberAudio();
    void RememberParameter(const std::string& id);
    void RemoveRemembered(const char* id);
    void RefreshList(const char* id, const std::vector<std::string>& items);
    std::int32_t MediaType() const;
    std::int32_t IntOf(const char* id, std::int32_t fallback) const;
    std::string StringOf(const char* id) const;

    // Recording.
    void OpenWriter(const std::string& path);
    void PostImage();
    void PostAudio();
    void CloseWriter();
    void ReportFailure();
    counted<IDatatype> AcquireImage();
    counted<IDatatype> AcquireAudioBuffer();
    counted<IDatatype> CreateImage();
    counted<IDatatype> CreateAudioBuffer();
    // One file being recorded: the writer, and the file it writes (the
    // target, or beside an existing one, which it replaces once the
    // recording closed whole; none for containers that name their own
    // files); whether a write to it failed.
    struct Recording {
        std::string target;
        ffmpeg::ffmpeg_media_writer writer;
        tqc::RecordingFile file;
        bool failed = false;  // touched by the worker only
        std::uint64_t number = 0;  // of the block's recordings, from 1
    };
    using RecordingPtr = std::shared_ptr<Recording>;
    void WriteImage(const counted<IDatatype>& image, const RecordingPtr& recording);
    void WriteAudio(const counted<IDatatype>& buffer, const RecordingPtr& recording);
    void FinishRecording(const RecordingPtr& recording);
    // Worker side: the first failure is kept until Execute tells it, with the
    // recording it ended (a failed recording fails no more: what was queued
    // for it is not written).
    void KeepFailure(const std::string& text, const Recording& recording);
    void KeepNotice(const std::string& text);
    template <class F>
    void KeepingFailure(Recording& recording, F&& write);
    void DropMismatchedItems();

    // Remembered settings, restored when a parameter comes back.
    struct Remembered {
        std::int32_t fileFormat = 0;
        std::string fileFormatText;
        std::int32_t videoCodec = 0;
        std::int32_t frameRate = 0;
        std::int32_t numerator = kDefaultNumerator;
        std::int32_t denominator = kDefaultDenominator;
        std::int32_t videoBitRate = kDefaultVideoBitRate;
        std::int32_t sizeMode = 0;
        std::int32_t width = kDefaultWidth;
        std::int32_t height = kDefaultHeight;
        std::int32_t letterbox = 0;
        std::int32_t audioBitRate = kDefaultAudioBitRate;
        std::int32_t audioCodec = 0;
        std::int32_t sampleRate = kDefaultSampleRate;
        std::int32_t channels = kDefaultChannels;
        std::int32_t sampleFormat = kDefaultSampleFormat;
        std::int32_t preset = kUserDefined;
    } m_remembered;

    // Run state, from Init to Done.
    InputWatch m_videoInput;
    InputWatch m_audioInput;
    bool m_hasVideo = false;
    bool m_hasAudio = false;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_recordingCode = PCM_FORMAT_16S;
    std::int32_t m_recordingRate = kDefaultSampleRate;
    std::int32_t m_recordingChannels = kDefaultChannels;
    std::int32_t m_inputSamples = 0;
    counted<IDatatype> m_audioPrototype;  // the audio input's class

    // Guarded by m_poolLock: the pools, the writer reference and the failure
    // a worker task kept.
    std::recursive_mutex m_poolLock;
    std::deque<counted<IDatatype>> m_imagePool;
    std::deque<counted<IDatatype>> m_audioPool;
    RecordingPtr m_writer;
    std::string m_failure;
    std::vector<std::string> m_notices;  // of the files the worker finished
    std::uint64_t m_failed = 0;      // the number of the recording m_failure ended
    std::uint64_t m_recordings = 0;  // recordings opened

    std::unique_ptr<tqc::worker_thread> m_worker;
    tqc::RecordingName m_name;
};

}  // namespace Qev
