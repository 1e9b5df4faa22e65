#pragma once
// BouncingBall ("bouncing_ball"): a ball that follows an input position
// while it moves slowly; once the position moves at the detach velocity or
// faster the ball detaches, flies under a constant acceleration and bounces
// between the floor and the roof, losing a share of its energy at each
// bounce, until the input crosses it again (regrab) or a reset.
//
// Input:      input_position (double, m; activates the block)
// Outputs:    output_position (m), output_velocity (m/s), output_reset
//             (trigger, fired by every reset)
// Parameters: acceleration (9.8 m/s^2), can_detach (true), detach_velocity
//             (1.0 m/s, >= 0), can_grab (true), frames_no_grab (10, >= 0: the
//             flying steps before a regrab), floor_level (0.0 m), roof_level
//             (5.0 m), energy_loss (0.0, in [0, 1]), reset (trigger: a reset
//             at the next step), compute_delta_t (false), delta_t (40 ms)
//
// Delta T in seconds (step_time.h); a negative one is reported and the step
// skipped. The first step after Init resets the ball onto the clamped input,
// and so does a position or velocity that is not finite. An input that is not
// finite is reported and its step skipped.
#include <cstdint>

#include "catalogs/filtering/signal/physical_model_block.h"

namespace Qev {

class CBouncingBall final : public filtering::CPhysicalModelBlock {
public:
    explicit CBouncingBall(const OBJECT_CREATIONCTX* context);
    ~CBouncingBall() override;

    static constexpr double kDefaultAcceleration = 9.8;
    static constexpr bool kDefaultCanDetach = true;
    static constexpr double kDefaultDetachVelocity = 1.0;
    static constexpr bool kDefaultCanGrab = true;
    static constexpr std::int32_t kDefaultFramesNoGrab = 10;
    static constexpr double kDefaultFloor = 0.0;
    static constexpr double kDefaultRoof = 5.0;
    static constexpr double kDefaultEnergyLoss = 0.0;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnReset() override { m_resetPending = true; }
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();
    // Onto the clamped input, at rest, tracking; the reset output fired.
    void Reset(double x, TIME now);

    IDouble* m_acceleration = nullptr;
    IBool* m_canDetach = nullptr;
    IDouble* m_detachVelocity = nullptr;
    IBool* m_canGrab = nullptr;
    IInt* m_framesNoGrab = nullptr;
    IDouble* m_floor = nullptr;
    IDouble* m_roof = nullptr;
    IDouble* m_energyLoss = nullptr;
    IDouble* m_input = nullptr;
    IDouble* m_position = nullptr;
    IDouble* m_velocity = nullptr;
    IDatatype* m_reset = nullptr;

    double m_p = 0.0;
    double m_v = 0.0;
    double m_energy = 0.0;  // per unit mass
    bool m_tracking = true;
    std::int32_t m_flyingSteps = 0;
    double m_previousInput = 0.0;
    bool m_resetPending = true;
    bool m_badInputReported = false;
};

}  // namespace Qev
