#include "catalogs/filtering/signal/physical_model_block.h"

namespace Qev::filtering {

namespace {

constexpr const char* kResetTrigger = "reset";
constexpr const char* kComputeDeltaT = "compute_delta_t";
constexpr const char* kDeltaT = "delta_t";

}  // namespace

void CPhysicalModelBlock::RegisterStepParameters()
{
    RegisterParameter(pin_info(kResetTrigger)
                          .name("Reset")
                          .description("Reset the system to its initial conditions, which are specified by the "
                                       "above parameters")
                          .trigger_type());
    m_computeDeltaT = RegisterBoolParameter(
        pin_info(kComputeDeltaT)
            .name("Compute Delta T")
            .description("If true, the delta T is inherited from the input datatype (presentation time)"),
        kDefaultComputeDeltaT);
    m_deltaT = RegisterKernelParameter<ITime>(
        pin_info(kDeltaT).name("Delta T").description(
            "The delta T (time delay of each step), in the case that it is not automatically computed"),
        "time", kDefaultDeltaT);
}

void CPhysicalModelBlock::TakeStepParameters()
{
    GetParameterSignature(kResetTrigger);
    m_computeDeltaT = GetParameterDatatype<IBool>(kComputeDeltaT);
    m_deltaT = GetParameterDatatype<ITime>(kDeltaT);
}

void CPhysicalModelBlock::OnChangedParameter(const std::string& id)
{
    if (id == kResetTrigger)
        OnReset();
}

}  // namespace Qev::filtering
