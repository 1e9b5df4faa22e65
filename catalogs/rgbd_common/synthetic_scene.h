#pragma once
// The synthetic RGB-D scene (sensor/synthetic_person.h) as the iisu and
// DepthSense simulations draw it, at any size for any frame number: a depth
// map (millimetres), a packed YUV 4:2:2 colour image, a UV map (the
// colour-image coordinates of each depth pixel) and a user label map. The
// view is centred with a focal length of kSyntheticFocalRatio image widths;
// the centre pixel is always the person, at kPersonDepth, and the wall is at
// kWallDepth. The person stands still: the frame number changes nothing.
#include <cstddef>
#include <cstdint>

#include "catalogs/rgbd_common/sensor/synthetic_person.h"

namespace Qev::rgbd {

inline constexpr std::uint16_t kWallDepth = kSceneWallDepthMm;
inline constexpr std::uint16_t kPersonDepth = kScenePersonDepthMm;
inline constexpr float kSyntheticFocalRatio = 0.66f;
// The label of the person in the label map (0 is the background).
inline constexpr std::uint8_t kPersonLabel = 1;

// How the scene is seen at that size.
SceneView SyntheticSceneView(int width, int height);
// Whether pixel (x, y) of a width x height frame is the person in that frame.
bool IsPerson(int width, int height, std::uint64_t frame, int x, int y);

// Rows `step` bytes apart (at least width x the pixel's bytes).
void SyntheticDepth(int width, int height, std::uint64_t frame, std::uint16_t* out, std::size_t step);
// YUYV: two bytes per pixel; the wall is a horizontal ramp of luma, the person
// a flat reddish tone; the chroma pair of two pixels is shared.
void SyntheticYuyv(int width, int height, std::uint64_t frame, std::uint8_t* out, std::size_t step);
// Two floats (u, v) per pixel in [0, 1): the pixel's place in the frame.
void SyntheticUv(int width, int height, float* out, std::size_t step);
// One byte per pixel: kPersonLabel on the person, 0 elsewhere.
void SyntheticLabels(int width, int height, std::uint64_t frame, std::uint8_t* out, std::size_t step);

}  // namespace Qev::rgbd
