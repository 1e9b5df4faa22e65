#pragma once
// GestureSegmenter ("GestureSegmenter"): cuts a stream of skeletons into
// gestures. Per skeleton, the kinetic energy of the listed joints (the sum of
// weight * 0.5 * v^2 over the joints present now and in the previous
// skeleton) goes into a history of the last ten energies, smoothed by the
// polynomial filter; a gesture starts when the smoothed energy reaches
// Firing_Threshold while the joints' speeds vary enough (the noise test) and
// ends when it falls below Firing_Threshold.
//
// Input:  Input_skeleton (base base_geometric_labelled_set_3d_double; activates,
//         not required); items that are not 3D double points are ignored.
// Outputs: Gesturing (bool), Gesture_Start and Gesture_End (triggers),
//          KineticEnergyIndexOutput (double, the smoothed energy); written
//          from the eleventh execution after Start on.
// Parameters: Skeleton_Mode (the label preset), Firing_Threshold (0.1, at
//   least 0), Noise_Threshold (0.5, at least 0: the mean variance of a
//   joint's last ten speeds, over its last five variances, must reach it for
//   a start), Filter_Order (15, odd, from 5 to the highest filter order of
//   sdk/block_limits.h; an even value is raised by one, lowered at the
//   limit), the weighted point list (FileName, SaveToFile, LoadFromFile,
//   PointNumber, PointsList, PointDelete, PointName, PointAdd) and one weight
//   parameter per listed joint.
//
// A patch whose stored list does not match its stored count gets the list
// of its preset anew (an empty one for the custom preset); the count never
// takes a stored value that differs from the number of joints listed.
//
// Two skeletons whose time stamps do not advance would give infinite
// speeds: the later one is skipped with a Debug message. A failed energy
// computation stops the execution; a negative energy (negative weights) is a
// value like any other.
#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "catalogs/gesture/expressivity_space/weighted_point_list.h"
#include "catalogs/gesture/gesture_block.h"
#include "catalogs/gesture/library/polynomial_filter.h"
#include "kernel/patch/counted.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ITimeSeries.h"

namespace Qev {

class CGestureSegmenter final : public CGestureProcessingBlock {
public:
    explicit CGestureSegmenter(const OBJECT_CREATIONCTX* context);

    static constexpr double kDefaultFiringThreshold = 0.1;
    static constexpr double kDefaultNoiseThreshold = 0.5;
    static constexpr std::int32_t kDefaultFilterOrder = 15;
    static constexpr std::int32_t kSmallestFilterOrder = 5;
    static constexpr std::int32_t kInitialPointCount = 15;
    static constexpr int kEnergySamples = 10;
    static constexpr std::size_t kSpeedHistory = 10;    // N1
    static constexpr std::size_t kVarianceHistory = 5;  // N2
    static constexpr double kSeriesRange = 1e12;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnStart() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    // The kinetic energy of the listed joints; false (with the error posted)
    // when it cannot be computed.
    bool ComputeKineticEnergy(double dt, double& energy);
    std::map<std::string, double> ComputeJointSpeeds(double dt);
    // The velocity of a listed joint between the previous skeleton and the
    // input; false when either lacks it as a 3D point.
    bool Velocity(const std::string& label, double dt, double v[3]);
    bool IsBelowNoiseThreshold(const std::map<std::string, double>& speeds);
    void KeepPreviousSkeleton(TIME time);

    gesture::CWeightedPointList m_list;
    IDouble* m_firingThreshold = nullptr;
    IDouble* m_noiseThreshold = nullptr;
    IInt* m_filterOrder = nullptr;

    ILabelledSet* m_input = nullptr;
    IBool* m_gesturingOutput = nullptr;
    IDatatype* m_startOutput = nullptr;
    IDatatype* m_endOutput = nullptr;
    IDouble* m_energyOutput = nullptr;

    struct Point {
        double x, y, z;
    };
    std::map<std::string, Point> m_previous;
    TIME m_previousTime = 0;
    bool m_havePrevious = false;
    std::map<std::string, std::deque<double>> m_speeds;
    std::map<std::string, std::deque<double>> m_variances;

    counted<IDatatype> m_energyData;
    counted<IDatatype> m_filterData;
    IStaticTimeSeries* m_energyHistory = nullptr;
    IStaticTimeSeries* m_filterSeries = nullptr;
    int m_energyCount = 0;
    CPolynomialFilter m_filter;
    bool m_gesturing = false;
};

}  // namespace Qev
