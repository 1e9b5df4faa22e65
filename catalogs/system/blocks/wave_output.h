#pragma once
// WaveOutput ("wave_output"): plays the PCM audio buffers of its input on a
// wave output device of its own (the class is not shared). The block keeps a
// pool of num_device_buffers PCM buffers in the device's format, made when
// the device opens. Each execution fills the first free one from the input
// and hands its samples to the device, which copies them and gives the
// buffer back (inside a later Write, Flush or Close, on the block's thread).
// An input already in the device's format exchanges its memory with the
// pool buffer; any other is converted to it. An input that finds no free
// buffer is not played ("Lost buffer\n").
//
// Parameters: device (string, the virtual name, empty for the default
//             output; changeable while running: the device is closed and
//             opened again)
//             min_num_device_buffers (int >= 0, 1): buffers the device
//             gathers before it starts playing from idle; read at each
//             opening
//             num_device_buffers (int 2..4096, 2; changeable while
//             running, as device; the buffers together within the
//             largest buffer)
// Input:      input (base pcm_audio_buffer, required; activates the block)
//
// The device opens at the first execution, with the input's rate, buffer
// size and channels and 16-bit signed samples. A device that stops playing
// by itself (its sound server gone) is an error of the block's run, said
// once with the device's text at the next execution (or at Stop); from then
// on the device drops what it is given (and still gives the buffers back),
// until the block opens it again. Done closes
// the device at once: what it has not played yet is discarded, and its
// playback buffers go only after the sound layer has let go of them.
#include <cstdint>
#include <deque>
#include <map>

#include "catalogs/system/devices/wave_output_device.h"
#include "kernel/patch/counted.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::system {

class CAudioSoundOutputImpl final : public CCatalogBlock {
public:
    static constexpr std::int32_t kDefaultMinimumBuffers = 1;
    static constexpr std::int32_t kDefaultDeviceBuffers = 2;
    // The device always plays 16-bit signed samples.
    static constexpr std::int32_t kDeviceFormat = PCM_FORMAT_16S;

    explicit CAudioSoundOutputImpl(const OBJECT_CREATIONCTX* context);
    ~CAudioSoundOutputImpl() override;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnStop() override;
    void OnDone() override;

private:
    class CCallback final : public IWaveOutputDeviceCallback {
    public:
        explicit CCallback(CAudioSoundOutputImpl& block) : m_block(block) {}
        void OnBufferReturned(const void* data) override;
        bool IsFormatAccepted(std::int32_t rate, std::int32_t samples, std::int32_t channels, std::int32_t format,
                              std::int32_t minimum, std::int32_t buffers) override;
        void OnFormat(std::int32_t rate, std::int32_t samples, std::int32_t channels, std::int32_t format,
                      std::int32_t minimum, std::int32_t buffers) override;
        void OnStopped(const char* text) override;

    private:
        CAudioSoundOutputImpl& m_block;
    };

    // Whether num_device_buffers buffers of the input's size may be made;
    // says why not.
    bool DeviceBuffersFit();
    void OpenDevice();
    void CloseDevice();
    void Play();

    // Parameters, held between CheckSignature and DoneSignature.
    IString* m_device = nullptr;
    IInt* m_minimumBuffers = nullptr;
    IInt* m_deviceBuffers = nullptr;

    CCallback m_callback{*this};
    counted<IWaveOutputDevice> m_output;
    IPCMAudioBuffer* m_input = nullptr;
    bool m_openPending = false;
    // The input's format, from its init info at Init.
    std::int32_t m_rate = 0;
    std::int32_t m_samples = 0;
    std::int32_t m_channels = 0;
    std::int32_t m_format = 0;
    // Whether the device's format (OnFormat) differs from the input's.
    bool m_convert = false;
    // Only the block's thread touches these: the device gives buffers back
    // only from inside the block's own calls.
    std::deque<counted<IPCMAudioBuffer>> m_free;
    std::map<const void*, counted<IPCMAudioBuffer>> m_inDevice;
};

}  // namespace Qev::system
