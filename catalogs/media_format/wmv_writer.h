#pragma once
// WMVFileWriter ("WMVWriter"): records the patch's images and sound buffers
// into a Windows Media file (FFmpeg's ASF muxer, wmv2 video and wmav2 sound)
// laid out by a Windows Media profile: one of the module's eighteen, or a
// .prx file ("Custom"). Each video stream of the profile is an image input,
// each audio stream an audio buffer input; "text_stream_count" adds generic
// inputs. "rec", "pause" and "stop" move the recording between recording,
// paused and stopped: samples are written at their accumulated time, the
// time spent paused left out, the time stopped kept.
//
// Parameters: filename (string, save dialog; "" records nothing)
//             prof_mode (0 "Custom", 1-18 the built-in profiles)
//             filename_settings (the .prx file of "Custom")
//             compression_rate (Kbps for every video stream; 0 the profile's)
//             video_input_fps (frame rate of the video inputs; must be > 0)
//             text_stream_count (generic inputs), vert_mirror (true)
//             rec, pause, stop (triggers, at run time)
// Inputs:     "<name>(k) - <Kbps> Kbps" (or video_k / audio_m): base image or
//             base audio_buffer; generic_stream0.. (kernel generic_datatype)
//
// The muxer takes no text stream: with generic inputs the block says so once
// and records the pictures and the sound alone; the generic inputs' datatypes
// are kept in the file's tags "generic_dt_<i>".
//
// Each packet reaches the file as it is muxed, so that a process that dies
// leaves a file that reads up to its last packet. A write the system refuses
// ends the recording, told once with the file's name and the reason; what
// reached the file stays readable (an existing file of the name is kept).
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/media_format/wmv_profile.h"
#include "common/files/recording_file.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::ffmpeg {
class ffmpeg_media_writer;
}

namespace Qev {

// The times of the last values the writer saw on its video and audio
// inputs, read from other threads.
class IWmvWriterInterface {
public:
    virtual TIME GetVideoStreamTime(std::int32_t index) = 0;
    virtual TIME GetAudioStreamTime(std::int32_t index) = 0;

protected:
    ~IWmvWriterInterface() = default;
};

// The creation and presentation times of the first video (else audio)
// input's value.
class IWriterTimecode {
public:
    virtual TIME GetCreationTime() = 0;
    virtual TIME GetPresentationTime() = 0;

protected:
    ~IWriterTimecode() = default;
};

class CWMVWriterImpl final : public CCatalogBlock, public IWmvWriterInterface, public IWriterTimecode {
public:
    static constexpr std::int32_t kStopped = 0;
    static constexpr std::int32_t kPaused = 1;
    static constexpr std::int32_t kRecording = 2;

    explicit CWMVWriterImpl(const OBJECT_CREATIONCTX* context);
    ~CWMVWriterImpl() override;

    TIME GetVideoStreamTime(std::int32_t index) override;
    TIME GetAudioStreamTime(std::int32_t index) override;
    TIME GetCreationTime() override;
    TIME GetPresentationTime() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    struct StreamRecord {
        IDatatype* datatype = nullptr;
        TIME lastProcessed = 0;
        std::uint16_t inputNumber = 0;
        std::string pinID;
        std::uint32_t sampleBytes = 0;
        TIME lastSeen = 0;
        TIME accumulated = 0;
        std::uint32_t rowStride = 0;
        TIME lastCreation = 0;
        // From Init: the declared input format.
        std::int32_t width = 0;
        std::int32_t height = 0;
        bool alpha = false;
        std::int32_t channels = 0;
        std::int32_t samples = 0;
    };

    void TakeParameters();
    void ClearInputs();
    void LoadProfile();
    void DeclareInputs();
    bool ConfigureWriter();
    void WriteClosingSamples();
    void OpenFile();
    void CloseFile(bool keep);
    void TellNotice();
    void TellFailedEnd();
    // Ends a recording whose write was refused, keeping what it wrote.
    void AbandonFile();
    bool NewValue(StreamRecord& record);
    void WriteVideo(StreamRecord& record, TIME at);
    void WriteAudio(StreamRecord& record);
    const StreamRecord& TimecodeRecord();

    IString* m_filenameSettings = nullptr;
    IString* m_filename = nullptr;
    IDouble* m_fps = nullptr;
    IInt* m_compression = nullptr;
    IInt* m_profileMode = nullptr;
    IInt* m_textStreams = nullptr;
    IBool* m_mirror = nullptr;

    std::optional<wmv::WmvProfile> m_profile;
    std::unique_ptr<ffmpeg::ffmpeg_media_writer> m_writer;
    tqc::RecordingFile m_file;
    tqc::RecordingName m_name;
    std::string m_openPath;
    std::vector<StreamRecord> m_video;
    std::vector<StreamRecord> m_audio;
    std::vector<std::string> m_genericIDs;
    std::vector<std::string> m_genericDescriptors;
    std::vector<TIME> m_genericAccumulated;
    std::vector<TIME> m_genericLastSeen;
    std::int32_t m_state = kStopped;
    bool m_open = false;
    bool m_nothingWritten = true;
    std::int64_t m_videoTicks = 0;  // frame time of the video inputs, 100 ns
    std::vector<std::uint8_t> m_picture;
    std::vector<std::int16_t> m_sound;
    std::recursive_mutex m_lock;
};

}  // namespace Qev
