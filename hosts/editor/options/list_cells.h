#pragma once
// The cells of the list control, without the toolkit: per row one record per
// column with its colours, check box, combo, progress bar, image, bold text and
// tool tip; the check toggling of a click, the header's tri-state check of a
// column, the column click that checks or clears a whole column, and the
// geometry the painting follows.
#include <cstdint>
#include <string>
#include <vector>

namespace qev::editor {

inline constexpr std::uint32_t kDefaultColour = 0xFFFFFFFFu;  // the list's default text or background

struct SCellInfo {
    bool enabled = true;  // only the first cell's value counts for the row
    bool bold = false;
    int image = -1;
    std::string toolTip;
    bool combo = false;
    bool comboOpen = false;
    std::vector<std::string> comboEntries;
    int dropDownHeight = 10;
    int shownEntry = 0;  // the entry shown while the text is empty
    std::uint32_t textColour = kDefaultColour;
    std::uint32_t backColour = kDefaultColour;
    bool progress = false;
    int percent = 0;
    std::string progressFormat;  // one integer; empty: "%d%%"
    bool showProgressText = true;
    int check = -1;  // -1 no check box, 0 unchecked, 1 checked
};

// Header check states of a column: no check box, not all checked, all checked.
enum EHeaderCheck : int { kNoHeaderCheck = 0, kHeaderSomeUnchecked = 1, kHeaderAllChecked = 2 };

struct SCellRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const noexcept { return right - left; }
    int Height() const noexcept { return bottom - top; }
};

class CListCells {
 public:
    explicit CListCells(int columns = 0) { SetColumnCount(columns); }

    void SetColumnCount(int columns);
    int GetColumnCount() const noexcept { return static_cast<int>(m_columns.size()); }
    int GetRowCount() const noexcept { return static_cast<int>(m_rows.size()); }

    // A new row at `index` (clamped to the end) with its records; -1 for a
    // negative index.
    int InsertRow(int index, const std::string& text, std::uint32_t textColour = kDefaultColour,
                  std::uint32_t backColour = kDefaultColour);
    void DeleteAllRows() { m_rows.clear(); }

    // Null outside the rows and columns.
    SCellInfo* Cell(int row, int column);
    const SCellInfo* Cell(int row, int column) const;
    const std::string* Text(int row, int column) const;

    bool SetCellText(int row, int column, const std::string& text);
    // Null text keeps the text; kDefaultColour takes the list's.
    bool SetCellTextAndColours(int row, int column, const std::string* text, std::uint32_t textColour,
                               std::uint32_t backColour);
    bool SetCellCheck(int row, int column, int state);
    int GetCellCheck(int row, int column) const;
    bool EnableRow(int row, bool enabled);
    bool IsRowEnabled(int row) const;

    int CountCheckedInColumn(int column) const;
    int GetHeaderCheckState(int column) const;
    void SetHeaderCheckState(int column, int state);

    // A press on a cell: a disabled row or no cell swallows it (false); a check
    // cell is toggled and true is returned with `notify` set (the "checkbox
    // clicked" message goes out), then the header state follows the column.
    bool Press(int row, int column, bool& notify);
    // A click on a column's header: with a header check state, the state flips
    // and every check cell of the column follows it. True when it acted.
    bool ColumnClick(int column);

    // ---- Combo editing: one drop-down at a time ----
    // A press at x on a combo cell of [left, right): true when it lies in the
    // button (the square at the right end, as wide as the cell is high).
    static bool InComboButton(const SCellRect& cell, int x) noexcept { return x >= cell.right - cell.Height(); }
    // Opens the cell's drop-down: the cell text is remembered; an empty text
    // takes the first entry. Returns the entry to select (the one that matches
    // the text exactly, else 0), -1 when the cell is no combo cell.
    int OpenCombo(int row, int column);
    bool IsComboOpen() const noexcept { return m_comboRow >= 0; }
    int ComboRow() const noexcept { return m_comboRow; }
    int ComboColumn() const noexcept { return m_comboColumn; }
    // The button is no longer held (released, or the pointer left it): drawn
    // up again, the drop-down stays open. True when it was drawn pressed.
    bool ReleaseComboButton();
    // The entry moved to (arrow keys): shown in the cell at once.
    void PreviewCombo(int entry);
    // Enter or a click in the drop-down: the entry becomes the text; true when
    // the cell is still valid (the owner is told).
    bool CommitCombo(int entry);
    // Escape, a click beside the rows, the focus gone: the text as it was when
    // the drop-down opened.
    void CancelCombo();

    // The text a progress cell shows for its percentage.
    static std::string ProgressText(const SCellInfo& cell);
    // The tool id of a cell: row * 1000 + column + 1.
    static int ToolId(int row, int column) noexcept { return row * 1000 + column + 1; }
    // The check box square of a cell (side = height - 1; 9 pixels in, or
    // centred when the text is empty).
    static SCellRect CheckBoxRect(const SCellRect& cell, bool textEmpty);
    // The end of the progress bar for its percentage.
    static int ProgressBarRight(const SCellRect& inner, int percent);

 private:
    struct SRow {
        std::vector<std::string> texts;
        std::vector<SCellInfo> cells;
    };
    void FollowHeader(int column);

    void CloseCombo();

    std::vector<int> m_columns;  // header check state per column
    int m_comboRow = -1;
    int m_comboColumn = -1;
    std::string m_comboText;
    std::vector<SRow> m_rows;
};

}  // namespace qev::editor
