#include "catalogs/system_directx/sound/render_sizing.h"

#include <algorithm>
#include <limits>

namespace Qev::directx {

namespace {

constexpr std::int64_t kUnitsPerSecond = 10000000;

}  // namespace

std::int32_t WholeSamplingRate(double rate)
{
    if (!(rate >= 1.0) || rate >= static_cast<double>(std::numeric_limits<std::int32_t>::max()) + 1.0)
        return 0;
    return static_cast<std::int32_t>(rate);
}

std::optional<RenderSizing> SizeRender(std::int32_t samples, std::int32_t rate, TIME physicalDuration)
{
    if (samples <= 0 || rate <= 0)
        return std::nullopt;
    RenderSizing sizing;
    sizing.blockDuration = std::int64_t{samples} * kUnitsPerSecond / rate;
    const TIME block = sizing.blockDuration;
    if (block <= 0)
        return std::nullopt;
    constexpr std::int64_t kMaxRingBytes = std::numeric_limits<std::int32_t>::max();
    const std::int64_t maxBlocks = kMaxRingBytes / (kRenderFrameBytes * samples);
    const TIME duration = std::max<TIME>(physicalDuration, 0);
    std::int64_t blocks = duration / block;
    if (blocks * block < duration)
        ++blocks;
    blocks = std::max<std::int64_t>(blocks, 1);
    if (blocks > maxBlocks)
        return std::nullopt;
    sizing.blocks = static_cast<std::int32_t>(blocks);
    sizing.actualDuration = blocks * block;
    sizing.ringFrames = blocks * samples;
    sizing.ringBytes = sizing.ringFrames * kRenderFrameBytes;
    sizing.notifications = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(blocks, kMinRenderNotifications, kMaxRenderNotifications));
    sizing.notificationSpacing = sizing.ringBytes / sizing.notifications;
    sizing.notificationFrames = sizing.notificationSpacing / kRenderFrameBytes;
    return sizing;
}

}  // namespace Qev::directx
