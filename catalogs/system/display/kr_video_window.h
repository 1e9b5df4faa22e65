#pragma once
// The lab library's video window: shows frames whose pixels belong to the
// caller. The caller hands a frame over by pointer (SetFrame stores it in the
// frame behind the one shown and marks the window dirty), fills it, and the
// next refresh brings it to the front. The buffer keeps its size when the
// window is resized: the frame is stretched onto the client area, and a
// right-button release sizes the window back to one screen pixel per frame
// pixel. The close button only hides the window.
#include <cstdint>

#include "catalogs/system/display/kr_window.h"

namespace KRLibs {

class KRVideoWindow : public KRWindow {
public:
    KRVideoWindow();
    ~KRVideoWindow() override;

    // Stores `pixels` as the frame that is not in front and returns its index.
    int SetFrame(std::uint8_t* pixels);

    void OnClose() override;
    void OnRButtonUp(int x, int y, bool control, bool shift, bool left, bool right, bool middle) override;
};

}  // namespace KRLibs
