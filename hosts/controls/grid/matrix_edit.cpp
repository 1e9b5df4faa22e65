#include "hosts/controls/grid/matrix_edit.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "common/base/exceptions.h"
#include "hosts/controls/model/compound_properties.h"
#include "hosts/controls/model/matrix.h"

namespace tqc {

namespace {

// A decimal integer taking the whole text; an empty text is 0.
std::optional<std::int64_t> ReadInteger(std::string_view text)
{
    if (text.empty())
        return 0;
    const std::string s(text);
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (end != s.c_str() + s.size() || errno == ERANGE)
        return std::nullopt;
    return v;
}

std::optional<double> ReadReal(std::string_view text)
{
    if (text.empty())
        return 0.0;
    const std::string s(text);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size())
        return std::nullopt;
    return v;
}

}  // namespace

CTQMatrixEditState::CTQMatrixEditState(const CTQValue& value, bool fixedRows, bool fixedColumns)
    : m_value(value), m_real(value.GetType() == CTQValue::vtMatrixReal), m_fixedRows(fixedRows),
      m_fixedColumns(fixedColumns)
{
    if (!m_real && m_value.GetType() != CTQValue::vtMatrixInt)
        m_value = CTQValue(CTQMatrixT<int>(0, 0));
}

std::int32_t CTQMatrixEditState::Rows() const
{
    return m_real ? m_value.GetMatrixReal().GetRows() : m_value.GetMatrixInt().GetRows();
}

std::int32_t CTQMatrixEditState::Columns() const
{
    return m_real ? m_value.GetMatrixReal().GetColumns() : m_value.GetMatrixInt().GetColumns();
}

std::string CTQMatrixEditState::ElementText(std::int32_t row, std::int32_t column) const
{
    char text[64];
    if (m_real)
        std::snprintf(text, sizeof text, "%g", m_value.GetMatrixReal()(row, column));
    else
        std::snprintf(text, sizeof text, "%i", m_value.GetMatrixInt()(row, column));
    return text;
}

void CTQMatrixEditState::FillGrid(CTQGridModel& grid) const
{
    const std::int32_t rows = Rows(), columns = Columns();
    grid.SetAllowDraw(false);
    grid.SetRowCount(rows + 1);
    grid.SetColumnCount(columns + 1);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetColumnWidth(0, kHeaderColumnWidth);
    for (std::int32_t j = 1; j <= columns; ++j) {
        grid.SetItemText(0, j, std::to_string(j));
        grid.SetColumnWidth(j, kColumnWidth);
        grid.SetItemFormat(0, j, kHeaderFormat);
    }
    for (std::int32_t i = 1; i <= rows; ++i) {
        grid.SetItemText(i, 0, std::to_string(i));
        grid.SetItemFormat(i, 0, kHeaderFormat);
    }
    for (std::int32_t i = 0; i < rows; ++i)
        for (std::int32_t j = 0; j < columns; ++j) {
            grid.SetItemText(i + 1, j + 1, ElementText(i, j));
            grid.SetItemFormat(i + 1, j + 1, kElementFormat);
        }
    grid.SetAllowDraw(true);
    grid.ResetScrollBars();
}

std::optional<std::int32_t> CTQMatrixEditState::ParseSize(std::string_view text)
{
    const auto v = ReadInteger(text);
    if (!v || *v <= 0 || *v > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

bool CTQMatrixEditState::ApplySize(bool rows, std::string_view text)
{
    const auto size = ParseSize(text);
    if (!size)
        return false;
    const std::int32_t current = rows ? Rows() : Columns();
    if (*size == current)
        return false;
    const std::int32_t newRows = rows ? *size : Rows();
    const std::int32_t newColumns = rows ? Columns() : *size;
    try {
        if (!CTQProperty_MatrixInt::ConfirmSize(newRows, newColumns))
            return false;
        if (m_real) {
            CTQMatrixT<double> m = m_value.GetMatrixReal();
            rows ? m.SetRows(*size) : m.SetColumns(*size);
            m_value.SetMatrixReal(m);
        } else {
            CTQMatrixT<int> m = m_value.GetMatrixInt();
            rows ? m.SetRows(*size) : m.SetColumns(*size);
            m_value.SetMatrixInt(m);
        }
    } catch (const CTQLogicException&) {
        return false;  // more elements than 32 bits count
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CTQMatrixEditState::ApplyCell(std::int32_t row, std::int32_t column, std::string_view text,
                                   std::string& restore)
{
    if (row < 0 || column < 0 || row >= Rows() || column >= Columns())
        return false;
    if (m_real) {
        if (const auto v = ReadReal(text)) {
            CTQMatrixT<double> m = m_value.GetMatrixReal();
            m(row, column) = *v;
            m_value.SetMatrixReal(m);
            return true;
        }
    } else if (const auto v = ReadInteger(text); v && *v >= INT32_MIN && *v <= INT32_MAX) {
        CTQMatrixT<int> m = m_value.GetMatrixInt();
        m(row, column) = static_cast<int>(*v);
        m_value.SetMatrixInt(m);
        return true;
    }
    restore = ElementText(row, column);
    return false;
}

CTQSize CTQMatrixEditState::DialogSize(CTQSize gridVirtual, CTQSize dialogWindow, CTQSize gridWindow,
                                       const CTQRect& workArea)
{
    const std::int64_t w = std::int64_t(gridVirtual.cx) + dialogWindow.cx - gridWindow.cx;
    const std::int64_t h = std::int64_t(gridVirtual.cy) + dialogWindow.cy - gridWindow.cy;
    const std::int64_t maxW = std::int64_t(workArea.right) - workArea.left;
    const std::int64_t maxH = std::int64_t(workArea.bottom) - workArea.top;
    return {static_cast<std::int32_t>(std::clamp<std::int64_t>(w, 0, std::max<std::int64_t>(0, maxW))),
            static_cast<std::int32_t>(std::clamp<std::int64_t>(h, 0, std::max<std::int64_t>(0, maxH)))};
}

}  // namespace tqc
