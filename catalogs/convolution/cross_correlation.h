#pragma once
// CrossCorrelation ("cross_correlation"): each input buffer against a
// reference signal, the largest raw cross-correlation over the lags -128 to
// 127 (the reference at each lag over the buffer, zero outside it); a value
// of 10 or more in magnitude leaves the output as it was. The reference is a
// file of raw native doubles read at Init (a trailing part of a value
// ignored); in learning mode each buffer becomes the reference for the next,
// and the last is saved to the file at Done (when it has a name). Without a
// reference nothing is output.
//
// Input:      input_buffer (any static time series, mono, required);
//             activates the block
// Output:     correlation_index (double)
// Parameters: reference_filename (file name, fixed while running; empty),
//             learning_mode (bool, false)
#include <cstdint>
#include <vector>

#include "catalogs/convolution/convolution_block.h"
#include "qev/ITimeSeries.h"

namespace Qev {

class CCrossCorrelation final : public CCatalogBlock {
public:
    static constexpr std::int32_t kLowestLag = -128;
    static constexpr std::int32_t kLags = 256;
    // The values at or past it in magnitude are not output.
    static constexpr double kBound = 10.0;
    static constexpr bool kDefaultLearning = false;

    explicit CCrossCorrelation(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void LoadReference(const char* path);
    void Correlate();

    IString* m_fileName = nullptr;
    IBool* m_learning = nullptr;
    ITimeSeries* m_input = nullptr;
    IDouble* m_output = nullptr;
    std::vector<double> m_reference;
    bool m_hasReference = false;
    bool m_learned = false;
    std::vector<double> m_values;
};

}  // namespace Qev
