#pragma once
// Monostable ("Monostable"): a retriggerable monostable. Any new value on the
// input sets the output to 1 for the set time; the output falls back to 0 by
// itself at the first activation after that time (the block asks for that
// activation); a new value while the output is high starts the time again.
// An activation without a new value never starts a pulse.
//
// Input:     "Input Gneric" (any datatype; spelled so: patches store it)
// Output:    OutputMonostable (int: 1 high, 0 low)
// Parameter: ParameterDuration (time, default 0): how long the output stays high
#include "catalogs/base/base_block.h"
#include "qev/IDateDatatypes.h"

namespace Qev {

class CMonostable final : public base::CBaseBlock {
public:
    explicit CMonostable(const OBJECT_CREATIONCTX* context);

    static constexpr TIME kDefaultDuration = 0;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    enum State : std::int32_t { kIdle = 0, kActive = 1 };
    void Trigger();
    void RequestActivationAfter(TIME delay);

    base::InputWatch m_input;
    IInt* m_output = nullptr;
    ITime* m_duration = nullptr;
    State m_state = kIdle;
    TIME m_start = 0;
};

}  // namespace Qev
