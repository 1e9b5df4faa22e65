#pragma once
// A simulated sensor's frame number in its images, as a test reads it back
// from the block's outputs: the last kFrameCodeBits pixels of the image's
// last row, one a bit (the lowest first), bright for a set bit and dark for
// a clear one. Every stream of a frame carries the same number, so a test
// sees which frame of each stream an output shows.
#include <cstdint>

namespace Qev::rgbd {

inline constexpr std::int32_t kFrameCodeBits = 16;

// put(x, bright) for each pixel of the code in the last row of an image
// `width` pixels wide.
template <class Put>
void ForEachFrameCodePixel(std::int32_t width, std::uint64_t frame, Put&& put)
{
    for (std::int32_t b = 0; b < kFrameCodeBits && b < width; ++b)
        put(width - kFrameCodeBits + b, ((frame >> b) & 1u) != 0);
}

// The number that bright(x) reads from the last row of an image `width`
// pixels wide.
template <class Bright>
std::int64_t ReadFrameCode(std::int32_t width, Bright&& bright)
{
    std::int64_t frame = 0;
    for (std::int32_t b = 0; b < kFrameCodeBits && b < width; ++b)
        if (bright(width - kFrameCodeBits + b))
            frame |= std::int64_t{1} << b;
    return frame;
}

}  // namespace Qev::rgbd
