#pragma once
// The depth frame with player index taken apart (depth = raw >> 3, player =
// raw & 7), and the players' bounds: the player map as bytes, with each
// player's (1 to 6) pixel count and bounds in it (catalogs/rgbd_common/label_blobs.h).
#include <cstdint>
#include <vector>

#include "catalogs/rgbd_common/label_blobs.h"

namespace Qev::kinect {

using rgbd::FillLabelMask;
using rgbd::LabelBounds;

inline constexpr std::int32_t kPlayerCount = 6;

// Row by row, `width` pixels of rows `sourceStep` / `depthStep` /
// `playerStep` bytes apart; `player` may be null (no player map wanted).
void SplitDepth(const std::uint16_t* source, std::int32_t sourceStep, std::uint16_t* depth, std::int32_t depthStep,
                std::uint16_t* player, std::int32_t playerStep, std::int32_t width, std::int32_t height);

// The player index alone (raw & 7), rows as above.
void ExtractPlayerIndex(const std::uint16_t* source, std::int32_t sourceStep, std::uint16_t* player,
                        std::int32_t playerStep, std::int32_t width, std::int32_t height);

// The player map written as bytes into `bytes` (rows `bytesStep` apart), and
// the bounds of players 1 .. 6 (index 0 .. 5) in it.
std::vector<LabelBounds> FindPlayerBounds(const std::uint16_t* players, std::int32_t playerStep, std::uint8_t* bytes,
                                          std::int32_t bytesStep, std::int32_t width, std::int32_t height);

}  // namespace Qev::kinect
