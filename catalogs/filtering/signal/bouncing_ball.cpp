#include "catalogs/filtering/signal/bouncing_ball.h"

#include <algorithm>
#include <cmath>

#include "kernel/objects/exception_impl.h"

namespace Qev {

namespace {

constexpr const char* kInput = "input_position";
constexpr const char* kPosition = "output_position";
constexpr const char* kVelocity = "output_velocity";
constexpr const char* kReset = "output_reset";
constexpr const char* kAcceleration = "acceleration";
constexpr const char* kCanDetach = "can_detach";
constexpr const char* kDetachVelocity = "detach_velocity";
constexpr const char* kCanGrab = "can_grab";
constexpr const char* kFramesNoGrab = "frames_no_grab";
constexpr const char* kFloor = "floor_level";
constexpr const char* kRoof = "roof_level";
constexpr const char* kEnergyLoss = "energy_loss";

constexpr double kTicksPerSecond = 10'000'000.0;

// v within [low, high] whichever way round they are.
bool Between(double v, double a, double b) { return std::min(a, b) <= v && v <= std::max(a, b); }

}  // namespace

CBouncingBall::CBouncingBall(const OBJECT_CREATIONCTX* context) : CPhysicalModelBlock(context)
{
    ActivateOn({kInput});
}

CBouncingBall::~CBouncingBall() = default;

void CBouncingBall::InitSignature()
{
    RegisterKernelInput(pin_info(kInput).name("Input position").description("Input position (in meters)"), "double");
    RegisterKernelOutput(pin_info(kPosition).name("Position").description("Output absolute position (in meters)"),
                         "double");
    RegisterKernelOutput(pin_info(kVelocity).name("Velocity").description("Output speed in meter per second"),
                         "double");
    RegisterKernelOutput(pin_info(kReset).name("Reset").description(
                             "Signal whether the output was reset. Resetting may occur on user's request, on valid "
                             "grabbing conditions, or, rarely, when numerical issue are detected."),
                         "trigger");
    m_acceleration = RegisterDoubleParameter(
        pin_info(kAcceleration)
            .name("Acceleration")
            .description("Specifies the acceleration applied to the mass (in meters/second^2)"),
        kDefaultAcceleration);
    m_canDetach = RegisterBoolParameter(
        pin_info(kCanDetach)
            .name("Can detach")
            .description("Specifies whether the output can detach from the input. If yes, the output detaches when "
                         "the speed exceeds the given threshold"),
        kDefaultCanDetach);
    m_detachVelocity = RegisterDoubleParameter(
        pin_info(kDetachVelocity)
            .name("Detach velocity")
            .description("Specifies the velocity at which mass does not track anymore the input position and start "
                         "moving independently")
            .double_domain(true)
            .lower_bound(0.0, true),
        kDefaultDetachVelocity);
    m_canGrab = RegisterBoolParameter(
        pin_info(kCanGrab)
            .name("Can grab")
            .description("Specifies whether the output can be grabbed by the input. If yes, the output will track "
                         "the input when the position match or cross each other"),
        kDefaultCanGrab);
    m_framesNoGrab = RegisterIntParameter(
        pin_info(kFramesNoGrab)
            .name("Do not grab before")
            .description("The number of frames that must elapse from the detach time before the input can regrab "
                         "the output")
            .int_domain(true)
            .lower_bound(0, true),
        kDefaultFramesNoGrab);
    m_floor = RegisterDoubleParameter(
        pin_info(kFloor).name("Floor level").description(
            "Specifies the level, in meters, of the floor. The ball is constrained to stay above this level and "
            "bounces on it"),
        kDefaultFloor);
    m_roof = RegisterDoubleParameter(
        pin_info(kRoof).name("Roof level").description(
            "Specifies the level, in meters, of the roof. The ball is constrained to stay below this level and "
            "bounces on it"),
        kDefaultRoof);
    m_energyLoss = RegisterDoubleParameter(pin_info(kEnergyLoss)
                                               .name("Energy loss")
                                               .description("The energy percentage that is lost at each bum")
                                               .double_domain(true)
                                               .lower_bound(0.0, true)
                                               .upper_bound(1.0, true),
                                           kDefaultEnergyLoss);
    RegisterStepParameters();
}

void CBouncingBall::TakeParameters()
{
    m_acceleration = GetParameterDatatype<IDouble>(kAcceleration);
    m_canDetach = GetParameterDatatype<IBool>(kCanDetach);
    m_detachVelocity = GetParameterDatatype<IDouble>(kDetachVelocity);
    m_canGrab = GetParameterDatatype<IBool>(kCanGrab);
    m_framesNoGrab = GetParameterDatatype<IInt>(kFramesNoGrab);
    m_floor = GetParameterDatatype<IDouble>(kFloor);
    m_roof = GetParameterDatatype<IDouble>(kRoof);
    m_energyLoss = GetParameterDatatype<IDouble>(kEnergyLoss);
    TakeStepParameters();
}

void CBouncingBall::CheckSignature()
{
    TakeParameters();
    GetInputSignature(kInput);
    GetOutputSignature(kPosition);
    GetOutputSignature(kVelocity);
    GetOutputSignature(kReset);
}

void CBouncingBall::DoneSignature()
{
    m_acceleration = m_detachVelocity = m_floor = m_roof = m_energyLoss = nullptr;
    m_canDetach = m_canGrab = nullptr;
    m_framesNoGrab = nullptr;
    ForgetStepParameters();
}

bool CBouncingBall::OnInit()
{
    try {
        m_input = GetInputDatatype<IDouble>(kInput);
        m_position = GetOutputDatatype<IDouble>(kPosition);
        m_velocity = GetOutputDatatype<IDouble>(kVelocity);
        m_reset = GetOutputDatatype<IDatatype>(kReset);
        m_resetPending = true;
        m_badInputReported = false;
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CBouncingBall::Reset(double x, TIME now)
{
    m_p = std::max(m_floor->GetValue(), std::min(m_roof->GetValue(), x));
    m_v = 0.0;
    m_tracking = true;
    m_reset->SetCreationTime(now);
}

bool CBouncingBall::OnExecute()
{
    try {
        const TIME now = PassTime();
        const double x = m_input->GetValue();
        if (!std::isfinite(x)) {
            if (!m_badInputReported)
                NotifyWarning("The input position is not a finite number: the step is skipped.\n");
            m_badInputReported = true;
            return false;
        }
        m_badInputReported = false;
        if (m_resetPending) {
            Reset(x, now);
            m_resetPending = false;
        } else {
            const double floor = m_floor->GetValue();
            const double roof = m_roof->GetValue();
            const double heightMax = roof - floor;
            const double g = m_acceleration->GetValue();
            const double p0 = m_p;
            const double dt = static_cast<double>(BeginStep(*m_input)) / kTicksPerSecond;
            if (dt < 0) {
                NotifyError("Invalid deltaT: %f\n", dt);
                return false;
            }
            EndStep(*m_input);
            if (m_tracking) {
                m_p = std::min(roof, std::max(floor, x));
                m_v = (m_p - p0) / dt;
                if (m_canDetach->GetValue() && !(std::fabs(m_v) < m_detachVelocity->GetValue())) {
                    m_tracking = false;
                    m_flyingSteps = 0;
                    m_energy = (m_p - floor) * g + m_v * m_v / 2;
                }
            } else if (g > 0) {
                ++m_flyingSteps;
                m_v = m_v - dt * g;
                double h = (m_energy - m_v * m_v / 2) / g;
                bool bounce = false;
                if (h < 0) {
                    h = 0;
                    bounce = true;
                } else if (h > heightMax) {
                    h = heightMax;
                    bounce = true;
                }
                if (bounce) {
                    m_energy = (1 - m_energyLoss->GetValue()) * m_energy;
                    const double s = std::sqrt(2 * (m_energy - h * g));
                    m_v = m_v > 0 ? -s : s;
                }
                m_p = floor + h;
                if (m_canGrab->GetValue() && m_flyingSteps > m_framesNoGrab->GetValue() &&
                    (Between(x, p0, m_p) || Between(m_p, m_previousInput, x)))
                    Reset(x, now);
            }
            if (!std::isfinite(m_p) || !std::isfinite(m_v))
                Reset(x, now);
        }
        m_position->SetValue(m_p);
        m_position->SetCreationTime(now);
        m_velocity->SetValue(m_v);
        m_velocity->SetCreationTime(now);
        m_previousInput = x;
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CBouncingBall::OnDone()
{
    m_input = m_position = m_velocity = nullptr;
    m_reset = nullptr;
}

}  // namespace Qev
