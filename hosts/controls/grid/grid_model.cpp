#include "hosts/controls/grid/grid_model.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace tqc {

namespace {

constexpr unsigned kVkTab = 9, kVkPrior = 33, kVkNext = 34, kVkEnd = 35, kVkHome = 36, kVkLeft = 37, kVkUp = 38,
                   kVkRight = 39, kVkDown = 40;

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

int TextCompare(const CTQGridCell* a, const CTQGridCell* b, std::intptr_t)
{
    if (!a || !b)
        return 0;
    return a->text.compare(b->text);
}

}  // namespace

CTQGridHost::~CTQGridHost() = default;

CTQGridModel::CTQGridModel(CTQGridHost& host, int rows, int cols, int fixedRows, int fixedCols) : m_host(host)
{
    for (bool fixedRow : {false, true})
        for (bool fixedCol : {false, true}) {
            CTQGridDefaultCell& d = GetDefaultCell(fixedRow, fixedCol);
            // Default cells are read-only.
            d.state = GVIS_READONLY | (fixedRow ? GVIS_FIXED | GVIS_FIXEDROW : 0u) |
                      (fixedCol ? GVIS_FIXED | GVIS_FIXEDCOL : 0u);
        }
    SetRowCount(rows);
    SetColumnCount(cols);
    SetFixedRowCount(fixedRows);
    SetFixedColumnCount(fixedCols);
}

CTQGridModel::~CTQGridModel() = default;

// --- Storage.

std::unique_ptr<CTQGridCell> CTQGridModel::CreateCell(int row, int col)
{
    auto cell = std::make_unique<CTQGridCell>();
    if (col < m_fixedCols)
        cell->state |= GVIS_FIXED | GVIS_FIXEDCOL;
    if (row < m_fixedRows)
        cell->state |= GVIS_FIXED | GVIS_FIXEDROW;
    cell->format = DefaultCellOf(*cell).format;
    return cell;
}

void CTQGridModel::DestroyCell(int row, int col)
{
    SetItemState(row, col, 0);  // leaves the selection
    if (row < static_cast<int>(m_cells.size()) && col < static_cast<int>(m_cells[row].size()))
        m_cells[row][col].reset();
}

void CTQGridModel::SetVirtualMode(bool on)
{
    ResetSelectedRange();
    DeleteAllItems();
    m_virtual = on;
}

void CTQGridModel::EnableSelection(bool on)
{
    ResetSelectedRange();
    m_enableSelection = on;
    ResetSelectedRange();
}

bool CTQGridModel::SetRowCount(int n)
{
    if (n < 0)
        return false;
    if (n == m_rows)
        return true;
    m_topLeft.row = -1;
    if (n < m_fixedRows)
        m_fixedRows = n;
    if (m_focus.row >= n)
        m_focus = {-1, -1};
    bool ok = true;
    if (n < m_rows) {
        if (!m_virtual) {
            for (int r = n; r < m_rows; ++r)
                for (int c = 0; c < m_cols; ++c)
                    DestroyCell(r, c);
            m_cells.resize(n);
        }
        m_rows = n;
        m_rowHeights.resize(n);
    } else {
        const int height = GetDefaultCell(false, false).height;
        try {
            m_rowHeights.reserve(n);
            if (!m_virtual)
                m_cells.reserve(n);
            while (m_rows < n) {
                Row row;
                if (!m_virtual) {
                    row.resize(m_cols);
                    for (int c = 0; c < m_cols; ++c)
                        row[c] = CreateCell(m_rows, c);
                    m_cells.push_back(std::move(row));
                }
                m_rowHeights.push_back(height);
                ++m_rows;
            }
        } catch (const std::bad_alloc&) {
            // The rows finished so far stay; counts and arrays agree.
            m_cells.resize(m_virtual ? 0 : m_rows);
            m_rowHeights.resize(m_rows);
            ok = false;
        }
    }
    SetModified(true, -1, -1);
    ResetScrollBars();
    Refresh();
    return ok;
}

bool CTQGridModel::SetColumnCount(int n)
{
    if (n < 0)
        return false;
    if (n == m_cols)
        return true;
    m_topLeft.col = -1;
    if (n < m_fixedCols)
        m_fixedCols = n;
    if (m_focus.col >= n)
        m_focus = {-1, -1};
    bool ok = true;
    if (n < m_cols) {
        if (!m_virtual)
            for (int r = 0; r < m_rows; ++r) {
                for (int c = n; c < m_cols; ++c)
                    DestroyCell(r, c);
                m_cells[r].resize(n);
            }
        m_colWidths.resize(n);
        m_cols = n;
    } else {
        const int width = GetDefaultCell(false, true).width;
        const int old = m_cols;
        try {
            m_colWidths.resize(n, width);
            if (!m_virtual)
                for (int r = 0; r < m_rows; ++r) {
                    Row& row = m_cells[r];
                    row.reserve(n);
                    for (int c = old; c < n; ++c)
                        row.push_back(CreateCell(r, c));
                }
            m_cols = n;
        } catch (const std::bad_alloc&) {
            // Back to the old column count in every array.
            m_colWidths.resize(old);
            if (!m_virtual)
                for (Row& row : m_cells)
                    row.resize(old);
            ok = false;
        }
    }
    SetModified(true, -1, -1);
    ResetScrollBars();
    Refresh();
    return ok;
}

bool CTQGridModel::SetFixedRowCount(int n)
{
    if (n < 0)
        return false;
    if (n == m_fixedRows)
        return true;
    ResetSelectedRange();
    ClearTopLeftCache();
    if (n > m_rows && !SetRowCount(n))
        return false;
    if (m_focus.row >= 0 && m_focus.row < n)
        SetFocusCell(-1, -1);
    if (!m_virtual) {
        for (int r = std::min(n, m_fixedRows); r < std::max(n, m_fixedRows); ++r)
            for (int c = 0; c < m_cols; ++c) {
                CTQGridCell* cell = GetCell(r, c);
                if (!cell)
                    continue;
                if (r < n) {
                    cell->state |= GVIS_FIXED | GVIS_FIXEDROW;
                } else {
                    cell->state &= c < m_fixedCols ? ~GVIS_FIXEDROW : ~(GVIS_FIXED | GVIS_FIXEDROW);
                }
                cell->textClr = CLR_DEFAULT;
                cell->backClr = CLR_DEFAULT;
            }
    }
    m_fixedRows = n;
    Refresh();
    return true;
}

bool CTQGridModel::SetFixedColumnCount(int n)
{
    if (n < 0)
        return false;
    if (n == m_fixedCols)
        return true;
    if (n > m_cols && !SetColumnCount(n))
        return false;
    if (m_focus.col >= 0 && m_focus.col < n)
        SetFocusCell(-1, -1);
    ResetSelectedRange();
    ClearTopLeftCache();
    if (!m_virtual) {
        for (int r = 0; r < m_rows; ++r)
            for (int c = std::min(n, m_fixedCols); c < std::max(n, m_fixedCols); ++c) {
                CTQGridCell* cell = GetCell(r, c);
                if (!cell)
                    continue;
                if (c < n) {
                    cell->state |= GVIS_FIXED | GVIS_FIXEDCOL;
                } else {
                    cell->state &= r < m_fixedRows ? ~GVIS_FIXEDCOL : ~(GVIS_FIXED | GVIS_FIXEDCOL);
                }
                cell->textClr = CLR_DEFAULT;
                cell->backClr = CLR_DEFAULT;
            }
    }
    m_fixedCols = n;
    Refresh();
    return true;
}

