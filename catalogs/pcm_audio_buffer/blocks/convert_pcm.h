#pragma once
// ConvertPCMToPCM ("convert_pcm"): each new PCM buffer converted into a PCM
// buffer of another sample format with the input's rate, channels, number of
// samples and clear flag. A format without a codec fails Init (the output
// refuses it).
//
// Input:     input_pcm_buffer (PCM audio buffer; activates the block)
// Parameter: pcm_type (combo of the eleven sample formats, design time only;
//            default 3, "16 bits signed")
// Output:    output_pcm_buffer (PCM audio buffer)
#include "catalogs/pcm_audio_buffer/blocks/pcm_converter_block.h"
#include "qev/IPCMAudioBuffer.h"

namespace Qev {

class ConvertPCM final : public PCMAudioBuffer::CPCMOutputConverter {
public:
    explicit ConvertPCM(const OBJECT_CREATIONCTX* context);

    static constexpr const char* kInput = "input_pcm_buffer";

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IPCMAudioBuffer* m_input = nullptr;
};

}  // namespace Qev
