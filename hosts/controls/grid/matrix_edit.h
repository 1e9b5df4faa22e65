#pragma once
// The matrix edit dialog's rules, without the toolkit: what its grid shows
// (numbered headers, the elements as "%g" or "%i"), how a typed size or cell
// text is read and applied to its copy of the value, and how large the dialog
// opens.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/base/export.h"
#include "hosts/controls/grid/grid_model.h"
#include "hosts/controls/model/value.h"

namespace tqc {

class QEV_EXPORT CTQMatrixEditState {
 public:
    static constexpr int kHeaderColumnWidth = 50;
    static constexpr int kColumnWidth = 50;
    static constexpr unsigned kHeaderFormat = 0x8825;   // centred, single line, no prefix, end ellipsis
    static constexpr unsigned kElementFormat = 0x8826;  // the same, right-aligned

    // A value of type 19 is a real matrix; any other is read as an integer matrix.
    CTQMatrixEditState(const CTQValue& value, bool fixedRows, bool fixedColumns);

    bool IsReal() const noexcept { return m_real; }
    bool AreRowsFixed() const noexcept { return m_fixedRows; }
    bool AreColumnsFixed() const noexcept { return m_fixedColumns; }
    std::int32_t Rows() const;
    std::int32_t Columns() const;
    const CTQValue& GetValue() const noexcept { return m_value; }

    // The text of element (row, column): "%g" or "%i".
    std::string ElementText(std::int32_t row, std::int32_t column) const;
    // Shows the matrix: R + 1 rows and C + 1 columns, one fixed of each, numbered headers.
    void FillGrid(CTQGridModel& grid) const;

    // A size as typed: a decimal integer taking the whole text (empty reads as
    // 0); nothing when unreadable, not above 0 or beyond 32 bits.
    static std::optional<std::int32_t> ParseSize(std::string_view text);
    // A typed number of rows (or columns): true when the matrix took the new
    // size (after the size question for 4096 elements or more); false leaves it
    // as it was, and the edit shows the current number again. The count is
    // worked out in 64 bits: a size beyond 32 bits of elements is refused.
    bool ApplySize(bool rows, std::string_view text);
    // A cell's new text for element (row, column): true when it was read and
    // stored (the cell keeps the text as typed); false leaves the element, whose
    // text `restore` receives.
    bool ApplyCell(std::int32_t row, std::int32_t column, std::string_view text, std::string& restore);

    // The dialog's size to show the grid's whole content: the grid's virtual
    // size plus the dialog's frame around the grid, at most the work area.
    static CTQSize DialogSize(CTQSize gridVirtual, CTQSize dialogWindow, CTQSize gridWindow, const CTQRect& workArea);

 private:
    CTQValue m_value;
    bool m_real;
    bool m_fixedRows;
    bool m_fixedColumns;
};

}  // namespace tqc
