#pragma once
// ConvertAudioToPCM ("convert_to_pcm"): each new audio buffer becomes a PCM
// buffer of the chosen sample format through the audio buffer's own export,
// with its rate truncated to an integer, its channels and number of samples.
//
// Parameter: pcm_type (combo of the eleven sample formats, design time only;
//            default 3, "16 bits signed")
// Input:     input_sound_buffer (audio buffer; activates the block)
// Output:    output_pcm_buffer (PCM audio buffer)
#include "catalogs/pcm_audio_buffer/blocks/pcm_converter_block.h"
#include "qev/IAudioBuffer.h"
#include "qev/IPCMAudioBuffer.h"

namespace Qev {

class ConvertToPCM final : public PCMAudioBuffer::CPCMOutputConverter {
public:
    explicit ConvertToPCM(const OBJECT_CREATIONCTX* context);

    static constexpr const char* kInput = "input_sound_buffer";

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IAudioBuffer* m_input = nullptr;
};

}  // namespace Qev