int CTQGridModel::InsertRow(const std::string& heading, int row)
{
    if (row != -1 && (row < m_fixedRows || row >= m_rows))
        return -1;
    m_topLeft.col = -1;
    ResetSelectedRange(true);
    if (m_cols == 0)
        SetColumnCount(1);
    const int at = row == -1 ? m_rows : row;
    try {
        m_rowHeights.insert(m_rowHeights.begin() + at, GetDefaultCell(true, false).height);
        if (!m_virtual) {
            try {
                m_cells.insert(m_cells.begin() + at, Row(m_cols));
            } catch (...) {
                m_rowHeights.erase(m_rowHeights.begin() + at);
                throw;
            }
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    ++m_rows;
    if (!m_virtual)
        for (int c = 0; c < m_cols; ++c)
            m_cells[at][c] = CreateCell(at, c);
    SetItemText(at, 0, heading);
    m_rowHeights[at] = heading.empty() ? GetDefaultCell(true, false).height : GetTextExtent(at, 0, heading).cy;
    if (m_focus.row >= at)
        ++m_focus.row;
    ResetScrollBars();
    SetModified(true, -1, -1);
    return at;
}

bool CTQGridModel::DeleteRow(int row)
{
    if (row < 0 || row >= m_rows)
        return false;
    ResetSelectedRange(true);
    if (!m_virtual) {
        for (int c = 0; c < m_cols; ++c)
            DestroyCell(row, c);
        m_cells.erase(m_cells.begin() + row);
    }
    m_rowHeights.erase(m_rowHeights.begin() + row);
    --m_rows;
    if (row < m_fixedRows)
        --m_fixedRows;
    if (m_focus.row == row)
        m_focus = {-1, -1};
    else if (m_focus.row > row)
        --m_focus.row;
    ResetScrollBars();
    SetModified(true, -1, -1);
    return true;
}

void CTQGridModel::DeleteAllItems()
{
    ResetSelectedRange();
    m_rowHeights.clear();
    m_colWidths.clear();
    m_cells.clear();
    m_focus = {-1, -1};
    m_rows = m_cols = m_fixedRows = m_fixedCols = 0;
    ResetScrollBars();
    SetModified(true, -1, -1);
}

CTQGridCell* CTQGridModel::GetCell(int row, int col)
{
    if (!IsValid(row, col))
        return nullptr;
    if (!m_virtual)
        return m_cells[row][col].get();
    CTQGridCell contents;
    if (IsCellSelected(row, col))
        contents.state |= GVIS_SELECTED;
    if (row < m_fixedRows)
        contents.state |= GVIS_FIXED | GVIS_FIXEDROW;
    if (col < m_fixedCols)
        contents.state |= GVIS_FIXED | GVIS_FIXEDCOL;
    if (m_focus == CTQCellID{row, col})
        contents.state |= GVIS_FOCUSED;
    const CTQGridDefaultCell& d = DefaultCellOf(contents);
    contents.format = d.format;
    contents.image = d.image;
    contents.backClr = d.backClr;
    contents.textClr = d.textClr;
    contents.data = d.data;
    contents.margin = d.margin;
    m_host.GetDispInfo({row, col}, contents);
    m_virtualCell = std::move(contents);
    return &m_virtualCell;
}

bool CTQGridModel::SetCell(int row, int col, std::unique_ptr<CTQGridCell> cell)
{
    if (m_virtual || !IsValid(row, col) || !cell)
        return false;
    m_cells[row][col] = std::move(cell);
    return true;
}

void CTQGridModel::SetDefaultFont(const CTQCellFont& font, bool canMeasure)
{
    for (CTQGridDefaultCell& d : m_defaults) {
        d.defaultFont = font;
        if (canMeasure) {
            d.margin = m_host.MeasureText(" ", &font).cx;
            const CTQSize size = m_host.MeasureText(" XXXXXXXXXXXX ", &font);
            d.width = size.cx;
            d.height = size.cy * 3 / 2;
        } else {
            d.margin = 3;
            d.width = 40;
            d.height = 16;
        }
    }
    Refresh();
}

unsigned CTQGridModel::EffectiveFormat(const CTQGridCell& cell) const noexcept
{
    return cell.format == kFormatUnset ? DefaultCellOf(cell).format : cell.format;
}

int CTQGridModel::EffectiveMargin(const CTQGridCell& cell) const noexcept
{
    return cell.margin == -1 ? DefaultCellOf(cell).margin : cell.margin;
}

const CTQCellFont* CTQGridModel::EffectiveFont(const CTQGridCell& cell) const noexcept
{
    return cell.font ? &*cell.font : &DefaultCellOf(cell).defaultFont;
}

// --- Sizes.

int CTQGridModel::GetRowHeight(int row) const noexcept
{
    return row < 0 || row >= m_rows ? -1 : m_rowHeights[row];
}

int CTQGridModel::GetColumnWidth(int col) const noexcept
{
    return col < 0 || col >= m_cols ? -1 : m_colWidths[col];
}

bool CTQGridModel::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= m_rows || height < 0)
        return false;
    m_rowHeights[row] = height;
    ResetScrollBars();
    return true;
}

bool CTQGridModel::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= m_cols || width < 0)
        return false;
    m_colWidths[col] = width;
    ResetScrollBars();
    return true;
}

int CTQGridModel::GetFixedRowHeight() const noexcept
{
    int h = 0;
    for (int r = 0; r < m_fixedRows; ++r)
        h += m_rowHeights[r];
    return h;
}

int CTQGridModel::GetFixedColumnWidth() const noexcept
{
    int w = 0;
    for (int c = 0; c < m_fixedCols; ++c)
        w += m_colWidths[c];
    return w;
}

int CTQGridModel::GetVirtualHeight() const noexcept
{
    int h = 0;
    for (int v : m_rowHeights)
        h += v;
    return h;
}

int CTQGridModel::GetVirtualWidth() const noexcept
{
    int w = 0;
    for (int v : m_colWidths)
        w += v;
    return w;
}

CTQSize CTQGridModel::GetTextExtent(int row, int col, const std::string& text)
{
    const CTQGridCell* cell = GetCell(row, col);
    if (!cell)
        return {0, 0};
    const CTQGridDefaultCell& d = DefaultCellOf(*cell);
    if (text.empty())
        return {d.width, d.height};
    const unsigned format = EffectiveFormat(*cell);
    const CTQCellFont* font = EffectiveFont(*cell);
    const int margin = EffectiveMargin(*cell);
    CTQSize size;
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
        size = m_host.MeasureText(text, font);
    } else {
        int widest = 0;
        std::string_view rest = text;
        for (;;) {
            const std::size_t lf = rest.find('\n');
            widest = std::max(widest, m_host.MeasureText(rest.substr(0, lf), font).cx);
            if (lf == std::string_view::npos)
                break;
            rest.remove_prefix(lf + 1);
        }
        size = {widest + 1, m_host.MeasureWrappedHeight(text, font, widest + 1)};
    }
    size.cx += 4 * margin;
    size.cy += 2 * margin;
    if (font && (font->escapement == 900 || font->escapement == -900))
        size = {size.cy, size.cx + 4 * margin};
    return size;
}

CTQSize CTQGridModel::GetCellExtent(int row, int col)
{
    const CTQGridCell* cell = GetCell(row, col);
    if (!cell)
        return {0, 0};
    const int image = cell->image;
    CTQSize size = GetTextExtent(row, col, cell->text);
    if (image >= 0)
        size.cx += m_host.ImageWidth(image);
    return size;
}

bool CTQGridModel::AutoSizeColumn(int col, int style, bool resetScroll)
{
    if (col < 0 || col >= m_cols || m_colWidths[col] <= 0)
        return false;
    if (style == 0)
        style = m_autoSizeStyle;
    const int first = (style & 1) ? 0 : m_fixedRows;
    const int end = (style & 2) ? m_rows : m_fixedRows;
    if (m_virtual)
        m_host.CacheHint({first, col, end - 1, col});
    int width = 0;
    for (int r = first; r < end; ++r)
        width = std::max(width, GetCellExtent(r, col).cx);
    if (m_virtual)
        m_host.CacheHint({});
    m_colWidths[col] = width;
    if (resetScroll)
        ResetScrollBars();
    return true;
}

bool CTQGridModel::AutoSizeRow(int row, bool resetScroll)
{
    if (row < 0 || row >= m_rows || m_rowHeights[row] <= 0)
        return false;
    if (m_virtual)
        m_host.CacheHint({row, 0, row, m_cols - 1});
    int height = 0;
    for (int c = 0; c < m_cols; ++c)
        height = std::max(height, GetCellExtent(row, c).cy);
    if (m_virtual)
        m_host.CacheHint({});
    m_rowHeights[row] = height;
    if (resetScroll)
        ResetScrollBars();
    return true;
}

// --- Viewport and scrolling.

void CTQGridModel::SetViewport(CTQSize area, int vertBarWidth, int horzBarHeight)
{
    m_area = area;
    m_vertBarWidth = vertBarWidth;
    m_horzBarHeight = horzBarHeight;
    ResetScrollBars();
}

