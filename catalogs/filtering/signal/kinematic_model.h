#pragma once
// KinematicModel ("kinematic_model"): integrates an input acceleration into
// a velocity and a position, one semi-implicit step per input value:
// v = a dt + v, then p = v dt + p, with the acceleration of the previous step.
//
// Input:      input_acceleration (double; activates the block)
// Outputs:    output_position, output_velocity (the state the previous step
//             reached: the outputs are one step late), output_reset (trigger,
//             fired by a reset on numerical trouble; design time off)
// Parameters: initial_position (0.0), initial_velocity (0.0), reset (trigger:
//             the initial state at once), compute_delta_t (false), delta_t
//             (40 ms)
//
// Unit: delta T is taken in milliseconds (ticks / 10 000), not seconds, as
// the stored patches that use this block are tuned to it: against seconds,
// the velocity comes out 10^3 and the position 10^6 times larger (a = 1 for
// two 40 ms steps gives v = 40, p = 1600). A negative delta T is used as it
// is (step_time.h).
//
// The model resets when the position, velocity or acceleration is not finite,
// or when an acceleration other than 0 over a delta T other than 0 leaves the
// velocity or the position as it was (the increment was lost in rounding).
#include "catalogs/filtering/signal/physical_model_block.h"

namespace Qev {

class CKinematicModel final : public filtering::CPhysicalModelBlock {
public:
    explicit CKinematicModel(const OBJECT_CREATIONCTX* context);
    ~CKinematicModel() override;

    static constexpr double kDefaultInitialPosition = 0.0;
    static constexpr double kDefaultInitialVelocity = 0.0;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void DoneSignature() override;
    void OnReset() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void TakeParameters();
    void ResetState();

    IDouble* m_initialPosition = nullptr;
    IDouble* m_initialVelocity = nullptr;
    IDouble* m_input = nullptr;
    IDouble* m_position = nullptr;
    IDouble* m_velocity = nullptr;
    IDatatype* m_reset = nullptr;

    double m_p = 0.0;
    double m_v = 0.0;
    double m_a = 0.0;
    double m_previousP = 0.0;
    double m_previousV = 0.0;
    double m_previousA = 0.0;
};

}  // namespace Qev
