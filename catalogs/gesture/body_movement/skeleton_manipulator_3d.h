#pragma once
// SkeletonManipulator-3D ("SkeletonManipulator3D"): a manipulated copy of a
// body skeleton, a 3D labelled set of double points keyed by joint label. In
// this order, each when switched on: translation, scaling, rotation about a
// reference, projection on a coordinate plane. Labels are never added or
// removed, and no transformation carries over from one execution to the next.
//
// Input:  Input_skeleton (base base_geometric_labelled_set_3d_double; activates)
// Output: Output_Skeleton (the same class, or base geometric_labelled_set_2d_double
//         while "Project_On_2D_plane " is on)
// Parameters:
//   Reference_By (0 by label, 1 by point), Reference_Label ("torso"),
//   Reference_Point (3D point, disabled): the reference of the translation
//     "to" and of the rotation; a label missing from the skeleton skips both.
//   Skeleton_normalization (0 no, 1 to the shoulder width, 2 by a factor,
//     3 bone by bone), Normalize_To (1.0, at least 0; disabled), InputType
//     (the label preset of the bone-wise scaling; disabled):
//     "to" scales by Normalize_To over the shoulder distance, smoothed over the
//     last executions once ten have been seen; scaling is about the origin.
//   Skeleton_translation (0 no, 1 to, 2 by), Translate_To (3D point, disabled).
//   Skeleton_Rotation (0 no, 1 to, 2 by), Rotate_To (three angles in radians
//     about x, y and z, disabled): turns about y, then x, then z; "to" takes
//     away the angles the reference already has.
//   "Project_On_2D_plane " (design time; the id ends with a blank) and
//     Projection_Plane (0 XY, 1 YZ, 2 XZ; enabled with the projection).
//
// Two shoulders at one place, or a bone of length 0 in the bone-wise scaling,
// would divide by 0: that scaling step is skipped and one Debug message per
// run says so.
//
// While the input keeps its labels and item classes from one execution to
// the next, its points are copied onto the working set's own points and the
// operations go to those points directly: an execution then allocates
// nothing. When every joint is a point and no bone-wise scaling is asked,
// the coordinates and angles are read once, transformed in the block (the
// rotation as one matrix) and written back once. Any other input (or a
// working set whose items a reader took over) is copied whole. Sets that
// tell their items version and give their points in bulk are read and
// written in one call each: while a set's version stays, its labels and
// item classes are not compared again.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/gesture/gesture_block.h"
#include "catalogs/gesture/library/polynomial_filter.h"
#include "kernel/patch/counted.h"
#include "qev/IGeometric3D.h"
#include "qev/ILabelledSet.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

namespace gesture {

// A joint of the manipulator's working set with the faces its operations
// use, taken once while the set keeps the same items.
struct WorkingJoint {
    const char* label;  // owned by the working set
    IDatatype* item;
    const IObjectClass* itemClass;
    I3DTranslate_T<double>* translate;
    I3DScale* scale;
    I3DRotate* rotate;
    IGeometricPoint3DDouble* point;  // null for an item that is no point
};

// The faces an input item was read through, kept while the input holds the
// same item of the same class at that place.
struct InputJoint {
    const IDatatype* item = nullptr;
    const IObjectClass* itemClass = nullptr;
    IGeometricPoint3DDouble* point = nullptr;
    I3DRotate* rotate = nullptr;
};

}  // namespace gesture

class C3DSkeletonManipulator final : public CGestureProcessingBlock {
public:
    explicit C3DSkeletonManipulator(const OBJECT_CREATIONCTX* context);

    enum EReference : std::int32_t { kByLabel = 0, kByPoint = 1 };
    enum EScaling : std::int32_t { kNoScaling = 0, kScaleTo = 1, kScaleBy = 2, kAdvancedScaling = 3 };
    enum ETranslation : std::int32_t { kNoTranslation = 0, kTranslationTo = 1, kTranslationBy = 2 };
    enum ERotation : std::int32_t { kNoRotation = 0, kRotationTo = 1, kRotationBy = 2 };
    enum EPlane : std::int32_t { kPlaneXY = 0, kPlaneYZ = 1, kPlaneXZ = 2 };