void CTQGridModel::ResetScrollBars()
{
    ClearTopLeftCache();
    if (!m_allowDraw || m_area.cx <= 0 || m_area.cy <= 0)
        return;
    const GridScrollBars before = m_bars;
    m_bars = {};
    int freeW = m_area.cx - GetFixedColumnWidth();
    int freeH = m_area.cy - GetFixedRowHeight();
    if (freeW <= 0 || freeH <= 0) {
        m_client = m_area;
        m_hpos = m_vpos = 0;
    } else {
        const int scrollH = GetVirtualHeight() - GetFixedRowHeight();
        const int scrollW = GetVirtualWidth() - GetFixedColumnWidth();
        if (freeH < scrollH) {
            freeW -= m_vertBarWidth;
            if (freeW < scrollW)
                freeH -= m_horzBarHeight;
        } else if (freeW < scrollW) {
            freeH -= m_horzBarHeight;
            if (freeH < scrollH)
                freeW -= m_vertBarWidth;
        }
        m_bars.vertShown = freeH < scrollH;
        m_bars.vertMax = m_bars.vertShown ? scrollH - 1 : 0;
        m_bars.vertPage = m_bars.vertMax ? freeH : 0;
        m_bars.horzShown = freeW < scrollW;
        m_bars.horzMax = m_bars.horzShown ? scrollW - 1 : 0;
        m_bars.horzPage = m_bars.horzMax ? freeW : 0;
        m_client = {m_area.cx - (m_bars.vertShown ? m_vertBarWidth : 0),
                    m_area.cy - (m_bars.horzShown ? m_horzBarHeight : 0)};
        m_hpos = std::clamp(m_hpos, 0, std::max(0, m_bars.horzMax - m_bars.horzPage + 1));
        m_vpos = std::clamp(m_vpos, 0, std::max(0, m_bars.vertMax - m_bars.vertPage + 1));
    }
    (void)before;
    m_host.ScrollBarsChanged();
}

bool CTQGridModel::SetScrollPos(bool vertical, int pos)
{
    const int max = vertical ? m_bars.vertMax - m_bars.vertPage + 1 : m_bars.horzMax - m_bars.horzPage + 1;
    pos = std::clamp(pos, 0, std::max(0, max));
    int& current = vertical ? m_vpos : m_hpos;
    ClearTopLeftCache();
    if (pos == current)
        return false;
    current = pos;
    m_host.ScrollBarsChanged();
    m_host.InvalidateAll();
    return true;
}

int CTQGridModel::LineStep(bool vertical, bool forward) const
{
    const CTQCellID tl = GetTopLeftNonFixedCell();
    const std::vector<int>& sizes = vertical ? m_rowHeights : m_colWidths;
    const int fixed = vertical ? m_fixedRows : m_fixedCols;
    const int count = vertical ? m_rows : m_cols;
    int at = vertical ? tl.row : tl.col;
    if (at < 0)
        return 0;
    if (forward) {
        while (at < count - 1 && sizes[at] <= 0)
            ++at;
        return at < count ? sizes[at] : 0;
    }
    if (at <= fixed)
        return 0;
    --at;
    while (at > fixed && sizes[at] <= 0)
        --at;
    return -sizes[at];
}

bool CTQGridModel::Scroll(bool vertical, ScrollCode code)
{
    m_host.EndEdit();
    m_host.HideTitleTip();
    const int pos = GetScrollPos(vertical);
    const int max = vertical ? m_bars.vertMax : m_bars.horzMax;
    const int page = (vertical ? m_client.cy - GetFixedRowHeight() : m_client.cx - GetFixedColumnWidth());
    switch (code) {
    case ScrollCode::LineUp:
        return pos > 0 && SetScrollPos(vertical, pos + LineStep(vertical, false));
    case ScrollCode::LineDown:
        return SetScrollPos(vertical, pos + LineStep(vertical, true));
    case ScrollCode::PageUp:
        return SetScrollPos(vertical, pos - page);
    case ScrollCode::PageDown:
        return SetScrollPos(vertical, pos + page);
    case ScrollCode::Top:
        return SetScrollPos(vertical, 0);
    case ScrollCode::Bottom:
        return SetScrollPos(vertical, max);
    }
    return false;
}

void CTQGridModel::EnsureVisible(int row, int col)
{
    if (!m_allowDraw || !IsValid(row, col))
        return;
    if (row == m_rows - 1)
        Scroll(true, ScrollCode::Bottom);
    else if (row == m_fixedRows)
        Scroll(true, ScrollCode::Top);
    else if (row > m_fixedRows) {
        while (GetTopLeftNonFixedCell().row > row && Scroll(true, ScrollCode::LineUp)) {
        }
        CTQRect rect;
        while (GetCellRect(row, m_fixedCols < m_cols ? std::max(col, 0) : 0, rect) && rect.bottom >= m_client.cy &&
               rect.top > GetFixedRowHeight() && Scroll(true, ScrollCode::LineDown)) {
        }
    }
    // The column is brought into view in every case (also on the first and last row).
    if (col >= m_fixedCols) {
        while (GetTopLeftNonFixedCell().col > col && Scroll(false, ScrollCode::LineUp)) {
        }
        CTQRect rect;
        while (GetCellRect(std::max(GetTopLeftNonFixedCell().row, 0), col, rect) && rect.right >= m_client.cx &&
               rect.left > GetFixedColumnWidth() && Scroll(false, ScrollCode::LineDown)) {
        }
    }
}

// --- Geometry.

CTQCellID CTQGridModel::GetTopLeftNonFixedCell(bool force) const
{
    if (!force && m_topLeft.row >= 0 && m_topLeft.col >= 0)
        return m_topLeft;
    int col = m_fixedCols;
    for (int right = 0; right < m_hpos && col < m_cols - 1;)
        right += m_colWidths[col++];
    int row = m_fixedRows;
    for (int bottom = 0; bottom < m_vpos && row < m_rows - 1;)
        bottom += m_rowHeights[row++];
    m_topLeft = {row < m_rows ? row : -1, col < m_cols ? col : -1};
    return {row, col};
}

CTQCellRange CTQGridModel::GetVisibleNonFixedCellRange(CTQRect* rect, bool force) const
{
    const CTQCellID tl = GetTopLeftNonFixedCell(force);
    int bottom = GetFixedRowHeight();
    int row = tl.row;
    for (; row < m_rows; ++row) {
        bottom += m_rowHeights[row];
        if (bottom >= m_client.cy) {
            bottom = m_client.cy;
            break;
        }
    }
    int right = GetFixedColumnWidth();
    int col = tl.col;
    for (; col < m_cols; ++col) {
        right += m_colWidths[col];
        if (right >= m_client.cx) {
            right = m_client.cx;
            break;
        }
    }
    if (rect)
        *rect = {0, 0, std::min(right, m_client.cx), std::min(bottom, m_client.cy)};
    return {tl.row, tl.col, std::min(row, m_rows - 1), std::min(col, m_cols - 1)};
}

CTQCellID CTQGridModel::GetCellFromPt(CTQPoint p, bool allowFixed) const
{
    CTQCellID cell;
    const CTQCellID tl = GetTopLeftNonFixedCell();
    if (!allowFixed && !IsValid(tl))
        return cell;
    const auto locate = [&](int v, int fixedCount, int count, int first, const std::vector<int>& sizes) {
        if (v < 0)
            return -1;
        int fixedSize = 0;
        for (int i = 0; i < fixedCount; ++i)
            fixedSize += sizes[i];
        if (v < fixedSize) {
            if (!allowFixed)
                return -1;
            int sum = 0;
            for (int i = 0; i < fixedCount; ++i) {
                sum += sizes[i];
                if (sum > v)
                    return i;
            }
            return -1;
        }
        if (first < 0)
            return -1;
        int sum = fixedSize;
        for (int i = first; i < count; ++i) {
            sum += sizes[i];
            if (sum > v)
                return i;
        }
        return -1;
    };
    cell.col = locate(p.x, m_fixedCols, m_cols, tl.col, m_colWidths);
    cell.row = locate(p.y, m_fixedRows, m_rows, tl.row, m_rowHeights);
    return cell;
}

