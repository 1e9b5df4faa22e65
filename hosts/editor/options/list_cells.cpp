#include "hosts/editor/options/list_cells.h"

#include <algorithm>

namespace qev::editor {

void CListCells::SetColumnCount(int columns)
{
    m_columns.assign(static_cast<std::size_t>(std::max(columns, 0)), kNoHeaderCheck);
    for (SRow& row : m_rows) {
        row.texts.resize(m_columns.size());
        row.cells.resize(m_columns.size());
    }
}

int CListCells::InsertRow(int index, const std::string& text, std::uint32_t textColour, std::uint32_t backColour)
{
    if (index < 0)
        return -1;
    index = std::min(index, GetRowCount());
    SRow row;
    row.texts.resize(m_columns.size());
    row.cells.resize(m_columns.size());
    if (!row.cells.empty()) {
        row.texts[0] = text;
        row.cells[0].textColour = textColour;
        row.cells[0].backColour = backColour;
        row.cells[0].image = -1;
    }
    m_rows.insert(m_rows.begin() + index, std::move(row));
    return index;
}

SCellInfo* CListCells::Cell(int row, int column)
{
    return const_cast<SCellInfo*>(static_cast<const CListCells*>(this)->Cell(row, column));
}

const SCellInfo* CListCells::Cell(int row, int column) const
{
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount())
        return nullptr;
    return &m_rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)];
}

const std::string* CListCells::Text(int row, int column) const
{
    if (!Cell(row, column))
        return nullptr;
    return &m_rows[static_cast<std::size_t>(row)].texts[static_cast<std::size_t>(column)];
}

bool CListCells::SetCellText(int row, int column, const std::string& text)
{
    if (!Cell(row, column))
        return false;
    m_rows[static_cast<std::size_t>(row)].texts[static_cast<std::size_t>(column)] = text;
    return true;
}

bool CListCells::SetCellTextAndColours(int row, int column, const std::string* text, std::uint32_t textColour,
                                       std::uint32_t backColour)
{
    SCellInfo* cell = Cell(row, column);
    if (!cell)
        return false;
    if (text)
        SetCellText(row, column, *text);
    cell->textColour = textColour;
    cell->backColour = backColour;
    return true;
}

bool CListCells::SetCellCheck(int row, int column, int state)
{
    SCellInfo* cell = Cell(row, column);
    if (!cell)
        return false;
    cell->check = state;
    FollowHeader(column);
    return true;
}

int CListCells::GetCellCheck(int row, int column) const
{
    const SCellInfo* cell = Cell(row, column);
    return cell ? cell->check : -1;
}

bool CListCells::EnableRow(int row, bool enabled)
{
    SCellInfo* cell = Cell(row, 0);
    if (!cell)
        return false;
    cell->enabled = enabled;
    return true;
}

bool CListCells::IsRowEnabled(int row) const
{
    const SCellInfo* cell = Cell(row, 0);
    return cell && cell->enabled;
}

int CListCells::CountCheckedInColumn(int column) const
{
    int count = 0;
    for (int row = 0; row < GetRowCount(); ++row)
        if (GetCellCheck(row, column) == 1)
            ++count;
    return count;
}

int CListCells::GetHeaderCheckState(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return kNoHeaderCheck;
    return m_columns[static_cast<std::size_t>(column)];
}

void CListCells::SetHeaderCheckState(int column, int state)
{
    if (column >= 0 && column < GetColumnCount())
        m_columns[static_cast<std::size_t>(column)] = state;
}

void CListCells::FollowHeader(int column)
{
    if (GetHeaderCheckState(column) == kNoHeaderCheck)
        return;
    const bool all = CountCheckedInColumn(column) == GetRowCount();
    SetHeaderCheckState(column, all ? kHeaderAllChecked : kHeaderSomeUnchecked);
}

bool CListCells::Press(int row, int column, bool& notify)
{
    notify = false;
    if (!IsRowEnabled(row))
        return false;
    SCellInfo* cell = Cell(row, column);
    if (!cell)
        return true;
    if (cell->check != -1) {
        cell->check = cell->check != 0 ? 0 : 1;
        notify = true;
        FollowHeader(column);
    }
    return true;
}

