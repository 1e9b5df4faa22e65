#include "catalogs/gesture/body_movement/skeleton_manipulator_3d.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "catalogs/gesture/body_movement/silhouette_motion.h"
#include "catalogs/gesture/body_movement/skeleton_label_presets.h"
#include "catalogs/gesture/body_movement/skeleton_proportions.h"
#include "catalogs/gesture/labelled_items.h"
#include "kernel/objects/exception_impl.h"
#include "qev/ITemporalData.h"

namespace Qev {

namespace {

// The doubles of a list of triples, in their order (none for an empty list:
// a skeleton of no joints).
double* Flat(std::vector<std::array<double, 3>>& triples) { return triples.empty() ? nullptr : triples.front().data(); }

constexpr const char* kReferenceBy = "Reference_By";
constexpr const char* kReferenceLabel = "Reference_Label";
constexpr const char* kReferencePoint = "Reference_Point";
constexpr const char* kNormalization = "Skeleton_normalization";
constexpr const char* kInputType = "InputType";
constexpr const char* kNormalizeTo = "Normalize_To";
constexpr const char* kTranslation = "Skeleton_translation";
constexpr const char* kTranslateTo = "Translate_To";
constexpr const char* kRotation = "Skeleton_Rotation";
constexpr const char* kRotateTo = "Rotate_To";
constexpr const char* kProject = "Project_On_2D_plane ";
constexpr const char* kProjectionPlane = "Projection_Plane";
constexpr const char* kInput = "Input_skeleton";
constexpr const char* kOutput = "Output_Skeleton";

constexpr const char* kPointCatalog = "base";
constexpr const char* kPointClass = "base_geometric_point_3d_double";
constexpr const char* kSet3DClass = "base_geometric_labelled_set_3d_double";
constexpr const char* kSet2DClass = "geometric_labelled_set_2d_double";

constexpr const char* kLeftShoulder = "left_shoulder";
constexpr const char* kRightShoulder = "right_shoulder";

constexpr const char* kFilterFailed = "Skeleton Manipulator: error initializing the internal filter.\n";
constexpr const char* kZeroShoulders =
    "Skeleton Manipulator: the two shoulders are at the same place: the skeleton is not scaled to the shoulder "
    "width.\n";
constexpr const char* kZeroBone =
    "Skeleton Manipulator: a bone of length 0 has no direction: its joint keeps its position.\n";

// The output as InitSignature declares it, and as the projection switch
// declares it again (its description then in lower case).
pin_info OutputInfo(bool projected, const char* description)
{
    return pin_info(kOutput).name("Output Skeleton").description(description).type_catalog_id("base")
        .type_class_id(projected ? kSet2DClass : kSet3DClass);
}

// Whether a set still holds the joints taken from it, item for item.
class SameJoints final : public ILabelledCollectionConstVisitor<IDatatype> {
public:
    explicit SameJoints(const std::vector<gesture::WorkingJoint>& joints) : m_joints(joints) {}
    bool Visit(const char* label, IDatatype* item) override
    {
        if (m_count >= m_joints.size() || m_joints[m_count].item != item || m_joints[m_count].label != label)
            same = false;
        ++m_count;
        return same;
    }
    bool Complete() const { return same && m_count == m_joints.size(); }

private:
    const std::vector<gesture::WorkingJoint>& m_joints;
    std::size_t m_count = 0;
    bool same = true;
};

// Copies the input's items onto the working joints while labels and classes
// match, in label order.
class CopyOntoJoints final : public ILabelledCollectionConstVisitor<IDatatype> {
public:
    explicit CopyOntoJoints(const std::vector<gesture::WorkingJoint>& joints) : m_joints(joints) {}
    bool Visit(const char* label, IDatatype* item) override
    {
        if (!matches)
            return false;
        if (m_count >= m_joints.size() || item->GetClass() != m_joints[m_count].itemClass ||
            std::strcmp(label, m_joints[m_count].label) != 0) {
            matches = false;
            return false;
        }
        m_joints[m_count++].item->CopyFrom(item);
        return true;
    }
    bool Complete() const { return matches && m_count == m_joints.size(); }

private:
    const std::vector<gesture::WorkingJoint>& m_joints;
    std::size_t m_count = 0;
    bool matches = true;
};

// Takes every item of a set with its faces; `complete` turns false at an
// item without them.
class JointTaker final : public ILabelledCollectionConstVisitor<IDatatype> {
public:
    explicit JointTaker(std::vector<gesture::WorkingJoint>& joints) : m_joints(joints) {}
    bool Visit(const char* label, IDatatype* item) override
    {
        gesture::WorkingJoint joint{label,
                                    item,
                                    item ? item->GetClass() : nullptr,
                                    dynamic_cast<I3DTranslate_T<double>*>(item),
                                    dynamic_cast<I3DScale*>(item),
                                    dynamic_cast<I3DRotate*>(item),
                                    dynamic_cast<IGeometricPoint3DDouble*>(item)};
        if (!joint.translate || !joint.scale || !joint.rotate)
            complete = false;
        m_joints.push_back(joint);
        return true;
    }
    bool complete = true;

private:
    std::vector<gesture::WorkingJoint>& m_joints;
};

}  // namespace

C3DSkeletonManipulator::C3DSkeletonManipulator(const OBJECT_CREATIONCTX* context) : CGestureProcessingBlock(context)
{
    ActivateOn({kInput});
}

void C3DSkeletonManipulator::InitSignature()
{
    const auto point = [this](const char* id, const char* name, const char* description) {
        RegisterParameter(pin_info(id).name(name).description(description).type_catalog_id(kPointCatalog)
                              .type_class_id(kPointClass).enabled(false));
        IGeometricPoint3DDouble* value = GetParameterDatatype<IGeometricPoint3DDouble>(id);
        value->SetPoint(0.0, 0.0, 0.0);
        return value;
    };
    m_referenceBy = RegisterIntParameter(
        ComboInfo(kReferenceBy, "Reference By",
              "Whether the reference of the operations is a joint of the skeleton, by label, or a point",
              {"Reference By Label", "Reference By Point"}),
        kByLabel);
    m_referenceLabel = RegisterStringParameter(
        pin_info(kReferenceLabel).name("Reference Label")
            .description("The label of the point that will be taken as reference for the operations"),
        kDefaultReferenceLabel);
    m_referencePoint =
        point(kReferencePoint, "Reference Point", "The point that will be taken as reference for the operations");
    m_normalization = RegisterIntParameter(
        ComboInfo(kNormalization, "Skeleton Scale", "Whether the block has to scale the skeleton coordinates or not ",
              {"No", "Scale To", "Scale By", "Advanced Scaling"}),
        kNoScaling);
    m_inputType = RegisterIntParameter(
        ComboInfo(kInputType, "Input Type", "input type, a preset of kinect points can be selected",
              {"Use Kinect OpenNi labels", "Use Microsoft SDK labels", "Use custom defined labels"})
            .enabled(false),
        gesture::OpenNiLabels);
    pin_info scale(kNormalizeTo);
    scale.name("Scale Value").description("The value that will be used in the scale process").enabled(false);
    scale.double_domain(true).lower_bound(0.0, true);
    m_normalizeTo = RegisterDoubleParameter(scale, kDefaultScale);
    m_translation = RegisterIntParameter(ComboInfo(kTranslation, "Skeleton Translation",
                                               "Whether the block has to translate the skeleton or not",
                                               {"No", "Translate To", "Translate By"}),
                                         kNoTranslation);
    m_translateTo = point(kTranslateTo, "Translation Value", "The point to which the skeleton will be translated");
    m_rotation = RegisterIntParameter(ComboInfo(kRotation, "Skeleton Rotation",
                                            "Whether the block has to rotate the skeleton or not",
                                            {"No", "Rotate To", "Rotate By"}),
                                      kNoRotation);
    m_rotateTo = point(kRotateTo, "Rotation Value", "The orientation to which the skeleton will be rotated");
    m_project = RegisterBoolParameter(pin_info(kProject).name("Project On 2D plane ")
                                          .description("Wheter the skeleton has to be projected on a 2D plane or not")
                                          .run_time(false),
                                      false);
    m_projectionPlane = RegisterIntParameter(
        ComboInfo(kProjectionPlane, "Projection Plane", "The plane on which the skeleton will be projected",
              {"Project On XY Plane", "Project On YZ Plane", "Project On XZ Plane"})
            .enabled(false),
        kPlaneXY);
    RegisterInput(pin_info(kInput).name("Input skeleton")
                      .description("A geometric 3D labelled set containing a set of points")
                      .type_catalog_id("base").type_class_id(kSet3DClass).required(true));
    RegisterOutput(OutputInfo(false, "The mainpulated skeleton"));
}

void C3DSkeletonManipulator::CheckSignature()
{
    m_referenceBy = GetParameterDatatype<IInt>(kReferenceBy);
    m_referenceLabel = GetParameterDatatype<IString>(kReferenceLabel);
    m_referencePoint = GetParameterDatatype<IGeometricPoint3DDouble>(kReferencePoint);
    m_normalization = GetParameterDatatype<IInt>(kNormalization);
    m_inputType = GetParameterDatatype<IInt>(kInputType);
    m_normalizeTo = GetParameterDatatype<IDouble>(kNormalizeTo);
    m_translation = GetParameterDatatype<IInt>(kTranslation);
    m_translateTo = GetParameterDatatype<IGeometricPoint3DDouble>(kTranslateTo);
    m_rotation = GetParameterDatatype<IInt>(kRotation);
    m_rotateTo = GetParameterDatatype<IGeometricPoint3DDouble>(kRotateTo);
    m_project = GetParameterDatatype<IBool>(kProject);
    m_projectionPlane = GetParameterDatatype<IInt>(kProjectionPlane);
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
}

void C3DSkeletonManipulator::DoneSignature()
{
    m_referenceBy = nullptr;
    m_referenceLabel = nullptr;
    m_referencePoint = nullptr;
    m_normalization = nullptr;
    m_inputType = nullptr;
    m_normalizeTo = nullptr;
    m_translation = nullptr;
    m_translateTo = nullptr;
    m_rotation = nullptr;
    m_rotateTo = nullptr;
    m_project = nullptr;
    m_projectionPlane = nullptr;
}

void C3DSkeletonManipulator::OnChangedParameter(const std::string& id)
{
    try {
        if (id == kReferenceBy) {
            const bool byLabel = GetParameterDatatype<IInt>(kReferenceBy)->GetValue() == kByLabel;
            EnableParameter(kReferenceLabel, byLabel);
            EnableParameter(kReferencePoint, !byLabel);
        } else if (id == kNormalization) {
            const std::int32_t scaling = GetParameterDatatype<IInt>(kNormalization)->GetValue();
            EnableParameter(kNormalizeTo, scaling != kNoScaling);
            EnableParameter(kInputType, scaling == kAdvancedScaling);
        } else if (id == kTranslation) {
            EnableParameter(kTranslateTo, GetParameterDatatype<IInt>(kTranslation)->GetValue() != kNoTranslation);
        } else if (id == kRotation) {
            EnableParameter(kRotateTo, GetParameterDatatype<IInt>(kRotation)->GetValue() != kNoRotation);
        } else if (id == kProject) {
            const bool projected = GetParameterDatatype<IBool>(kProject)->GetValue();
            RegisterOutput(OutputInfo(projected, "the mainpulated skeleton"));
            GetParameterSignature(kProjectionPlane)->SetEnabled(projected);
            FireSignatureChanged();
        }
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
}

bool C3DSkeletonManipulator::OnInit()
{
    try {
        m_fillCount = 0;
        m_zeroShouldersTold = false;
        m_zeroBoneTold = false;
        m_input = m_output3D = m_output2D = nullptr;
        m_joints.clear();
        m_jointsReady = false;
        const counted<ITemporalDataInitInfo> info = NewInitInfo<ITemporalDataInitInfo>("base", "temporal_data");
        info->SetSamplesPerChannel(kScaleSamples);
        info->SetChannels(1);
        info->SetSamplingRate(1.0);
        info->SetRange(-kScaleRange, kScaleRange);
        const counted<IDatatype> buffer = NewDatatype<IDatatype>("base", "temporal_data");
        buffer->Init(info.get());
        m_scaleBuffer = buffer;
        m_scaleSeries = CheckCastResult(dynamic_cast<IStaticTimeSeries*>(buffer.get()));
        if (!m_filter.Setup(m_scaleSeries, kScaleWindow, kScaleDelay, false, 0)) {
            NotifyError("%s", kFilterFailed);
            return false;
        }
        m_input = GetInputDatatype<ILabelledSet>(kInput);
        m_inputArrays = dynamic_cast<const ILabelledItemArrays*>(m_input);
        m_inputPoints = dynamic_cast<const I3DPointArrayDouble*>(m_input);
        m_inputVersion = 0;
        if (m_project->GetValue()) {
            m_output2D = GetOutputDatatype<ILabelledSet>(kOutput);
            // The projection needs a 3D set to work in before it flattens it.
            counted<IDatatype> working = NewDatatypeLike(GetKernelServices(), m_input);
            m_working = CheckCastResult(dynamic_cast<ILabelledSet*>(working.get()));
            m_privateWorking = working;
        } else {
            m_output3D = GetOutputDatatype<ILabelledSet>(kOutput);
            m_working = m_output3D;
            m_privateWorking.reset();
        }
        m_workingArrays = dynamic_cast<const ILabelledItemArrays*>(m_working);
        m_workingPoints = dynamic_cast<I3DPointArrayDouble*>(m_working);
        m_workingVersion = 0;
        return true;
    } catch (const IException&) {
    } catch (const std::exception&) {
    }
    return false;
}

bool C3DSkeletonManipulator::Reference(double position[3], double angles[3])
{
    if (m_referenceBy->GetValue() == kByPoint) {
        m_referencePoint->GetPoint(position);
        CheckCastResult(dynamic_cast<I3DRotate*>(m_referencePoint))->GetAngles(angles);
        return true;
    }
    const char* label = m_referenceLabel->GetValue();
    if (m_inCoordinates) {
        if (!m_referenceIndexReady || m_referenceIndexLabel != label) {
            m_referenceIndexLabel = label;
            m_referenceIndex = JointIndex(label);
            m_referenceIndexReady = true;
        }
        if (m_referenceIndex < 0)
            return false;
        const auto k = static_cast<std::size_t>(m_referenceIndex);
        for (int axis = 0; axis < 3; ++axis) {
            position[axis] = m_xyz[k][axis];
            angles[axis] = m_angles[k][axis];
        }
        return true;
    }
    if (!m_working->Contains(label))
        return false;
    IDatatype* joint = m_working->GetItem(label);
    CheckCastResult(dynamic_cast<IGeometricPoint3DDouble*>(joint))->GetPoint(position);
    CheckCastResult(dynamic_cast<I3DRotate*>(joint))->GetAngles(angles);
    return true;
}

void C3DSkeletonManipulator::ScaleToShoulderWidth()
{
    double left[3], right[3];
    if (m_inCoordinates) {
        if (m_leftShoulder < 0 || m_rightShoulder < 0)
            return;
        for (int axis = 0; axis < 3; ++axis) {
            left[axis] = m_xyz[static_cast<std::size_t>(m_leftShoulder)][axis];
            right[axis] = m_xyz[static_cast<std::size_t>(m_rightShoulder)][axis];
        }
    } else {
        ILabelledSet& w = *m_working;
        if (!w.Contains(kLeftShoulder) || !w.Contains(kRightShoulder))
            return;
        CheckCastResult(dynamic_cast<IGeometricPoint3DDouble*>(w.GetItem(kLeftShoulder)))->GetPoint(left);
        CheckCastResult(dynamic_cast<IGeometricPoint3DDouble*>(w.GetItem(kRightShoulder)))->GetPoint(right);
    }
    const double distance = gesture::JointDistance(left, right);
    if (!(distance > 0.0) || !std::isfinite(distance)) {
        if (!m_zeroShouldersTold) {
            m_zeroShouldersTold = true;
            NotifyDebug("%s", kZeroShoulders);
        }
        return;
    }
    const double factor = m_normalizeTo->GetValue() / distance;
    double* samples = m_scaleSeries->GetChannelData(0);
    double applied = factor;
    if (m_fillCount < kScaleSamples) {
        samples[m_fillCount++] = factor;
    } else {
        std::memmove(samples, samples + 1, (kScaleSamples - 1) * sizeof(double));
        samples[kScaleSamples - 1] = factor;
        m_filter.Apply();
        applied = samples[kScaleSamples - 1];
    }
    ScaleAll(applied);
}

void C3DSkeletonManipulator::TakeWorkingJoints()
{
    m_joints.clear();
    m_workingVersion = m_workingArrays ? m_workingArrays->GetItemsVersion() : 0;
    m_inputVersion = 0;
    JointTaker taker(m_joints);
    m_working->Accept(&taker);
    m_jointsReady = taker.complete;
    m_allPoints = m_jointsReady;
    for (const gesture::WorkingJoint& joint : m_joints)
        m_allPoints = m_allPoints && joint.point;
    m_jointLabels.clear();
    for (const gesture::WorkingJoint& joint : m_joints)
        m_jointLabels.emplace_back(joint.label);
    m_inputJoints.assign(m_joints.size(), {});
    m_xyz.resize(m_joints.size());
    m_angles.resize(m_joints.size());
    m_leftShoulder = JointIndex(kLeftShoulder);
    m_rightShoulder = JointIndex(kRightShoulder);
    m_referenceIndexReady = false;
}

std::ptrdiff_t C3DSkeletonManipulator::JointIndex(const char* label) const
{
    for (std::size_t k = 0; k < m_jointLabels.size(); ++k)
        if (m_jointLabels[k] == label)
            return static_cast<std::ptrdiff_t>(k);
    return -1;
}

bool C3DSkeletonManipulator::ReadInputPoints()
{
    if (m_inputArrays && m_inputPoints && m_workingPoints) {
        const std::uint64_t version = m_inputArrays->GetItemsVersion();
        if (version != m_inputVersion) {
            // The input's labels and classes, compared with the working
            // joints' once for this version.
            IDatatype* const* items = nullptr;
            const char* const* labels = nullptr;
            const auto count = static_cast<std::size_t>(m_inputArrays->GetItemArrays(&items, &labels));
            if (count != m_joints.size())
                return false;
            for (std::size_t k = 0; k < count; ++k)
                if (!items[k] || items[k]->GetClass() != m_joints[k].itemClass ||
                    !gesture::SameLabel(labels[k], m_jointLabels[k].c_str()))
                    return false;
            m_inputVersion = version;
        }
        if (!m_joints.empty())
            m_inputPoints->GetPoints(Flat(m_xyz), Flat(m_angles), static_cast<std::int32_t>(m_joints.size()));
        return true;
    }
    std::size_t count = 0;
    bool matches = true;
    gesture::ForEachItem(*m_input, [&](const char* label, IDatatype* item) {
        if (!matches)
            return;
        const IObjectClass* itemClass = item ? item->GetClass() : nullptr;
        if (count >= m_joints.size() || !item || itemClass != m_joints[count].itemClass ||
            !gesture::SameLabel(label, m_jointLabels[count].c_str())) {
            matches = false;
            return;
        }
        gesture::InputJoint& in = m_inputJoints[count];
        if (in.item != item || in.itemClass != itemClass)
            in = {item, itemClass, dynamic_cast<IGeometricPoint3DDouble*>(item), dynamic_cast<I3DRotate*>(item)};
        if (!in.point || !in.rotate) {
            matches = false;
            return;
        }
        in.point->GetPoint(m_xyz[count].data());
        in.rotate->GetAngles(m_angles[count].data());
        ++count;
    });
    return matches && count == m_joints.size();
}

void C3DSkeletonManipulator::WritePoints()
{
    if (m_workingPoints && m_workingVersion != 0 && m_workingArrays->GetItemsVersion() == m_workingVersion) {
        if (!m_joints.empty())
            m_workingPoints->SetPoints(Flat(m_xyz), Flat(m_angles), static_cast<std::int32_t>(m_joints.size()));
        return;
    }
    // The working set is walked as it is written: a joint is written only
    // while the set still holds the working joints before it and that one.
    std::size_t count = 0;
    bool same = true;
    gesture::ForEachItem(*m_working, [&](const char* label, IDatatype* item) {
        if (!same)
            return;
        if (count >= m_joints.size() || m_joints[count].item != item || m_joints[count].label != label) {
            same = false;
            return;
        }
        WritePoint(count++);
    });
    if (same && count == m_joints.size())
        return;
    // Items taken over since the last execution: the working set made again
    // from the input, which has the working joints' labels and classes.
    const std::vector<std::array<double, 3>> xyz = m_xyz, angles = m_angles;
    m_working->CopyFrom(m_input);
    TakeWorkingJoints();
    if (!m_allPoints || m_joints.size() != xyz.size())
        throw CCastExceptionImpl();
    m_xyz = xyz;
    m_angles = angles;
    for (std::size_t k = 0; k < m_joints.size(); ++k)
        WritePoint(k);
}

void C3DSkeletonManipulator::WritePoint(std::size_t k)
{
    const gesture::WorkingJoint& joint = m_joints[k];
    const std::array<double, 3>& xyz = m_xyz[k];
    joint.point->SetPoint(xyz[0], xyz[1], xyz[2]);
    // Angles are written only where they differ from the joint's.
    double angles[3];
    joint.rotate->GetAngles(angles);
    const std::array<double, 3>& wanted = m_angles[k];
    if (angles[0] != wanted[0])
        joint.rotate->SetAngleX(wanted[0]);
    if (angles[1] != wanted[1])
        joint.rotate->SetAngleY(wanted[1]);
    if (angles[2] != wanted[2])
        joint.rotate->SetAngleZ(wanted[2]);
}

void C3DSkeletonManipulator::CopyInput()
{
    // The working set is not read in coordinates: whether it still holds
    // the working joints is seen as they are written.
    m_inCoordinates =
        m_jointsReady && m_allPoints && m_normalization->GetValue() != kAdvancedScaling && ReadInputPoints();
    if (m_inCoordinates)
        return;
    if (m_jointsReady) {
        SameJoints same(m_joints);
        m_working->Accept(&same);
        if (same.Complete()) {
            CopyOntoJoints copy(m_joints);
            m_input->Accept(&copy);
            if (copy.Complete())
                return;
        }
    }
    m_working->CopyFrom(m_input);
    TakeWorkingJoints();
}

// Each operation goes to every item of the working set, through the set's
// own face unless the joints' faces are at hand (the same result).
void C3DSkeletonManipulator::TranslateAll(double dx, double dy, double dz)
{
    if (m_inCoordinates) {
        for (std::array<double, 3>& p : m_xyz) {
            p[0] += dx;
            p[1] += dy;
            p[2] += dz;
        }
        return;
    }
    if (!m_jointsReady) {
        CheckCastResult(dynamic_cast<I3DTranslate_T<double>*>(m_working))->Translate(dx, dy, dz);
        return;
    }
    for (const gesture::WorkingJoint& joint : m_joints)
        joint.translate->Translate(dx, dy, dz);
}

void C3DSkeletonManipulator::ScaleAll(double factor)
{
    if (m_inCoordinates) {
        for (std::array<double, 3>& p : m_xyz)
            for (double& c : p)
                c *= factor;
        return;
    }
    if (!m_jointsReady) {
        CheckCastResult(dynamic_cast<I3DScale*>(m_working))->Scale(factor, factor, factor);
        return;
    }
    for (const gesture::WorkingJoint& joint : m_joints)
        joint.scale->Scale(factor, factor, factor);
}

void C3DSkeletonManipulator::RotateAll(int axis, double angle)
{
    I3DRotate* set = m_jointsReady ? nullptr : CheckCastResult(dynamic_cast<I3DRotate*>(m_working));
    const auto turn = [axis, angle](I3DRotate& face) {
        if (axis == 0)
            face.RotateX(angle);
        else if (axis == 1)
            face.RotateY(angle);
        else
            face.RotateZ(angle);
    };
    if (set) {
        turn(*set);
        return;
    }
    for (const gesture::WorkingJoint& joint : m_joints)
        turn(*joint.rotate);
}

void C3DSkeletonManipulator::RotateAbout(const double centre[3], const double turn[3])
{
    if (!m_inCoordinates) {
        TranslateAll(-centre[0], -centre[1], -centre[2]);
        RotateAll(1, turn[1]);
        RotateAll(0, turn[0]);
        RotateAll(2, turn[2]);
        TranslateAll(centre[0], centre[1], centre[2]);
        return;
    }
    // The three turns as one matrix, z x y, made once for every joint (and
    // kept while the turns stay).
    if (turn[0] != m_turn[0] || turn[1] != m_turn[1] || turn[2] != m_turn[2]) {
        const double cx = std::cos(turn[0]), sx = std::sin(turn[0]);
        const double cy = std::cos(turn[1]), sy = std::sin(turn[1]);
        const double cz = std::cos(turn[2]), sz = std::sin(turn[2]);
        m_turnMatrix = {{
            {cz * cy - sz * sx * sy, -sz * cx, cz * sy + sz * sx * cy},
            {sz * cy + cz * sx * sy, cz * cx, sz * sy - cz * sx * cy},
            {-cx * sy, sx, cx * cy},
        }};
        m_turn = {turn[0], turn[1], turn[2]};
    }
    const std::array<std::array<double, 3>, 3> m = m_turnMatrix;
    // Locals, which the stores into the joints cannot alias.
    const double c[3] = {centre[0], centre[1], centre[2]};
    const double t[3] = {turn[0], turn[1], turn[2]};
    std::array<double, 3>* xyz = m_xyz.data();
    std::array<double, 3>* angles = m_angles.data();
    for (std::size_t k = 0, n = m_xyz.size(); k < n; ++k) {
        std::array<double, 3>& p = xyz[k];
        const double x = p[0] - c[0], y = p[1] - c[1], z = p[2] - c[2];
        for (int row = 0; row < 3; ++row)
            p[row] = (m[row][0] * x + m[row][1] * y + m[row][2] * z) + c[row];
        for (int axis = 0; axis < 3; ++axis)
            angles[k][axis] += t[axis];
    }
}

void C3DSkeletonManipulator::Normalize(std::int32_t preset)
{
    if (gesture::NormaliseProportions(*m_working, preset, m_normalizeTo->GetValue()) > 0 && !m_zeroBoneTold) {
        m_zeroBoneTold = true;
        NotifyDebug("%s", kZeroBone);
    }
}

void C3DSkeletonManipulator::NormalizeOpenNiSkeleton() { Normalize(gesture::OpenNiLabels); }

void C3DSkeletonManipulator::NormalizeMicrosoftSdkSkeleton() { Normalize(gesture::MicrosoftSdkLabels); }

bool C3DSkeletonManipulator::OnExecute()
{
    try {
        CopyInput();

        double reference[3], angles[3];
        switch (m_translation->GetValue()) {
        case kTranslationTo:
            if (Reference(reference, angles))
                TranslateAll(m_translateTo->GetX() - reference[0], m_translateTo->GetY() - reference[1],
                             m_translateTo->GetZ() - reference[2]);
            break;
        case kTranslationBy:
            TranslateAll(m_translateTo->GetX(), m_translateTo->GetY(), m_translateTo->GetZ());
            break;
        default:
            break;
        }

        switch (m_normalization->GetValue()) {
        case kScaleTo:
            ScaleToShoulderWidth();
            break;
        case kScaleBy:
            ScaleAll(m_normalizeTo->GetValue());
            break;
        case kAdvancedScaling:
            if (m_inputType->GetValue() == gesture::OpenNiLabels)
                NormalizeOpenNiSkeleton();
            else if (m_inputType->GetValue() == gesture::MicrosoftSdkLabels)
                NormalizeMicrosoftSdkSkeleton();
            break;
        default:
            break;
        }

        const std::int32_t rotation = m_rotation->GetValue();
        if ((rotation == kRotationTo || rotation == kRotationBy) && Reference(reference, angles)) {
            double turn[3];
            m_rotateTo->GetPoint(turn);
            if (rotation == kRotationTo)
                for (int axis = 0; axis < 3; ++axis)
                    turn[axis] -= angles[axis];
            RotateAbout(reference, turn);
        }
        if (m_inCoordinates)
            WritePoints();

        if (m_output2D) {
            // The plane's dropped axis: z for XY, x for YZ, y for XZ.
            static constexpr std::int32_t kDroppedAxis[] = {2, 0, 1};
            const std::int32_t plane = m_projectionPlane->GetValue();
            if (plane < kPlaneXY || plane > kPlaneXZ)
                return true;
            const counted<IDatatype> flat(
                CheckCastResult(dynamic_cast<I3DConversion2D*>(m_working))->ConvertTo2D(kDroppedAxis[plane]));
            m_output2D->CopyFrom(flat.get());
            Stamp(m_output2D);
        } else {
            Stamp(m_output3D);
        }
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    } catch (const std::exception& e) {
        NotifyDebug("%s", e.what());
    }
    return true;
}

void C3DSkeletonManipulator::OnDone()
{
    m_input = nullptr;
    m_output3D = nullptr;
    m_output2D = nullptr;
    m_inputArrays = nullptr;
    m_inputPoints = nullptr;
    m_workingArrays = nullptr;
    m_workingPoints = nullptr;
}

}  // namespace Qev