bool CTQGridModel::GetCellOrigin(int row, int col, CTQPoint& origin) const
{
    if (!IsValid(row, col))
        return false;
    const CTQCellID tl = GetTopLeftNonFixedCell();
    if ((row >= m_fixedRows && row < tl.row) || (col >= m_fixedCols && col < tl.col))
        return false;
    int x = 0;
    if (col < m_fixedCols) {
        for (int c = 0; c < col; ++c)
            x += m_colWidths[c];
    } else {
        x = GetFixedColumnWidth();
        for (int c = tl.col; c < col; ++c)
            x += m_colWidths[c];
    }
    int y = 0;
    if (row < m_fixedRows) {
        for (int r = 0; r < row; ++r)
            y += m_rowHeights[r];
    } else {
        y = GetFixedRowHeight();
        for (int r = tl.row; r < row; ++r)
            y += m_rowHeights[r];
    }
    origin = {x, y};
    return true;
}

bool CTQGridModel::GetCellRect(int row, int col, CTQRect& rect) const
{
    CTQPoint origin;
    if (!GetCellOrigin(row, col, origin))
        return false;
    rect = {origin.x, origin.y, origin.x + m_colWidths[col] - 1, origin.y + m_rowHeights[row] - 1};
    return true;
}

bool CTQGridModel::GetCellRangeRect(const CTQCellRange& range, CTQRect& rect) const
{
    CTQPoint origin;
    CTQRect last;
    if (!GetCellOrigin(range.minRow, range.minCol, origin) || !GetCellRect(range.maxRow, range.maxCol, last))
        return false;
    rect = {origin.x, origin.y, last.right, last.bottom};
    return true;
}

CTQRect CTQGridModel::GetTextRect(int row, int col, const CTQRect& cellRect)
{
    CTQRect r = cellRect;
    const CTQGridCell* cell = GetCell(row, col);
    if (cell && cell->image >= 0) {
        const int w = m_host.ImageWidth(cell->image);
        if (w > 0)
            r.left += w + 1 + EffectiveMargin(*cell);
    }
    return r;
}

bool CTQGridModel::IsCellVisible(int row, int col) const
{
    if (m_client.cx <= 0 || m_client.cy <= 0 || !IsValid(row, col))
        return false;
    CTQPoint origin;
    return GetCellOrigin(row, col, origin) && origin.x < m_client.cx && origin.y < m_client.cy;
}

// --- State and text.

unsigned CTQGridModel::GetItemState(int row, int col) const
{
    const CTQGridCell* cell = GetCell(row, col);
    return cell ? cell->state : 0;
}

bool CTQGridModel::SetItemState(int row, int col, unsigned state)
{
    if (!IsValid(row, col))
        return false;
    const std::uint64_t key = SelectionKey(row, col);
    if (state & GVIS_SELECTED)
        m_selected[key] = {row, col};
    else
        m_selected.erase(key);
    if (m_virtual)
        return false;
    CTQGridCell* cell = GetCell(row, col);
    if (!cell)
        return false;
    cell->state = state;
    return true;
}

std::string CTQGridModel::GetItemText(int row, int col) const
{
    const CTQGridCell* cell = GetCell(row, col);
    return cell ? cell->text : std::string();
}

bool CTQGridModel::SetItemText(int row, int col, const std::string& text)
{
    CTQGridCell* cell = m_virtual ? nullptr : GetCell(row, col);
    if (!cell)
        return false;
    cell->text = text;
    SetModified(true, row, col);
    return true;
}

bool CTQGridModel::SetItemBkColour(int row, int col, COLORREF c)
{
    CTQGridCell* cell = m_virtual ? nullptr : GetCell(row, col);
    return cell ? (cell->backClr = c, true) : false;
}

bool CTQGridModel::SetItemFgColour(int row, int col, COLORREF c)
{
    CTQGridCell* cell = m_virtual ? nullptr : GetCell(row, col);
    return cell ? (cell->textClr = c, true) : false;
}

bool CTQGridModel::SetItemFormat(int row, int col, unsigned format)
{
    CTQGridCell* cell = m_virtual ? nullptr : GetCell(row, col);
    return cell ? (cell->format = format, true) : false;
}

bool CTQGridModel::SetItemData(int row, int col, std::intptr_t data)
{
    CTQGridCell* cell = m_virtual ? nullptr : GetCell(row, col);
    return cell ? (cell->data = data, true) : false;
}

std::intptr_t CTQGridModel::GetItemData(int row, int col) const
{
    const CTQGridCell* cell = GetCell(row, col);
    return cell ? cell->data : 0;
}

void CTQGridModel::SetModified(bool modified, int row, int col)
{
    if (col < 0 || col == m_sortColumn)
        m_sortColumn = -1;
    if (row < 0 || col < 0) {
        m_modified = modified;
    } else if (CTQGridCell* cell = m_virtual ? nullptr : GetCell(row, col)) {
        if (modified) {
            cell->state |= GVIS_MODIFIED;
            m_modified = true;
        } else {
            cell->state &= ~GVIS_MODIFIED;
        }
    }
    if (!m_modified && !m_virtual)
        for (Row& r : m_cells)
            for (auto& cell : r)
                if (cell)
                    cell->state &= ~GVIS_MODIFIED;
}

bool CTQGridModel::IsCellEditable(int row, int col) const
{
    return m_editable && !(GetItemState(row, col) & GVIS_READONLY);
}

bool CTQGridModel::IsCellSelected(int row, int col) const
{
    if (!m_enableSelection)
        return false;
    if (m_virtual)
        return m_selected.count(SelectionKey(row, col)) != 0;
    const CTQGridCell* cell = IsValid(row, col) ? m_cells[row][col].get() : nullptr;
    return cell && cell->IsSelected();
}

// --- Focus and selection.

void CTQGridModel::RedrawCell(int row, int col)
{
    if (m_allowDraw && IsValid(row, col))
        m_host.InvalidateCell({row, col});
}

void CTQGridModel::Refresh()
{
    if (m_allowDraw)
        m_host.InvalidateAll();
}

void CTQGridModel::RedrawHeadersOf(CTQCellID cell, CTQCellID other)
{
    if (!m_trackFocusCell)
        return;
    if (cell.col != other.col)
        for (int r = 0; r < m_fixedRows; ++r)
            RedrawCell(r, cell.col);
    if (cell.row != other.row)
        for (int c = 0; c < m_fixedCols; ++c)
            RedrawCell(cell.row, c);
}

CTQCellID CTQGridModel::SetFocusCell(int row, int col)
{
    if (m_focus == CTQCellID{row, col})
        return m_focus;
    m_host.EndEdit();
    if (row != -1)
        row = std::max(row, m_fixedRows);
    if (col != -1)
        col = std::max(col, m_fixedCols);
    const CTQCellID old = m_focus;
    m_focus = {row, col};
    if (IsValid(old)) {
        if (CTQGridCell* cell = m_virtual ? nullptr : GetCell(old.row, old.col))
            cell->state &= ~GVIS_FOCUSED;
        RedrawCell(old.row, old.col);
        RedrawHeadersOf(old, m_focus);
    }
    if (IsValid(m_focus)) {
        if (CTQGridCell* cell = m_virtual ? nullptr : GetCell(row, col))
            cell->state |= GVIS_FOCUSED;
        RedrawCell(row, col);
        RedrawHeadersOf(m_focus, old);
    }
    return old;
}

CTQCellRange CTQGridModel::GetSelectedRange() const
{
    CTQCellRange r{m_rows, m_cols, -1, -1};
    for (const auto& [key, cell] : m_selected) {
        r.minRow = std::min(r.minRow, cell.row);
        r.minCol = std::min(r.minCol, cell.col);
        r.maxRow = std::max(r.maxRow, cell.row);
        r.maxCol = std::max(r.maxCol, cell.col);
    }
    return r;
}

