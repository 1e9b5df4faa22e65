#pragma once
// SymmetryIndex-3D ("SymmetrySkeleton3D"): how symmetric a body posture is.
// Each left/right joint couple of the couple list is compared axis by axis:
// per axis the ratio of the smaller to the larger magnitude of the two
// coordinates (weighted by the larger), relative to the reference joint.
//
// Input:  Input3DLabelledSet (base base_geometric_labelled_set_3d_double; activates)
// Output: SymmetryIndex (kernel double, or base base_geometric_point_3d_double
//         with one index per axis)
// Parameters:
//   IndexType (0 "Symmetry": the sides must mirror about x = 0 and agree on
//     y and z, else the ratio is 0; 1 "Symmetry/Asimmetry": no side test),
//   OutputType (0 overall, 1 per axis), AlgorithmType (0 Mean, 1 Min, 2 Max,
//     3 Weighted Mean), NormalizeSkeleton (true: compared joints brought to
//     unit distance from the reference first),
//   InputType (the label preset whose couples the list takes, 2 custom),
//   FileName, SaveToFile, LoadFromFile (the couple-list file: a regular file,
//     read without waiting on a FIFO; saved beside it and put in its place
//     once whole),
//   PointsNumber (read-only count), PointsList (the couples, one combo item
//     each: a saved patch keeps the list through these items), DeletePoint,
//     NewNameLeft, NewNameRight, AddPoint (editing the list),
//   ReferenceType (0 Label, 1 Barycenter, 2 Point) and ReferencePoint (the
//     reference joint's label while Label; absent, or a 3D point, otherwise;
//     only a label moves the skeleton).
//
// An empty list of ratios aggregates to 0.0. "Min" and "Max" pass over
// ratios that are not numbers (two zeros, a joint at the reference while
// normalising); "Mean" and "Weighted Mean" give not-a-number then.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/gesture/body_movement/joint_couples.h"
#include "catalogs/gesture/gesture_block.h"
#include "kernel/patch/counted.h"
#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

class C3DSymmetryIndex final : public CGestureProcessingBlock {
public:
    explicit C3DSymmetryIndex(const OBJECT_CREATIONCTX* context);

    enum EIndexType : std::int32_t { kSymmetry = 0, kSymmetryAsymmetry = 1 };
    enum EOutputType : std::int32_t { kOverall = 0, kComponents = 1 };
    enum EAlgorithm : std::int32_t { kMean = 0, kMin = 1, kMax = 2, kWeightedMean = 3 };
    enum EReferenceType : std::int32_t { kByLabel = 0, kByBarycenter = 1, kByPoint = 2 };

    // The start of "Min" (2^32 - 1) and of "Max".
    static constexpr double kMinStart = 4294967295.0;
    static constexpr double kMaxStart = 0.0;
    static constexpr const char* kDeclaredReference = "neck";

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void CacheParameters();
    void ApplyLabelPreset();
    void RegisterPointsList();
    // With `report`, a list that does not match Points Number is an error.
    bool ReadPointsList(bool report);
    bool AddJointCouple();
    bool DeleteJointCouple();
    bool LoadJointCouples();
    void SaveJointCouples();
    void DeclareReferencePoint(std::int32_t type);
    void DeclareOutput(bool components, const char* description);
    void ClearNameField(const char* id, IString*& field);
    double Aggregate(const std::vector<double>& ratios, const std::vector<double>& weights) const;

    IInt* m_indexType = nullptr;
    IInt* m_outputType = nullptr;
    IInt* m_algorithm = nullptr;
    IBool* m_normalize = nullptr;
    IInt* m_inputType = nullptr;
    IString* m_fileName = nullptr;
    IInt* m_pointsNumber = nullptr;
    IInt* m_pointsList = nullptr;
    IString* m_newNameLeft = nullptr;
    IString* m_newNameRight = nullptr;
    IInt* m_referenceType = nullptr;
    IString* m_referencePoint = nullptr;  // null unless ReferenceType is Label

    gesture::JointCouples m_couples;

    ILabelledSet* m_input = nullptr;
    IDouble* m_outputIndex = nullptr;
    IGeometricPoint3DDouble* m_outputComponents = nullptr;
    counted<IDatatype> m_workingDatatype;
    ILabelledSet* m_working = nullptr;
    std::vector<double> m_ratios[3];
    std::vector<double> m_weights[3];
    std::vector<double> m_allRatios;
    std::vector<double> m_allWeights;
};

}  // namespace Qev
