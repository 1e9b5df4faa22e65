#pragma once
// For tests: the events of a window that nobody listens to.
#include "common/windows/window_backend.h"

namespace tqc::windows::testing {

class QuietEvents final : public IWindowEvents {
public:
    void OnPaint() override {}
    void OnMovedOrSized(const RectI&, SizeI) override {}
    void OnMouse(MouseAction, PointI, unsigned) override {}
    void OnRightButtonDown(PointI, PointI) override {}
    bool OnKeyDown(int) override { return false; }
    void OnClose() override {}
    void OnScroll(ScrollAxis, ScrollAction, int) override {}
    void OnTimer() override {}
};

}  // namespace tqc::windows::testing
