#pragma once
// PeaksAnalysis ("PeaksAnalysis"): the peaks of a buffered single-channel
// time series (a movement feature's recent history): how many there are, how
// many come before the main (highest, the later of equal ones) peak, and the
// main peak's impulsiveness, its height above the minima around it over its
// duration in seconds.
//
// Input:      InVector (base dynamic_temporal_data, one channel; activates)
// Outputs:    NumberOfPeaks (int), NumberOfPeaksBeforeTheMainPeak (int),
//             Impulsiveness (double; 0 without a peak)
// Parameters: UseThreshold (bool, false), Threshold (double, 0: samples
//             below it compare as it, so nothing below it is a peak); both
//             read at every execution
#include "catalogs/gesture/gesture_block.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ITimeSeries.h"

namespace Qev {

class CPeaksAnalysisImpl final : public CGestureProcessingBlock {
public:
    explicit CPeaksAnalysisImpl(const OBJECT_CREATIONCTX* context);

    static constexpr bool kDefaultUseThreshold = false;
    static constexpr double kDefaultThreshold = 0.0;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    ITimeSeries* m_series = nullptr;
    IInt* m_peaks = nullptr;
    IInt* m_peaksBefore = nullptr;
    IDouble* m_impulsiveness = nullptr;
    IBool* m_useThreshold = nullptr;
    IDouble* m_threshold = nullptr;
};

}  // namespace Qev
