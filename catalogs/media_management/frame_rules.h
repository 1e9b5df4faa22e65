#pragma once
// The media file reader's choice of frame: the codes of its media types,
// activation modes and out-of-bound policies, the frame shown for one asked
// for outside the file, and the frame a time input asks for.
#include <cmath>
#include <cstdint>

#include "qev/types.h"

namespace Qev::media_frames {

inline constexpr std::int32_t kAudioAndVideo = 0;
inline constexpr std::int32_t kVideo = 1;
inline constexpr std::int32_t kAudio = 2;

inline constexpr std::int32_t kPolling = 0;
inline constexpr std::int32_t kOnAudioClock = 1;
inline constexpr std::int32_t kOnFrameIndex = 2;
inline constexpr std::int32_t kOnNormalizedPosition = 3;
inline constexpr std::int32_t kOnTime = 4;

inline constexpr std::int32_t kLoop = 0;
inline constexpr std::int32_t kKeepLastFrame = 1;
inline constexpr std::int32_t kBlack = 2;
inline constexpr std::int32_t kNoOutput = 3;

// What BoundFrame gives for Black and No output.
inline constexpr std::int64_t kBlankFrame = -1;
inline constexpr std::int64_t kNoFrame = -2;

// The frame shown for the requested one o of a file of t frames (t above 0).
constexpr std::int64_t BoundFrame(std::int64_t o, std::int64_t t, std::int32_t policy)
{
    if (o < t && o >= 0)
        return o;
    switch (policy) {
    case kLoop:
        return o >= 0 ? o % t : t - ((-(o + 1)) % t) - 1;
    case kKeepLastFrame:
        return t - 1;
    case kBlack:
        return kBlankFrame;
    case kNoOutput:
        return kNoFrame;
    default:
        return o;
    }
}

// The frame a time input (100-ns units) asks for at fps frames a second when
// the current one is `current`: the next one when the time lies within a
// second of it.
inline std::int64_t FrameOfTime(TIME time, double fps, std::int64_t current)
{
    const std::int64_t next = current + 1;
    const double frames = static_cast<double>(time) * fps / 10'000'000.0;
    if (!(std::fabs(frames) < 9.0e18))
        return next;
    std::int64_t o = static_cast<std::int64_t>(frames);
    if (o != next) {
        const auto milliseconds = [fps](std::int64_t frame) {
            return static_cast<std::int64_t>(static_cast<double>(frame) * 1000.0 / fps);
        };
        const std::int64_t difference = milliseconds(o) - milliseconds(next);
        if (difference < 1000 && difference > -1000)
            o = next;
    }
    return o;
}

}  // namespace Qev::media_frames
