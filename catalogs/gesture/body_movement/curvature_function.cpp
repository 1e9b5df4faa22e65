#include "catalogs/gesture/body_movement/curvature_function.h"


#include "catalogs/gesture/body_movement/contour_kinds.h"
#include "catalogs/gesture/body_movement/contour_measures.h"
#include "catalogs/gesture/datatypes/point_list_forms.h"
#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

constexpr const char* kInput = "input_contours";
constexpr const char* kOutput = "output_list";
constexpr const char* kInvalidDatatype = "Invalid contained datatype";


}  // namespace

CCurvature::CCurvature(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) { ActivateOn({kInput}); }


void CCurvature::InitSignature()
{
    RegisterInput(pin_info(kInput).name("InputContour").description("Input contour").required(true)
                      .type_catalog_id("kernel").type_class_id("generic_datatype"));
    RegisterOutput(pin_info(kOutput).name("Curvature").description("List of double that represents curvature values.")
                       .type_catalog_id("kernel").type_class_id("list"));
}

void CCurvature::CheckSignature()
{
    GetInputSignature(kInput);
    GetOutputSignature(kOutput);
}

bool CCurvature::OnInit()
{
    try {
        m_input = GetInputDatatype<IDatatype>(kInput);
        m_classID += contour_kinds::ClassIDOf(m_input);
        m_kind = contour_kinds::KindOf(m_classID);
        if (m_kind == contour_kinds::kUnknown) {
            NotifyError("%s", kInvalidDatatype);
            return false;
        }
        const counted<IListInitInfo> info = NewInitInfo<IListInitInfo>("kernel", "list");
        m_output = GetOutputDatatype<IList>(kOutput);
        info->SetCatalogID("kernel");
        info->SetClassID("double");
        m_output->Init(info.get());
        m_value = NewDatatype<IDouble>("kernel", "double");
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return false;
}

bool CCurvature::OnExecute()
{
    try {
        m_output->Clear();
        std::vector<contour_measures::Point> points;
        contour_kinds::Visit(m_input, m_kind, [&](auto& contour) {
            using Contour = std::remove_reference_t<decltype(contour)>;
            using PointI = typename contour_kinds::Traits<Contour>::Point;
            const counted<PointI> point =
                point_list_forms::NewPointDatatype<PointI>(GetKernelServices(), contour_kinds::Traits<Contour>::kPointClass);
            const std::int32_t n = contour.GetNumberOfPoints();
            points.reserve(std::size_t(n > 0 ? n : 0));
            for (std::int32_t i = 0; i < n; ++i) {
                contour.GetPoint(std::uint32_t(i), point.get());
                points.push_back({double(point->GetX()), double(point->GetY())});
            }
        });
        for (const double kappa : contour_measures::Curvature(points)) {
            m_value->SetValue(kappa);
            m_output->PushBack(m_value.get());
        }
        Stamp(m_output);
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
    }
    return true;
}

void CCurvature::OnDone()
{
    if (m_output)
        m_output->Clear();
    m_input = nullptr;
    m_output = nullptr;
    m_value.reset();
    m_classID.clear();
}

}  // namespace Qev
