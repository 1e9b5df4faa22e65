#pragma once
// Timing and pagination of the grid control, without the toolkit: the drag
// scroll delays while a drag rests at an edge, and the pages a grid prints on.
#include <vector>

#include "common/base/export.h"
#include "hosts/controls/grid/grid_types.h"

namespace tqc {

class CTQGridModel;

// Scrolling while a drag rests over an edge row or column of the visible cells:
// the first step after 2000 ms, each further one 5 ms sooner, never sooner than 250 ms.
class QEV_EXPORT CTQDragScrollSchedule {
 public:
    static constexpr int kFirstDelay = 2000;
    static constexpr int kStep = 5;
    static constexpr int kShortestDelay = 250;
    enum Direction { None = -1, Down = 0, Up = 1, Left = 2, Right = 3 };

    // The drag entered the grid.
    void Enter() noexcept { m_delay = kFirstDelay; }
    // The pointer is over a cell (fixed cells allowed) against the visible
    // non-fixed range: the direction to scroll in, or None (the delay starts over).
    Direction Over(CTQCellID cell, const CTQCellRange& visible) noexcept;
    // A step is due: the direction it scrolls in; the next delay is shorter.
    Direction Tick() noexcept;
    int Delay() const noexcept { return m_delay; }
    Direction Pending() const noexcept { return m_direction; }

 private:
    Direction m_direction = None;
    int m_delay = kFirstDelay;
};

// The page layout of a printed grid, in the printer's logical units.
struct CTQGridPrintMetrics {
    int charWidth = 0;   // of the printer font
    int charHeight = 0;
    int pageWidth = 0;   // logical units; with print to scale from the printer's resolution
    int pageHeight = 0;
    // Margins in character units: header, footer, left, right, top, bottom, gap.
    int header = 2, footer = 2, left = 4, right = 4, top = 1, bottom = 1, gap = 1;
};

class QEV_EXPORT CTQGridPagination {
 public:
    // Page size with print to scale from the printer's and the screen's
    // resolutions; without it the page is the grid's width plus the margins,
    // its height in the printer's aspect.
    static CTQSize PageSize(const CTQGridModel& grid, const CTQGridPrintMetrics& m, bool printToScale,
                            int printerResX, int printerResY, int printerDpiX, int printerDpiY, int screenDpiX,
                            int screenDpiY);

    CTQGridPagination(const CTQGridModel& grid, const CTQGridPrintMetrics& metrics, bool printToScale);

    int PageCount() const noexcept { return m_pagesDown * m_pagesAcross; }
    int PagesDown() const noexcept { return m_pagesDown; }
    int PagesAcross() const noexcept { return m_pagesAcross; }
    int UsableHeight() const noexcept { return m_usableHeight; }
    int UsableWidth() const noexcept { return m_usableWidth; }
    // The first non-fixed row and column of page p (from 1).
    int FirstRow(int page) const;
    int FirstColumn(int page) const;
    // The rows and the columns (exclusive ends) page p prints.
    int EndRow(int page) const;
    int EndColumn(int page) const;

 private:
    const CTQGridModel& m_grid;
    int m_usableHeight = 0;
    int m_usableWidth = 0;
    int m_pagesDown = 1;
    int m_pagesAcross = 1;
    std::vector<int> m_rowStarts;  // first row of each band
    std::vector<int> m_colStarts;  // first column of each page across
};

}  // namespace tqc
