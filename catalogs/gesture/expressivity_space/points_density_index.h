#pragma once
// PointsDensity3D: how spread out a labelled set of 3D points is (the joints
// of a skeleton: the index grows as the body expands). A centroid of the
// points, then one summary of the points' distances from it.
//
// Input:   InputGeometricLabelledSet (base base_geometric_labelled_set_3d_double;
//          activates); items of other classes are skipped
// Outputs: OutputPointsDensityIndex (kernel double while "Module", base
//          base_geometric_point_3d_double per axis while "Component"),
//          OutputCentroid (base base_geometric_point_3d_double)
// Parameters:
//   ParameterCentroidType (0 "Median", 1 "Mean"),
//   ParameterDistanceType (0 "Median", 1 "Mean", 2 "Max", 3 "Sum Of Lenghts"),
//   ParameterDistanceDim (0 "Component", 1 "Module"; design time; the output's
//     class follows it, the computation from the next Init).
//
// "Median" is the middle element of a list in the order the set yields the
// points (byte-wise label order), not of the sorted list: the element n / 2
// for odd n, the mean of the elements n / 2 - 1 and n / 2 for even n. A set
// without points writes neither output.
#include <cstdint>
#include <vector>

#include "catalogs/gesture/gesture_block.h"
#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {

class CPointsDensityIndex final : public CGestureProcessingBlock {
public:
    explicit CPointsDensityIndex(const OBJECT_CREATIONCTX* context);

    enum ECentroid : std::int32_t { kCentroidMedian = 0, kCentroidMean = 1 };
    enum EDistance : std::int32_t { kDistanceMedian = 0, kDistanceMean = 1, kDistanceMax = 2, kSumOfLengths = 3 };
    enum EDimension : std::int32_t { kComponent = 0, kModule = 1 };

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclareIndexOutput(bool component);
    double Centre(const std::vector<double>& values) const;
    double Summary(const std::vector<double>& distances) const;

    IInt* m_centroidType = nullptr;
    IInt* m_distanceType = nullptr;
    IInt* m_distanceDim = nullptr;

    ILabelledSet* m_input = nullptr;
    IGeometricPoint3DDouble* m_centroid = nullptr;
    IDouble* m_moduleIndex = nullptr;
    IGeometricPoint3DDouble* m_componentIndex = nullptr;
    std::vector<double> m_points[3];
    std::vector<double> m_distances[3];
};

}  // namespace Qev
