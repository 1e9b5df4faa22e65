#include "hosts/controls/grid/grid_schedule.h"

#include <algorithm>

#include "hosts/controls/grid/grid_model.h"

namespace tqc {

CTQDragScrollSchedule::Direction CTQDragScrollSchedule::Over(CTQCellID cell, const CTQCellRange& visible) noexcept
{
    Direction d = None;
    if (cell.row == visible.maxRow)
        d = Down;
    else if (cell.row == visible.minRow)
        d = Up;
    if (cell.col == visible.minCol)
        d = Left;
    else if (cell.col == visible.maxCol)
        d = Right;
    if (d == None)
        m_delay = kFirstDelay;
    m_direction = d;
    return d;
}

CTQDragScrollSchedule::Direction CTQDragScrollSchedule::Tick() noexcept
{
    const Direction d = m_direction;
    m_direction = None;
    m_delay = std::max(kShortestDelay, m_delay - kStep);
    return d;
}

CTQSize CTQGridPagination::PageSize(const CTQGridModel& grid, const CTQGridPrintMetrics& m, bool printToScale,
                                    int printerResX, int printerResY, int printerDpiX, int printerDpiY,
                                    int screenDpiX, int screenDpiY)
{
    if (printToScale && printerDpiX > 0 && printerDpiY > 0) {
        const long long w = 1LL * printerResX * screenDpiX / printerDpiX * 3 / 4;
        const long long h = 1LL * printerResY * screenDpiY / printerDpiY * 3 / 4;
        return {static_cast<int>(w), static_cast<int>(h)};
    }
    const int margins = m.charWidth * (m.left + m.right);
    const int w = grid.GetVirtualWidth() + margins;
    const int h = printerResX > 0 ? static_cast<int>(1LL * w * printerResY / printerResX) : w;
    return {w, h};
}

CTQGridPagination::CTQGridPagination(const CTQGridModel& grid, const CTQGridPrintMetrics& m, bool printToScale)
    : m_grid(grid)
{
    m_usableHeight = m.pageHeight - (m.header + m.footer + 2 * m.gap) * m.charHeight - grid.GetFixedRowHeight();
    m_rowStarts.push_back(grid.GetFixedRowCount());
    int sum = 0;
    for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount(); ++r) {
        sum += grid.GetRowHeight(r);
        if (sum > m_usableHeight && r > m_rowStarts.back()) {
            m_rowStarts.push_back(r);
            sum = grid.GetRowHeight(r);
        }
    }
    m_pagesDown = static_cast<int>(m_rowStarts.size());
    m_usableWidth = m.pageWidth - grid.GetFixedColumnWidth() - m.charWidth * (m.left + m.right);
    m_colStarts.push_back(grid.GetFixedColumnCount());
    if (printToScale) {
        sum = 0;
        for (int c = grid.GetFixedColumnCount(); c < grid.GetColumnCount(); ++c) {
            sum += grid.GetColumnWidth(c);
            if (sum > m_usableWidth && c > m_colStarts.back()) {
                m_colStarts.push_back(c);
                sum = grid.GetColumnWidth(c);
            }
        }
    }
    m_pagesAcross = static_cast<int>(m_colStarts.size());
}

int CTQGridPagination::FirstRow(int page) const
{
    const int band = std::clamp((page + m_pagesAcross - 1) / m_pagesAcross, 1, m_pagesDown) - 1;
    return m_rowStarts[band];
}

int CTQGridPagination::FirstColumn(int page) const
{
    return m_colStarts[std::max(0, page - 1) % m_pagesAcross];
}

int CTQGridPagination::EndRow(int page) const
{
    const int band = std::clamp((page + m_pagesAcross - 1) / m_pagesAcross, 1, m_pagesDown);
    return band < m_pagesDown ? m_rowStarts[band] : m_grid.GetRowCount();
}

int CTQGridPagination::EndColumn(int page) const
{
    const int across = std::max(0, page - 1) % m_pagesAcross + 1;
    if (across < m_pagesAcross)
        return m_colStarts[across];
    // Without print to scale every column goes on the page; the cells past the
    // usable width are cut by the printer.
    return m_grid.GetColumnCount();
}

}  // namespace tqc
