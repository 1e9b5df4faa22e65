#pragma once
// image_display's choice of the frame to show for a time T among its pending
// frames, oldest first: a frame's window is centred on the middle of its
// duration and as wide as the duration, at least 40 ms (a 0-duration frame
// gets 40 ms). The frame whose window holds T is chosen; when T falls before
// a frame's middle and outside its window, the frame before it (none for the
// first); after the last frame, the last.
#include <cstdint>
#include <vector>

#include "qev/types.h"

namespace Qev::directx {

inline constexpr TIME kMinimumFrameWindow = 400000;

struct FrameTimes {
    TIME presentation;  // the actual presentation time
    TIME duration;
};

// a + b and a - b held at the ends of TIME instead of overflowing (a delay or
// a time of any value stays a time).
TIME SaturatingAdd(TIME a, TIME b);
TIME SaturatingSub(TIME a, TIME b);

// The index of the frame for T, or -1.
int SelectFrame(const std::vector<FrameTimes>& frames, TIME target);

// A frame's actual presentation time: its presentation time, or when that is
// unknown its creation time rounded down to its duration.
TIME ActualPresentationTime(TIME presentation, TIME creation, TIME duration);

}  // namespace Qev::directx
