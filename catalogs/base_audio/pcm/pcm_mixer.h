#pragma once
// PCMAudioMixer ("pcm_mixer"): each output channel of a PCM buffer is a
// weighted sum of the input channels, the weights the pan-pot matrix (one row
// per input channel, one column per output channel), limited to the range of
// the sample format. In Smoothed mode the gains applied follow the matrix by
// at most "up_step" (rising) or "down_step" (falling) per frame, starting
// from silence at Init; the ramp state is kept through a Constant phase, so a
// later Smoothed phase continues from the gains it had reached. The output
// keeps the input's sample format, rate and frames.
//
// Input:      input (base/pcm_audio_buffer, required); activates the block
// Outputs:    output (base/pcm_audio_buffer, one channel per matrix column);
//             exported_pan_pot_matrix (double matrix, the gains of the ramp),
//             present only while export_matrix is 1
// Parameters: pan_pot_matrix (double matrix, 2 x 2 identity; its size fixed
//             while running), mode, up_step, down_step (the mixing modes),
//             export_matrix (combo Not export, Export; default 0)
#include <cstdint>

#include "catalogs/base_audio/processing/mixing_modes.h"
#include "qev/IMatrix.h"
#include "qev/IPCMAudioBuffer.h"

namespace Qev {

class CPCMAudioMixer final : public base_audio::CMixingModesBlock {
public:
    static constexpr std::int32_t kDefaultExport = 0;

    explicit CPCMAudioMixer(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDoubleMatrix* m_matrix = nullptr;
    IInt* m_export = nullptr;
    IPCMAudioBuffer* m_input = nullptr;
    IPCMAudioBuffer* m_output = nullptr;
    IDoubleMatrix* m_exported = nullptr;
    counted<IDatatype> m_gains;  // the ramp state, carried from buffer to buffer
    bool m_exporting = false;
};

}  // namespace Qev