void CTQGridModel::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool /*force*/, bool select)
{
    if (!m_enableSelection)
        return;
    if (minRow >= 0)
        minRow = std::max(minRow, m_fixedRows);
    if (maxRow >= 0)
        maxRow = std::max(maxRow, m_fixedRows);
    if (minCol >= 0)
        minCol = std::max(minCol, m_fixedCols);
    if (maxCol >= 0)
        maxCol = std::max(maxCol, m_fixedCols);
    const CTQCellRange range{minRow, minCol, maxRow, maxCol};
    if (select) {
        const auto selected = m_selected;
        for (const auto& [key, cell] : selected) {
            if (!IsValid(cell)) {
                m_selected.erase(key);
                continue;
            }
            SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) & ~GVIS_SELECTED);
            if (!range.InRange(cell) && IsCellVisible(cell.row, cell.col))
                RedrawCell(cell.row, cell.col);
        }
    }
    if (!(m_listMode && m_singleRowSelection) && minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0) {
        for (const auto& [key, cell] : m_prevSelected) {
            if (!IsValid(cell))
                continue;
            SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_SELECTED);
            if (IsCellVisible(cell.row, cell.col))
                RedrawCell(cell.row, cell.col);
        }
    }
    if (minRow < 0)
        return;
    if (minCol >= 0 && maxRow >= 0 && maxCol >= 0 && maxRow < m_rows && maxCol < m_cols && minRow <= maxRow &&
        minCol <= maxCol) {
        for (int r = minRow; r <= maxRow; ++r)
            for (int c = minCol; c <= maxCol; ++c) {
                const unsigned state = GetItemState(r, c);
                const bool isSelected = m_virtual ? IsCellSelected(r, c) : (state & GVIS_SELECTED) != 0;
                if (isSelected == select)
                    continue;
                SetItemState(r, c, select ? state | GVIS_SELECTED : state & ~GVIS_SELECTED);
                if (IsCellVisible(r, c))
                    RedrawCell(r, c);
            }
    }
}

void CTQGridModel::ResetSelectedRange(bool keepFocus)
{
    m_prevSelected.clear();
    SetSelectedRange(-1, -1, -1, -1, false, true);
    if (!keepFocus)
        SetFocusCell(-1, -1);
}

void CTQGridModel::SelectAllCells()
{
    if (m_enableSelection)
        SetSelectedRange(m_fixedRows, m_fixedCols, m_rows - 1, m_cols - 1, false, true);
}

void CTQGridModel::SelectCells(CTQCellID cell, bool force, bool select)
{
    if (!m_enableSelection || !IsValid(cell) || IsCellFixed(cell.row, cell.col))
        return;
    SetSelectedRange(std::min(m_selStart.row, cell.row), std::min(m_selStart.col, cell.col),
                     std::max(m_selStart.row, cell.row), std::max(m_selStart.col, cell.col), force, select);
}

void CTQGridModel::SelectColumns(CTQCellID cell, bool force, bool select)
{
    if (!m_enableSelection || !IsValid(cell) || cell.col < m_fixedCols)
        return;
    if (m_singleColSelection)
        SetSelectedRange(m_fixedRows, cell.col, m_rows - 1, cell.col, force, select);
    else
        SetSelectedRange(m_fixedRows, std::min(m_selStart.col, cell.col), m_rows - 1,
                         std::max(m_selStart.col, cell.col), force, select);
}

void CTQGridModel::SelectRows(CTQCellID cell, bool force, bool select)
{
    if (!m_enableSelection || !IsValid(cell) || cell.row < m_fixedRows)
        return;
    if (m_listMode && m_singleRowSelection)
        SetSelectedRange(cell.row, m_fixedCols, cell.row, m_cols - 1, force, select);
    else
        SetSelectedRange(std::min(m_selStart.row, cell.row), m_fixedCols, std::max(m_selStart.row, cell.row),
                         m_cols - 1, force, select);
}

void CTQGridModel::OnSelecting(CTQCellID cell)
{
    if (!m_enableSelection)
        return;
    switch (m_mouseMode) {
    case GridMouseMode::SelectAll:
        SelectAllCells();
        break;
    case GridMouseMode::SelectCols:
        SelectColumns(cell);
        break;
    case GridMouseMode::SelectRows:
        SelectRows(cell);
        break;
    case GridMouseMode::SelectCells:
        SelectCells(cell);
        break;
    default:
        break;
    }
}

void CTQGridModel::OnEditSelectAll()
{
    m_host.Notify(GVN_SELCHANGING, m_clickCell);
    SelectAllCells();
    m_host.Notify(GVN_SELCHANGED, m_focus);
}

// --- Keyboard.

bool CTQGridModel::OnKeyDown(GridKey key, GridModifiers mods)
{
    if (!IsValid(m_focus))
        return false;
    if (mods.ctrl) {
        switch (key) {
        case GridKey::C:
        case GridKey::Insert:
            m_host.EditCopy();
            return true;
        case GridKey::X:
            m_host.EditCut();
            return true;
        case GridKey::V:
            m_host.EditPaste();
            return true;
        case GridKey::A:
            OnEditSelectAll();
            return true;
        default:
            break;
        }
    }
    if (mods.shift && key == GridKey::Insert) {
        m_host.EditPaste();
        return false;
    }
    const bool shiftTab = key == GridKey::Tab && mods.shift;
    const bool tab = key == GridKey::Tab && !mods.shift;
    if (key == GridKey::Tab && (!m_handleTab || mods.ctrl))
        return false;
    const int firstRow = m_fixedRows, firstCol = m_fixedCols;
    CTQCellID next = m_focus;
    bool wrapped = false;
    bool vScroll = false, hScroll = false;
    enum { kNone, kLineLeft, kLineRight, kLineUp, kLineDown } direction = kNone;
    const auto width = [&](int c) { return m_colWidths[c]; };
    const auto height = [&](int r) { return m_rowHeights[r]; };

    if (key == GridKey::Left || shiftTab) {
        direction = kLineLeft;
        int c = next.col - 1;
        while (c >= firstCol && width(c) <= 0)
            --c;
        if (c >= firstCol) {
            next.col = c;
        } else if (shiftTab && next.row > firstRow) {
            int r = next.row - 1;
            while (r > firstRow && height(r) <= 0)
                --r;
            int last = m_cols - 1;
            while (last > firstCol && width(last) <= 0)
                --last;
            next = {r, last};
            wrapped = true;
        }
    } else if (key == GridKey::Right || tab) {
        direction = kLineRight;
        int c = next.col + 1;
        while (c < m_cols && width(c) <= 0)
            ++c;
        if (c < m_cols) {
            next.col = c;
        } else if (tab && next.row < m_rows - 1) {
            int r = next.row + 1;
            while (r < m_rows - 1 && height(r) <= 0)
                ++r;
            int first = firstCol;
            while (first < m_cols - 1 && width(first) <= 0)
                ++first;
            next = {r, first};
            wrapped = true;
        }
    } else if (key == GridKey::Up) {
        direction = kLineUp;
        int r = next.row - 1;
        while (r >= firstRow && height(r) <= 0)
            --r;
        if (r >= firstRow)
            next.row = r;
    } else if (key == GridKey::Down) {
        direction = kLineDown;
        int r = next.row + 1;
        while (r < m_rows && height(r) <= 0)
            ++r;
        if (r < m_rows)
            next.row = r;
    } else if (key == GridKey::PageUp || key == GridKey::PageDown) {
        const bool down = key == GridKey::PageDown;
        const int before = GetTopLeftNonFixedCell().row;
        Scroll(true, down ? ScrollCode::PageDown : ScrollCode::PageUp);
        const int moved = GetTopLeftNonFixedCell(true).row - before;
        if (moved == 0)
            next.row = down ? m_rows - 1 : firstRow;
        else
            next.row = std::clamp(next.row + moved, firstRow, m_rows - 1);
    } else if (key == GridKey::Home) {
        Scroll(false, ScrollCode::Top);
        if (mods.ctrl) {
            Scroll(true, ScrollCode::Top);
            next.row = firstRow;
        }
        int c = firstCol;
        while (c < m_cols - 1 && width(c) <= 0)
            ++c;
        next.col = c;
        while (next.row < m_rows - 1 && height(next.row) <= 0)
            ++next.row;
        hScroll = vScroll = true;
    } else if (key == GridKey::End) {
        Scroll(false, ScrollCode::Bottom);
        if (mods.ctrl) {
            Scroll(true, ScrollCode::Bottom);
            next.row = m_rows - 1;
        }
        int c = m_cols - 1;
        while (c > firstCol && width(c) <= 0)
            --c;
        next.col = c;
        while (next.row > firstRow && height(next.row) <= 0)
            --next.row;
        hScroll = vScroll = true;
    } else if (key == GridKey::Delete) {
        CutSelectedText();
        return true;
    } else if (key == GridKey::F2) {
        OnEditCell(m_focus.row, m_focus.col, {-1, -1}, 1);
        return true;
    } else {
        return false;
    }
    (void)hScroll;
    (void)vScroll;

    if (next != m_focus) {
        if (m_mouseMode == GridMouseMode::None) {
            m_prevSelected.clear();
            m_mouseMode = m_listMode ? GridMouseMode::SelectRows : GridMouseMode::SelectCells;
            if (!mods.shift || key == GridKey::Tab)
                m_selStart = next;
            m_host.Notify(GVN_SELCHANGING, next);
            OnSelecting(next);
            m_host.Notify(GVN_SELCHANGED, next);
            m_mouseMode = GridMouseMode::None;
        }
        SetFocusCell(next);
        if (!IsCellVisible(next.row, next.col)) {
            switch (direction) {
            case kLineLeft:
                if (wrapped) {
                    Scroll(true, ScrollCode::LineUp);
                    SetScrollPos(false, m_bars.horzMax);
                } else {
                    Scroll(false, ScrollCode::LineUp);
                }
                break;
            case kLineRight:
                if (wrapped) {
                    Scroll(true, ScrollCode::LineDown);
                    SetScrollPos(false, 0);
                } else {
                    Scroll(false, ScrollCode::LineDown);
                }
                break;
            case kLineUp:
                Scroll(true, ScrollCode::LineUp);
                break;
            case kLineDown:
                Scroll(true, ScrollCode::LineDown);
                break;
            case kNone:
                break;
            }
            Refresh();
        }
        EnsureVisible(next.row, next.col);
    }
    return true;
}

