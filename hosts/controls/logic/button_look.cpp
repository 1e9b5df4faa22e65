#include "hosts/controls/logic/button_look.h"

namespace tqc {

CTQButtonLook::CTQButtonLook() noexcept
{
    SetDefaultColors();
}

int CTQButtonLook::SetColor(int index, COLORREF color) noexcept
{
    if (index < 0 || index >= TQBTN_MAX_COLORS)
        return TQBTN_INVALID_INDEX;
    m_colors[static_cast<std::size_t>(index)] = color;
    return TQBTN_OK;
}

COLORREF CTQButtonLook::GetColor(int index) const noexcept
{
    return index >= 0 && index < TQBTN_MAX_COLORS ? m_colors[static_cast<std::size_t>(index)] : 0;
}

void CTQButtonLook::SetDefaultColors() noexcept
{
    for (int i = 0; i < TQBTN_MAX_COLORS; ++i)
        m_colors[static_cast<std::size_t>(i)] = GetSysColor(i % 2 == 0 ? COLOR_BTNFACE : COLOR_BTNTEXT);
}

int CTQButtonLook::SetPressedOffset(int style) noexcept
{
    switch (style) {
    case 0:
        m_pressedOffset = {1, 1};
        return TQBTN_OK;
    case 1:
        m_pressedOffset = {0, 2};
        return TQBTN_OK;
    default:
        return TQBTN_INVALID_STYLE;
    }
}

bool CTQButtonLook::OnMouseOver(bool leftButtonHeld, bool applicationActive) noexcept
{
    if (!m_flat || m_hot || leftButtonHeld || !(m_alwaysTrack || applicationActive))
        return false;
    m_hot = true;
    return true;
}

bool CTQButtonLook::LeaveHot() noexcept
{
    if (!m_flat || !m_hot)
        return false;
    m_hot = false;
    return true;
}

TQButtonPaintPlan CTQButtonLook::Plan(const CTQRect& item, const TQButtonItemState& state, CTQSize icon,
                                      bool hasOutIcon, bool hasCaption) const noexcept
{
    TQButtonPaintPlan plan;
    plan.pressed = state.selected || (m_checkBox && m_checked);
    plan.rect = item;
    plan.blackFrame = !m_flat && (state.focused || m_defaultButton);
    if (plan.blackFrame)
        plan.rect = {item.left + 1, item.top + 1, item.right - 1, item.bottom - 1};

    const bool lit = m_hot || plan.pressed;
    plan.background = GetColor(lit ? TQBTN_BK_IN : state.focused ? TQBTN_BK_FOCUS : TQBTN_BK_OUT);
    plan.text = GetColor(lit ? TQBTN_FG_IN : TQBTN_FG_OUT);

    if (plan.pressed)
        plan.border = !m_flat ? TQButtonBorder::ShadowFrame : m_drawBorder ? TQButtonBorder::FlatSunken
                                                                            : TQButtonBorder::None;
    else
        plan.border = !m_flat ? TQButtonBorder::ClassicRaised
                              : (m_hot && m_drawBorder) ? TQButtonBorder::FlatRaised : TQButtonBorder::None;

    // The offset of a pressed push button; a check box stays in place.
    const bool shifted = plan.pressed && !m_checkBox;
    const int dx = shifted ? m_pressedOffset.x : 0;
    const int dy = shifted ? m_pressedOffset.y : 0;
    plan.caption = plan.rect;
    if (icon.cx > 0 && icon.cy > 0) {
        plan.drawIcon = true;
        plan.useOutIcon = !plan.pressed && hasOutIcon && (m_checkBox || !m_hot);
        const int width = plan.rect.right - plan.rect.left;
        const int height = plan.rect.bottom - plan.rect.top;
        const int left = hasCaption ? plan.rect.left + m_margin : plan.rect.left + (width - icon.cx) / 2;
        const int top = plan.rect.top + (height - icon.cy) / 2;
        plan.icon = {left + dx, top + dy, left + dx + icon.cx, top + dy + icon.cy};
        if (hasCaption)
            plan.caption.left += icon.cx + m_margin;
    }
    if (hasCaption) {
        plan.caption = {plan.caption.left + dx, plan.caption.top + dy, plan.caption.right + dx,
                        plan.caption.bottom + dy};
        plan.engravedCaption = state.disabled;
    }
    plan.focusRect = state.focused && (!m_flat || m_drawFlatFocus);
    plan.focus = {plan.rect.left + 3, plan.rect.top + 3, plan.rect.right - 3, plan.rect.bottom - 3};
    return plan;
}

}  // namespace tqc
