#pragma once
// IFFTransform ("inv_fast_fourier_transform"): each FFT buffer back into
// audio by the inverse real FFT (divided by N) and overlap-add. Every frame
// is added to per-channel accumulators of N samples behind the hop samples
// that the earlier frames completed, which are the output: the output lags
// the spectra by one hop. No window is compensated. All channels read and add
// at one position, which moves on by the hop at every buffer.
//
// Input:  input_fftbuffer (base/audio_fftbuffer, required); activates the
//         block
// Output: output_buffer (base/audio_buffer, hop samples a channel, at the
//         input's rate truncated toward zero)
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogs/audio_analysis/analysis_block.h"
#include "common/primitives/signal.h"
#include "qev/IAudioBuffer.h"
#include "qev/IFftBuffer.h"
#include "qev/ITimeSeries.h"

namespace Qev {

class CIFFTransform final : public CCatalogBlock {
public:
    explicit CIFFTransform(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    bool Prepare();
    void Transform();

    IFftBuffer* m_input = nullptr;
    IAudioBuffer* m_output = nullptr;
    IStaticTimeSeries* m_outputSamples = nullptr;  // the output's sample arrays
    spectral::InputShape m_shape;  // channels x N, fixed at Init
    std::int32_t m_n = 0;
    std::int32_t m_hop = 0;
    std::int32_t m_position = 0;  // 0 .. N - 1
    std::unique_ptr<prim::RealFft> m_fft;
    std::vector<double> m_frame;
    // Channel c's accumulator at [c * N, (c + 1) * N).
    std::vector<double> m_accumulators;
};

}  // namespace Qev
