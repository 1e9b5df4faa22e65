#include "hosts/controls/logic/color_picker_state.h"

#include <algorithm>

#include "hosts/controls/model/shared_strings.h"

namespace tqc {

namespace {

CTQRect Deflate(const CTQRect& r, int dx, int dy) noexcept
{
    return {r.left + dx, r.top + dy, r.right - dx, r.bottom - dy};
}

CTQRect Offset(const CTQRect& r, int dx, int dy) noexcept
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

int Height(const CTQRect& r) noexcept
{
    return std::max(0, r.bottom - r.top);
}

}  // namespace

CTQString ColorValueText(COLORREF value, bool showValues)
{
    CTQString text;
    if (value == CLR_DEFAULT) {
        LoadSharedString(text, kDefaultColorTextId);
        return text;
    }
    // A system colour is told by the colour it stands for, as its swatch shows
    // it, not by its index read as red.
    if ((value & 0xFF000000u) == OLE_SYSTEM_COLOR_FLAG)
        value = GetSysColor(static_cast<std::int32_t>(value & 0xFFu));
    CTQString values;
    values.Format("R:%d G:%d B:%d", GetRValue(value), GetGValue(value), GetBValue(value));
    const int index = FindPaletteColor(value);
    if (index < 0)
        return values;
    LoadSharedString(text, PaletteColors()[static_cast<std::size_t>(index)].nameId);
    if (!showValues)
        return text;
    CTQString named;
    named.Format("%s (%s)", text.GetString(), values.GetString());
    return named;
}

CTQColorPickerState::CTQColorPickerState() noexcept : m_defaultColor(GetSysColor(COLOR_APPWORKSPACE)) {}

void CTQColorPickerState::SetColor(COLORREF color) noexcept
{
    m_color = (color & TQ_COLOR_REPLACE_FLAG) != 0 ? CLR_DEFAULT : color;
}

COLORREF CTQColorPickerState::GetColor() const noexcept
{
    return m_color == CLR_DEFAULT ? (m_defaultColor | TQ_COLOR_REPLACE_FLAG) : m_color;
}

std::vector<PickerNotification> CTQColorPickerState::OnPopupNotification(unsigned code, COLORREF color)
{
    switch (code) {
    case TQCPN_SELCHANGE:
        if (m_trackSelection)
            SetColor(color);
        return {{TQCPN_SELCHANGE, color}};
    case TQCPN_SELENDOK: {
        m_dropped = false;
        const COLORREF before = m_color;
        SetColor(color);
        std::vector<PickerNotification> told = {{TQCPN_SELENDOK, color}, {TQCPN_CLOSEUP, color}};
        if (m_color != before)
            told.push_back({TQCPN_SELCHANGE, m_color});
        return told;
    }
    case TQCPN_SELENDCANCEL:
        m_dropped = false;
        SetColor(color);
        return {{TQCPN_SELENDCANCEL, color}, {TQCPN_CLOSEUP, color}};
    default:
        return {};
    }
}

ColorPickerGeometry LayoutColorPicker(const CTQRect& item, bool comboLook, bool pushed, int edge) noexcept
{
    ColorPickerGeometry g;
    if (comboLook) {
        const CTQRect inner = Deflate(item, edge, edge);
        const int side = Height(inner);
        g.dropButton = {std::max(inner.left, inner.right - side), inner.top, inner.right, inner.bottom};
        g.content = {inner.left, inner.top, g.dropButton.left, inner.bottom};
        const int box = std::max(0, Height(g.content) - 4);
        g.colorBox = {g.content.left + 2, g.content.top + 2, g.content.left + 2 + box, g.content.bottom - 2};
        g.text = {g.colorBox.right + 4, g.content.top, g.content.right - 2, g.content.bottom};
        return g;
    }
    g.content = Deflate(item, edge + 1, edge + 1);
    if (pushed)
        g.content = Offset(g.content, 1, 1);
    const int arrowRight = g.content.right - 3;
    const int arrowTop = g.content.top + (Height(g.content) - 2) / 2;
    g.arrow = {arrowRight - 4, arrowTop, arrowRight, arrowTop + 2};
    g.separator = g.arrow.left - 4;
    g.colorBox = {g.content.left + 1, g.content.top + 1, g.separator - 3, g.content.bottom - 1};
    return g;
}

ColorPickerGeometry LayoutColorValue(const CTQRect& cell, bool comboLook, int edge) noexcept
{
    ColorPickerGeometry g;
    g.content = Deflate(cell, edge, edge);
    if (!comboLook) {
        g.colorBox = g.content;
        return g;
    }
    g.colorBox = {g.content.left, g.content.top, g.content.left + Height(g.content), g.content.bottom};
    g.text = {g.colorBox.right + 2, g.content.top, g.content.right, g.content.bottom};
    return g;
}

}  // namespace tqc
