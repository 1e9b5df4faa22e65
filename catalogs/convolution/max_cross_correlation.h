#pragma once
// MaxCrossCorrelation ("max_cross_correlation"): channel 0 of two inputs
// compared at every lag from 0 to the maximum in either direction (as 32-bit
// floats, unnormalised); the largest value and its offset: the lag the second
// input is behind the first, or minus the lag it is ahead when the second
// direction's maximum is the larger. The lengths and the maximum lag are fixed at Init; a longer buffer
// later is skipped with a warning.
//
// Inputs:     input_buffer1 (any static time series, mono, required),
//             input_buffer2 (the same, the reference: Init fails without it);
//             either activates the block
// Outputs:    correlation_index (double), correlation_offset (int)
// Parameter:  maximum_lag (int >= 0; 0; fixed while running)
#include <cstdint>
#include <vector>

#include "catalogs/convolution/convolution_block.h"
#include "qev/ITimeSeries.h"

namespace Qev {

class CMaxCrossCorrelation final : public CCatalogBlock {
public:
    static constexpr std::int32_t kDefaultMaximumLag = 0;

    explicit CMaxCrossCorrelation(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override { m_maximumLag = nullptr; }
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void Correlate();

    IInt* m_maximumLag = nullptr;
    ITimeSeries* m_first = nullptr;
    ITimeSeries* m_second = nullptr;
    IDouble* m_index = nullptr;
    IInt* m_offset = nullptr;
    std::int32_t m_lag = 0;     // K
    std::int32_t m_length = 0;  // L, the longer input's length at Init
    std::vector<float> m_a, m_b;
};

}  // namespace Qev
