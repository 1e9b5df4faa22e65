#pragma once
// DynamicToStaticPCMAudioBuffer ("pcm_dynamic_to_static_audio_buffer"): PCM
// buffers of varying length joined into PCM buffers of one length N. Each
// incoming buffer is copied into a queue; each activation emits N frames from
// the queue, zeros where it runs dry. With cross fading, a buffer's lead
// (margin before its body) blends in over the tail of the one before it, the
// gains linear over the lead of the next plus the tail of the current;
// without, only the bodies play, back to back. "clear" empties the queue;
// with cross fading the playing buffer fades out over at most its tail.
//
// Inputs:     input (base/pcm_audio_dynamic_buffer); activates the block;
//             audio_clock (base/audio_clock, buffer size mode 0 only);
//             activates the block
// Outputs:    output (base/pcm_audio_buffer, N frames);
//             num_internal_samples (int, the queued body frames)
// Parameters: buffer_size_mode (combo From audio clock input, User specified;
//             default 1, design time), do_cross_fade (bool, default false),
//             clear (trigger), num_samples (int, default 44100, mode 1 only)
#include <cstdint>
#include <deque>
#include <mutex>

#include "catalogs/base_audio/pcm/pcm_shape.h"
#include "qev/IPCMAudioBuffer.h"
#include "sdk/catalog_block.h"
#include "sdk/input_watch.h"

namespace Qev {

class CPCMDynamicToStaticBuffer final : public CCatalogBlock {
public:
    static constexpr std::int32_t kDefaultMode = 1;
    static constexpr std::int32_t kDefaultSamples = 44100;

    explicit CPCMDynamicToStaticBuffer(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    struct Slot {
        counted<IDatatype> held;
        IPCMAudioDynamicBuffer* buffer = nullptr;
        std::int32_t total = 0;  // T
        std::int32_t lead = 0;   // L1
        std::int32_t tail = 0;   // L2
        explicit operator bool() const { return buffer != nullptr; }
    };

    void DeclareModePins();
    void Enqueue(IPCMAudioDynamicBuffer* incoming);
    Slot TakeHead();
    void StartCurrent(bool afterPrevious);
    void PlanFadeOut();
    void Clear();
    void Assemble();
    double Frame(const Slot& slot, std::int32_t frame, std::int32_t channel) const;

    IInt* m_mode = nullptr;
    IBool* m_crossFade = nullptr;
    IPCMAudioBuffer* m_output = nullptr;
    IInt* m_queuedOutput = nullptr;
    InputWatch m_input;
    counted<IDatatype> m_silence;

    std::recursive_mutex m_lock;  // the queue, the queued count, the moves out of the queue
    std::deque<Slot> m_queue;
    std::int32_t m_queued = 0;
    bool m_clearRequest = false;

    std::int32_t m_frames = 0;  // N
    std::int32_t m_channels = 0;
    std::size_t m_frameBytes = 0;

    Slot m_current, m_previous, m_next;
    std::int32_t m_body = 0;    // M
    std::int32_t m_p = 0;       // read position in the body
    std::int32_t m_fadeIn = 0;  // F
    std::int32_t m_fadeOutStart = 0;  // S
    bool m_handedOver = false;
    double m_gIn = 0, m_gOut = 0, m_aIn = 0, m_aOut = 0, m_bIn = 0, m_bOut = 0;
};

}  // namespace Qev
