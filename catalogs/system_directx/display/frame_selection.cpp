#include "catalogs/system_directx/display/frame_selection.h"

namespace Qev::directx {

int SelectFrame(const std::vector<FrameTimes>& frames, TIME target)
{
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const TIME d = frames[i].duration;
        const TIME middle = frames[i].presentation + d / 2;
        const TIME window = d >= kMinimumFrameWindow ? d : kMinimumFrameWindow;
        const TIME distance = target >= middle ? target - middle : middle - target;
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
