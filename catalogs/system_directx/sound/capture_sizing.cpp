#include "catalogs/system_directx/sound/capture_sizing.h"

#include <algorithm>
#include <limits>

namespace Qev::directx {

namespace {

constexpr std::int64_t kUnitsPerSecond = 10000000;

}  // namespace

std::optional<CaptureSizing> SizeCapture(std::int32_t samples, std::int32_t rate, std::uint16_t channels,
                                         TIME physicalDuration, TIME maxDelay)
{
    if (samples <= 0 || rate <= 0 || channels == 0)
        return std::nullopt;
    CaptureSizing sizing;
    sizing.blockBytes = std::int64_t{2} * channels * samples;
    // A duration whose frames pass 64 bits asks for the most blocks anyway.
    const TIME duration = std::max<TIME>(physicalDuration, 0);
    sizing.wantedFrames = duration > std::numeric_limits<std::int64_t>::max() / rate
                              ? std::numeric_limits<std::int64_t>::max()
                              : duration * rate / kUnitsPerSecond;
    std::int64_t blocks = std::max<std::int64_t>(kMinCaptureBlocks, sizing.wantedFrames / samples);
    if (sizing.wantedFrames % samples != 0)
        ++blocks;
    sizing.blocks = static_cast<std::int32_t>(std::min<std::int64_t>(blocks, kMaxCaptureBlocks));
    sizing.actualDuration = std::int64_t{samples} * sizing.blocks * kUnitsPerSecond / rate;
    sizing.blockDuration = std::int64_t{samples} * kUnitsPerSecond / rate;
    // A block shorter than a time unit counts as one unit; no delay keeps one buffer.
    const TIME block = std::max<TIME>(sizing.blockDuration, 1);
    sizing.poolSize = std::max<TIME>(maxDelay, 0) / block + 1;
    return sizing;
}

}  // namespace Qev::directx