bool CTQGridModel::OnChar(unsigned character, bool ctrl)
{
    if (ctrl || m_mouseMode != GridMouseMode::None || character == 27 || (character == '\t' && m_handleTab))
        return false;
    if (!IsValid(m_focus))
        return false;
    OnEditCell(m_focus.row, m_focus.col, {-1, -1}, character);
    return true;
}

// --- Mouse.

bool CTQGridModel::IsInTextRect(CTQCellID cell, CTQPoint p)
{
    CTQRect rect;
    if (!GetCellRect(cell.row, cell.col, rect))
        return false;
    const CTQRect text = GetTextRect(cell.row, cell.col, rect);
    return p.x >= text.left && p.x <= text.right && p.y >= text.top && p.y <= text.bottom;
}

std::optional<GridMouseMode> CTQGridModel::DividerAt(CTQPoint p) const
{
    const CTQCellID cell = GetCellFromPt(p);
    if (!IsValid(cell))
        return std::nullopt;
    CTQRect rect;
    if (!GetCellRect(cell.row, cell.col, rect))
        return std::nullopt;
    const int range = kResizeCaptureRange;
    if (m_allowColResize && p.y < GetFixedRowHeight() &&
        ((cell.col > 0 && p.x - rect.left < range) || rect.right - p.x < range))
        return GridMouseMode::OverColDivide;
    if (m_allowRowResize && p.x < GetFixedColumnWidth() &&
        ((cell.row > 0 && p.y - rect.top < range) || rect.bottom - p.y < range))
        return GridMouseMode::OverRowDivide;
    return std::nullopt;
}

void CTQGridModel::BeginSizing(CTQPoint p)
{
    const bool cols = m_mouseMode == GridMouseMode::OverColDivide;
    m_mouseMode = cols ? GridMouseMode::SizingCol : GridMouseMode::SizingRow;
    const std::vector<int>& sizes = cols ? m_colWidths : m_rowHeights;
    const int count = cols ? m_cols : m_rows;
    const int v = cols ? p.x : p.y;
    CTQRect visible;
    GetVisibleNonFixedCellRange(&visible);
    const int visibleEdge = cols ? visible.right : visible.bottom;
    int& index = cols ? m_clickCell.col : m_clickCell.row;
    const int range = kResizeCaptureRange;
    bool lastTooNarrow = false;
    if (count > 0 && sizes[count - 1] < range && std::abs(v - visibleEdge) < range) {
        index = count - 1;
        lastTooNarrow = true;
    }
    const bool unhide = cols ? m_hiddenColUnhide : m_hiddenRowUnhide;
    if (!unhide)
        while (index > 0 && sizes[index] <= 0)
            --index;
    CTQRect rect;
    if (!lastTooNarrow && GetCellRect(m_clickCell.row, m_clickCell.col, rect) &&
        v - (cols ? rect.left : rect.top) < range && index > 0) {
        --index;
        if (!unhide)
            while (index > 0 && sizes[index] <= 0)
                --index;
    }
    CTQPoint origin{0, 0};
    GetCellOrigin(m_clickCell.row, m_clickCell.col, origin);
    const int start = cols ? origin.x : origin.y;
    m_sizingMin = start;
    m_sizingMax = start + (cols ? m_client.cx - GetFixedColumnWidth() : m_client.cy - GetFixedRowHeight()) + 1;
    m_sizingLine = std::clamp(v, m_sizingMin, std::max(m_sizingMin, m_sizingMax));
    m_host.SizingLineChanged();
}

void CTQGridModel::OnLButtonDown(CTQPoint p, GridModifiers mods)
{
    m_downPoint = p;
    m_lButtonDown = true;
    m_clickCell = GetCellFromPt(p);
    if (!IsValid(m_clickCell))
        return;
    if (!mods.shift)
        m_selStart = m_clickCell;
    else if (!IsValid(m_selStart))
        m_selStart = m_focus;
    m_host.EndEdit();
    const bool fixed = IsCellFixed(m_clickCell.row, m_clickCell.col);
    if (m_clickCell == m_focus && !mods.ctrl && IsInTextRect(m_clickCell, p) &&
        IsCellEditable(m_clickCell.row, m_clickCell.col)) {
        m_mouseMode = GridMouseMode::PrepareEdit;
        return;
    }
    if (m_dragAndDrop && m_listMode && m_singleRowSelection && m_clickCell.row >= m_fixedRows) {
        SelectRows(m_clickCell, true, true);
        SetFocusCell(m_clickCell);
        m_mouseMode = GridMouseMode::PrepareDrag;
    } else if (IsCellSelected(m_clickCell.row, m_clickCell.col)) {
        if (mods.ctrl) {
            SetFocusCell(m_clickCell);
            if (m_listMode)
                SelectRows(m_clickCell, true, false);
            else
                SelectCells(m_clickCell, true, false);
            return;
        }
        if (m_dragAndDrop)
            m_mouseMode = GridMouseMode::PrepareDrag;
    } else if (m_mouseMode != GridMouseMode::OverColDivide && m_mouseMode != GridMouseMode::OverRowDivide) {
        if (!fixed)
            SetFocusCell(m_clickCell);
        else
            SetFocusCell(-1, -1);
    }
    if (m_mouseMode == GridMouseMode::None)
        if (const auto divider = DividerAt(p)) {
            m_mouseMode = *divider;
            m_cursor = *divider == GridMouseMode::OverColDivide ? GridCursor::SizeWE : GridCursor::SizeNS;
        }
    if (m_mouseMode == GridMouseMode::OverColDivide || m_mouseMode == GridMouseMode::OverRowDivide) {
        BeginSizing(p);
    } else if (m_mouseMode != GridMouseMode::PrepareDrag) {
        m_host.Notify(GVN_SELCHANGING, m_clickCell);
        m_prevSelected.clear();
        if (mods.ctrl)
            m_prevSelected = m_selected;
        if (m_clickCell.row < m_fixedRows) {
            OnFixedRowClick(m_clickCell);
        } else if (m_clickCell.col >= m_fixedCols) {
            m_mouseMode = m_listMode ? GridMouseMode::SelectRows : GridMouseMode::SelectCells;
            OnSelecting(m_clickCell);
            m_autoScroll = true;
        } else {
            OnFixedColumnClick(m_clickCell);
        }
    }
    m_lastPoint = p;
}

void CTQGridModel::OnFixedRowClick(CTQCellID cell)
{
    if (!IsValid(cell))
        return;
    if (m_headerSort) {
        const bool ascending = !(cell.col == m_sortColumn && m_sortAscending);
        SortTextItems(cell.col, ascending);
        Refresh();
    }
    if (m_fixedRowSelection) {
        m_mouseMode = cell.col < m_fixedCols ? GridMouseMode::SelectAll : GridMouseMode::SelectCols;
        OnSelecting(cell);
    }
}

