#include "catalogs/base/accumulator.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace Qev {

using namespace base;

namespace {

constexpr const char* kLowerBoundDescription =
    "The behaviour when the lower bound is exceeded:\r\n - Unbounded: the mimimum value is ignored\r\n - Bounded: "
    "the accumulator is bounded to the mimimum value\r\n - Loop: the accumulator wraps-up from the maximum\r\n";
constexpr const char* kUpperBoundDescription =
    "The behaviour when the upper bound is exceeded:\r\n - Unbounded: the maximum value is ignored\r\n - Bounded: "
    "the accumulator is bounded to the maximum value\r\n - Loop: the accumulator wraps-up from the minimum\r\n";

// The command triggers: id, name, description, and what each does (a status
// to set, or a jump to make pending).
struct Command {
    const char* id;
    const char* name;
    const char* description;
    std::int32_t status;  // -1: none
    std::int32_t jump;    // -1: none
};

constexpr Command kCommands[] = {
    {"cmd_reset", "Reset", "Reset the accumulator to its initial value", -1, -1},
    {"cmd_play", "Play", "Set the status of the block to playing", CAccumulator::kPlaying, -1},
    {"cmd_play_backward", "Play backward", "Set the status of the block to playing backward",
     CAccumulator::kPlayingBackward, -1},
    {"cmd_pause", "Pause", "Set the status of the block to paused", CAccumulator::kPaused, -1},
    {"cmd_stop", "Stop", "Set the status of the block to stopped", CAccumulator::kStopped, -1},
    {"cmd_fast_forward", "Fast forward", "Set the status of the block to fast-forward", CAccumulator::kFastForward,
     -1},
    {"cmd_fast_backward", "Fast backward", "Set the status of the block to fast-backward",
     CAccumulator::kFastBackward, -1},
    {"cmd_step", "Step", "Performs a step forward", -1, CAccumulator::kStepForward},
    {"cmd_long_step", "Long step", "Performs a long step forward", -1, CAccumulator::kLongStepForward},
    {"cmd_step_backward", "Step backward", "Performs a step backward", -1, CAccumulator::kStepBackward},
    {"cmd_long_step_backward", "Long step backward", "Performs a long step backward", -1,
     CAccumulator::kLongStepBackward},
};

}  // namespace

