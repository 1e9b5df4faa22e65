#pragma once
// What the OpenCV module's tests share: images of the base datatypes module
// fed to a block's input, their regions set, and the messages a block posted.
#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/testing/image_mats.h"

namespace Qev::testing {

// A new image of the layout on the block's input (and its in-place output),
// its samples random with the seed.
inline IImage& FeedImage(DrivenBlock& block, const char* inputID, std::int32_t colorModel, std::int32_t pixelModel,
                         std::int32_t width, std::int32_t height, unsigned seed = 1)
{
    IDatatype* image = block.Feed(inputID, "image", "base");
    InitRandom(image, colorModel, pixelModel, width, height, seed);
    return Image(image);
}

inline void SetRegion(IImage& image, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    image.SetRoi(ROI_2D_INT{x, y, width, height});
}

// Whether the block posted the text at the level ("<level>: <text>" as the
// driven block records it; 0 Debug, 2 Warning, 3 Error, 4 Critical).
inline bool Posted(const DrivenBlock& block, int level, const std::string& text)
{
    const std::string wanted = std::to_string(level) + ": " + text;
    return std::find(block.messages.begin(), block.messages.end(), wanted) != block.messages.end();
}

}  // namespace Qev::testing
