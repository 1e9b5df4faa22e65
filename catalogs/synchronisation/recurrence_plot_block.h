#pragma once
// Recurrence plot ("RecurrencePlot", catalog "QevGP"): each new time series
// of N samples per channel gives its N x N recurrence matrix, 1 where two
// samples (points with one component per channel) lie closer than the
// threshold of the row, else 0 (KRLibs::CKRRecurrencePlot).
//
// Input:      TimeSeries (any datatype with the static time-series
//             interface; activates the block)
// Output:     OutPlot (double-matrix, N x N)
// Parameters: Order (double, p of the p-norm, 2; 0 or below: maximum norm),
//             Epsilon (double >= 0, 0.5; disabled while multiple thresholds
//             are used), UseMultipleEpsilons (bool, false; design time only),
//             MultipleEpsilons (double-matrix, a 1 x 100 vector of 0.5, one
//             threshold per row; disabled at first, design time only, its
//             size changeable at design time: it must stay a vector, new
//             entries are 0.5, and its length must be N when it is used)
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/synchronisation/KRLibs/recurrence_plot.h"
#include "qev/IMatrix.h"
#include "qev/ITimeSeries.h"
#include "sdk/catalog_block.h"

namespace Qev {

class CRecurrencePlotImpl final : public CCatalogBlock {
public:
    explicit CRecurrencePlotImpl(const OBJECT_CREATIONCTX* context);

    static constexpr double kDefaultOrder = 2.0;
    static constexpr double kDefaultEpsilon = 0.5;
    static constexpr bool kDefaultUseMultiple = false;
    static constexpr std::int32_t kDefaultThresholdCount = 100;
    static constexpr double kDefaultThreshold = 0.5;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();
    // Gives the engine every parameter, sized by the thresholds vector.
    void SyncEngine();
    void EnableParameter(const char* id, bool enabled);
    void ThresholdsChanged();

    ITimeSeries* m_series = nullptr;
    IDatatype* m_input = nullptr;
    IDoubleMatrix* m_output = nullptr;
    IDouble* m_order = nullptr;
    IDouble* m_epsilon = nullptr;
    IBool* m_useMultiple = nullptr;
    IDoubleMatrix* m_thresholds = nullptr;
    std::int32_t m_thresholdCount = kDefaultThresholdCount;
    KRLibs::CKRRecurrencePlot m_engine;
    std::vector<double> m_samples;  // the series channel after channel
};

}  // namespace Qev
