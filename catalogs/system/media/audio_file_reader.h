#pragma once
// AudioFileReader ("audio_file_reader_mmstream"): the primary audio stream of
// a media file as one audio buffer of a fixed format per activation on
// audio_stream, paced by a period of the buffer's duration; several readers
// (and video readers) play in step through the module's synchroniser.
//
// Parameters: filename (empty), sampling_rate (44100.0; not run time),
//   goto_time, goto, frames_before_seek (20; not run time), num_channels (2;
//   not run time), media_startime (0), media_duration (0: the whole file),
//   playback_rate (1.0), status (Playing), eof (Loop), play, pause, stop,
//   master_id, sync_type (Standalone; both not run time),
//   auto_generate_mediatime (false), generate_cued_if_failed (true),
//   type_of_buffering (numsamples; not run time) and its size parameter:
//   number_of_samples (1764), buffer_time (40 ms) or frame_per_second (25.0).
// Outputs: audio_stream (base audio buffer), file_cued (a bang when a file
//   has been opened, or failed to with generate_cued_if_failed), file_end
//   (true when the file has been played).
//
// Buffer and period, with R the sampling rate: by number of samples n, the
// period is trunc(n x 10^7 / trunc(R)); by buffer time t, trunc(R / (10^7 /
// t)) samples; by frames per second f, trunc(R / f) samples and a period of
// 10^7 / trunc(f). A sampling rate or buffer size whose period is no tick of
// the patch clock (a rate above n x 10^7, a time of no length, more than 10^7
// frames a second) is refused with kShapeGivesNoPeriod, and fails the Init. Files open on the block's opening thread, and each file
// decodes a few buffers ahead on a thread of its own while the current one
// plays; the file's audio is converted to the output's rate and channels by
// the audio buffer's resampling copy. A seek or goto takes effect after the
// next buffer to play. A file that cannot be opened gives silence. A buffer
// whose decoding failed is delivered silent.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "catalogs/system/devices/system_threads.h"
#include "catalogs/system/media/reader_status_check.h"
#include "qev/IAudioBuffer.h"
#include "qev/IAudioBufferInitInfo.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CQevMMStreamAudioFileReader;

class CAudioFileReaderImplMMStream final : public CCatalogBlock, public IMMReaderStatusCheck {
public:
    static constexpr double kDefaultSamplingRate = 44100.0;
    static constexpr std::int32_t kDefaultFramesBeforeSeek = 20;
    static constexpr std::int32_t kDefaultChannels = 2;
    static constexpr double kDefaultPlaybackRate = 1.0;
    static constexpr std::int32_t kDefaultStatus = 2;
    static constexpr std::int32_t kDefaultEof = 2;
    static constexpr std::int32_t kDefaultSamples = 1764;
    static constexpr TIME kDefaultBufferTime = 400'000;
    static constexpr double kDefaultFramesPerSecond = 25.0;
    static constexpr std::chrono::milliseconds kSlaveWaitLimit{10'000};
    static constexpr std::chrono::milliseconds kSlavePoll{40};
    static constexpr TIME kUnknownTime = static_cast<TIME>(0x8000000000000000ull);

    enum EStatus : std::int32_t { STATUS_STOPPED = 0, STATUS_PAUSED = 1, STATUS_PLAYING = 2 };
    enum EEndOfFile : std::int32_t { EOF_STOP = 0, EOF_PAUSE = 1, EOF_LOOP = 2 };
    enum EBuffering : std::int32_t { BUFFER_SAMPLES = 0, BUFFER_TIME = 1, BUFFER_FPS = 2 };

    class CMMediaCreationThread;
    struct SMMediaFileInfo;

    explicit CAudioFileReaderImplMMStream(const OBJECT_CREATIONCTX* context);
    ~CAudioFileReaderImplMMStream() override;

    bool IsFileReady() override;

    // The buffer's samples and period at a sampling rate by the buffering
    // type and its size parameter; the period is left as it was for an
    // unknown type.
    struct BufferShape {
        std::int32_t samples;
        TIME period;
    };
    static BufferShape ShapeFor(std::int32_t buffering, double rate, std::int32_t samples, TIME bufferTime,
                                double framesPerSecond, TIME previousPeriod);
    static constexpr const char* kShapeGivesNoPeriod =
        "AudioFileReader: the sampling rate %g and the buffer size give buffers of %d samples every %lld ticks of "
        "100 ns, a period that the patch clock has not: it must be at least one tick.\n";

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    friend class CMMediaCreationThread;
    friend struct SMMediaFileInfo;

    void BindPins();
    void DeclareSizeParameter(std::int32_t buffering);
    // The shape of the parameters in use, or with one of them (id) given
    // another value.
    BufferShape Shape(double rate, const std::string& id = {}, IDatatype* value = nullptr);
    // False after posting kShapeGivesNoPeriod when the shape has no period.
    bool HasClockPeriod(const BufferShape& shape, double rate);
    void ConfigureActivation();
    void SetFileReady(bool ready);
    void SetStatus(std::int32_t status);
    void RequestFile();
    void Play(TIME now);
    bool AlignWithMaster(SMMediaFileInfo& file, TIME* presentation);
    void Silence();

    // On the opening thread.
    std::unique_ptr<SMMediaFileInfo> CreateFileInfo(const std::string& fileName, TIME start, TIME duration);
    void SwapFileInfo(std::unique_ptr<SMMediaFileInfo>& file);
    static void DestroyFileInfo(std::unique_ptr<SMMediaFileInfo> file);

    IString* m_fileName = nullptr;
    IDouble* m_samplingRate = nullptr;
    ITime* m_gotoTime = nullptr;
    IInt* m_framesBeforeSeek = nullptr;
    IInt* m_channels = nullptr;
    ITime* m_mediaStartTime = nullptr;
    ITime* m_mediaDuration = nullptr;
    IDouble* m_playbackRate = nullptr;
    IInt* m_status = nullptr;
    IInt* m_eof = nullptr;
    IString* m_masterIDParameter = nullptr;
    IInt* m_syncTypeParameter = nullptr;
    IBool* m_autoMediaTime = nullptr;
    IBool* m_cuedIfFailed = nullptr;
    IInt* m_buffering = nullptr;

    counted<IAudioBuffer> m_output;
    counted<IAudioBufferInitInfo> m_outputInfo;
    ITrigger* m_fileCued = nullptr;
    IBool* m_fileEnd = nullptr;

    std::atomic<TIME> m_period{400'000};
    TIME m_expected = 0;
    std::atomic<TIME> m_mediaCounter{0};
    std::unique_ptr<CMMediaCreationThread> m_creator;
    std::unique_ptr<SMMediaFileInfo> m_file;
    bool m_firstExecution = true;
    std::atomic<bool> m_cuedPending{false};
    std::atomic<bool> m_initialising{false};
    std::atomic<bool> m_initialised{false};
    bool m_fileReady = false;

    std::string m_masterID;
    std::int32_t m_syncType = 0;
    std::string m_blockID;

    std::recursive_mutex m_fileLock;
    std::recursive_mutex m_readyLock;
    ITimeBasedActivationInfo* m_timeActivation = nullptr;
    IBlockActivationRequest* m_activation = nullptr;
};

}  // namespace Qev
