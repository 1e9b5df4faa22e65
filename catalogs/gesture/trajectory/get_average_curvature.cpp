#include "catalogs/gesture/trajectory/get_average_curvature.h"

#include <string>

#include "catalogs/gesture/library/vtk_messages.h"
#include "catalogs/gesture/module_log_lease.h"
#include "kernel/objects/pin_info.h"

namespace Qev {

using gesture::KernelLogLease;

CGetAverageCurvatureImpl::CGetAverageCurvatureImpl(const OBJECT_CREATIONCTX* context) : CTrajectoryBlock(context)
{
    KernelLogLease::Take(GetKernelServices());
}

CGetAverageCurvatureImpl::~CGetAverageCurvatureImpl() { KernelLogLease::Give(); }

void CGetAverageCurvatureImpl::InitSignature()
{
    pin_info input(kInputTrajectory);
    input.name("Input trajectory").description("The input trajectory on which average curvature is computed.");
    input.type_catalog_id("kernel").type_class_id("generic_datatype");
    input.required_interfaces(true).add(trajectory_interface_ids::kCatalog,
                                        trajectory_interface_ids::kTrajectoryFeatures);
    RegisterInput(input);
    RegisterKernelOutput(pin_info(kOutputCurvature).name("Curvature").description("The computed curvature."), "double");
    pin_info radius(kRadius);
    radius.name("Radius").description("The radius determining the area where points are looked for.");
    radius.double_domain(true).lower_bound(0.0, false);
    pin_info fraction(kNaNFraction);
    fraction.name("NaN fraction")
        .description("The proportion of invalid values over which the computed curvature is considered as invalid.");
    auto& bounds = fraction.double_domain(true);
    bounds.lower_bound(0.0, true);
    bounds.upper_bound(1.0, true);
    pin_info invalid(kNaNValue);
    invalid.name("NaN value").description("The value the block returns in case of invalid curvature.");
    pin_info warnings(kShowVtkWarnings);
    warnings.name("Show the Vtk Debug Window")
        .description(
            "If set to yes, the warnings that Vtk generates are written to the kernel's log (on this "
            "system Vtk has no debug window of its own).")
        .run_time(false);
    RegisterDoubleParameter(radius, kDefaultRadius);
    RegisterDoubleParameter(fraction, kDefaultNaNFraction);
    RegisterDoubleParameter(invalid, kDefaultNaNValue);
    RegisterBoolParameter(warnings, false);
    TakeParameters();
}

void CGetAverageCurvatureImpl::CheckSignature() { TakeParameters(); }

void CGetAverageCurvatureImpl::TakeParameters()
{
    m_radius.reset(GetParameterDatatype<IDouble>(kRadius));
    m_nanFraction.reset(GetParameterDatatype<IDouble>(kNaNFraction));
    m_nanValue.reset(GetParameterDatatype<IDouble>(kNaNValue));
    m_showWarnings.reset(GetParameterDatatype<IBool>(kShowVtkWarnings));
}

void CGetAverageCurvatureImpl::DoneSignature()
{
    m_radius.reset();
    m_nanFraction.reset();
    m_nanValue.reset();
}

ITrajectoryFeatures& CGetAverageCurvatureImpl::Features() const
{
    return *interface_cast<ITrajectoryFeatures>(m_input.get());
}

void CGetAverageCurvatureImpl::Apply(const std::string& id) const
{
    if (id == kRadius)
        Features().Set3DCurvatureSearchRadius(m_radius->GetValue());
    else if (id == kNaNFraction)
        Features().Set3DCurvatureNaNValue(m_nanFraction->GetValue());
    else if (id == kNaNValue)
        Features().Set3DCurvatureInvalidValue(m_nanValue->GetValue());
}

void CGetAverageCurvatureImpl::OnChangedParameter(const std::string& id)
{
    // The input is held from Init to Done, while the block runs.
    if (m_input)
        Apply(id);
}

bool CGetAverageCurvatureImpl::OnInit()
{
    try {
        m_input.reset(GetInputDatatype<IDatatype>(kInputTrajectory));
        for (const char* id : {kRadius, kNaNFraction, kNaNValue})
            Apply(id);
        m_output.reset(GetOutputDatatype<IDouble>(kOutputCurvature));
        m_output->Init(nullptr);
        KRLibs::SetVtkWarningDisplay(m_showWarnings->GetValue());
        return true;
    } catch (const IException& e) {
        PostDebug(e);
        return false;
    }
}

bool CGetAverageCurvatureImpl::OnExecute()
{
    if (!m_input || !m_output)
        return true;
    try {
        const double curvature = Features().AverageCurvature();
        m_output->SetValue(curvature);
        m_output->SetCreationTime(ClockTime());
    } catch (const IException& e) {
        PostDebug(e);
    }
    return true;
}

void CGetAverageCurvatureImpl::OnDone()
{
    m_input.reset();
    m_output.reset();
}

}  // namespace Qev
