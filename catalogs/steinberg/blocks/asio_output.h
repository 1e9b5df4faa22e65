#pragma once
// ASIOOutput ("asio_output"): plays every audio buffer that reaches its
// input on the output channels of an ASIO device ("asio_device" of this
// catalog). Activated by its input.
//
// Parameters: device (string, empty), min_enque_size (int >= 0, 0: the
//             buffers queued before the output starts) and max_enque_size
//             (int >= 0, 64: the most buffers queued, the oldest dropped
//             past it and the drops said once a second; 0, once "no
//             limit", is taken as 64), both bounded by
//             limits::kMaxQueuedBuffers and changeable while running;
//             type_of_input (int 0 audio, 1 PCM; 0)
// Inputs:     audio_stream (base audio_buffer, required) or
//             input_pcm_buffer (base pcm_audio_buffer), by type_of_input
//
// The input's format at Init gives the driver its buffer size and rate when
// this block is the first to open the device.
#include <cstdint>
#include <string>

#include "catalogs/steinberg/device/asio_device.h"
#include "kernel/patch/counted.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::steinberg {

inline constexpr const char* kOutputClassID = "asio_output";
inline constexpr std::int32_t kDefaultMinEnqueueSize = 0;
inline constexpr std::int32_t kDefaultMaxEnqueueSize = kNoLimitQueueSize;

class CASIOOutputImpl final : public CCatalogBlock {
public:
    explicit CASIOOutputImpl(const OBJECT_CREATIONCTX* context);
    ~CASIOOutputImpl() override;

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // Whether the device stopped by itself (told once, as an error).
    bool DeviceStopped();
    bool PCM() const;
    void DeclareInputOfType();

    IString* m_device = nullptr;
    IInt* m_minEnqueue = nullptr;
    IInt* m_maxEnqueue = nullptr;
    IInt* m_inputType = nullptr;
    counted<IDevice> m_held;
    IASIODevice* m_asio = nullptr;
    bool m_opened = false;
    bool m_stoppedTold = false;  // the device's stop by itself, said once a run
    IAudioBuffer* m_audio = nullptr;
    IPCMAudioBuffer* m_pcm = nullptr;
};

}  // namespace Qev::steinberg
