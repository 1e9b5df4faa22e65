#pragma once
// OLAConvolution ("ola_convolution"): channel 0 of two streams convolved
// buffer by buffer with overlap-add, through a balance that fades from the
// first input alone (-1) through their convolution (0) to the second alone
// (1): below 0 the second input's spectrum is mixed with a unit impulse's,
// from 0 on the first's. The output is gain / (7 - 6 |balance|) / 10 times the
// overlap-added result, so that balance -1 with gain 10 gives the first input
// itself. Both inputs mono, of one rate and length: 512, 1024, 2048 or 4096.
//
// Inputs:     input1_buffer, input2_buffer (base/audio_buffer, required);
//             either activates the block
// Output:     output_buffer (base/audio_buffer)
// Parameters: OlaConv_gain (0 .. 10; 1), OlaConv_balance (-1 .. 1; 0)
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogs/convolution/convolution_block.h"
#include "common/primitives/signal.h"
#include "qev/IAudioBuffer.h"
#include "qev/ITimeSeries.h"

namespace Qev {

class COlaConv final : public CCatalogBlock {
public:
    static constexpr double kDefaultGain = 1.0;
    static constexpr double kDefaultBalance = 0.0;

    explicit COlaConv(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    bool Prepare();
    void Convolve();

    IDouble* m_gain = nullptr;
    IDouble* m_balance = nullptr;
    IStaticTimeSeries* m_first = nullptr;
    IStaticTimeSeries* m_second = nullptr;
    IDatatype* m_output = nullptr;
    IStaticTimeSeries* m_outputSamples = nullptr;
    std::int32_t m_n = 0;
    std::int32_t m_m = 0;
    std::unique_ptr<prim::RealFft> m_fft;
    std::vector<double> m_spectrum1, m_spectrum2, m_unit, m_result, m_overlap;
};

}  // namespace Qev
