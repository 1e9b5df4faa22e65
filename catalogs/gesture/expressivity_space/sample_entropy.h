#pragma once
// Sample entropy ("sampleentropy"): the irregularity of each channel of a
// buffered time series, -ln of the share of the pairs of windows of m
// samples matching within r (sample by sample, strictly) among the pairs of
// windows of m - 1 samples that match and can be extended; for m = 1, -ln of
// the share of matching sample pairs among all pairs. Each channel may first
// be normalised (zero mean, unit population deviation); the series used is
// also an output.
//
// Input:      sampleentropyinput (a static time series, C channels of N)
// Outputs:    sampleentropyoutput (double-matrix 1 x C),
//             normalizedoutput (temporal data, the input's shape, rate and range)
// Parameters: sampleentropym (int, 12; design time; 1 <= m <= N - 1),
//             sampleentropyr (double, 0.3), sampleentropynormalize (bool, true)
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogs/gesture/expressivity_space/sample_entropy_counter.h"
#include "qev/IMatrix.h"
#include "qev/ITimeSeries.h"
#include "sdk/catalog_block.h"

namespace Qev {

class SampleEntropy final : public CCatalogBlock {
public:
    explicit SampleEntropy(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kDefaultM = 12;
    static constexpr double kDefaultR = 0.3;
    static constexpr bool kDefaultNormalize = true;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDatatype* m_input = nullptr;
    IStaticTimeSeries* m_series = nullptr;
    IInt* m_m = nullptr;
    IDouble* m_r = nullptr;
    IDatatype* m_entropyDatatype = nullptr;
    IMatrix<double>* m_entropy = nullptr;
    IDatatype* m_normalizedDatatype = nullptr;
    IStaticTimeSeries* m_normalized = nullptr;
    std::int32_t m_channels = 0;
    std::int32_t m_samples = 0;
    std::unique_ptr<gesture::SampleEntropyCounter> m_counter;
    std::vector<double> m_copy;
};

}  // namespace Qev