std::int32_t base::Accumulate(std::int32_t value, std::int64_t delta, const AccumulatorBounds& bounds)
{
    const std::int64_t lo = bounds.lo;
    const std::int64_t hi = bounds.hi;
    const std::int64_t r = hi - lo;
    const std::int64_t moved = std::int64_t{value} + delta;
    std::int64_t v = moved;
    if (bounds.lowerMode == kBoundClamped && v < lo)
        v = lo;
    else if (bounds.lowerMode == kBoundLooped && v < lo && r > 0)
        v = hi - (lo - v) % r;
    if (v == moved) {
        if (bounds.upperMode == kBoundClamped && v > hi)
            v = hi;
        else if (bounds.upperMode == kBoundLooped && v > hi && r > 0)
            v = lo + (v - hi) % r;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

CAccumulator::CAccumulator(const OBJECT_CREATIONCTX* context) : CBaseBlock(context) { ActivateOn({"input"}); }

void CAccumulator::InitSignature()
{
    RegisterInput(pin_info("input")
                      .name("Input trigger")
                      .description("The output is given only when an input trigger is received")
                      .trigger_type());
    RegisterOutput(pin_info("output")
                       .name("Output")
                       .description("The output is the current value of the internal accumulator")
                       .int_type());
    pin_info step("step");
    step.name("Step")
        .description("The step used in the cases of Step forward command, playing mode, and playing backward mode")
        .int_domain(true)
        .lower_bound(0, true);
    m_step = RegisterIntParameter(step, kDefaultStep);
    pin_info longStep("long_step");
    longStep.name("Long step")
        .description("The step used in the cases of Long step forward command, fast-forward mode, and fast-backward "
                     "mode")
        .int_domain(true)
        .lower_bound(0, true);
    m_longStep = RegisterIntParameter(longStep, kDefaultLongStep);
    const std::vector<std::string> modes = {"Unbounded", "Bounded", "Loop"};
    m_lowerMode = RegisterIntParameter(
        pin_info("lower_bound_mode")
            .name("Lower bound mode")
            .description(kLowerBoundDescription)
            .combo(modes, true, true),
        kBoundClamped);
    m_min = RegisterIntParameter(
        pin_info("min_value")
            .name("Min value")
            .description("The minimum value of the accumulator (ignored if minimum accumulator is not bounded)"),
        kDefaultMinValue);
    m_upperMode = RegisterIntParameter(
        pin_info("upper_bound_mode")
            .name("Upper bound mode")
            .description(kUpperBoundDescription)
            .combo(modes, true, true),
        kBoundIgnored);
    m_max = RegisterIntParameter(
        pin_info("max_value")
            .name("Max value")
            .description("The maximum value of the accumulator (ignored if maximum accumulator is not bounded). If "
                         "bounds are used, Max value should be greater than Min value, otherwise the behaviour is "
                         "undefined"),
        kDefaultMaxValue);
    m_initial = RegisterIntParameter(
        pin_info("initial_value")
            .name("Initial value")
            .description("The initial value of the accumulator (and the value assigned when the accumulator is reset)"),
        kDefaultInitialValue);
    pin_info status("status");
    status.name("Status")
        .description("The initial status of the block")
        .run_time(false)
        .combo({"Paused", "Playing", "Playing backward", "Fast forward", "Fast backward", "Stopped"}, true, true);
    m_status = RegisterIntParameter(status, kPlaying);
    for (const Command& command : kCommands)
        RegisterParameter(
            pin_info(command.id).name(command.name).description(command.description).trigger_type().design_time(false));
}

void CAccumulator::BindParameters()
{
    m_step = GetParameterDatatype<IInt>("step");
    m_longStep = GetParameterDatatype<IInt>("long_step");
    m_lowerMode = GetParameterDatatype<IInt>("lower_bound_mode");
    m_min = GetParameterDatatype<IInt>("min_value");
    m_upperMode = GetParameterDatatype<IInt>("upper_bound_mode");
    m_max = GetParameterDatatype<IInt>("max_value");
    m_initial = GetParameterDatatype<IInt>("initial_value");
    m_status = GetParameterDatatype<IInt>("status");
}

void CAccumulator::CheckSignature()
{
    GetInputSignature("input");
    GetOutputSignature("output");
    BindParameters();
    for (const Command& command : kCommands)
        if (std::string(command.id) != "cmd_reset")
            GetParameterDatatype<ITrigger>(command.id);
}

void CAccumulator::DoneSignature()
{
    m_step = m_longStep = m_lowerMode = m_min = m_upperMode = m_max = m_initial = m_status = nullptr;
}

void CAccumulator::OnChangedParameter(const std::string& id)
{
    for (const Command& command : kCommands) {
        if (id != command.id)
            continue;
        if (command.status >= 0)
            m_liveStatus = command.status;
        else if (command.jump >= 0)
            m_jump = command.jump;
        else if (m_initial)
            m_value = m_initial->GetValue();
        return;
    }
}

bool CAccumulator::OnInit()
{
    m_output = GetOutputDatatype<IInt>("output");
    m_value = m_initial->GetValue();
    m_liveStatus = m_status->GetValue();
    m_jump = kNoJump;
    return true;
}

bool CAccumulator::OnExecute()
{
    const std::int64_t step = m_step->GetValue();
    const std::int64_t longStep = m_longStep->GetValue();
    std::int64_t delta = 0;
    switch (m_liveStatus) {
    case kPlaying: delta = step; break;
    case kPlayingBackward: delta = -step; break;
    case kFastForward: delta = longStep; break;
    case kFastBackward: delta = -longStep; break;
    default: break;
    }
    switch (std::exchange(m_jump, kNoJump)) {
    case kStepForward: delta += step; break;
    case kLongStepForward: delta += longStep; break;
    case kStepBackward: delta -= step; break;
    case kLongStepBackward: delta -= longStep; break;
    default: break;
    }
    m_value = Accumulate(m_value, delta,
                         {m_lowerMode->GetValue(), m_min->GetValue(), m_upperMode->GetValue(), m_max->GetValue()});
    if (m_liveStatus != kStopped) {
        m_output->SetValue(m_value);
        Stamp(m_output);
    }
    return true;
}

void CAccumulator::OnDone() { m_output = nullptr; }

}  // namespace Qev