void CTQGridModel::OnFixedColumnClick(CTQCellID cell)
{
    if (!IsValid(cell) || !m_fixedColSelection)
        return;
    m_mouseMode = cell.row < m_fixedRows ? GridMouseMode::SelectAll : GridMouseMode::SelectRows;
    OnSelecting(cell);
}

void CTQGridModel::OnMouseMove(CTQPoint p, bool leftButton)
{
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < m_client.cx && p.y < m_client.cy;
    if (!inside && m_mouseMode != GridMouseMode::Dragging)
        return;
    if (!leftButton || m_mouseMode == GridMouseMode::None || m_mouseMode == GridMouseMode::OverColDivide ||
        m_mouseMode == GridMouseMode::OverRowDivide) {
        if (!leftButton || !m_lButtonDown) {
            if (const auto divider = DividerAt(p)) {
                m_mouseMode = *divider;
                m_cursor = *divider == GridMouseMode::OverColDivide ? GridCursor::SizeWE : GridCursor::SizeNS;
            } else if (m_mouseMode == GridMouseMode::OverColDivide || m_mouseMode == GridMouseMode::OverRowDivide) {
                m_mouseMode = GridMouseMode::None;
                m_cursor = GridCursor::Arrow;
            }
        }
        m_lastPoint = p;
        return;
    }
    if (IsValid(m_clickCell)) {
        switch (m_mouseMode) {
        case GridMouseMode::SelectAll:
        case GridMouseMode::SelectCols:
        case GridMouseMode::SelectRows:
        case GridMouseMode::SelectCells: {
            const CTQCellID cell = GetCellFromPt(p);
            if (IsValid(cell) && cell != m_focus) {
                OnSelecting(cell);
                if (!IsCellFixed(cell.row, cell.col) || m_mouseMode == GridMouseMode::SelectCols ||
                    m_mouseMode == GridMouseMode::SelectRows)
                    SetFocusCell(cell);
            }
            break;
        }
        case GridMouseMode::SizingCol:
        case GridMouseMode::SizingRow: {
            // The pointer is free; the line is kept within the bounds the drag may reach.
            const int v = m_mouseMode == GridMouseMode::SizingCol ? p.x : p.y;
            m_sizingLine = std::clamp(v, m_sizingMin, std::max(m_sizingMin, m_sizingMax));
            m_host.SizingLineChanged();
            break;
        }
        case GridMouseMode::PrepareEdit:
        case GridMouseMode::PrepareDrag:
            m_mouseMode = GridMouseMode::PrepareDrag;
            m_host.BeginDrag();
            break;
        default:
            break;
        }
    }
    m_lastPoint = p;
}

void CTQGridModel::OnLButtonUp(CTQPoint p)
{
    m_lButtonDown = false;
    m_autoScroll = false;
    const auto endSizing = [&](bool cols) {
        m_sizingLine = -1;
        m_host.SizingLineChanged();
        if (p.x == m_downPoint.x && p.y == m_downPoint.y)
            return;
        if (p.x == 0 && p.y == 0)
            return;
        CTQPoint origin{0, 0};
        if (!GetCellOrigin(m_clickCell.row, m_clickCell.col, origin))
            return;
        const int v = std::clamp(cols ? p.x : p.y, m_sizingMin, std::max(m_sizingMin, m_sizingMax));
        const int least = (cols ? m_allowColHide : m_allowRowHide) ? 0 : 1;
        const int size = std::max(v - (cols ? origin.x : origin.y), least);
        if (cols)
            SetColumnWidth(m_clickCell.col, size);
        else
            SetRowHeight(m_clickCell.row, size);
        Refresh();
    };
    switch (m_mouseMode) {
    case GridMouseMode::PrepareEdit: {
        CTQPoint origin{0, 0};
        GetCellOrigin(m_focus.row, m_focus.col, origin);
        OnEditCell(m_focus.row, m_focus.col, {p.x - origin.x, p.y - origin.y}, 1);
        break;
    }
    case GridMouseMode::PrepareDrag:
        m_host.Notify(GVN_CLICK, m_clickCell);
        m_host.Notify(GVN_SELCHANGING, m_clickCell);
        if (!(m_listMode && m_singleRowSelection))
            ResetSelectedRange();
        m_host.Notify(GVN_SELCHANGED, m_focus);
        break;
    case GridMouseMode::SizingCol:
        endSizing(true);
        break;
    case GridMouseMode::SizingRow:
        endSizing(false);
        break;
    default:
        m_host.Notify(GVN_SELCHANGED, m_focus);
        m_host.Notify(GVN_CLICK, m_clickCell);
        break;
    }
    m_mouseMode = GridMouseMode::None;
    m_cursor = GridCursor::Arrow;
    if (IsValid(m_clickCell))
        m_host.PostCommand();
}

void CTQGridModel::OnLButtonDblClk(CTQPoint p)
{
    const CTQCellID cell = GetCellFromPt(p);
    if (!IsValid(cell))
        return;
    const auto sizeAtDivider = [&](bool cols) {
        int index = cols ? cell.col : cell.row;
        CTQRect rect;
        if (GetCellRect(cell.row, cell.col, rect) && (cols ? p.x - rect.left : p.y - rect.top) < kResizeCaptureRange &&
            index > 0) {
            --index;
            const std::vector<int>& sizes = cols ? m_colWidths : m_rowHeights;
            while (index > 0 && sizes[index] <= 0)
                --index;
        }
        if (cols)
            AutoSizeColumn(index, m_autoSizeStyle);
        else
            AutoSizeRow(index);
        Refresh();
    };
    if (m_mouseMode == GridMouseMode::OverColDivide) {
        sizeAtDivider(true);
    } else if (m_mouseMode == GridMouseMode::OverRowDivide) {
        sizeAtDivider(false);
    } else if (m_mouseMode == GridMouseMode::None) {
        CTQPoint origin{0, 0};
        GetCellOrigin(cell.row, cell.col, origin);
        const CTQPoint inCell{p.x - origin.x, p.y - origin.y};
        if (!IsCellFixed(cell.row, cell.col) && (IsValid(m_clickCell) || m_listMode) && IsInTextRect(cell, p))
            OnEditCell(cell.row, cell.col, inCell, 1);
        m_host.Notify(GVN_DBLCLK, cell);
    }
}

void CTQGridModel::OnRButtonUp(CTQPoint p)
{
    m_host.EndEdit();
    const CTQCellID cell = GetCellFromPt(p);
    if (!IsValid(cell)) {
        m_host.Notify(GVN_RCLICK, {-1, -1});
        return;
    }
    SetFocusCell(-1, -1);
    SetFocusCell(std::max(cell.row, m_fixedRows), std::max(cell.col, m_fixedCols));
    m_host.Notify(GVN_RCLICK, cell);
}

void CTQGridModel::OnAutoScroll(CTQPoint p)
{
    const int x = std::clamp(p.x, 0, std::max(0, m_client.cx - 1));
    const int y = std::clamp(p.y, 0, std::max(0, m_client.cy - 1));
    if (p.y >= m_client.cy) {
        OnKeyDown(GridKey::Down, {});
        OnSelecting(GetCellFromPt({x, m_client.cy - 1}));
    } else if (p.y < GetFixedRowHeight()) {
        OnKeyDown(GridKey::Up, {});
        OnSelecting(GetCellFromPt({x, GetFixedRowHeight() + 1}));
    }
    if (p.x >= m_client.cx) {
        OnKeyDown(GridKey::Right, {});
        OnSelecting(GetCellFromPt({m_client.cx - 1, y}));
    } else if (p.x < GetFixedColumnWidth()) {
        OnKeyDown(GridKey::Left, {});
        OnSelecting(GetCellFromPt({GetFixedColumnWidth() + 1, y}));
    }
}

void CTQGridModel::OnCaptureLost()
{
    m_autoScroll = false;
    if (m_mouseMode == GridMouseMode::Dragging)
        m_mouseMode = GridMouseMode::None;
}

// --- Editing.

