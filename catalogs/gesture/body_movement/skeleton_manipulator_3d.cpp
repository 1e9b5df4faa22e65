#include "catalogs/gesture/body_movement/skeleton_manipulator_3d.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "catalogs/gesture/body_movement/silhouette_motion.h"
#include "catalogs/gesture/body_movement/skeleton_label_presets.h"
#include "catalogs/gesture/body_movement/skeleton_proportions.h"
#include "kernel/objects/exception_impl.h"
#include "qev/ITemporalData.h"

namespace Qev {

namespace {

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

pin_info Combo(const char* id, const char* name, const char* description, const std::vector<std::string>& items)
{
    pin_info info(id);
    info.name(name).description(description);
    info.combo(items, true, true);
    return info;
}

// The output as InitSignature declares it, and as the projection switch
// declares it again (its description then in lower case).
pin_info OutputInfo(bool projected, const char* description)
{
    return pin_info(kOutput).name("Output Skeleton").description(description).type_catalog_id("base")
        .type_class_id(projected ? kSet2DClass : kSet3DClass);
}

void Translate(ILabelledSet& set, double dx, double dy, double dz)
{
    CheckCastResult(dynamic_cast<I3DTranslate_T<double>*>(&set))->Translate(dx, dy, dz);
}

void Scale(ILabelledSet& set, double factor)
{
    CheckCastResult(dynamic_cast<I3DScale*>(&set))->Scale(factor, factor, factor);
}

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
        Combo(kReferenceBy, "Reference By",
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
        Combo(kNormalization, "Skeleton Scale", "Whether the block has to scale the skeleton coordinates or not ",
              {"No", "Scale To", "Scale By", "Advanced Scaling"}),
        kNoScaling);
    m_inputType = RegisterIntParameter(
        Combo(kInputType, "Input Type", "input type, a preset of kinect points can be selected",
              {"Use Kinect OpenNi labels", "Use Microsoft SDK labels", "Use custom defined labels"})
            .enabled(false),
        gesture::OpenNiLabels);
    pin_info scale(kNormalizeTo);
    scale.name("Scale Value").description("The value that will be used in the scale process").enabled(false);
    scale.double_domain(true).lower_bound(0.0, true);
    m_normalizeTo = RegisterDoubleParameter(scale, kDefaultScale);
    m_translation = RegisterIntParameter(Combo(kTranslation, "Skeleton Translation",
                                               "Whether the block has to translate the skeleton or not",
                                               {"No", "Translate To", "Translate By"}),
                                         kNoTranslation);
    m_translateTo = point(kTranslateTo, "Translation Value", "The point to which the skeleton will be translated");
    m_rotation = RegisterIntParameter(Combo(kRotation, "Skeleton Rotation",
                                            "Whether the block has to rotate the skeleton or not",
                                            {"No", "Rotate To", "Rotate By"}),
                                      kNoRotation);
    m_rotateTo = point(kRotateTo, "Rotation Value", "The orientation to which the skeleton will be rotated");
    m_project = RegisterBoolParameter(pin_info(kProject).name("Project On 2D plane ")
                                          .description("Wheter the skeleton has to be projected on a 2D plane or not")
                                          .run_time(false),
                                      false);
    m_projectionPlane = RegisterIntParameter(
        Combo(kProjectionPlane, "Projection Plane", "The plane on which the skeleton will be projected",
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
    if (!m_working->Contains(label))
        return false;
    IDatatype* joint = m_working->GetItem(label);
    CheckCastResult(dynamic_cast<IGeometricPoint3DDouble*>(joint))->GetPoint(position);
    CheckCastResult(dynamic_cast<I3DRotate*>(joint))->GetAngles(angles);
    return true;
}

void C3DSkeletonManipulator::ScaleToShoulderWidth()
{
    ILabelledSet& w = *m_working;
    if (!w.Contains(kLeftShoulder) || !w.Contains(kRightShoulder))
        return;
    double left[3], right[3];
    CheckCastResult(dynamic_cast<IGeometricPoint3DDouble*>(w.GetItem(kLeftShoulder)))->GetPoint(left);
    CheckCastResult(dynamic_cast<IGeometricPoint3DDouble*>(w.GetItem(kRightShoulder)))->GetPoint(right);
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
    Scale(w, applied);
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
        ILabelledSet& w = *m_working;
        w.CopyFrom(m_input);

        double reference[3], angles[3];
        switch (m_translation->GetValue()) {
        case kTranslationTo:
            if (Reference(reference, angles))
                Translate(w, m_translateTo->GetX() - reference[0], m_translateTo->GetY() - reference[1],
                          m_translateTo->GetZ() - reference[2]);
            break;
        case kTranslationBy:
            Translate(w, m_translateTo->GetX(), m_translateTo->GetY(), m_translateTo->GetZ());
            break;
        default:
            break;
        }

        switch (m_normalization->GetValue()) {
        case kScaleTo:
            ScaleToShoulderWidth();
            break;
        case kScaleBy:
            Scale(w, m_normalizeTo->GetValue());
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
            auto& rotate = *CheckCastResult(dynamic_cast<I3DRotate*>(&w));
            Translate(w, -reference[0], -reference[1], -reference[2]);
            rotate.RotateY(turn[1]);
            rotate.RotateX(turn[0]);
            rotate.RotateZ(turn[2]);
            Translate(w, reference[0], reference[1], reference[2]);
        }

        if (m_output2D) {
            // The plane's dropped axis: z for XY, x for YZ, y for XZ.
            static constexpr std::int32_t kDroppedAxis[] = {2, 0, 1};
            const std::int32_t plane = m_projectionPlane->GetValue();
            if (plane < kPlaneXY || plane > kPlaneXZ)
                return true;
            const counted<IDatatype> flat(
                CheckCastResult(dynamic_cast<I3DConversion2D*>(&w))->ConvertTo2D(kDroppedAxis[plane]));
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
}

}  // namespace Qev
