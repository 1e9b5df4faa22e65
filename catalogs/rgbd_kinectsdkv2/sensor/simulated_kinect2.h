#pragma once
// The simulated second-generation sensor (QEV_RGBD_SIMULATED=1): one person
// standing 2.5 m in front of it as body 0, fully tracked but for the finger
// tips and thumbs (inferred), heard as a tone, seen at 30 frames a second in
// colour (YUY2, 1920 x 1080: the person reddish, the wall grey, as the
// colour camera beside the depth camera sees them), depth and infrared
// (512 x 424) and the body index (0 on the person, 255 elsewhere).
#include <memory>

#include "catalogs/rgbd_common/sensor/synthetic_person.h"
#include "catalogs/rgbd_kinectsdkv2/sensor/kinect2_runtime.h"

namespace Qev::kinect2 {

inline constexpr std::int32_t kDepthWidth = 512;
inline constexpr std::int32_t kDepthHeight = 424;
inline constexpr std::int32_t kColorWidth = 1920;
inline constexpr std::int32_t kColorHeight = 1080;
inline constexpr float kSimulatedZ = rgbd::kScenePersonDistance;
inline constexpr std::uint16_t kSimulatedPersonDepth = rgbd::kScenePersonDepthMm;
inline constexpr std::uint16_t kSimulatedWallDepth = rgbd::kSceneWallDepthMm;
inline constexpr float kSimulatedDepthFocal = 365.0f;
// The colour camera's view of the scene.
inline constexpr float kSimulatedColourFocal = 1060.0f;
inline constexpr rgbd::SceneView kSimulatedColourView = {kColorWidth, kColorHeight, kSimulatedColourFocal,
                                                         kColorWidth / 2.0f, kColorHeight / 2.0f};

// The beam audio: a 440 Hz tone of amplitude 0.5 from 0.5 rad, in
// sub-frames of 256 samples at 16 kHz.
inline constexpr double kSimulatedToneHz = 440.0;
inline constexpr double kSimulatedToneAmplitude = 0.5;
inline constexpr float kSimulatedBeamAngle = 0.5f;
inline constexpr std::int32_t kSimulatedSubFrameSamples = 256;

// The joints of the scene's person (metres, camera space).
const std::array<K2Joint, kJointCount>& SimulatedBodyJoints();
// The camera-space point in the simulated depth image.
void SimulatedDepthPoint(float x, float y, float z, float* depthX, float* depthY);

std::shared_ptr<IKinect2Runtime> MakeSimulatedKinect2Runtime();

}  // namespace Qev::kinect2
