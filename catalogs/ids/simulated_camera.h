#pragma once
// The simulated camera (QEV_IDS_SIMULATED=1): one camera, id 1, model
// "UI-SIM", a 1280 x 1024 8-bit monochrome sensor. While live it produces a
// frame at the set frame rate: over the sensor's full frame a grey ramp,
// SimulatedSensorPixel, that moves one step per frame. The image memory
// receives the area of interest: its row r, column c is the sensor's pixel
// at (x + c, y + r) of the area (every byte of a wider pixel alike), with the
// frame number (32 bits, little-endian) in the first bytes of the first row.
// The frame lands in the image memory when the capture step takes the frame
// event, on the capture step's own thread, as a camera's transfer completes
// before its event is seen. Each open starts from the camera's defaults: the
// whole sensor as the area, the highest pixel clock, 25 frames per second and
// frame numbers from 1.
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

// The sensor's pixel at column x, row y of frame `frame`.
inline unsigned char SimulatedSensorPixel(std::int32_t x, std::int32_t y, std::uint32_t frame)
{
    return static_cast<unsigned char>(static_cast<std::uint32_t>(x + 3 * y) + frame);
}

std::shared_ptr<const UEyeCalls> SimulatedCalls();

}  // namespace Qev::ids
