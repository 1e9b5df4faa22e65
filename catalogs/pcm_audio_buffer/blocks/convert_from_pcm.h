#pragma once
// ConvertPCMToAudio ("convert_from_pcm"): each new PCM buffer becomes an
// audio buffer of normalised doubles of the same rate (the PCM rate taken as
// an unsigned integer), channels and number of samples, through the audio
// buffer's own import of the PCM format.
//
// Input:  input_sound_buffer (PCM audio buffer; activates the block)
// Output: output_pcm_buffer (audio buffer)
#include "catalogs/pcm_audio_buffer/blocks/pcm_converter_block.h"
#include "qev/IAudioBuffer.h"
#include "qev/IPCMAudioBuffer.h"

namespace Qev {

class ConvertFromPCM final : public PCMAudioBuffer::CPCMConverterBlock {
public:
    explicit ConvertFromPCM(const OBJECT_CREATIONCTX* context);

    static constexpr const char* kInput = "input_sound_buffer";
    static constexpr const char* kOutput = "output_pcm_buffer";

protected:
    void InitSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IPCMAudioBuffer* m_input = nullptr;
    IPCMAudioBufferInitInfo* m_inputInfo = nullptr;
    IAudioBuffer* m_output = nullptr;
};

}  // namespace Qev
