#include "catalogs/imaging/body/centroids_to_lines.h"

#include <cstring>

#include "qev/IPoint2DDouble.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_blob";
constexpr const char* kOutputID = "output_list";
constexpr const char* kDrawTypeID = "draw_type";
constexpr const char* kCog = "cog";

// The skeleton's lines, in the order they are inserted: label, first point,
// second point.
struct Bone {
    const char* label;
    const char* from;
    const char* to;
};
constexpr Bone kBones[] = {
    {"cog_head", "cog", "head"},
    {"cog_left_knee", "cog", "left_knee"},
    {"cog_right_knee", "cog", "right_knee"},
    {"left_knee_left_foot", "left_knee", "left_foot"},
    {"right_knee_right_foot", "right_knee", "right_foot"},
    {"right_shoulder_left_shoulder", "right_shoulder", "left_shoulder"},
    {"left_elbow_left_shoulder", "left_elbow", "left_shoulder"},
    {"right_elbow_right_shoulder", "right_elbow", "right_shoulder"},
    {"left_elbow_left_forearm", "left_elbow", "left_forearm"},
    {"right_elbow_right_forearm", "right_elbow", "right_forearm"},
    {"left_hand_left_forearm", "left_hand", "left_forearm"},
    {"right_hand_right_forearm", "right_hand", "right_forearm"},
};

// The 2D double point under the label, null when the set has none there.
IPoint2DDouble* PointOf(ILabelledSet* set, const char* label)
{
    if (!set->Contains(label))
        return nullptr;
    return dynamic_cast<IPoint2DDouble*>(set->GetItem(label));
}

}  // namespace

CCentroidsToLines::CCentroidsToLines(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInputID});
}

void CCentroidsToLines::InitSignature()
{
    RegisterInput(pin_info(kInputID)
                      .name("Input Blob")
                      .description("Input silhouette of the image.")
                      .type_catalog_id("base")
                      .type_class_id("geometric_labelled_set_2d_double"));
    RegisterOutput(pin_info(kOutputID)
                       .name("OutputLabelledSet")
                       .description("OutputLabelledSet")
                       .type_catalog_id("base")
                       .type_class_id("graphic_labeled_set_2d_double"));
    pin_info drawType(kDrawTypeID);
    drawType.name("Drawing mode")
        .description("Specify wheter to use Central or Hierarchical drawing mode. In Central mode, all joints are "
                     "connected to the central one, whereas in Hierarchical mode the points are connected to form a "
                     "sort of human skeleton");
    drawType.combo({"Central", "Hierarchical"}, true, true);
    m_drawType = RegisterIntParameter(drawType, kCentral);
}

void CCentroidsToLines::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
    m_drawType = GetParameterDatatype<IInt>(kDrawTypeID);
}

bool CCentroidsToLines::OnInit()
{
    m_input = GetInputDatatype<ILabelledSet>(kInputID);
    m_output = GetOutputDatatype<ILabelledSet>(kOutputID);
    m_line = NewDatatype<IGraphicLine2DDouble>("base", "graphic_line_2d_double");
    m_drawType = GetParameterDatatype<IInt>(kDrawTypeID);
    return true;
}

void CCentroidsToLines::Add(const char* label, double x1, double y1, double x2, double y2)
{
    m_line->SetLine(x1, y1, x2, y2);
    counted<ILabelledSet::iterator_type>(m_output->AddItem(label, m_line.get()));
}

void CCentroidsToLines::DrawCentral()
{
    const IPoint2DDouble* cog = PointOf(m_input, kCog);
    if (!cog)
        return;
    const counted<ILabelledSet::iterator_type> at(m_input->Begin());
    const counted<ILabelledSet::iterator_type> end(m_input->End());
    for (; !at->IsEqual(end.get()); at->Next()) {
        if (std::strcmp(at->GetLabel(), kCog) == 0)
            continue;
        if (const auto* point = dynamic_cast<const IPoint2DDouble*>(at->Get()))
            Add(at->GetLabel(), point->GetX(), point->GetY(), cog->GetX(), cog->GetY());
    }
}

void CCentroidsToLines::DrawHierarchical()
{
    for (const Bone& bone : kBones) {
        const IPoint2DDouble* from = PointOf(m_input, bone.from);
        const IPoint2DDouble* to = from ? PointOf(m_input, bone.to) : nullptr;
        if (to)
            Add(bone.label, from->GetX(), from->GetY(), to->GetX(), to->GetY());
    }
}

bool CCentroidsToLines::OnExecute()
{
    m_output->Clear();
    if (GetParameterDatatype<IInt>(kDrawTypeID)->GetValue() == kCentral)
        DrawCentral();
    else
        DrawHierarchical();
    Stamp(m_output);
    return true;
}

void CCentroidsToLines::OnDone()
{
    m_line = counted<IGraphicLine2DDouble>();
    m_input = m_output = nullptr;
}

}  // namespace Qev
