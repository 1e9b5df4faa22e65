#pragma once
// The simulated DepthSense camera (QEV_RGBD_SIMULATED=1): one camera, serial
// kSimulatedSerial, with a depth node and a colour node whose maps are the
// shared synthetic scene (catalogs/rgbd_common/synthetic_scene.h) at the
// configured size; the event loop paces the frames at the depth node's rate
// (the colour node's when only it streams). Compressed colour samples carry
// the frame as a JPEG picture's marker bytes only, as a camera that sends
// motion JPEG would: no pixels a reader can use without a decoder.
#include <memory>

#include "catalogs/rgbd_depthsense/depthsense_camera.h"

namespace Qev::depthsense {

inline constexpr const char* kSimulatedSerial = "SIM-DS325-0001";

std::shared_ptr<IContext> MakeSimulatedContext();

}  // namespace Qev::depthsense
