#include "catalogs/system_directx/display/frame_selection.h"

#include <limits>

namespace Qev::directx {

TIME SaturatingAdd(TIME a, TIME b)
{
    TIME sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? TIME_INFINITE : std::numeric_limits<TIME>::min();
    return sum;
}

TIME SaturatingSub(TIME a, TIME b)
{
    TIME difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? TIME_INFINITE : std::numeric_limits<TIME>::min();
    return difference;
}

int SelectFrame(const std::vector<FrameTimes>& frames, TIME target)
{
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const TIME d = frames[i].duration;
        const TIME middle = SaturatingAdd(frames[i].presentation, d / 2);
        const TIME window = d >= kMinimumFrameWindow ? d : kMinimumFrameWindow;
        const TIME distance = target >= middle ? SaturatingSub(target, middle) : SaturatingSub(middle, target);
        if (distance <= window / 2)
            return int(i);
        if (target <= middle)
            return int(i) - 1;
    }
    return frames.empty() ? -1 : int(frames.size()) - 1;
}

TIME ActualPresentationTime(TIME presentation, TIME creation, TIME duration)
{
    if (presentation != TIME_UNKNOWN)
        return presentation;
    return duration > 0 ? creation / duration * duration : creation;
}

}  // namespace Qev::directx
