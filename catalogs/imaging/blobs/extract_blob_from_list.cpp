#include "catalogs/imaging/blobs/extract_blob_from_list.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "qev/IGeometric2D.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_list";
constexpr const char* kOutputID = "output_blob";
constexpr const char* kTypeID = "type";
constexpr const char* kMinmaxID = "minmax";
constexpr const char* kDomainID = "domain_point";
constexpr const char* kPointID = "point";

}  // namespace

CExtractBlobFromList::CExtractBlobFromList(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    ActivateOn({kInputID});
}

void CExtractBlobFromList::InitSignature()
{
    RegisterKernelInput(pin_info(kInputID).name("input list").description("list of blob"), "list");
    RegisterOutput(pin_info(kOutputID).name("output blob").description("blob extracted from the input list").blob2d_type());
    pin_info type(kTypeID);
    type.name("extraction type").description("specifies the feature used by the algorithm to extract the blob");
    type.combo({"Area", "Height", "Width", "Contraction index", "Distance from point"}, true, true);
    m_type = RegisterIntParameter(type, kArea);
    pin_info minmax(kMinmaxID);
    minmax.name("min max").description(
        "specifies if the algorithm must extract the blob with greather or smaller selected features");
    minmax.combo({"Max", "Min"}, true, true);
    m_minmax = RegisterIntParameter(minmax, kMax);
    m_pointDeclared = false;
}

void CExtractBlobFromList::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kOutputID);
    m_type = GetParameterDatatype<IInt>(kTypeID);
    m_minmax = GetParameterDatatype<IInt>(kMinmaxID);
    if (m_type->GetValue() == kDistance) {
        const std::int32_t domain = GetParameterDatatype<IInt>(kDomainID)->GetValue();
        if (domain == kDouble)
            GetParameterDatatype<IPoint2DDouble>(kPointID);
        else
            GetParameterDatatype<IPoint2DInt>(kPointID);
        m_pointDeclared = true;
    } else {
        m_pointDeclared = false;
    }
}

void CExtractBlobFromList::DeclarePoint(std::int32_t domain)
{
    pin_info point(kPointID);
    point.name("point").description(
        "enabled only if 'extraction type' parameter is set to 'distance from point' value.");
    if (domain == kDouble) {
        RegisterParameter(point.point_2d_double_type());
        auto* value = GetParameterDatatype<IPoint2DDouble>(kPointID);
        value->SetX(0.0);
        value->SetY(0.0);
    } else {
        RegisterParameter(point.point_2d_int_type());
        auto* value = GetParameterDatatype<IPoint2DInt>(kPointID);
        value->SetX(0);
        value->SetY(0);
    }
}

void CExtractBlobFromList::OnChangedParameter(const std::string& id)
{
    if (id == kTypeID) {
        IInt* type = FindParameterDatatype<IInt>(kTypeID);
        if (type && type->GetValue() == kDistance) {
            if (!m_pointDeclared) {
                pin_info domain(kDomainID);
                domain.name("domain_point")
                    .description("enabled only if 'extraction type' parameter is set to 'distance from point' value. "
                                 "It specifies the domain of the point")
                    .run_time(false);
                domain.combo({"Int", "Double"}, true, true);
                RegisterIntParameter(domain, kInt);
                DeclarePoint(kInt);
                m_pointDeclared = true;
            }
        } else if (m_pointDeclared) {
            RemoveParameter(kPointID);
            RemoveParameter(kDomainID);
            m_pointDeclared = false;
        }
        FireSignatureChanged();
    } else if (id == kDomainID) {
        IInt* domain = FindParameterDatatype<IInt>(kDomainID);
        if (!domain)
            return;
        RemoveParameter(kPointID);
        DeclarePoint(domain->GetValue());
        FireSignatureChanged();
    }
}

bool CExtractBlobFromList::OnInit()
{
    try {
        m_list = GetInputDatatype<IList>(kInputID);
        auto* info = interface_cast<IListInitInfo>(static_cast<IDatatype*>(m_list)->GetInitInfo());
        if (std::string(info->GetCatalogID()) != "base" || std::string(info->GetClassID()) != "blob2d")
            throw std::runtime_error("Invalid contained datatype");
        m_output = GetOutputDatatype<IBlob2D>(kOutputID);
        m_output->Done();
        m_output->Init(info->GetInitInfo());
        m_bestMax = 0.0;
        m_bestMin = 1.0;
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

double CExtractBlobFromList::MinimumStart(std::int32_t type, std::int32_t width, std::int32_t height)
{
    switch (type) {
    case kArea: return 1.0;
    case kHeight: return height;
    case kWidth: return width;
    default: return std::sqrt(double(width) * width + double(height) * height);
    }
}

double CExtractBlobFromList::FeatureOf(IBlob2D& blob, std::int32_t type, std::int32_t domain)
{
    switch (type) {
    case kArea: {
        double area = 0;
        interface_cast<IShape2DDouble>(&blob)->GetArea(&area);
        return area;
    }
    case kHeight: return blob.GetHeight();
    case kWidth: return blob.GetWidth();
    case kContraction: return blob.GetContractionIndex();
    default: break;
    }
    if (domain == kDouble) {
        const auto* point = GetParameterDatatype<IPoint2DDouble>(kPointID);
        double cx = 0, cy = 0;
        blob.GetCentroidNormalized(&cx, &cy);
        const double dx = point->GetX() - cx, dy = point->GetY() - cy;
        return std::sqrt(dx * dx + dy * dy);
    }
    const auto* point = GetParameterDatatype<IPoint2DInt>(kPointID);
    std::int32_t cx = 0, cy = 0;
    blob.GetCentroid(&cx, &cy);
    const double dx = std::abs(point->GetX() - cx), dy = std::abs(point->GetY() - cy);
    return std::trunc(std::sqrt(dx * dx + dy * dy));
}

bool CExtractBlobFromList::OnExecute()
{
    try {
        if (m_list->IsEmpty())
            return true;
        const std::int32_t type = m_type->GetValue();
        const bool max = m_minmax->GetValue() == kMax;
        std::int32_t domain = kInt;
        if (type == kDistance)
            domain = GetParameterDatatype<IInt>(kDomainID)->GetValue();
        std::int32_t width = 0, height = 0;
        interface_cast<IBlob2D>(m_list->Front())->GetImageSize(&width, &height);
        m_bestMax = 0.0;
        m_bestMin = MinimumStart(type, width, height);
        if (type >= kArea && type < kFeatures) {
            const counted<IList::iterator> at(m_list->Begin());
            const counted<IList::iterator> end(m_list->End());
            for (; !at->IsEqual(end.get()); at->Next()) {
                IBlob2D* blob = interface_cast<IBlob2D>(at->Get());
                const double feature = FeatureOf(*blob, type, domain);
                if (max ? feature > m_bestMax : m_bestMin > feature) {
                    (max ? m_bestMax : m_bestMin) = feature;
                    m_output->CopyFrom(blob);
                }
            }
        }
        Stamp(m_output);
        return true;
    } catch (const IException& e) {
        NotifyError("%s", e.GetDescription());
        return false;
    }
}

}  // namespace Qev
