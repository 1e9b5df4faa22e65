#pragma once
// Periodicity index ("PeriodicityIndex"): the periodic components of each
// channel of a buffered time series by periodicity transforms of the
// mean-free channel, "small2large" (every period from 1 to N/2 that removes
// more than the energy threshold) or "mbest" (the m strongest periods,
// refined by their factors). Output: 2C rows, for channel c row 2c the
// periods and row 2c + 1 the share of energy of each; N/2 + 1 columns
// (fillers -1, -1 after the periods found) or m columns. Sorting by power
// reverses the columns.
//
// Input:      PeriodicityIndexInput (a static time series, C channels of N)
// Output:     PeriodicityIndexOutput (double-matrix)
// Parameters: PeriodicityIndexAlgorithmType (combo small2large, mbest; 0;
//             design time), PeriodicityIndexSortByPower (bool, false),
//             PeriodicityIndexThreshold (double, 0.2; small2large only),
//             PeriodicityIndexM (int, 10; mbest only, design time; up to the
//             longest window of sdk/block_limits.h; m >= 0 at Init, and m
//             components of the series' length within its largest buffer)
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/gesture/expressivity_space/periodicity_transforms.h"
#include "qev/IMatrix.h"
#include "qev/ITimeSeries.h"
#include "sdk/catalog_block.h"

namespace Qev {

class PeriodicityIndex final : public CCatalogBlock {
public:
    explicit PeriodicityIndex(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kSmallToLarge = 0;
    static constexpr std::int32_t kMBest = 1;
    static constexpr std::int32_t kDefaultMethod = kSmallToLarge;
    static constexpr bool kDefaultSortByPower = false;
    static constexpr double kDefaultThreshold = 0.2;
    static constexpr std::int32_t kDefaultM = 10;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void AddMethodParameter(std::int32_t method);

    IDatatype* m_input = nullptr;
    IStaticTimeSeries* m_series = nullptr;
    IInt* m_method = nullptr;
    IDouble* m_threshold = nullptr;
    IInt* m_m = nullptr;
    IBool* m_sort = nullptr;
    IDatatype* m_outputDatatype = nullptr;
    IMatrix<double>* m_output = nullptr;
    std::int32_t m_channels = 0;
    std::int32_t m_samples = 0;
    std::int32_t m_columns = 0;
    std::int32_t m_running = kDefaultMethod;
    std::unique_ptr<gesture::PeriodicityTransforms> m_transforms;
    std::vector<double> m_work;
    std::vector<gesture::PeriodValue> m_pairs;
};

}  // namespace Qev
