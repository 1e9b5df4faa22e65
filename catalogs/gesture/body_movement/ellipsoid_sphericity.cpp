#include "catalogs/gesture/body_movement/ellipsoid_sphericity.h"

#include <cmath>

#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

constexpr const char* kInput = "InputEllispoid";
constexpr const char* kOutput = "Sphericity";

}  // namespace

double EllipsoidSphericity(double a, double b, double c)
{
    using Block = CEllipsoidSphericityImpl;
    const double p = Block::kThomsenExponent;
    const double ap = std::pow(a, p), bp = std::pow(b, p), cp = std::pow(c, p);
    const double surface = Block::kFourPi * std::pow((ap * bp + ap * cp + bp * cp) / 3.0, 1.0 / p);
    const double volume = Block::kFourThirdsPi * a * b * c;
    return std::pow(Block::kPi, 1.0 / 3.0) * std::pow(6.0 * volume, 2.0 / 3.0) / surface;
}

CEllipsoidSphericityImpl::CEllipsoidSphericityImpl(const OBJECT_CREATIONCTX* context)
    : CGestureProcessingBlock(context)
{
    ActivateOn({kInput});
}

void CEllipsoidSphericityImpl::InitSignature()
{
    RegisterInput(pin_info(kInput).name("Ellipsoid").description("The input ellipsoid.").required(true)
                      .type_catalog_id("base").type_class_id("base_geometric_ellipse_3d_double"));
    RegisterOutput(pin_info(kOutput).name("Sphericity").description("The sphericity of the input ellipsoid.")
                       .double_type());
}

bool CEllipsoidSphericityImpl::OnInit()
{
    try {
        m_ellipsoid = GetInputDatatype<IGeometricEllipse3DDouble>(kInput);
        m_sphericity = GetOutputDatatype<IDouble>(kOutput);
        m_sphericity->Init(nullptr);
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return false;
}

bool CEllipsoidSphericityImpl::OnExecute()
{
    try {
        m_sphericity->SetValue(
            EllipsoidSphericity(m_ellipsoid->GetRadiusX(), m_ellipsoid->GetRadiusY(), m_ellipsoid->GetRadiusZ()));
        Stamp(m_sphericity);
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
    }
    return true;
}

void CEllipsoidSphericityImpl::OnDone()
{
    m_ellipsoid = nullptr;
    m_sphericity = nullptr;
}

}  // namespace Qev
