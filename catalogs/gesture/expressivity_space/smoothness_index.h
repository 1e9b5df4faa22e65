#pragma once
// The smoothness index ("smoothnessindex"): how smooth a sampled movement of
// 1, 2 or 3 coordinates is. Each frame of the series is differentiated by two
// polynomial filters (first and second derivative per sample, sliding, the
// value N / 2 + 1 samples before the newest); the newest curvature k and
// velocity v go into two buffers of the last L values, and the output is
// 1 / (sd_v sd_k) over them, or the newest k or v.
//
//   1 channel (y):  k = |y''| / (1 + y'^2)^(3/2), v = y' (signed)
//   2 channels:     v = |(x', y')|, k = |x' y'' - x'' y'| / v^3 (0 for v = 0)
//   3 channels:     v = |(x', y', z')|, k = the frame's mean distance of the
//                   points from their local planes (radius search and plane
//                   fits over VTK), "3dcurvaturenanvalue" when too many
//                   neighbourhoods give no plane
//
// The index is 0 when v is not above "velocitythreshold", "upperlimit" when
// either deviation is below "standard deviation threshold", else 1 / (sd_v
// sd_k), unclipped. A dynamic series that changes its shape gets new internal
// series (the filters start again; the buffers keep their values).
//
// Input:      input (generic, with the time-series interface)
// Output:     output (double, stamped with the clock's time)
// Parameters: stdlength (int, 75, design time; up to the longest window of
//             sdk/block_limits.h; at least 2 at Init, the limit checked again),
//             velocitythreshold (double, 0.001), standard deviation threshold
//             (double, 0.0001), upperlimit (double, 100; the three set to 0
//             at Init when negative), filterorder (int, 15, design time; up
//             to the highest filter order of sdk/block_limits.h; an even
//             value is made odd), outputtype (combo 0 index, 1 curvature,
//             2 velocity), 3dcurvatureradius (double, 100, >= 0),
//             3dcurvaturenanfrac (double, 0.5, [0, 1]), 3dcurvaturenanvalue
//             (double, 999), 3dshowvtkwindow (bool, false, design time: VTK's
//             warnings to the module's log)
#include <cstdint>
#include <memory>
#include <vector>

#include "catalogs/gesture/gesture_block.h"
#include "catalogs/gesture/library/plane_fit_curvature.h"
#include "catalogs/gesture/trajectory/kinematic_filters.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ITimeSeries.h"

namespace Qev {

class CSmoothnessIndex final : public CGestureProcessingBlock {
public:
    explicit CSmoothnessIndex(const OBJECT_CREATIONCTX* context);
    ~CSmoothnessIndex() override;

    static constexpr std::int32_t kDefaultStdLength = 75;
    static constexpr std::int32_t kMinimumStdLength = 2;
    static constexpr double kDefaultVelocityThreshold = 0.001;
    static constexpr double kDefaultStdThreshold = 0.0001;
    static constexpr double kDefaultUpperLimit = 100.0;
    static constexpr std::int32_t kDefaultFilterOrder = 15;
    static constexpr std::int32_t kDefaultOutputType = 0;
    static constexpr double kDefaultRadius = 100.0;
    static constexpr double kDefaultNaNFraction = 0.5;
    static constexpr double kDefaultNaNValue = 999.0;
    static constexpr bool kDefaultShowVtkWindow = false;
    static constexpr std::int32_t kMaximumChannels = 3;

    enum OutputType : std::int32_t { kIndex = 0, kCurvature = 1, kVelocity = 2 };

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();
    // Internal series and filters for the input's current shape (nothing when
    // it has not changed); a logic exception, after the error, when the shape
    // or the filter is refused.
    void Build();
    double Curvature3D();

    IDatatype* m_inputDatatype = nullptr;
    ITimeSeries* m_input = nullptr;
    bool m_dynamic = false;
    std::int32_t m_channels = -1;
    std::int32_t m_samples = -1;
    gesture::KinematicFilters m_filters;
    std::vector<double> m_curvatures;  // oldest first
    std::vector<double> m_velocities;
    std::unique_ptr<KRLibs::CKRPlaneFitCurvature> m_planes;

    IInt* m_stdLength = nullptr;
    IDouble* m_velocityThreshold = nullptr;
    IDouble* m_stdThreshold = nullptr;
    IDouble* m_upperLimit = nullptr;
    IInt* m_filterOrder = nullptr;
    IInt* m_outputType = nullptr;
    IDouble* m_radius = nullptr;
    IDouble* m_nanFraction = nullptr;
    IDouble* m_nanValue = nullptr;
    IBool* m_showVtkWindow = nullptr;
    IDouble* m_output = nullptr;
};

}  // namespace Qev
