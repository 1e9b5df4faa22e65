#include "catalogs/filtering/signal/kinematic_model.h"

#include <cmath>

#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

constexpr const char* kInput = "input_acceleration";
constexpr const char* kPosition = "output_position";
constexpr const char* kVelocity = "output_velocity";
constexpr const char* kReset = "output_reset";
constexpr const char* kInitialPosition = "initial_position";
constexpr const char* kInitialVelocity = "initial_velocity";

constexpr double kTicksPerMillisecond = 10'000.0;

}  // namespace

CKinematicModel::CKinematicModel(const OBJECT_CREATIONCTX* context) : CPhysicalModelBlock(context)
{
    ActivateOn({kInput});
}

CKinematicModel::~CKinematicModel() = default;

void CKinematicModel::InitSignature()
{
    RegisterKernelInput(pin_info(kInput)
                            .name("Input Acceleration")
                            .description("Input acceleration applied to the kinematic model, in m/s^2"),
                        "double");
    RegisterKernelOutput(pin_info(kPosition).name("Position").description("Output absolute position (in m)"),
                         "double");
    RegisterKernelOutput(pin_info(kVelocity).name("Velocity").description("Output speed in m/s"), "double");
    RegisterKernelOutput(
        pin_info(kReset).name("Reset").description("Reset the state to its initial value.").design_time(false),
        "trigger");
    m_initialPosition = RegisterDoubleParameter(
        pin_info(kInitialPosition)
            .name("Initial Position")
            .description("Specifies the initial position of the point subject to the kinematic rules"),
        kDefaultInitialPosition);
    m_initialVelocity = RegisterDoubleParameter(
        pin_info(kInitialVelocity)
            .name("Initial Velocity")
            .description("Specifies the initial velocity of the point subject to the kinematic rules"),
        kDefaultInitialVelocity);
    RegisterStepParameters();
}

void CKinematicModel::TakeParameters()
{
    m_initialPosition = GetParameterDatatype<IDouble>(kInitialPosition);
    m_initialVelocity = GetParameterDatatype<IDouble>(kInitialVelocity);
    TakeStepParameters();
}

void CKinematicModel::CheckSignature()
{
    TakeParameters();
    GetInputSignature(kInput);
    GetOutputSignature(kPosition);
    GetOutputSignature(kVelocity);
    GetOutputSignature(kReset);
}

void CKinematicModel::DoneSignature()
{
    m_initialPosition = m_initialVelocity = nullptr;
    ForgetStepParameters();
}

void CKinematicModel::ResetState()
{
    m_p = m_previousP = m_initialPosition->GetValue();
    m_v = m_previousV = m_initialVelocity->GetValue();
    m_a = m_previousA = 0.0;
}

void CKinematicModel::OnReset()
{
    if (m_initialPosition && m_initialVelocity)
        ResetState();
}

bool CKinematicModel::OnInit()
{
    try {
        m_input = GetInputDatatype<IDouble>(kInput);
        m_position = GetOutputDatatype<IDouble>(kPosition);
        m_velocity = GetOutputDatatype<IDouble>(kVelocity);
        m_reset = GetOutputDatatype<IDatatype>(kReset);
        ResetState();
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

bool CKinematicModel::OnExecute()
{
    try {
        const TIME now = PassTime();
        m_position->SetValue(m_p);
        m_position->SetCreationTime(now);
        m_velocity->SetValue(m_v);
        m_velocity->SetCreationTime(now);
        const double dt = static_cast<double>(BeginStep(*m_input)) / kTicksPerMillisecond;
        EndStep(*m_input);
        const double applied = m_a;
        m_v = applied * dt + m_v;
        m_p = m_v * dt + m_p;
        m_a = m_input->GetValue();
        const bool lost = applied != 0 && dt != 0 && (m_v == m_previousV || m_p == m_previousP);
        const bool reset = !std::isfinite(m_p) || !std::isfinite(m_v) || !std::isfinite(m_a) || lost;
        m_previousP = m_p;
        m_previousV = m_v;
        m_previousA = m_a;
        if (reset) {
            ResetState();
            m_reset->SetCreationTime(now);
        }
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CKinematicModel::OnDone()
{
    m_input = m_position = m_velocity = nullptr;
    m_reset = nullptr;
}

}  // namespace Qev
