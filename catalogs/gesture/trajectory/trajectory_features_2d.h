#pragma once
// Kinematics2D ("TrajectoryFeatures-2D"): one kinematic feature of a planar
// movement at every activation - the smoothed position, the velocity,
// acceleration or jerk, or a curvature index - per axis ("Components", a 2D
// point) or as a magnitude ("Tangential", a double), over the four
// polynomial filters of the family (kinematic_features_block.h).
//
//   InputPoint          base point_2d_double, one per activation (InputMode 0)
//   InputTrajectory     base temporal_data of two channels (x, y), the
//                       sender's sliding window (InputMode 1)
//   Output_Feature      base point_2d_double (Components) or kernel double
//                       (Tangential), stamped with the clock's time
//   InputMode           combo "2D Point" / "Two Channel TimeSeries", default 0
//   Output_Dimension    combo "Components" / "Tangential", default 1
//   Output_Type         combo of the five features, default 1 (velocity)
//   Time mode, Nominal_Frequency, Filter_Order, Filter_Lenght,
//   Movement_Threshold  as in Kinematics1D
//
// The tangential curvature index is |vx ay - vy ax| / |v|^3, 0 unless |v|^3
// (the speed cubed, not the speed) is above the movement threshold; per axis
// it is the 1D index |a| / (1 + |v|)^(3/2) of that axis.
#include <string>

#include "catalogs/gesture/trajectory/kinematic_features_block.h"
#include "qev/IPoint2DDouble.h"

namespace Qev {

class CTrajectoryFeatures_2D : public CKinematicFeaturesBlock {
public:
    static constexpr const char* kInputPoint = "InputPoint";
    static constexpr const char* kInputTrajectory = "InputTrajectory";
    static constexpr const char* kInputMode = "InputMode";
    static constexpr const char* kTimeMode = "Time mode";
    static constexpr std::int32_t kDefaultOutputDimension = 1;

    static constexpr const char* kNotTwoChannels =
        "2D Trajectory Features: the input time series must contain two channels.\n";
    static constexpr const char* kNoTimeStep =
        "2D Trajectory Features: the input has the creation time of the previous one, so no time step can be "
        "measured; the output keeps its value.\n";

    explicit CTrajectoryFeatures_2D(const OBJECT_CREATIONCTX* context);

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

    IPoint2DDouble* m_point = nullptr;
    IDouble* m_magnitude = nullptr;
    IPoint2DDouble* m_components = nullptr;
};

}  // namespace Qev