    static constexpr const char* kDefaultReferenceLabel = "torso";
    static constexpr double kDefaultScale = 1.0;
    // The smoothing of the shoulder-width factor: the last ten factors, a
    // window of 25 evaluated 13 samples back, block mode.
    static constexpr int kScaleSamples = 10;
    static constexpr int kScaleWindow = 25;
    static constexpr int kScaleDelay = 13;
    static constexpr double kScaleRange = 1e12;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void NormalizeOpenNiSkeleton();
    void NormalizeMicrosoftSdkSkeleton();
    void Normalize(std::int32_t preset);
    void ScaleToShoulderWidth();
    // The reference's position and its accumulated angles; false when the
    // reference label is missing from the working set.
    bool Reference(double position[3], double angles[3]);
    // The input's joints into the working set: point by point while both
    // hold the same labels with items of the same classes, else as a copy of
    // the whole set (and the working joints taken again).
    void CopyInput();
    void TakeWorkingJoints();
    // The input's points and angles into m_xyz and m_angles while it holds
    // the working joints' labels with points of the same classes.
    bool ReadInputPoints();
    // m_xyz and m_angles onto the working joints (made again from the input
    // when the working set no longer holds them).
    void WritePoints();
    void WritePoint(std::size_t k);
    // The working joint of the label, or -1.
    std::ptrdiff_t JointIndex(const char* label) const;
    void TranslateAll(double dx, double dy, double dz);
    void ScaleAll(double factor);
    void RotateAll(int axis, double angle);
    // Turns about y, then x, then z by the angles, about the centre.
    void RotateAbout(const double centre[3], const double turn[3]);

    IInt* m_referenceBy = nullptr;
    IString* m_referenceLabel = nullptr;
    IGeometricPoint3DDouble* m_referencePoint = nullptr;
    IInt* m_normalization = nullptr;
    IInt* m_inputType = nullptr;
    IDouble* m_normalizeTo = nullptr;
    IInt* m_translation = nullptr;
    IGeometricPoint3DDouble* m_translateTo = nullptr;
    IInt* m_rotation = nullptr;
    IGeometricPoint3DDouble* m_rotateTo = nullptr;
    IBool* m_project = nullptr;
    IInt* m_projectionPlane = nullptr;

    ILabelledSet* m_input = nullptr;
    // The bulk faces of the input and of the working set (null where the
    // set has none), and the items versions at which the input was seen to
    // match the working joints and the working joints were taken (0: none).
    const ILabelledItemArrays* m_inputArrays = nullptr;
    const I3DPointArrayDouble* m_inputPoints = nullptr;
    const ILabelledItemArrays* m_workingArrays = nullptr;
    I3DPointArrayDouble* m_workingPoints = nullptr;
    std::uint64_t m_inputVersion = 0;
    std::uint64_t m_workingVersion = 0;
    ILabelledSet* m_output3D = nullptr;
    ILabelledSet* m_output2D = nullptr;
    // What Execute fills and transforms: the 3D output, or while projecting
    // a set of the input's class that the block owns.
    ILabelledSet* m_working = nullptr;
    counted<IDatatype> m_privateWorking;
    // The working set's joints in label order; valid while m_jointsReady
    // (every item has the 3D faces and the set still holds those items).
    std::vector<gesture::WorkingJoint> m_joints;
    bool m_jointsReady = false;
    // Every working joint is a point (set with the joints).
    bool m_allPoints = false;
    std::ptrdiff_t m_leftShoulder = -1;
    std::ptrdiff_t m_rightShoulder = -1;
    // The working joints' labels as they were taken: the input is compared
    // with these before the working set is seen to still hold its joints.
    std::vector<std::string> m_jointLabels;
    std::vector<gesture::InputJoint> m_inputJoints;
    // This execution works on m_xyz and m_angles (one per working joint).
    bool m_inCoordinates = false;
    std::vector<std::array<double, 3>> m_xyz;
    std::vector<std::array<double, 3>> m_angles;
    // The reference label's joint, for m_referenceIndexLabel.
    std::string m_referenceIndexLabel;
    std::ptrdiff_t m_referenceIndex = -1;
    bool m_referenceIndexReady = false;
    // The rotation matrix of the last turns.
    std::array<double, 3> m_turn{std::nan(""), std::nan(""), std::nan("")};
    std::array<std::array<double, 3>, 3> m_turnMatrix{};

    counted<IDatatype> m_scaleBuffer;
    IStaticTimeSeries* m_scaleSeries = nullptr;
    int m_fillCount = 0;
    CPolynomialFilter m_filter;

    bool m_zeroShouldersTold = false;
    bool m_zeroBoneTold = false;
};

}  // namespace Qev
