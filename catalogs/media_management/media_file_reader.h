#pragma once
// MediafileReader ("media_file_reader"): plays the video and the sound of a
// media file (or stream URL), one picture and/or one buffer of sound per
// activation. It steps at the file's own frame rate (Polling) or follows an
// input: an audio clock, an absolute frame index, a normalised position
// (0 = start, 1 = end) or a time. Frames outside the file are looped, held at
// the last one, blanked or not written, as out_of_bound_management says. With
// sound on, every track steps by one sound buffer. Decoded sound is converted
// to the output's sample format, channel count and rate.
//
// Parameters: media_filename (string, file name; "" gives black and silence,
//             a file that cannot be opened nothing at all: its error once)
//             media_type (0 "Audio and Video", 1 "Video", 2 "Audio")
//             get_properties_from_files (trigger: size, rate and channels
//             from the file, while the patch is edited)
//             activation_mode (0 Polling ... 4 On time position)
//             out_of_bound_management (0 Loop, 1 Keep last frame, 2 Black,
//             3 No output), no_audio_on_freeze, markings_unit, markin(_value),
//             markout(_value), file_limits, first_markin(_value),
//             enable_text_track, enable_metadata, master_stream_is (kept, not
//             read: playback covers the whole file)
//             video: image_data_type, size (720 x 576), pixel_model (8u),
//             color_model (BGR)
//             audio: num_audio_channels (2), sample_format (16s),
//             inherited_from_audio_clock_input (false), sampling_rate
//             (48000), audio_buffer_size (1920)
// Inputs:     activation_pin (audio clock, int, double or time; only in the
//             input-driven modes)
// Outputs:    video_output (the image class chosen), audio_output (base
//             pcm_audio_buffer)
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/media_management/ffmpeg/media_reader.h"
#include "catalogs/media_management/frame_rules.h"
#include "catalogs/media_management/media_source.h"
#include "qev/IAudioClock.h"
#include "qev/IImage.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "qev/IStringDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CMediaFileReader final : public CMediaSource {
public:
    static constexpr std::int32_t kDefaultChannels = 2;
    static constexpr std::int32_t kDefaultSampleFormat = PCM_FORMAT_16S;
    static constexpr double kDefaultSamplingRate = 48000.0;
    static constexpr std::int32_t kDefaultBufferSize = 1920;
    static constexpr TIME kDefaultInterval = 400'000;
    static constexpr TIME kDefaultMarkoutTime = 36'000'000'000;
    static constexpr std::int32_t kDefaultMarkoutFrame = 90000;

    explicit CMediaFileReader(const OBJECT_CREATIONCTX* context);
    ~CMediaFileReader() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareVideoSection();
    void DeclareAudioSection();
    void DeclareRateSection();
    void DeclareMediaSection();
    void DeclareActivationSection();
    void DeclareMasterSection();
    void DeclareMarkingsValues();
    void DeclareVideoOutput();
    void GetPropertiesFromFile();
    void SetPollingInterval(TIME interval);
    void Open();
    void Blank(TIME now);
    void WriteVideo(std::int64_t index, TIME now);
    void WriteAudio(std::int64_t index, TIME now);
    std::int32_t MediaType() const;
    std::int32_t ActivationMode() const;

    // Parameters.
    IString* m_filename = nullptr;
    IInt* m_mediaType = nullptr;
    IInt* m_activationMode = nullptr;
    IInt* m_outOfBound = nullptr;
    IInt* m_markingsUnit = nullptr;
    IInt* m_channels = nullptr;
    IInt* m_sampleFormat = nullptr;
    IBool* m_inherited = nullptr;
    IDouble* m_samplingRate = nullptr;
    IInt* m_bufferSize = nullptr;

    // Run state, from Init to Done.
    IPCMAudioBuffer* m_audioOutput = nullptr;
    IAudioClock* m_clockInput = nullptr;
    IInt* m_indexInput = nullptr;
    IDouble* m_positionInput = nullptr;
    ITime* m_timeInput = nullptr;
    std::shared_ptr<ffmpeg::media_reader> m_reader;
    std::vector<std::uint8_t> m_picture;  // the decoded picture, packed BGR
    std::vector<float> m_sound;           // sound for formats FFmpeg has no name for
    std::int32_t m_mode = media_frames::kPolling;
    bool m_polling = true;
    bool m_openFailed = false;
    // The audio output's format, channels, rate and samples (from Init).
    std::int32_t m_audioFormat = kDefaultSampleFormat;
    std::int32_t m_audioChannels = kDefaultChannels;
    std::int32_t m_audioRate = 48000;
    std::int32_t m_audioSamples = kDefaultBufferSize;
    std::int64_t m_requestedFrameDuration = 0;
    std::int64_t m_currentFrame = 0;
};

}  // namespace Qev
