#pragma once
// The sizes of a capture device's ring and pool, from its samples per buffer
// S, sampling rate R, channels C (16-bit samples), requested ring duration
// and maximum delay (100 ns units):
//   block bytes E = 2 C S; frames wanted F = duration R / 10^7;
//   blocks L = max(3, F / S), plus 1 when F is not a multiple of S, at most 63
//   (one of the 64 waited events is the abort event);
//   actual ring duration = S L 10^7 / R; block duration D = S 10^7 / R;
//   pool N = maximum delay / D + 1 (at least 1).
// Integer divisions throughout.
#include <cstdint>
#include <optional>

#include "qev/types.h"

namespace Qev::directx {

inline constexpr std::int32_t kMinCaptureBlocks = 3;
inline constexpr std::int32_t kMaxCaptureBlocks = 63;

struct CaptureSizing {
    std::int64_t blockBytes = 0;     // E
    std::int64_t wantedFrames = 0;   // F
    std::int32_t blocks = 0;         // L
    TIME actualDuration = 0;
    TIME blockDuration = 0;          // D
    std::int64_t poolSize = 0;       // N
};

// Nothing for samples or rate of 0 or less, or no channels: sizes that would
// divide by zero or make empty blocks.
std::optional<CaptureSizing> SizeCapture(std::int32_t samples, std::int32_t rate, std::uint16_t channels,
                                         TIME physicalDuration, TIME maxDelay);

}  // namespace Qev::directx
