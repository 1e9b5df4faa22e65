#pragma once
// DirectSoundInput ("dsound_input"): captures audio from a capture device of
// catalog "system" ("dsoundinput_device") and outputs it one buffer per
// activation; the device asks for the activations as its buffers arrive.
//
// Parameters (none changeable while running; read at Init):
//   device (string, the virtual device name, empty for the default)
//   samples (int, 1102; samples per channel of each buffer)
//   samplingrate (int, 44100)
//   num_channels (int, at least 1, 2)
//   physical_buffer_duration (time, 10 000 000; the capture ring's duration)
//   max_delay (time, 10 000 000; how far behind the block may fall before
//              new audio is dropped)
// Output: audio_stream (base audio_buffer, the captured samples with their
//         capture times, the creation time of the block's clock)
//
// Init refuses samples or a sampling rate of 0 or less with a message naming
// the parameter. A capture endpoint that stops while capturing (its server
// gone) is posted once as an error; the block then outputs nothing until the
// next Init.
#include "catalogs/system_directx/sound/dsound_devices.h"
#include "kernel/patch/counted.h"
#include "qev/IAudioBuffer.h"
#include "qev/IAudioBufferInitInfo.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::directx {

inline constexpr const char* kInputBlockName = "DirectSoundInput";
inline constexpr std::int32_t kDefaultInputSamples = 1102;
inline constexpr std::int32_t kDefaultInputRate = 44100;
inline constexpr std::int32_t kDefaultInputChannels = 2;
inline constexpr TIME kDefaultInputPhysicalDuration = 10000000;
inline constexpr TIME kDefaultInputMaxDelay = 10000000;

class CDSoundInputImpl final : public CCatalogBlock {
public:
    explicit CDSoundInputImpl(const OBJECT_CREATIONCTX* context);
    ~CDSoundInputImpl() override;

protected:
    void InitSignature() override;
    void DoneSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnStop() override;
    void OnDone() override;

private:
    IString* m_deviceName = nullptr;
    IInt* m_samples = nullptr;
    IInt* m_rate = nullptr;
    IInt* m_channels = nullptr;
    ITime* m_physicalDuration = nullptr;
    ITime* m_maxDelay = nullptr;
    IAudioBuffer* m_output = nullptr;
    counted<IAudioBufferInitInfo> m_format;
    counted<IDevice> m_held;
    IDSoundInputDevice* m_device = nullptr;
    bool m_failurePosted = false;
};

}  // namespace Qev::directx
