#pragma once
// DirectSoundOutput ("dsound_output"): plays its input's audio buffers on a
// render device of catalog "system" ("dsoundoutput_device"), which places
// each at its presentation time plus the delay on the block's clock.
//
// Parameters: device (string, the virtual device name, empty for the
//             default; not changeable while running)
//             volume (double 0 .. 1, 1.0; applied at once while running)
//             physical_buffer_duration (time, 10 000 000; the ring's
//             duration, not changeable while running)
//             delay (time, 400 000; read at Init)
// Input:      audio_stream (base audio_buffer, required, read-write; its
//             contents move into the device's queue; activates the block)
//
// Init reads the input's format once: samples per buffer and the sampling
// rate truncated to whole hertz go to the device, with the block's clock.
// An endpoint that stops while playing (the sound server gone) is told once,
// at the next Execute, with its reason. Buffers dropped, buffers that came
// after their time and frames the sound server played without the stream
// (its callback late) are warnings, each at most once a second.
#include <string>

#include "catalogs/system_directx/sound/dsound_devices.h"
#include "kernel/patch/counted.h"
#include "qev/IAudioBuffer.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/catalog_block.h"

namespace Qev::directx {

inline constexpr const char* kOutputBlockName = "DirectSoundOutput";
inline constexpr double kDefaultOutputVolume = 1.0;
inline constexpr TIME kDefaultOutputDelay = 400000;

class CDSoundOutputImpl final : public CCatalogBlock {
public:
    explicit CDSoundOutputImpl(const OBJECT_CREATIONCTX* context);
    ~CDSoundOutputImpl() override;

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
    IString* m_deviceName = nullptr;
    IDouble* m_volume = nullptr;
    ITime* m_physicalDuration = nullptr;
    ITime* m_delay = nullptr;
    IAudioBuffer* m_input = nullptr;
    counted<IDevice> m_held;
    IDSoundOutputDevice* m_device = nullptr;
    bool m_failurePosted = false;  // the endpoint's stop, told once
};

}  // namespace Qev::directx
