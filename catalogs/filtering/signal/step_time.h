#pragma once
// The delta T rule of the physical models: each step takes the "delta_t"
// parameter, or, with "compute_delta_t" set and no positive duration stored,
// the difference between the input's presentation time and the one of the
// step before. With a positive duration stored (the previous input carried
// one), the step is that duration. Start stores the engine's time and no
// duration.
#include "qev/IDatatype.h"

namespace Qev::filtering {

class StepTime {
public:
    void Start(TIME now)
    {
        m_time = now;
        m_duration = 0;
    }
    // The step's delta T in ticks; the input's presentation time becomes the
    // stored time.
    TIME Begin(bool compute, TIME fixed, const IDatatype& input);
    // The input's duration becomes the stored duration (after the delta T was
    // taken).
    void End(const IDatatype& input) { m_duration = input.GetDuration(); }

private:
    TIME m_time = 0;
    TIME m_duration = 0;
};

}  // namespace Qev::filtering
