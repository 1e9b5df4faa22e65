#pragma once
// Kinematics3D ("TrajectoryFeatures-3D"): one kinematic feature of a movement
// in space at every activation - the smoothed position, the velocity,
// acceleration or jerk, a curvature index or the smoothness index - per axis
// ("Components", a 3D point) or as a magnitude ("Tangential", a double), over
// the four polynomial filters of the family (kinematic_features_block.h).
//
//   Input_Point         base base_geometric_point_3d_double, one per
//                       activation (Input_Mode 0)
//   Input_Trajectory    base temporal_data of three channels (x, y, z), the
//                       sender's sliding window (Input_Mode 1)
//   Output_Feature      base base_geometric_point_3d_double (Components) or
//                       kernel double (Tangential), stamped with the clock's
//                       time
//   Reset               trigger, run time only: the next point refills the
//                       whole point buffer
//   Input_Mode          combo "3D Point" / "Three Channel TimeSeries", default 0
//   Output_Dimension    combo "Components" / "Tangential", default 1
//   Output_Type         combo of the six features, default 1 (velocity)
//   Time_mode, Nominal_Frequency, Filter_Order, Filter_Lenght,
//   Movement_Threshold  as in Kinematics1D ("Time_mode" is its "Time mode")
//   Standard_Deviation_Lenght
//                       int >= 2, default 50: the length L of the
//                       smoothness histories; enabled for the smoothness index
//
// The first point after Init or Reset fills the whole buffer with copies of
// itself, so the filters never run on zeros. The tangential curvature index
// is |v x a| / |v|^3, 0 unless |v| is above the movement threshold; per axis
// it is the 1D index of that axis.
//
// The smoothness index (Tangential only; it forces that dimension) keeps the
// last L curvature indices K and speeds V: above the threshold it is
// (2 sd(K) + mean(K)) * sum(V) / sum(K) (sample deviation), 0 when every
// index of the history is 0 (a straight movement has no curvature); at or
// below the threshold it is 1 and the history takes a curvature of 0 and the
// distance |v| dt.
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/gesture/trajectory/kinematic_features_block.h"
#include "qev/IGeometric3D.h"

namespace Qev {

class CTrajectoryFeatures_3D : public CKinematicFeaturesBlock {
public:
    static constexpr const char* kInputPoint = "Input_Point";
    static constexpr const char* kInputTrajectory = "Input_Trajectory";
    static constexpr const char* kInputMode = "Input_Mode";
    static constexpr const char* kTimeMode = "Time_mode";
    static constexpr const char* kReset = "Reset";
    static constexpr const char* kDeviationLength = "Standard_Deviation_Lenght";
    static constexpr std::int32_t kDefaultOutputDimension = 1;
    static constexpr std::int32_t kDefaultDeviationLength = 50;
    static constexpr std::int32_t kMinimumDeviationLength = 2;

    static constexpr const char* kNotThreeChannels =
        "3D Trajectory Features: the input time series must contain three channels.\n";
    static constexpr const char* kNoTimeStep =
        "3D Trajectory Features: the input has the creation time of the previous one, so no time step can be "
        "measured; the output keeps its value.\n";

    explicit CTrajectoryFeatures_3D(const OBJECT_CREATIONCTX* context);

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    void ConfigurePins() override;
    void RegisterPointInput(bool again) override;
    void BindPoint() override;
    void BindOutput() override;
    bool InitFeature() override;
    void DoneFeature() override;
    TIME ReadPoint(double* axes) override;
    void Write(const Kinematics& k) override;
    bool FillsBufferAtStart() const override { return true; }

private:
    void TakeOwnParameters();
    double SmoothnessIndex(const Kinematics& k, double curvature);

    IInt* m_deviationLength = nullptr;
    IGeometricPoint3DDouble* m_point = nullptr;
    IDouble* m_magnitude = nullptr;
    IGeometricPoint3DDouble* m_components = nullptr;

    // The smoothness histories, oldest first; replaced from a parameter
    // change while the block runs.
    std::mutex m_historyLock;
    std::vector<double> m_curvatures;
    std::vector<double> m_speeds;
};

}  // namespace Qev