void CTQGridModel::OnEditCell(int row, int col, CTQPoint point, unsigned character)
{
    m_host.HideTitleTip();
    if (!IsValid(row, col) || !IsCellEditable(row, col))
        return;
    EnsureVisible(row, col);
    if (!IsCellVisible(row, col))
        return;
    CTQRect rect;
    if (!GetCellRect(row, col, rect))
        return;
    if (m_host.Notify(GVN_BEGINLABELEDIT, {row, col}) < 0)
        return;
    m_editing = {row, col};
    m_host.StartEdit({row, col}, rect, point, character);
}

void CTQGridModel::OnEndEditCell(int row, int col, const std::string& text)
{
    CTQGridCell* cell = GetCell(row, col);
    if (cell && !m_virtual && text != cell->text) {
        const std::string old = cell->text;
        cell->text = text;
        if (m_host.ValidateEdit({row, col}, text) && m_host.Notify(GVN_ENDLABELEDIT, {row, col}) >= 0) {
            SetModified(true, row, col);
            RedrawCell(row, col);
        } else if (CTQGridCell* again = GetCell(row, col)) {
            again->text = old;
        }
    }
    if (m_editing == CTQCellID{row, col})
        m_editing = {-1, -1};
}

void CTQGridModel::OnEndInPlaceEdit(int row, int col, const std::string& text, unsigned lastKey)
{
    OnEndEditCell(row, col, text);
    GridKey key;
    switch (lastKey) {
    case kVkTab: key = GridKey::Tab; break;
    case kVkPrior: key = GridKey::PageUp; break;
    case kVkNext: key = GridKey::PageDown; break;
    case kVkEnd: key = GridKey::End; break;
    case kVkHome: key = GridKey::Home; break;
    case kVkLeft: key = GridKey::Left; break;
    case kVkUp: key = GridKey::Up; break;
    case kVkRight: key = GridKey::Right; break;
    case kVkDown: key = GridKey::Down; break;
    default: return;
    }
    OnKeyDown(key, {});
    OnEditCell(m_focus.row, m_focus.col, {-1, -1}, lastKey);
}

bool CTQGridModel::SetItemTextWithNotify(int row, int col, const std::string& text)
{
    if (!IsCellEditable(row, col) || m_host.Notify(GVN_BEGINLABELEDIT, {row, col}) < 0)
        return false;
    CTQGridCell* cell = m_virtual ? nullptr : GetCell(row, col);
    if (!cell || text == cell->text)
        return true;
    const std::string old = cell->text;
    cell->text = text;
    if (m_host.ValidateEdit({row, col}, text) && m_host.Notify(GVN_ENDLABELEDIT, {row, col}) >= 0) {
        SetModified(true, row, col);
        RedrawCell(row, col);
        return true;
    }
    if (CTQGridCell* again = GetCell(row, col))
        again->text = old;
    return false;
}

// --- Clipboard text.

std::optional<std::string> CTQGridModel::CopyTextFromGrid()
{
    const CTQCellRange range = GetSelectedRange();
    if (!IsValid(range))
        return std::nullopt;
    if (m_virtual)
        m_host.CacheHint(range);
    std::string text;
    bool firstRow = true;
    for (int r = range.minRow; r <= range.maxRow; ++r) {
        if (m_rowHeights[r] <= 0)
            continue;
        if (!firstRow)
            text += '\n';
        firstRow = false;
        bool firstCol = true;
        for (int c = range.minCol; c <= range.maxCol; ++c) {
            if (m_colWidths[c] <= 0)
                continue;
            if (!firstCol)
                text += '\t';
            firstCol = false;
            const CTQGridCell* cell = GetCell(r, c);
            if (cell && IsCellSelected(r, c))
                text += cell->text;
        }
    }
    if (m_virtual)
        m_host.CacheHint({});
    return text;
}

void CTQGridModel::CutSelectedText()
{
    if (!m_editable)
        return;
    const auto selected = m_selected;
    for (const auto& [key, cell] : selected)
        SetItemTextWithNotify(cell.row, cell.col, std::string());
}

CTQCellID CTQGridModel::GetPasteCell() const
{
    const CTQCellRange range = GetSelectedRange();
    if (IsValid(range))
        return range.TopLeft();
    if (IsValid(m_focus))
        return m_focus;
    const CTQCellID tl = GetTopLeftNonFixedCell();
    return IsValid(tl) ? tl : CTQCellID{};
}

bool CTQGridModel::PasteTextToGrid(CTQCellID target, std::string_view text, bool selectPasted)
{
    if (!IsValid(target) || !IsCellEditable(target.row, target.col))
        return false;
    CTQCellRange pasted{target.row, target.col, -1, -1};
    int rowSkip = 0;
    std::size_t k = 0;
    for (std::string_view rest = text;; ++k) {
        const std::size_t lf = rest.find('\n');
        const std::string_view line = rest.substr(0, lf);
        int row = target.row + static_cast<int>(k) + rowSkip;
        while (row < m_rows && m_rowHeights[row] == 0) {
            ++row;
            ++rowSkip;
        }
        if (!line.empty() && row < m_rows) {
            int colSkip = 0;
            std::size_t j = 0;
            for (std::string_view tokens = line;; ++j) {
                const std::size_t tab = tokens.find('\t');
                int col = target.col + static_cast<int>(j) + colSkip;
                while (col < m_cols && m_colWidths[col] == 0) {
                    ++col;
                    ++colSkip;
                }
                if (IsValid(row, col)) {
                    SetItemTextWithNotify(row, col, std::string(Trim(tokens.substr(0, tab))));
                    SetItemState(row, col, GetItemState(row, col) & ~GVIS_SELECTED);
                    pasted.maxRow = std::max(pasted.maxRow, row);
                    pasted.maxCol = std::max(pasted.maxCol, col);
                }
                if (tab == std::string_view::npos)
                    break;
                tokens.remove_prefix(tab + 1);
            }
        }
        if (lf == std::string_view::npos)
            break;
        rest.remove_prefix(lf + 1);
    }
    if (selectPasted) {
        SetSelectedRange(pasted, true, true);
    } else {
        ResetSelectedRange();
        Refresh();
    }
    return true;
}

// --- Sorting.

void CTQGridModel::SetSortColumn(int col)
{
    if (m_sortColumn >= 0)
        RedrawCell(0, m_sortColumn);
    m_sortColumn = col;
    if (col >= 0)
        RedrawCell(0, col);
}

bool CTQGridModel::SortTextItems(int col, bool ascending, std::intptr_t data)
{
    return SortItems(m_compare ? m_compare : GridCompare(TextCompare), col, ascending, data);
}

bool CTQGridModel::SortItems(const GridCompare& compare, int col, bool ascending, std::intptr_t data)
{
    SetSortColumn(col);
    m_sortAscending = ascending;
    ResetSelectedRange();
    SetFocusCell(-1, -1);
    if (m_virtual || col < 0 || col >= m_cols || m_rows - m_fixedRows <= 1)
        return false;
    SortRange(col, ascending, data, m_fixedRows, m_rows - 1, compare);
    Refresh();
    return true;
}

void CTQGridModel::SwapRows(int a, int b)
{
    std::swap(m_cells[a], m_cells[b]);
    std::swap(m_rowHeights[a], m_rowHeights[b]);
}

void CTQGridModel::SortRange(int col, bool ascending, std::intptr_t data, int low, int high,
                             const GridCompare& compare)
{
    if (low >= high)
        return;
    const CTQGridCell* pivot = m_cells[(low + high) / 2][col].get();
    const auto at = [&](int r) { return m_cells[r][col].get(); };
    int lo = low, hi = high;
    while (hi >= lo) {
        if (ascending) {
            while (lo < high && compare(at(lo), pivot, data) < 0)
                ++lo;
            while (hi > low && compare(at(hi), pivot, data) > 0)
                --hi;
        } else {
            while (lo < high && compare(at(lo), pivot, data) > 0)
                ++lo;
            while (hi > low && compare(at(hi), pivot, data) < 0)
                --hi;
        }
        if (lo <= hi) {
            if (compare(at(lo), at(hi), data) != 0)
                SwapRows(lo, hi);
            ++lo;
            --hi;
        }
    }
    if (low < hi)
        SortRange(col, ascending, data, low, hi, compare);
    if (lo < high)
        SortRange(col, ascending, data, lo, high, compare);
}

}  // namespace tqc
