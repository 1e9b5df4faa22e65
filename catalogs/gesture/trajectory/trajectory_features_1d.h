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
//   Filter_Order        int from 5 to the highest filter order of
//                       sdk/block_limits.h, default 15; an even value becomes
//                       odd (+1, -1 at the limit)
//   Filter_Lenght       int from 5 to the longest window of
//                       sdk/block_limits.h, default 20: the samples kept of a point
//                       stream (InputMode 0 only)
//   Movement_Threshold  double >= 0, default 0.005; enabled for the
//                       curvature index
//
// A point stream fills a buffer of Filter_Lenght values; until it is full the
// filters run on zero series. Series of a changing length and equal creation
// times: see the family's base (kinematic_features_block.h).
#include <string>

#include "catalogs/gesture/trajectory/kinematic_features_block.h"

namespace Qev {

class CTrajectoryFeatures : public CKinematicFeaturesBlock {
public:
    static constexpr const char* kInputPoint = "InputPoint";
    static constexpr const char* kInputTrajectory = "InputTrajectory";
    static constexpr const char* kInputMode = "InputMode";
    static constexpr const char* kTimeMode = "Time mode";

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
    void ConfigurePins() override;
    void RegisterPointInput(bool again) override;
    void BindPoint() override;
    void BindOutput() override;
    TIME ReadPoint(double* axes) override;
    void Write(const Kinematics& k) override;

private:

    IDouble* m_point = nullptr;
    IDouble* m_output = nullptr;
};

}  // namespace Qev
