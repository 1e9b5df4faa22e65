#pragma once
// MP3_FileReader ("MP3_FileReader"): an MP3 file played in real time as a
// stream of fixed-size audio buffers. The playback's decoding thread puts
// every decoded frame (interleaved 16-bit samples) into the block's queue at
// playback speed; each periodic activation takes one buffer's worth from the
// head of the queue (a frame only partly taken stays there for the next
// one), zero-padding the buffer when the queue runs dry. At the end of the
// file the block falls silent (Stop) or opens the file again and plays it
// from its start (Loop), in an activation that writes nothing.
//
// Parameters: FileName (empty), type_of_buffering (0 numsamples, 1
//   buffertime, 2 fps; design time only), then the one size parameter of
//   that type: number_of_samples (1764), buffer_time (400000, 40 ms) or
//   frame_per_second (25.0); eof (0 Stop, 1 Loop; default Loop).
// Output: AudioStream (base/audio_buffer): the file's channels and rate, N
//   samples a channel, one buffer a period:
//   numsamples  N = number_of_samples, period N x 10^7 / rate
//   buffertime  N = trunc(rate / (10^7 / buffer_time)), period buffer_time
//   fps         N = trunc(rate / fps), period 10^7 / trunc(fps)
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/base_audio/files/mp3_playback.h"
#include "qev/IAudioBuffer.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CMP3_FileReader final : public CCatalogBlock {
public:
    enum EBuffering : std::int32_t { kNumSamples = 0, kBufferTime = 1, kFramesPerSecond = 2 };
    enum EEndOfFile : std::int32_t { kStop = 0, kLoop = 1 };
    static constexpr std::int32_t kDefaultBuffering = kNumSamples;
    static constexpr std::int32_t kDefaultSamples = 1764;
    static constexpr TIME kDefaultBufferTime = 400000;
    static constexpr double kDefaultFramesPerSecond = 25.0;
    static constexpr std::int32_t kDefaultEndOfFile = kLoop;

    explicit CMP3_FileReader(const OBJECT_CREATIONCTX* context);
    ~CMP3_FileReader() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnStop() override;
    void OnDone() override;

private:
    // A decoded frame in the queue and how much of it is taken.
    struct Chunk {
        std::vector<std::int16_t> samples;
        std::size_t taken = 0;
    };

    void DeclareSize(std::int32_t buffering);
    void Queue(std::vector<std::int16_t>&& samples);
    void Assemble();
    void Wrap();
    void EmptyQueue();

    IString* m_fileName = nullptr;
    IInt* m_buffering = nullptr;
    IInt* m_endOfFile = nullptr;
    IAudioBuffer* m_output = nullptr;

    std::string m_path;
    std::int32_t m_channels = 0;
    TIME m_period = 0;
    bool m_reopenFailed = false;
    // Interleaved samples of one output buffer.
    std::vector<std::int16_t> m_assembly;

    // Guards the queue, which the decoding thread fills.
    std::recursive_mutex m_lock;
    std::deque<Chunk> m_queue;

    // Last, so that its thread ends before the queue goes.
    base_audio::CMp3Playback m_playback;
};

}  // namespace Qev
