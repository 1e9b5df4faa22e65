#pragma once
// The simulated camera (QEV_IDS_SIMULATED=1): one camera, id 1, model
// "UI-SIM", a 1280 x 1024 8-bit monochrome sensor. While live it produces a
// frame at the set frame rate: a grey ramp that moves one step per frame,
// with the frame number (32 bits, little-endian) in the first bytes of the
// first row. The frame lands in the image memory when the capture step takes
// the frame event, on the capture step's own thread, as a camera's transfer
// completes before its event is seen.
#include <memory>

#include "catalogs/ids/ueye_calls.h"

namespace Qev::ids {

inline constexpr CameraHandle kSimulatedCameraID = 1;
inline constexpr const char* kSimulatedModel = "UI-SIM";
inline constexpr std::int32_t kSimulatedWidth = 1280;
inline constexpr std::int32_t kSimulatedHeight = 1024;
inline constexpr double kSimulatedDefaultRate = 25.0;
inline constexpr double kSimulatedMinRate = 0.5;
inline constexpr double kSimulatedMaxRate = 100.0;
inline constexpr std::int32_t kSimulatedMinClock = 5;
inline constexpr std::int32_t kSimulatedMaxClock = 40;
inline constexpr std::int32_t kSimulatedFormatCount = 3;

std::shared_ptr<const UEyeCalls> SimulatedCalls();

}  // namespace Qev::ids
