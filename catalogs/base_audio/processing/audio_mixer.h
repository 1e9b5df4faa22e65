#pragma once
// AudioMixer ("mixing_channel"): each output channel is a weighted sum of the
// input channels, the weights the mixing matrix (one row per input channel,
// one column per output channel). In Smoothed mode the gains applied follow
// the matrix by at most "up_step" (rising) or "down_step" (falling) per
// sample, so matrix changes ramp instead of clicking; going back to Constant
// drops the ramp, and the next Smoothed run starts from the matrix itself.
// The output keeps the input's time attributes but the creation time.
//
// Input:      input_audio_stream (base/audio_buffer, required); activates the block
// Output:     output_sample (base/audio_buffer, one channel per matrix column)
// Parameters: matrix-mixing (double matrix, 2 x 2 identity; its size fixed
//             while running), mode (combo Constant, Smoothed; default 0),
//             up_step, down_step (double, at least 0, default 0.01)
#include <cstdint>

#include "catalogs/base_audio/processing/audio_block.h"
#include "catalogs/base_audio/processing/mixing_modes.h"
#include "qev/IAudioBuffer.h"
#include "qev/IMatrix.h"

namespace Qev {

class CAudioMixingChannels final : public base_audio::CMixingModesBlock {
public:
    explicit CAudioMixingChannels(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDoubleMatrix* m_matrix = nullptr;
    IAudioBuffer* m_input = nullptr;
    IAudioBuffer* m_output = nullptr;
    counted<IDatatype> m_gains;  // the gains applied, carried from buffer to buffer
    const IMatrix<double>* m_target = nullptr;  // views taken at Init
    IMatrix<double>* m_gainCells = nullptr;
    bool m_smoothing = false;
};

}  // namespace Qev
