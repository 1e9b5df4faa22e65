#pragma once
// A synthetic RGB-D scene for the simulated sensors of the RGB-D catalogs:
// one person standing before a wall, drawn at any size for any frame number,
// as a depth map (millimetres), a packed YUV 4:2:2 colour image, a UV map
// (the colour-image coordinates of each depth pixel) and a user label map.
//
// The person is an upright ellipse centred in the frame whose width swings
// with the frame number; the centre pixel is always the person, at
// kPersonDepth, and the wall is at kWallDepth. Everything is a pure function
// of (size, frame), so tests know what a frame holds.
#include <cstddef>
#include <cstdint>

namespace Qev::rgbd {

inline constexpr std::uint16_t kWallDepth = 3000;
inline constexpr std::uint16_t kPersonDepth = 1500;
// The label of the person in the label map (0 is the background).
inline constexpr std::uint8_t kPersonLabel = 1;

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
