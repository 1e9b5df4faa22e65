#pragma once
// Recurrence plot ("RecurrencePlot", catalog "QevGP"): each new time series
// of N samples per channel gives its N x N recurrence matrix, 1 where two
// samples (points with one component per channel) lie closer than the
// threshold of the row, else 0 (KRLibs::CKRRecurrencePlot).
//
// Input:      TimeSeries (any datatype with the static time-series
//             interface; activates the block)
// Output:     OutPlot (double-matrix, N x N)
// Parameters: Order, Epsilon, UseMultipleEpsilons, MultipleEpsilons
//             (recurrence_block_base.h); with multiple thresholds the vector
//             must hold N of them.
#include <cstdint>
#include <vector>

#include "catalogs/synchronisation/KRLibs/recurrence_plot.h"
#include "catalogs/synchronisation/recurrence_block_base.h"

namespace Qev {

class CRecurrencePlotImpl final : public synchronisation::CRecurrenceBlock_T<KRLibs::CKRRecurrencePlot> {
public:
    explicit CRecurrencePlotImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    void SizeEngine(std::int32_t n) override { m_engine.SetSize(n); }

private:
    ITimeSeries* m_series = nullptr;
    IDatatype* m_input = nullptr;
    IDoubleMatrix* m_output = nullptr;
    std::vector<double> m_samples;  // the series channel after channel
};

}  // namespace Qev
