#include "catalogs/leap/extractor/hand_tracking.h"

#include <cstdlib>
#include <cstring>

#include "catalogs/leap/extractor/simulated_controller.h"

namespace Qev::leap {

std::unique_ptr<IHandTrackingSource> OpenHandTrackingSource()
{
    const char* simulated = std::getenv("QEV_LEAP_SIMULATED");
    if (simulated && std::strcmp(simulated, "1") == 0)
        return std::make_unique<CSimulatedController>();
    // The controller's own library ships no Linux package: no adapter is
    // built in, so there is no other source.
    return nullptr;
}

}  // namespace Qev::leap
