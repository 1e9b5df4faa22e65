#pragma once
// The users' silhouettes in a label image of bytes (a player or body index
// per pixel): for the labels first .. first + count - 1, each one's pixel
// count and bounds, and the mask of one label within its bounds; and the
// mask of one user in a map of 16-bit user ids.
#include <cstdint>
#include <vector>

namespace Qev::rgbd {

struct LabelBounds {
    std::int32_t count = 0;
    std::int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Index k for the label first + k (start values: count 0, minimum column
// width, minimum row height, maxima 0); other labels belong to no user.
// Rows are `step` bytes apart.
std::vector<LabelBounds> FindLabelBounds(const std::uint8_t* labels, std::int32_t step, std::int32_t width,
                                         std::int32_t height, std::uint8_t first, std::int32_t count);

// The mask of `w` x `h` pixels from (x, y) of the labels: 255 where the label
// is `label`, 0 elsewhere.
void FillLabelMask(const std::uint8_t* labels, std::int32_t step, std::int32_t x, std::int32_t y, std::int32_t w,
                   std::int32_t h, std::uint8_t label, std::uint8_t* mask, std::int32_t maskStep);

// The same over a map of 16-bit user ids (rows `stepBytes` bytes apart),
// whole ids compared; the number of pixels of `id` in the rectangle.
std::int32_t FillUserMask(const std::uint16_t* map, std::int32_t stepBytes, std::int32_t x, std::int32_t y,
                          std::int32_t w, std::int32_t h, std::uint16_t id, std::uint8_t* mask, std::int32_t maskStep);

}  // namespace Qev::rgbd
