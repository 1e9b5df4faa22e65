#pragma once
// The sizes of a render device's ring, from its samples per buffer S,
// sampling rate R and requested ring duration (100 ns units):
//   block duration D = S 10^7 / R;
//   ring duration = the smallest multiple of D not below the requested one
//   (one block at least); blocks B = ring duration / D;
//   ring frames Q = S B (the ring holds 4 S B bytes of 16-bit stereo);
//   notifications K = B within 4 .. 62, each (ring bytes / K) bytes after the
//   previous one; frames per notification I = ring bytes / K / 4.
// Integer divisions throughout.
#include <cstdint>
#include <optional>

#include "qev/types.h"

namespace Qev::directx {

inline constexpr std::int32_t kMinRenderNotifications = 4;
// 64 waited events less the abort and the wake events.
inline constexpr std::int32_t kMaxRenderNotifications = 62;
// Bytes of one ring frame: two 16-bit samples.
inline constexpr std::int64_t kRenderFrameBytes = 4;

struct RenderSizing {
    TIME blockDuration = 0;              // D
    std::int32_t blocks = 0;             // B
    TIME actualDuration = 0;             // B D
    std::int64_t ringFrames = 0;         // Q
    std::int64_t ringBytes = 0;          // 4 S B
    std::int32_t notifications = 0;      // K
    std::int64_t notificationSpacing = 0;  // bytes between two notification positions
    std::int64_t notificationFrames = 0;   // I

    bool operator==(const RenderSizing&) const = default;
};

// An input format's sampling rate as the device's whole hertz: truncated
// (44100.9 is 44100); 0, which no ring is sized for, when it is not a number
// or outside 1 .. 2^31 - 1.
std::int32_t WholeSamplingRate(double rate);

// Nothing for samples or rate of 0 or less, a block shorter than one time
// unit (its duration would divide by zero) or a ring beyond 2^31 - 1 bytes.
std::optional<RenderSizing> SizeRender(std::int32_t samples, std::int32_t rate, TIME physicalDuration);

}  // namespace Qev::directx
