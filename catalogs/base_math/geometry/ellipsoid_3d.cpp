#include "catalogs/base_math/geometry/ellipsoid_3d.h"

#include "sdk/block_limits.h"

namespace Qev {

using namespace math;

CEllipsoid3D::CEllipsoid3D(const OBJECT_CREATIONCTX* context) : CGeometryBlock(context) { ActivateOn({}); }

void CEllipsoid3D::InitSignature()
{
    RegisterBaseInput(pin_info("input").name("Labelled Set 3D").description("A set of 3d points"),
                      "base_geometric_labelled_set_3d_double");
    RegisterOutput(pin_info("output")
                       .name("Ellipsoid 3d")
                       .description("The approximated minimum volume ellipsoid containing the input point set")
                       .type_catalog_id(kBase)
                       .type_class_id("base_geometric_ellipse_3d_double"));
    pin_info epsilon("epsilon");
    epsilon.name("Epsilon").description(
        "The approximation error. The smaller, the more precise the approximation is (but the slower the "
        "computation).");
    epsilon.double_domain(true).lower_bound(0.0, false);
    m_epsilon = RegisterDoubleParameter(epsilon, kDefaultEpsilon);
    pin_info iterations("max-iterations");
    iterations.name("Max iterations").description("The maximum number of iterations");
    // The passes of the fit over the points at each activation.
    iterations.int_domain(true).lower_bound(1, true);
    iterations.bounds(BOUNDED_REPETITION, limits::kMaxRepetitions);
    m_maxIterations = RegisterIntParameter(iterations, kDefaultMaxIterations);
}

void CEllipsoid3D::DoneSignature()
{
    m_epsilon = nullptr;
    m_maxIterations = nullptr;
}

void CEllipsoid3D::CheckSignature()
{
    GetInputSignature("input");
    GetOutputSignature("output");
    m_epsilon = GetParameterDatatype<IDouble>("epsilon");
    m_maxIterations = GetParameterDatatype<IInt>("max-iterations");
    SetActivatingInput("input", true);
}

bool CEllipsoid3D::OnInit()
{
    m_input.bind(GetInputDatatype<ILabelledSet>("input"));
    m_output.bind(GetOutputDatatype<IGeometricEllipse3DDouble>("output"));
    m_fit.Restart();
    return true;
}

bool CEllipsoid3D::OnExecute()
{
    const double epsilon = m_epsilon->GetValue();
    const std::int32_t maxIterations = m_maxIterations->GetValue();
    m_points.clear();
    counted<ILabelledSet::iterator_type> item(m_input->Begin());
    const counted<ILabelledSet::iterator_type> end(m_input->End());
    for (; !item->IsEqual(end.get()); item->Next())
        if (auto* point = dynamic_cast<IGeometricPoint3DDouble*>(item->Get()))
            m_points.push_back({point->GetX(), point->GetY(), point->GetZ()});
    if (m_points.empty()) {
        NotifyWarning("Ellipsoid3D: the input set holds no 3D point, there is no ellipsoid to fit.\n");
        return false;
    }
    m_fit.SetPoints(m_points);
    const Ellipsoid e = m_fit.Run(epsilon, maxIterations);
    m_output->SetEllipse(e.centre[0], e.centre[1], e.centre[2], e.radii[0], e.radii[1], e.radii[2]);
    auto* rotate = interface_cast<I3DRotate>(m_output.get());
    rotate->SetAngleX(e.angles[0]);
    rotate->SetAngleY(e.angles[1]);
    rotate->SetAngleZ(e.angles[2]);
    Stamp(m_output.get());
    return true;
}

void CEllipsoid3D::OnDone()
{
    m_input.reset();
    m_output.reset();
}

}  // namespace Qev
