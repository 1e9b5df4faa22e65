#include "catalogs/rgbd_depthsense/frame_sizes.h"

namespace Qev::depthsense {

namespace {

constexpr std::array<FrameSize, 15> kSizes = {{
    {160, 120}, {160, 120}, {176, 144}, {240, 160}, {320, 240}, {352, 288}, {480, 320}, {640, 480},
    {1280, 720}, {320, 120}, {1024, 768}, {800, 600}, {636, 480}, {640, 240}, {640, 360},
}};
constexpr FrameSize kDefaultDepth{160, 120};
constexpr FrameSize kDefaultImage{640, 480};

}  // namespace

FrameSize DepthFrameSize(std::int32_t index)
{
    if (index <= 0 || index >= static_cast<std::int32_t>(kSizes.size()))
        return kDefaultDepth;
    return kSizes[static_cast<std::size_t>(index)];
}

FrameSize ImageFrameSize(std::int32_t index)
{
    if (index <= 0 || index >= static_cast<std::int32_t>(kSizes.size()))
        return kDefaultImage;
    return kSizes[static_cast<std::size_t>(index)];
}

}  // namespace Qev::depthsense
