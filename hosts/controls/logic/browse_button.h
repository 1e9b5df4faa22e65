#pragma once
// The browse edit's button without the toolkit: where it sits in the edit's
// frame, the state it is drawn in, the press-drag-release rule and the plan of
// its three dots.
#include "common/base/export.h"
#include "hosts/controls/model/geometry.h"

namespace tqc {

// Flag bits of the browse edit (beside those of the edit base).
inline constexpr unsigned kBrowseButtonLeft = 0x80000;
inline constexpr unsigned kBrowseButtonTip = 0x40000;

// Button states as drawn.
inline constexpr int kBrowseNormal = 1;
inline constexpr int kBrowsePressed = 2;
inline constexpr int kBrowseDisabled = 4;

// The text area and the button cut from the area inside the edit's border: the
// button takes `width` pixels (-1: 8/10 of the height) on the right or, with
// `left`, on the left. Both come out normalised.
struct BrowseFrame {
    CTQRect client;
    CTQRect button;
};
QEV_EXPORT BrowseFrame CalcBrowseFrame(const CTQRect& inside, int width, bool left) noexcept;

// A disabled or read-only edit draws its button disabled; a disabled state asked
// of an enabled, writable edit is drawn normal.
QEV_EXPORT int EffectiveButtonState(int requested, bool disabledOrReadOnly) noexcept;
// Narrower or lower than 3 pixels: not drawn.
QEV_EXPORT bool IsButtonDrawn(const CTQRect& button) noexcept;

// The three dots in `rect` (the button's face) of a button `buttonHeight` high,
// moved by `offset` (0, or 1 when pressed): the first dot's left and top, the
// step between dots and their diameter (single pixels for a diameter of 1 or less).
struct DotsPlan {
    int x;
    int y;
    int step;
    int diameter;
};
QEV_EXPORT DotsPlan PlanDots(const CTQRect& rect, int buttonHeight, int offset) noexcept;

// The press-drag-release rule: a press on the button tracks it, a move redraws
// pressed or normal as the pointer is on or off it, a release browses only on it.
class QEV_EXPORT BrowseButtonTracker {
 public:
    // A press; false when the button is disabled (nothing tracks).
    bool Press(bool onButton, bool disabled) noexcept;
    // A move; the state to draw when it changes, else 0.
    int Move(bool onButton) noexcept;
    // A release; true when the browse action runs.
    bool Release(bool onButton) noexcept;
    // The focus went: tracking ends without browsing.
    void Cancel() noexcept;
    bool IsTracking() const noexcept { return m_tracking; }
    int GetState() const noexcept { return m_state; }
    void SetState(int state) noexcept { m_state = state; }

 private:
    bool m_tracking = false;
    int m_state = kBrowseNormal;
};

}  // namespace tqc
