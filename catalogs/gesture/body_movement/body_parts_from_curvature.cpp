#include "catalogs/gesture/body_movement/body_parts_from_curvature.h"

#include <algorithm>

#include "catalogs/gesture/body_movement/contour_measures.h"
#include "catalogs/gesture/datatypes/point_list_forms.h"
#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

constexpr const char* kInput = "input";
constexpr const char* kContour = "input_contours";
constexpr const char* kMinima = "output_min";
constexpr const char* kMaxima = "output_max";
constexpr const char* kDistance = "minimum_distance";



}  // namespace

CBodyPartsFromCurvature::CBodyPartsFromCurvature(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({kInput});
}



void CBodyPartsFromCurvature::InitSignature()
{
    RegisterInput(pin_info(kInput).name("InputList").description("Input list").required(true)
                      .type_catalog_id("kernel").type_class_id("list"));
    RegisterInput(pin_info(kContour).name("InputContour").description("Input contour").required(true)
                      .type_catalog_id("QevGP").type_class_id("DoubleGraphicContour"));
    RegisterOutput(pin_info(kMinima).name("Minimums").description("Geometric labelled set of minimum values.")
                       .type_catalog_id("base").type_class_id("geometric_labelled_set_2d_double"));
    RegisterOutput(pin_info(kMaxima).name("Maximums").description("Geometric labelled set of maximum values.")
                       .type_catalog_id("base").type_class_id("geometric_labelled_set_2d_double"));
    m_distance = RegisterIntParameter(
        pin_info(kDistance).name("MinimumDistance")
            .description("The value of this parameter is the minimum percetage area of the blob according to the "
                         "entire image area.If the area of the blob is greather then this parameter, then the blos "
                         "is insert in the output list.If the value of the parameter is 0, all blobs are inserted.")
            .design_time(true).run_time(true),
        kDefaultMinimumDistance);
}

void CBodyPartsFromCurvature::CheckSignature()
{
    GetInputSignature(kInput);
    GetInputSignature(kContour);
    GetOutputSignature(kMinima);
    GetOutputSignature(kMaxima);
    m_distance = GetParameterDatatype<IInt>(kDistance);
}

bool CBodyPartsFromCurvature::OnInit()
{
    try {
        m_input = GetInputDatatype<IList>(kInput);
        m_contour = GetInputDatatype<IDoubleGraphicContour2D>(kContour);
        m_minima = GetOutputDatatype<ILabelledSet>(kMinima);
        m_maxima = GetOutputDatatype<ILabelledSet>(kMaxima);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return false;
}

bool CBodyPartsFromCurvature::OnExecute()
{
    try {
        m_minima->Clear();
        m_maxima->Clear();
        std::vector<double> values;
        values.reserve(std::size_t(std::max(m_input->GetCount(), 0)));
        {
            counted<IList::iterator> item(m_input->Begin());
            const counted<IList::iterator> end(m_input->End());
            for (; !item->IsEqual(end.get()); item->Next())
                values.push_back(interface_cast<IDouble>(item->Get())->GetValue());
        }
        const std::vector<contour_measures::BodyPart> parts = contour_measures::BodyParts(values, m_distance->GetValue());
        if (!parts.empty()) {
            const counted<IGraphicPoint2DDouble> read =
                point_list_forms::NewPointDatatype<IGraphicPoint2DDouble>(GetKernelServices(),
                                                                          "graphic_point_2d_double");
            const counted<IPoint2DDouble> point =
                point_list_forms::NewPointDatatype<IPoint2DDouble>(GetKernelServices(), "point_2d_double");
            for (const contour_measures::BodyPart& part : parts) {
                m_contour->GetPoint(std::uint32_t(part.position), read.get());
                point->SetPoint(read->GetX(), read->GetY());
                counted<ILabelledSet::iterator_type>(
                    (part.minimum ? m_minima : m_maxima)->AddItem(part.label.c_str(), point.get()));
            }
        }
        Stamp(m_minima);
        Stamp(m_maxima);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return false;
}

void CBodyPartsFromCurvature::OnDone()
{
    m_input = nullptr;
    m_contour = nullptr;
    m_minima = m_maxima = nullptr;
}

}  // namespace Qev
