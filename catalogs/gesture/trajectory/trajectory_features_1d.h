#pragma once
// Kinematics1D ("1DemptyTrajectoryFeatures"): one kinematic feature of a
// scalar signal at every activation - the smoothed value, its velocity,
// acceleration or jerk, or the curvature index |a| / (1 + |v|)^(3/2) (0 unless
// |v| is above the movement threshold) - signed or as its absolute value,
// smoothed and differentiated by four polynomial filters (window
// Filter_Order, delay Filter_Order / 2 + 1: the feature written belongs to the
// sample that many samples before the newest one).
//
//   InputPoint          kernel double, one value per activation (InputMode 0)
//   InputTrajectory     base temporal_data of one channel, the sender's
//                       sliding window (InputMode 1, in place of InputPoint)
//   Output_Feature      kernel double, stamped with the clock's time
//   InputMode           combo "Value" / "Single Channel TimeSerie", default 0
//   Output_Dimension    combo "Value" / "Absolute value", default 0
//   Output_Type         combo of the five features, default 1 (velocity)
//   Time mode           combo "Ignore" (step 1) / "User defined" (1 /
//                       Nominal_Frequency) / "Automatic" (the time between
//                       two creation times), default 0; run time
//   Nominal_Frequency   int >= 0, default 30; enabled in "User defined"
//   Filter_Order        int >= 5, default 15; an even value becomes odd (+1)
//   Filter_Lenght       int >= 5, default 20: the samples kept of a point
//                       stream (InputMode 0 only)
//   Movement_Threshold  double >= 0, default 0.005; enabled for the
//                       curvature index
//
// A point stream fills a buffer of Filter_Lenght values; until it is full the
// filters run on zero series. A series whose sample count changes after Init
// gets internal series of the new count (the filters start again from zero).
// In "Automatic" mode two activations with the same creation time (or an
// earlier one) give no step: the output keeps its value and one Debug message
// says why.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/gesture/gesture_block.h"
#include "catalogs/gesture/trajectory/kinematic_filters.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ITimeSeries.h"

namespace Qev {

class CTrajectoryFeatures : public CGestureProcessingBlock {
public:
    static constexpr const char* kInputPoint = "InputPoint";
    static constexpr const char* kInputTrajectory = "InputTrajectory";
    static constexpr const char* kOutputFeature = "Output_Feature";
    static constexpr const char* kInputMode = "InputMode";
    static constexpr const char* kOutputDimension = "Output_Dimension";
    static constexpr const char* kOutputType = "Output_Type";
    static constexpr const char* kTimeMode = "Time mode";
    static constexpr const char* kNominalFrequency = "Nominal_Frequency";
    static constexpr const char* kFilterOrder = "Filter_Order";
    static constexpr const char* kFilterLength = "Filter_Lenght";
    static constexpr const char* kMovementThreshold = "Movement_Threshold";

    static constexpr std::int32_t kDefaultOutputType = gesture::kVelocity;
    static constexpr std::int32_t kDefaultNominalFrequency = 30;
    static constexpr std::int32_t kDefaultFilterOrder = 15;
    static constexpr std::int32_t kDefaultFilterLength = 20;
    static constexpr std::int32_t kMinimumFilterSize = 5;
    static constexpr double kDefaultMovementThreshold = 0.005;

    static constexpr const char* kNotOneChannel = "1D Features: the input time series must contain one channel.\n";
    static constexpr const char* kNoTimeStep =
        "1D Features: the input has the creation time of the previous one, so no time step can be measured; the "
        "output keeps its value.\n";

    explicit CTrajectoryFeatures(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();
    void ConfigurePins();
    // The samples of this activation into the internal series; false when
    // the input cannot give them.
    bool Gather(TIME& created);
    void WriteFeature(double s, double v, double a, double j);

    IInt* m_inputMode = nullptr;
    IInt* m_outputDimension = nullptr;
    IInt* m_outputType = nullptr;
    IInt* m_timeMode = nullptr;
    IInt* m_nominalFrequency = nullptr;
    IInt* m_filterOrder = nullptr;
    IInt* m_filterLength = nullptr;
    IDouble* m_movementThreshold = nullptr;

    // Bound at Init.
    IDouble* m_point = nullptr;
    IDatatype* m_seriesDatatype = nullptr;
    IStaticTimeSeries* m_series = nullptr;
    IDouble* m_output = nullptr;
    gesture::KinematicFilters m_filters;
    std::vector<double> m_buffer;  // point mode: the latest values, oldest first
    std::int32_t m_points = 0;
    std::int32_t m_feature = kDefaultOutputType;
    bool m_seriesMode = false;
    bool m_absolute = false;
    TIME m_previousTime = 0;
    bool m_toldNoTimeStep = false;
};

}  // namespace Qev
