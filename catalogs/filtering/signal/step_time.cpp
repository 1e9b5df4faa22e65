#include "catalogs/filtering/signal/step_time.h"

#include <cstdint>

#include "kernel/objects/datatype_helpers.h"

namespace Qev::filtering {

TIME StepTime::Begin(bool compute, TIME fixed, const IDatatype& input)
{
    const TIME presentation = GetActualPresentationTime(&input);
    TIME ticks = fixed;
    if (compute)
        // Unknown times (the most negative value) wrap instead of overflowing.
        ticks = m_duration <= 0 ? static_cast<TIME>(static_cast<std::uint64_t>(presentation) -
                                                    static_cast<std::uint64_t>(m_time))
                                : m_duration;
    m_time = presentation;
    return ticks;
}

}  // namespace Qev::filtering
