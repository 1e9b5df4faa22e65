#pragma once
// The simulated sensor behind the sensor layer (QEV_RGBD_SIMULATED=1): one
// sensor with a person standing 2.5 m in front of it, fully tracked as
// skeleton 0 (player index 1), seen in every image stream at 30 frames a
// second: a colour image and a depth map of the scene's person before a wall
// at 3.5 m (the person reddish in colour, the wall grey), and an infrared
// ramp. Its microphone array hears a 440 Hz tone of
// amplitude 0.5 from 0.5 rad, as processed audio (16 kHz mono 16-bit) and as
// raw capture (4 channels of 32-bit float at 16 kHz), in real time.
#include <memory>

#include "catalogs/rgbd_common/sensor/synthetic_person.h"
#include "catalogs/rgbd_kinectsdk/sensor/nui_runtime.h"

namespace Qev::kinect {

inline constexpr float kSimulatedPersonZ = rgbd::kScenePersonDistance;
inline constexpr std::uint16_t kSimulatedPersonDepth = rgbd::kScenePersonDepthMm;  // millimetres
inline constexpr std::uint16_t kSimulatedWallDepth = rgbd::kSceneWallDepthMm;
// The head joint, in metres.
inline constexpr NuiVector kSimulatedHead{0.0f, 0.65f, kSimulatedPersonZ, 1.0f};

inline constexpr double kSimulatedToneHz = 440.0;
inline constexpr double kSimulatedToneAmplitude = 0.5;
inline constexpr double kSimulatedBeamAngle = 0.5;  // radians
inline constexpr std::int32_t kSimulatedRawChannels = 4;

// The joints of the scene's person, by skeleton position index (metres).
const std::array<NuiVector, kJointCount>& SimulatedJoints();
// The scene as the colour stream of that size sees it: the colour camera's
// focal length is 531.15 pixels at 640 x 480, beside the depth camera.
inline constexpr float kSimulatedColourFocal640 = 531.15f;
inline rgbd::SceneView SimulatedColourView(std::int32_t width, std::int32_t height)
{
    return {width, height, kSimulatedColourFocal640 * static_cast<float>(width) / 640.0f,
            static_cast<float>(width) / 2.0f, static_cast<float>(height) / 2.0f};
}
// The raw depth frame of the synthetic scene at that size: depth << 3 with
// the player index in the low 3 bits.
void DrawSimulatedDepth(std::int32_t width, std::int32_t height, std::uint16_t* pixels);

std::shared_ptr<INuiRuntime> MakeSimulatedRuntime();

}  // namespace Qev::kinect