bool CListCells::ColumnClick(int column)
{
    const int state = GetHeaderCheckState(column);
    if (state == kNoHeaderCheck)
        return false;
    const bool checkAll = state == kHeaderSomeUnchecked;
    SetHeaderCheckState(column, checkAll ? kHeaderAllChecked : kHeaderSomeUnchecked);
    for (int row = 0; row < GetRowCount(); ++row) {
        SCellInfo* cell = Cell(row, column);
        if (cell->check != -1)
            cell->check = checkAll ? 1 : 0;
    }
    return true;
}

int CListCells::OpenCombo(int row, int column)
{
    SCellInfo* cell = Cell(row, column);
    if (!cell || !cell->combo)
        return -1;
    CancelCombo();
    m_comboRow = row;
    m_comboColumn = column;
    cell->comboOpen = true;
    m_comboText = *Text(row, column);
    const auto& entries = cell->comboEntries;
    if (m_comboText.empty()) {
        if (!entries.empty())
            SetCellText(row, column, entries.front());
        return entries.empty() ? -1 : 0;
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == m_comboText)
            return static_cast<int>(i);
    return entries.empty() ? -1 : 0;
}

bool CListCells::ReleaseComboButton()
{
    SCellInfo* cell = Cell(m_comboRow, m_comboColumn);
    if (!cell || !cell->comboOpen)
        return false;
    cell->comboOpen = false;
    return true;
}

void CListCells::PreviewCombo(int entry)
{
    const SCellInfo* cell = Cell(m_comboRow, m_comboColumn);
    if (cell && entry >= 0 && entry < static_cast<int>(cell->comboEntries.size()))
        SetCellText(m_comboRow, m_comboColumn, cell->comboEntries[static_cast<std::size_t>(entry)]);
}

bool CListCells::CommitCombo(int entry)
{
    const SCellInfo* cell = Cell(m_comboRow, m_comboColumn);
    const bool valid = cell && entry >= 0 && entry < static_cast<int>(cell->comboEntries.size());
    if (valid)
        SetCellText(m_comboRow, m_comboColumn, cell->comboEntries[static_cast<std::size_t>(entry)]);
    CloseCombo();
    return valid;
}

void CListCells::CancelCombo()
{
    if (!IsComboOpen())
        return;
    SetCellText(m_comboRow, m_comboColumn, m_comboText);
    CloseCombo();
}

void CListCells::CloseCombo()
{
    if (SCellInfo* cell = Cell(m_comboRow, m_comboColumn))
        cell->comboOpen = false;
    m_comboRow = m_comboColumn = -1;
    m_comboText.clear();
}

std::string CListCells::ProgressText(const SCellInfo& cell)
{
    // The format holds one integer; only "%d", "%i" and "%%" are read from it,
    // so no format can read past its one argument.
    const std::string& format = cell.progressFormat.empty() ? std::string("%d%%") : cell.progressFormat;
    std::string out;
    bool used = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char next = i + 1 < format.size() ? format[i + 1] : '\0';
        if (format[i] == '%' && next == '%') {
            out += '%';
            ++i;
        } else if (format[i] == '%' && (next == 'd' || next == 'i') && !used) {
            out += std::to_string(cell.percent);
            used = true;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

SCellRect CListCells::CheckBoxRect(const SCellRect& cell, bool textEmpty)
{
    const int side = cell.Height() - 1;
    SCellRect box;
    box.left = textEmpty ? cell.left + cell.Width() / 2 - side / 2 - 1 : cell.left + 9;
    box.top = cell.top;
    box.right = box.left + side;
    box.bottom = box.top + side;
    return box;
}

int CListCells::ProgressBarRight(const SCellRect& inner, int percent)
{
    return inner.left + 2 + (inner.right - inner.left - 2) * percent / 100;
}

}  // namespace qev::editor
