#pragma once
// ASIOInput ("asio_input"): captures the input channels of an ASIO device
// ("asio_device" of this catalog) and emits one audio buffer per driver
// buffer. Activated on request: every driver buffer switch requests an
// activation, and an Execute that found a buffer asks for one more while
// buffers are still queued, so the chain ends at the first empty Execute.
//
// Parameters: device (string, empty), sample_rate (int, 44100),
//             buffersizemode (int 0 Min, 1 Max, 2 Preferred, 3 Auto; 2),
//             max_deque_size (int >= 0, 64: the most buffers queued for
//             the block, the oldest dropped past it and the drops said
//             once a second; 0, once "no limit", is taken as 64; at most
//             limits::kMaxQueuedBuffers; changeable while running),
//             type_of_output (int 0 audio, 1 PCM; 0),
//             pcm_type (int 0 .. 10, 3; only with the PCM output)
// Outputs:    audio_stream (base audio_buffer) or output_pcm_buffer (base
//             pcm_audio_buffer), by type_of_output
//
// Buffer n carries the presentation time n x the buffer duration (buffer
// size x 10 000 000 / rate, truncated).
#include <cstdint>
#include <string>

#include "catalogs/steinberg/device/asio_device.h"
#include "kernel/patch/counted.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::steinberg {

inline constexpr const char* kInputClassID = "asio_input";
inline constexpr std::int32_t kDefaultInputSampleRate = 44100;
inline constexpr std::int32_t kDefaultBufferSizeMode = kBufferSizePreferred;
inline constexpr std::int32_t kDefaultMaxDequeSize = kNoLimitQueueSize;
inline constexpr std::int32_t kDefaultPinType = 0;
inline constexpr std::int32_t kDefaultPCMType = 3;

class CASIOInputImpl final : public CCatalogBlock {
public:
    explicit CASIOInputImpl(const OBJECT_CREATIONCTX* context);
    ~CASIOInputImpl() override;

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnStop() override;
    void OnDone() override;

private:
    // Whether the device stopped by itself (told once, as an error).
    bool DeviceStopped();
    bool PCM() const;
    void DeclareOutputOfType();

    IString* m_device = nullptr;
    IInt* m_sampleRate = nullptr;
    IInt* m_bufferSizeMode = nullptr;
    IInt* m_maxDequeSize = nullptr;
    IInt* m_outputType = nullptr;
    IInt* m_pcmType = nullptr;
    counted<IDevice> m_held;
    IASIODevice* m_asio = nullptr;
    bool m_opened = false;
    bool m_stoppedTold = false;  // the device's stop by itself, said once a run
    IDatatype* m_output = nullptr;
    IAudioBuffer* m_audio = nullptr;
    IPCMAudioBuffer* m_pcm = nullptr;
    TIME m_nextPresentation = 0;
    TIME m_bufferDuration = 0;
};

}  // namespace Qev::steinberg
