#pragma once
// Coarse graining ("coarsegraining"): each channel of a buffered time series
// shortened to the means of consecutive, non-overlapping groups of `factor`
// samples (the samples after the last whole group are left out), with the
// input's sampling rate and value range. The output is recomputed on the
// first activation after Init and then on every factor-th one.
//
// Input:     coarsegraininginput (a static time series)
// Output:    coarsegrainingoutput (temporal data, C channels of floor(N / factor))
// Parameter: coarsegrainingfactor (int, 2; read at Init)
#include <cstdint>

#include "qev/ITemporalData.h"
#include "qev/ITimeSeries.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CoarseGraining final : public CCatalogBlock {
public:
    explicit CoarseGraining(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kDefaultFactor = 2;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    IDatatype* m_input = nullptr;
    IStaticTimeSeries* m_series = nullptr;
    IInt* m_factorParameter = nullptr;
    IDatatype* m_outputDatatype = nullptr;
    IStaticTimeSeries* m_output = nullptr;
    std::int32_t m_channels = 0;
    std::int32_t m_samples = 0;
    std::int32_t m_factor = kDefaultFactor;
    std::int32_t m_activations = 0;
};

}  // namespace Qev
