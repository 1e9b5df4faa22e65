#pragma once
// WaveInput ("wave_input"): the sound captured by a wave input device as a
// stream of PCM audio buffers. Captured buffers are converted, on the
// device's thread, into a ring of C = num_block_buffers - 1 buffers made at
// Init; each one asks for an activation, and each activation swaps the oldest
// queued buffer into the output, stamped with the clock's time and the
// buffer's duration. A buffer that finds the ring full drops, as
// lost_buffers_mode says, every queued buffer (0, "Minimize delay") or the
// oldest one (1, "Minimize data loss"); the drops are counted.
//
// Parameters: device (string, the virtual name, empty for the default
//             input; changeable while running: the block attaches again)
//             samplingrate (int, 48000), samples (int, 1920 per buffer),
//             numchannels (int, 2), pcm_format (combo of the 11 sample
//             formats, 3): the output's format; design time only
//             num_device_buffers (int 2..4096, 2), num_block_buffers (int 2..4096, 2)
//             lost_buffers_mode (combo "Minimize delay", "Minimize data loss")
//             enable_lost_buffers_count (bool, false, design time only)
//             reset_lost_buffers_count (trigger, while running; only while
//             the count is enabled)
// Outputs:    output (base pcm_audio_buffer)
//             lost_buffers_count (int; only while the count is enabled)
//
// The device's format must have the block's rate and buffer size; a device
// already open by another user with another one is not joined, and the
// block outputs nothing. A device that stops capturing by itself (its sound
// server gone) is an error of the block's run, said once with the device's
// text at the execution that it asks for.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/system/devices/wave_input_device.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::system {

class CAudioSoundInputImpl final : public CCatalogBlock {
public:
    static constexpr std::int32_t kDefaultRate = 48000;
    static constexpr std::int32_t kDefaultSamples = 1920;
    static constexpr std::int32_t kDefaultChannels = 2;
    static constexpr std::int32_t kDefaultFormat = PCM_FORMAT_16S;
    static constexpr std::int32_t kDefaultDeviceBuffers = 2;
    static constexpr std::int32_t kDefaultBlockBuffers = 2;
    static constexpr std::int32_t kMinimizeDelay = 0;
    static constexpr std::int32_t kMinimizeDataLoss = 1;

    explicit CAudioSoundInputImpl(const OBJECT_CREATIONCTX* context);
    ~CAudioSoundInputImpl() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    class CCallback final : public IWaveInputDeviceCallback {
    public:
        explicit CCallback(CAudioSoundInputImpl& block) : m_block(block) {}
        bool IsFormatAccepted(std::int32_t rate, std::int32_t samples, std::int32_t channels, std::int32_t format,
                              std::int32_t buffers) override;
        void OnFormat(std::int32_t rate, std::int32_t samples, std::int32_t channels, std::int32_t format,
                      std::int32_t buffers) override;
        void OnBuffer(const void* data) override;
        void OnStopped(const char* text) override;

    private:
        CAudioSoundInputImpl& m_block;
    };

    void DeclareLostCount(bool enabled);
    void Attach();
    void Detach();
    void Captured(const void* data);

    // Parameters, held between CheckSignature and DoneSignature.
    IString* m_device = nullptr;
    IInt* m_rate = nullptr;
    IInt* m_samples = nullptr;
    IInt* m_channels = nullptr;
    IInt* m_format = nullptr;
    IInt* m_deviceBuffers = nullptr;
    IInt* m_blockBuffers = nullptr;
    IInt* m_lostMode = nullptr;
    IBool* m_lostCountEnabled = nullptr;

    CCallback m_callback{*this};
    IWaveInputDevice* m_attached = nullptr;
    IPCMAudioBuffer* m_output = nullptr;
    IInt* m_lostOutput = nullptr;
    TIME m_duration = 0;

    // Guards the ring, its positions and the lost count.
    std::recursive_mutex m_lock;
    std::vector<counted<IPCMAudioBuffer>> m_ring;
    std::size_t m_read = 0;
    std::size_t m_write = 0;
    std::size_t m_queued = 0;
    std::int64_t m_lost = 0;
    std::int32_t m_lostModeValue = kMinimizeDelay;
    // The open device's format (OnFormat).
    std::int32_t m_deviceFormat = kCapture16BitsSigned;
    std::int32_t m_deviceChannels = kDefaultChannels;
    // The device's stop, not yet said; whether it was said this run.
    std::string m_stopped;
    bool m_stopTold = false;
};

}  // namespace Qev::system
