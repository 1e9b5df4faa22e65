#pragma once
// Frames told apart by their number, for the tests of blocks that pass images
// on (transfers, pipelines): byte i of frame k is k x 10 + i % channels, so
// that channels that changed places on the way would show too.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Qev::testing {

inline std::vector<std::uint8_t> NumberedFrame(int k, std::size_t bytes, int channels)
{
    std::vector<std::uint8_t> pixels(bytes);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(k * 10 + int(i % static_cast<std::size_t>(channels)));
    return pixels;
}

// Which of the frames 1 to 19 the pixels are (-1: none of them).
inline int NumberOfFrame(const std::vector<std::uint8_t>& pixels, int channels)
{
    for (int k = 1; k < 20; ++k)
        if (pixels == NumberedFrame(k, pixels.size(), channels))
            return k;
    return -1;
}

}  // namespace Qev::testing
