#pragma once
// Accumulator ("CAccumulator"): an integer counter driven by a trigger, with a
// transport-like status and one-shot jumps. Each trigger on the input moves
// the value by what the status asks (a step or a long step, forward or back)
// plus the pending jump, applies the lower and upper bounds (ignored,
// clamping or wrapping) and, unless stopped, writes the value. The commands
// take effect at the next trigger. The value saturates at the limits of a
// 32-bit integer instead of overflowing.
//
// Input:      input (trigger)
// Output:     output (int)
// Parameters: step, long_step (int >= 0; 1, 10)
//             lower_bound_mode, upper_bound_mode (combo Unbounded, Bounded, Loop; 1, 0)
//             min_value, max_value, initial_value (int; 0, 1000, 0)
//             status (combo Paused, Playing, Playing backward, Fast forward,
//             Fast backward, Stopped; 1; design time only)
//             cmd_reset, cmd_play, cmd_play_backward, cmd_pause, cmd_stop,
//             cmd_fast_forward, cmd_fast_backward, cmd_step, cmd_long_step,
//             cmd_step_backward, cmd_long_step_backward (triggers; run time only)
#include <cstdint>

#include "catalogs/base/base_block.h"

namespace Qev {

namespace base {

enum BoundMode : std::int32_t { kBoundIgnored = 0, kBoundClamped = 1, kBoundLooped = 2 };

struct AccumulatorBounds {
    std::int32_t lowerMode;
    std::int32_t lo;
    std::int32_t upperMode;
    std::int32_t hi;
};

// The value after moving `value` by `delta` and applying the bounds: the lower
// rule first, the upper one only when the lower left the value as it was. A
// loop has the cycle hi - lo (nothing when that is not positive). The sum and
// the wrap are computed wide and the result saturates at the int32 limits.
std::int32_t Accumulate(std::int32_t value, std::int64_t delta, const AccumulatorBounds& bounds);

}  // namespace base

class CAccumulator final : public base::CBaseBlock {
public:
    explicit CAccumulator(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kDefaultStep = 1;
    static constexpr std::int32_t kDefaultLongStep = 10;
    static constexpr std::int32_t kDefaultMinValue = 0;
    static constexpr std::int32_t kDefaultMaxValue = 1000;
    static constexpr std::int32_t kDefaultInitialValue = 0;

    enum Status : std::int32_t { kPaused, kPlaying, kPlayingBackward, kFastForward, kFastBackward, kStopped };
    enum Jump : std::int32_t { kNoJump, kStepForward, kLongStepForward, kStepBackward, kLongStepBackward };

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void BindParameters();

    IInt* m_output = nullptr;
    IInt* m_step = nullptr;
    IInt* m_longStep = nullptr;
    IInt* m_lowerMode = nullptr;
    IInt* m_min = nullptr;
    IInt* m_upperMode = nullptr;
    IInt* m_max = nullptr;
    IInt* m_initial = nullptr;
    IInt* m_status = nullptr;
    std::int32_t m_value = 0;
    std::int32_t m_liveStatus = kPlaying;
    std::int32_t m_jump = kNoJump;
};

}  // namespace Qev
