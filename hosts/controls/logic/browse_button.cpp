#include "hosts/controls/logic/browse_button.h"

#include <utility>

namespace tqc {

BrowseFrame CalcBrowseFrame(const CTQRect& inside, int width, bool left) noexcept
{
    BrowseFrame frame{inside, inside};
    const int w = width < 0 ? ((inside.bottom - inside.top) * 8) / 10 : width;
    if (left) {
        frame.client.left = inside.left + w;
        frame.button.right = inside.left + w;
    } else {
        frame.client.right = inside.right - w;
        frame.button.left = inside.right - w;
    }
    for (CTQRect* r : {&frame.client, &frame.button}) {
        if (r->left > r->right)
            std::swap(r->left, r->right);
        if (r->top > r->bottom)
            std::swap(r->top, r->bottom);
    }
    return frame;
}

int EffectiveButtonState(int requested, bool disabledOrReadOnly) noexcept
{
    if (disabledOrReadOnly)
        return kBrowseDisabled;
    return requested == kBrowseDisabled ? kBrowseNormal : requested;
}

bool IsButtonDrawn(const CTQRect& button) noexcept
{
    return button.right - button.left >= 3 && button.bottom - button.top >= 3;
}

DotsPlan PlanDots(const CTQRect& rect, int buttonHeight, int offset) noexcept
{
    const int w = rect.right - rect.left;
    const int q = w / 4;
    const int d = w / 10;
    int x = rect.left + offset + w / 2 - q;
    if (w % 4 == 0)
        --x;
    const int y = rect.top + offset + buttonHeight / 2 - d / 2;
    return {x, y, q, d};
}

bool BrowseButtonTracker::Press(bool onButton, bool disabled) noexcept
{
    if (!onButton || disabled)
        return false;
    m_tracking = true;
    m_state = kBrowsePressed;
    return true;
}

int BrowseButtonTracker::Move(bool onButton) noexcept
{
    if (!m_tracking)
        return 0;
    const int state = onButton ? kBrowsePressed : kBrowseNormal;
    if (state == m_state)
        return 0;
    m_state = state;
    return state;
}

bool BrowseButtonTracker::Release(bool onButton) noexcept
{
    if (!m_tracking)
        return false;
    m_tracking = false;
    m_state = kBrowseNormal;
    return onButton;
}

void BrowseButtonTracker::Cancel() noexcept
{
    m_tracking = false;
    m_state = kBrowseNormal;
}

}  // namespace tqc
