#include "catalogs/leap/extractor/hand_tracking.h"

#include <cstdlib>
#include <cstring>

#include "catalogs/leap/extractor/simulated_controller.h"
#include "sdk/simulated_device.h"

namespace Qev::leap {

std::unique_ptr<IHandTrackingSource> OpenHandTrackingSource()
{
    if (SimulatedDeviceAsked("QEV_LEAP_SIMULATED"))
        return std::make_unique<CSimulatedController>();
    // The controller's own library ships no Linux package: no adapter is
    // built in, so there is no other source.
    return nullptr;
}

}  // namespace Qev::leap
