#pragma once
// The depth frame with player index taken apart (depth = raw >> 3, player =
// raw & 7), and the player-index blobs: per player 1 to 6 the pixel count
// and bounds in a label image, and the mask of one player within them.
#include <array>
#include <cstdint>

namespace Qev::kinect {

inline constexpr std::int32_t kPlayerCount = 6;

// Row by row, `width` pixels of rows `sourceStep` / `depthStep` /
// `playerStep` bytes apart; `player` may be null (no player map wanted).
void SplitDepth(const std::uint16_t* source, std::int32_t sourceStep, std::uint16_t* depth, std::int32_t depthStep,
                std::uint16_t* player, std::int32_t playerStep, std::int32_t width, std::int32_t height);

// The player index alone (raw & 7), rows as above.
void ExtractPlayerIndex(const std::uint16_t* source, std::int32_t sourceStep, std::uint16_t* player,
                        std::int32_t playerStep, std::int32_t width, std::int32_t height);

struct LabelBounds {
    std::int32_t count = 0;
    std::int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
};
// Index 0 .. 5 for labels 1 .. 6 (start values: count 0, minimum column
// width, minimum row height, maxima 0); other labels belong to no player.
// The labels are also written as bytes into `bytes` (rows `bytesStep` apart).
std::array<LabelBounds, kPlayerCount> FindLabelBounds(const std::uint16_t* labels, std::int32_t labelStep,
                                                      std::uint8_t* bytes, std::int32_t bytesStep,
                                                      std::int32_t width, std::int32_t height);

// The mask of `w` x `h` pixels from (x, y) of the byte labels: 255 where the
// label is `label`, 0 elsewhere.
void FillLabelMask(const std::uint8_t* bytes, std::int32_t bytesStep, std::int32_t x, std::int32_t y, std::int32_t w,
                   std::int32_t h, std::uint8_t label, std::uint8_t* mask, std::int32_t maskStep);

}  // namespace Qev::kinect
