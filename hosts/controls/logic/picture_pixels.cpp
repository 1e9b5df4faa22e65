#include "hosts/controls/logic/picture_pixels.h"

#include <cstring>

namespace tqc {

void GreyNonBlackPixels(std::uint8_t* pixels, int count) noexcept
{
    for (int i = 0; i < count; ++i, pixels += 4) {
        if (pixels[0] == 0 && pixels[1] == 0 && pixels[2] == 0)
            continue;
        const std::uint8_t grey = GreyLevel(pixels[2], pixels[1], pixels[0]);
        pixels[0] = pixels[1] = pixels[2] = grey;
    }
}

void PaintEmbossShape(const std::uint8_t* in, std::uint8_t* out, int count, const std::uint8_t colour[4]) noexcept
{
    static constexpr std::uint8_t kClear[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i, in += 4, out += 4) {
        const bool white = in[0] == 0xFF && in[1] == 0xFF && in[2] == 0xFF;
        std::memcpy(out, white ? kClear : colour, 4);
    }
}

}  // namespace tqc
