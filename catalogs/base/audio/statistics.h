#pragma once
// Time-series statistics ("statistical_operation"): one statistic per
// channel of each buffer, written as a 1 x channels double matrix: maximum,
// minimum, mean, sample standard deviation, maximum absolute value, or the
// correlation with a second time series (its channel of the same index).
// Nothing is carried from one buffer to the next.
//
// Inputs:     "Input Buffer " (a time series; the id ends with a blank),
//             "Input Buffer 2" (a time series; only while Type is 5)
// Output:     Result (double-matrix, 1 x channels)
// Parameters: Type (combo of the six statistics, design time, default 0),
//             "standard deviation threshold" (double, default 0.0001; only
//             while Type is 5): a channel whose deviation is below it
//             correlates 0
#include <cstdint>
#include <string>

#include "catalogs/base/base_block.h"
#include "qev/IMatrix.h"
#include "qev/ITimeSeries.h"

namespace Qev {

class COperations2 final : public base::CBaseBlock {
public:
    explicit COperations2(const OBJECT_CREATIONCTX* context);

    enum Statistic : std::int32_t { kMaximum, kMinimum, kMean, kDeviation, kAbsoluteMaximum, kCorrelation };
    static constexpr std::int32_t kDefaultType = kMaximum;
    static constexpr double kDefaultThreshold = 0.0001;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;
    void OnChangedParameter(const std::string& id) override;

private:
    void FollowType();
    // Sizes the result for the channel count when it differs.
    void ShapeResult(std::int32_t channels);
    enum class Outcome { kWritten, kSkipped, kFailed };
    Outcome Compute(std::int32_t channels);

    IStaticTimeSeries* m_first = nullptr;
    IStaticTimeSeries* m_second = nullptr;
    IDoubleMatrix* m_result = nullptr;
    IInt* m_type = nullptr;
    IDouble* m_threshold = nullptr;
    std::int32_t m_columns = 0;
};

}  // namespace Qev
