#include "catalogs/rgbd_common/create_skeleton_3d.h"

#include <vector>

#include "qev/IGeometric3D.h"
#include "qev/IShapes3D.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

namespace {

constexpr const char* kLayout = "skeletontypeeration";
constexpr const char* kInput = "inputmatrix";
constexpr const char* kSkeleton = "output_labelled_set_3d";
constexpr const char* kNames = "output_label_list";

constexpr const char* kShortVector =
    "CreateSkeleton3D: the %s layout needs %d values in the first row of the input matrix, which has %d: no "
    "skeleton is made.\n";

}  // namespace

const char* const CCreateSkeleton3D::kXsensNames[kXsensSegments] = {
    "PELVIS",          "L5",           "L3",              "T12",             "T8",
    "NECK",            "HEAD",         "RIGHT_SHOULDER",  "RIGHT_UPPER_ARM", "RIGHT_FOREARM",
    "RIGHT_HAND",      "LEFT_SHOULDER", "LEFT_UPPER_ARM", "LEFT_FOREARM",    "LEFT_HAND",
    "RIGHT_UPPER_LEG", "RIGHT_LOWER_LEG", "RIGHT_FOOT",   "RIGHT_TOE",       "LEFT_UPPER_LEG",
    "LEFT_LOWER_LEG",  "LEFT_FOOT",    "LEFT_TOE",        "PROP1",           "PROP2",
    "PROP3",           "PROP4",
};

// As the suit's software names them: "Right_Ankle" twice (8 and 9), so that
// the skeleton keeps the first and the list both.
const char* const CCreateSkeleton3D::kAnimazooNames[kAnimazooJoints] = {
    "Hip",             "Left_Upper_Leg",  "Left_Lower_Leg",  "Left_Ankle",     "Left_Heel",
    "Left_Toe",        "Right_Upper_Leg", "Right_Lower_Leg", "Right_Ankle",    "Right_Ankle",
    "Right_Heel",      "Right_Toe",       "Lower_Spine",     "Upper_Spine",    "Left_Shoulder",
    "Left_Upper_Arm",  "Left_Lower_Arm",  "Left_Hand",       "Right_Shoulder", "Right_Upper_Arm",
    "Right_Lower_Arm", "Right_Hand",      "Right_Fingers",   "Neck",           "Head",
    "Crown",
};

CCreateSkeleton3D::CCreateSkeleton3D(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}

void CCreateSkeleton3D::InitSignature()
{
    RegisterInput(pin_info(kInput).name("Input Matrix")
                      .description("This matrix contains skeleton data stored as a row vector of positions and "
                                   "rotations.")
                      .double_matrix_type());
    pin_info layout(kLayout);
    layout.name("Vector type")
        .description("The input vector contains skeleton data according to different formats: Xsens, Animazoo.")
        .run_time(false);
    layout.combo(std::vector<std::string>{"Xsens", "Animazoo"}, true, true);
    m_layout = RegisterIntParameter(layout, kXsens);
    RegisterOutput(pin_info(kSkeleton).name("Output skeleton")
                       .description("This labelled set contains the skeleton joints'.")
                       .type_catalog_id("base").type_class_id("base_geometric_labelled_set_3d_double"));
    RegisterKernelOutput(pin_info(kNames).name("OutputLabelList").description("List of labels of geometric labelled "
                                                                               "set 3D."),
                         "list");
}

void CCreateSkeleton3D::CheckSignature()
{
    GetInputSignature(kInput);
    m_layout = GetParameterDatatype<IInt>(kLayout);
    GetOutputSignature(kSkeleton);
    GetOutputSignature(kNames);
}

bool CCreateSkeleton3D::OnInit()
{
    m_layout = GetParameterDatatype<IInt>(kLayout);
    m_input = GetInputDatatype<IMatrix<double>>(kInput);
    m_names = GetOutputDatatype<IList>(kNames);
    m_skeleton = GetOutputDatatype<ILabelledSet>(kSkeleton);
    counted<IListInitInfo> info = NewInitInfo<IListInitInfo>("kernel", "list");
    info->SetCatalogID("kernel");
    info->SetClassID("string");
    m_names->Init(info.get());
    return true;
}

void CCreateSkeleton3D::AddJoint(const char* name, double x, double y, double z, const double* angles)
{
    counted<IGeometricPoint3DDouble> point =
        NewDatatype<IGeometricPoint3DDouble>("base", "base_geometric_point_3d_double");
    point->SetPoint(x, y, z);
    if (angles) {
        I3DRotate& rotation = *interface_cast<I3DRotate>(point.get());
        rotation.SetAngleX(angles[0]);
        rotation.SetAngleY(angles[1]);
        rotation.SetAngleZ(angles[2]);
    }
    const counted<ILabelledSet::iterator_type> inserted(m_skeleton->Insert(name, point.get()));
    counted<IString> text = NewDatatype<IString>("kernel", "string");
    text->SetValue(name);
    m_names->PushBackRef(text.get());
}

bool CCreateSkeleton3D::OnExecute()
{
    const std::int32_t layout = m_layout->GetValue();
    const std::int32_t needed = layout == kXsens      ? kXsensSegments * kXsensValuesPerSegment
                                : layout == kAnimazoo ? 3 * kAnimazooJoints
                                                      : 0;
    const std::int32_t available = m_input->GetRows() > 0 ? m_input->GetCols() : 0;
    if (available < needed) {
        NotifyError(kShortVector, layout == kXsens ? "Xsens" : "Animazoo", needed, available);
        return true;
    }
    m_names->Clear();
    m_skeleton->Clear();
    const double* values = m_input->GetRowData(0);
    if (layout == kXsens) {
        for (std::int32_t k = 0; k < kXsensSegments; ++k) {
            const double* segment = values + kXsensValuesPerSegment * k;
            AddJoint(kXsensNames[k], segment[0], segment[1], segment[2], segment + 4);
        }
    } else if (layout == kAnimazoo) {
        for (std::int32_t i = 0; i < kAnimazooJoints; ++i)
            AddJoint(kAnimazooNames[i], values[i], values[i + kAnimazooJoints], values[i + 2 * kAnimazooJoints],
                     nullptr);
    }
    Stamp(m_skeleton);
    Stamp(m_names);
    return true;
}

}  // namespace Qev
