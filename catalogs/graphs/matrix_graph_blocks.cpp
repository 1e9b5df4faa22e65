#include "catalogs/graphs/matrix_graph_blocks.h"

#include <algorithm>

namespace Qev {

void CMatrixSnapshot::Zeros(std::int32_t rows, std::int32_t columns)
{
    m_rows = std::max(rows, 0);
    m_columns = std::max(columns, 0);
    m_values.assign(std::size_t(m_rows) * std::size_t(m_columns), 0.0);
}

void CMatrixSnapshot::CopyFrom(const IMatrix<double>& matrix)
{
    const std::int32_t rows = std::max(matrix.GetRows(), 0), columns = std::max(matrix.GetCols(), 0);
    const std::size_t count = std::size_t(rows) * std::size_t(columns);
    // Another shape than the last one: the copy takes it, and the next
    // execution resets the graph to it before reading.
    m_values.resize(count);
    m_rows = rows;
    m_columns = columns;
    const double* values = matrix.GetData();
    if (values)
        std::copy(values, values + count, m_values.begin());
}

void CMatrixSnapshot::Clear()
{
    m_values.clear();
    m_rows = m_columns = 0;
}

CBaseMatrixGraph::MatrixData CMatrixSnapshot::Data() const
{
    return {m_values.empty() ? nullptr : m_values.data(), m_rows, m_columns};
}

}  // namespace Qev
