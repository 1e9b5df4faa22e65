#pragma once
// Cross-recurrence plot ("CrossRecurrencePlot", catalog "QevGP"): two time
// series of the same channels, N1 and N2 samples per channel, give their
// N1 x N2 cross-recurrence matrix, 1 where sample i of the first and sample j
// of the second lie closer than the threshold of row i, else 0
// (KRLibs::CKRCrossRecurrencePlot).
//
// Inputs:     TimeSeries1 (static time series; activates the block),
//             TimeSeries2 (static time series, the same channel count; its
//             current value is used)
// Output:     OutPlot (double-matrix, N1 x N2)
// Parameters: Order, Epsilon, UseMultipleEpsilons, MultipleEpsilons
//             (recurrence_block_base.h); with multiple thresholds the vector
//             must hold N1 of them.
#include <cstdint>
#include <vector>

#include "catalogs/synchronisation/KRLibs/cross_recurrence_plot.h"
#include "catalogs/synchronisation/recurrence_block_base.h"

namespace Qev {

class CCrossRecurrencePlotImpl final
    : public synchronisation::CRecurrenceBlock_T<KRLibs::CKRCrossRecurrencePlot> {
public:
    explicit CCrossRecurrencePlotImpl(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    void SizeEngine(std::int32_t n) override { m_engine.SetSize(n, n); }

private:
    ITimeSeries* m_first = nullptr;
    ITimeSeries* m_second = nullptr;
    IDatatype* m_firstInput = nullptr;
    IDatatype* m_secondInput = nullptr;
    IDoubleMatrix* m_output = nullptr;
    std::vector<double> m_firstSamples;
    std::vector<double> m_secondSamples;
};

}  // namespace Qev
