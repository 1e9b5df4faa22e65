#include "hosts/controls/logic/color_palette.h"

#include <algorithm>

#include "hosts/controls/logic/monitor.h"

namespace tqc {

namespace {

constexpr std::array<PaletteColor, kPaletteColorCount> kPalette = {{
    {RGB(0, 0, 0), 5000},       {RGB(165, 42, 0), 5001},    {RGB(0, 64, 64), 5002},     {RGB(0, 85, 0), 5003},
    {RGB(0, 0, 94), 5004},      {RGB(0, 0, 139), 5005},     {RGB(75, 0, 130), 5006},    {RGB(40, 40, 40), 5007},
    {RGB(139, 0, 0), 5008},     {RGB(255, 104, 32), 5009},  {RGB(139, 139, 0), 5010},   {RGB(0, 147, 0), 5011},
    {RGB(56, 142, 142), 5012},  {RGB(0, 0, 255), 5013},     {RGB(123, 123, 192), 5014}, {RGB(102, 102, 102), 5015},
    {RGB(255, 0, 0), 5016},     {RGB(255, 173, 91), 5017},  {RGB(50, 205, 50), 5018},   {RGB(60, 179, 113), 5019},
    {RGB(127, 255, 212), 5020}, {RGB(125, 158, 192), 5021}, {RGB(128, 0, 128), 5022},   {RGB(128, 128, 128), 5023},
    {RGB(255, 192, 203), 5024}, {RGB(255, 215, 0), 5025},   {RGB(255, 255, 0), 5026},   {RGB(0, 255, 0), 5027},
    {RGB(64, 224, 208), 5028},  {RGB(192, 255, 255), 5029}, {RGB(72, 0, 72), 5030},     {RGB(192, 192, 192), 5031},
    {RGB(255, 228, 225), 5032}, {RGB(210, 180, 140), 5033}, {RGB(255, 255, 224), 5034}, {RGB(152, 251, 152), 5035},
    {RGB(175, 238, 238), 5036}, {RGB(104, 131, 139), 5037}, {RGB(230, 230, 250), 5038}, {RGB(255, 255, 255), 5039},
}};

bool IsColorIndex(int index) noexcept
{
    return index >= 0 && index < kPaletteColorCount;
}

bool Contains(const CTQRect& r, CTQPoint p) noexcept
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

const std::array<PaletteColor, kPaletteColorCount>& PaletteColors() noexcept
{
    return kPalette;
}

int FindPaletteColor(COLORREF color) noexcept
{
    const auto it = std::find_if(kPalette.begin(), kPalette.end(), [&](const PaletteColor& p) { return p.color == color; });
    return it == kPalette.end() ? -1 : static_cast<int>(it - kPalette.begin());
}

COLORREF PickedEntryFill(COLORREF menu, COLORREF highlight) noexcept
{
    const auto mix = [](unsigned m, unsigned h) { return static_cast<BYTE>((m * 207u + h * 48u) / 256u); };
    return RGB(mix(GetRValue(menu), GetRValue(highlight)), mix(GetGValue(menu), GetGValue(highlight)),
               mix(GetBValue(menu), GetBValue(highlight)));
}

// ---- Layout ------------------------------------------------------------------------

void CTQColorPaletteLayout::ShowEntries(bool defaultEntry, bool moreColorsEntry) noexcept
{
    m_defaultShown = defaultEntry;
    m_moreShown = moreColorsEntry;
}

void CTQColorPaletteLayout::CalcLayout(CTQPoint origin, int edge, CTQSize defaultText, CTQSize moreColorsText,
                                       const CTQRect& workArea) noexcept
{
    m_edge = edge;
    m_cell = std::max(kCellSize, 2 * edge + 7);
    int textWidth = 0;
    int textHeight = 0;
    if (m_defaultShown || m_moreShown) {
        textWidth = std::max(defaultText.cx, moreColorsText.cx) + 2 * edge;
        textHeight = std::max(defaultText.cy, moreColorsText.cy) + 4 * edge + 2;
    }
    int width = m_cell * kPaletteColumns + 2 * edge;
    int height = m_cell * kPaletteRows + 2 * edge;
    m_defaultRect = m_moreRect = CTQRect{};
    int defaultHeight = 0;
    if (m_defaultShown) {
        width = std::max(width, textWidth);
        m_defaultRect = {edge, edge, width - edge, 2 * edge + textHeight};
        defaultHeight = m_defaultRect.bottom - m_defaultRect.top;
        height += defaultHeight + edge;
    }
    if (m_moreShown) {
        width = std::max(width, textWidth);
        m_moreRect = {edge, height, width - edge, height + edge + textHeight};
        height += (m_moreRect.bottom - m_moreRect.top) + edge;
        if (m_defaultShown)
            m_defaultRect.right = width - edge;
    }
    // The grid, centred when an entry text has made the popup wider than it.
    const int gridWidth = m_cell * kPaletteColumns;
    m_gridLeft = edge + std::max(0, (width - 2 * edge - gridWidth) / 2);
    m_gridTop = edge + (m_defaultShown ? defaultHeight + edge : 0);
    m_palette = {m_gridLeft, m_gridTop, m_gridLeft + gridWidth, m_gridTop + m_cell * kPaletteRows};
    m_window = {origin.x, origin.y, origin.x + width, origin.y + height};
    FitRectToWorkArea(m_window, workArea, false);
}

int CTQColorPaletteLayout::IndexOf(int row, int column) noexcept
{
    if (row < 0 || column < 0 || column >= kPaletteColumns)
        return TQCP_NO_ENTRY;
    const int index = row * kPaletteColumns + column;
    return IsColorIndex(index) ? index : TQCP_NO_ENTRY;
}

CTQRect CTQColorPaletteLayout::EntryRect(int index) const noexcept
{
    if (index == TQCP_DEFAULT_ENTRY)
        return m_defaultShown ? m_defaultRect : CTQRect{};
    if (index == TQCP_MORE_COLORS)
        return m_moreShown ? m_moreRect : CTQRect{};
    if (!IsColorIndex(index))
        return {};
    const int left = m_gridLeft + Column(index) * m_cell;
    const int top = m_gridTop + Row(index) * m_cell;
    return {left, top, left + m_cell, top + m_cell};
}

int CTQColorPaletteLayout::HitTest(CTQPoint point) const noexcept
{
    if (m_moreShown && Contains(m_moreRect, point))
        return TQCP_MORE_COLORS;
    if (m_defaultShown && Contains(m_defaultRect, point))
        return TQCP_DEFAULT_ENTRY;
    if (!Contains(m_palette, point))
        return TQCP_NO_ENTRY;
    return IndexOf((point.y - m_gridTop) / m_cell, (point.x - m_gridLeft) / m_cell);
}

int CTQColorPaletteLayout::AfterLast() const noexcept
{
    return m_moreShown ? TQCP_MORE_COLORS : m_defaultShown ? TQCP_DEFAULT_ENTRY : 0;
}

int CTQColorPaletteLayout::Move(int index, PaletteKey key) const noexcept
{
    const int moreOrLast = m_moreShown ? TQCP_MORE_COLORS : Last();
    const int defaultOrMoreOrLast = m_defaultShown ? TQCP_DEFAULT_ENTRY : moreOrLast;
    const int defaultOrFirst = m_defaultShown ? TQCP_DEFAULT_ENTRY : 0;
    if (!IsColorIndex(index) && index != TQCP_MORE_COLORS && index != TQCP_DEFAULT_ENTRY)
        index = TQCP_NO_ENTRY;
    const bool isColor = IsColorIndex(index);
    const int row = isColor ? Row(index) : 0;
    const int column = isColor ? Column(index) : 0;
    switch (key) {
    case PaletteKey::Left:
        if (index == TQCP_MORE_COLORS)
            return Last();
        if (!isColor)
            return moreOrLast;
        if (column == 0)
            return row == 0 ? defaultOrMoreOrLast : IndexOf(row - 1, kPaletteColumns - 1);
        return index - 1;
    case PaletteKey::Up:
        if (index == TQCP_MORE_COLORS)
            return Last();
        if (!isColor)
            return moreOrLast;
        return row == 0 ? defaultOrMoreOrLast : index - kPaletteColumns;
    case PaletteKey::Right:
        if (index == TQCP_DEFAULT_ENTRY)
            return 0;
        if (!isColor)
            return defaultOrFirst;
        return index + 1 > Last() ? AfterLast() : index + 1;
    case PaletteKey::Down:
        if (index == TQCP_DEFAULT_ENTRY)
            return 0;
        if (!isColor)
            return defaultOrFirst;
        return index + kPaletteColumns > Last() ? AfterLast() : index + kPaletteColumns;
    }
    return index;
}

int CTQColorPaletteLayout::PickedIndex(COLORREF color) const noexcept
{
    if (color == CLR_DEFAULT && m_defaultShown)
        return TQCP_DEFAULT_ENTRY;
    const int found = FindPaletteColor(color);
    if (found >= 0)
        return found;
    return m_moreShown ? TQCP_MORE_COLORS : TQCP_NO_ENTRY;
}

// ---- Selection ---------------------------------------------------------------------

void CTQColorPopupSelection::Open(COLORREF initial, int pickedIndex) noexcept
{
    m_initial = m_current = initial;
    m_currentIndex = TQCP_NO_ENTRY;
    m_pickedIndex = pickedIndex;
}

COLORREF CTQColorPopupSelection::SetCurrent(int index) noexcept
{
    if (!IsColorIndex(index) && index != TQCP_DEFAULT_ENTRY && index != TQCP_MORE_COLORS)
        index = TQCP_NO_ENTRY;
    m_currentIndex = index;
    if (IsColorIndex(index))
        m_current = kPalette[static_cast<std::size_t>(index)].color;
    else if (index == TQCP_DEFAULT_ENTRY)
        m_current = CLR_DEFAULT;
    else if (index == TQCP_MORE_COLORS)
        m_current = m_initial;
    else
        m_current = 0xFFFFFFFFu;
    return index == TQCP_NO_ENTRY ? m_initial : m_current;
}

bool CTQColorPopupSelection::NeedsColorDialog(unsigned message) const noexcept
{
    return message == TQCPN_SELENDOK && m_currentIndex == TQCP_MORE_COLORS;
}

COLORREF CTQColorPopupSelection::Result(unsigned message) const noexcept
{
    return message == TQCPN_SELENDCANCEL ? m_initial : m_current;
}

}  // namespace tqc
