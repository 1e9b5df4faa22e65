#include "catalogs/synchronisation/KRLibs/cross_recurrence_plot.h"

#include <algorithm>

namespace KRLibs {

using namespace recurrence_detail;

void CKRCrossRecurrencePlot::SetSize(std::int32_t rows, std::int32_t columns)
{
    if (rows <= 0 || columns <= 0)
        throw CKRLogicException(
            "CKRCrossRecurrencePlot::SetSize -- The number of rows and columns must be a positive number.\n");
    std::unique_ptr<double[]> thresholds = ResizedThresholds(m_thresholds.get(), m_rows, rows);
    if (!thresholds)
        throw CKRLogicException(
            "CKRCrossRecurrencePlot::SetSize -- The number of rows is too big. Cannot allocate memory.\n");
    std::unique_ptr<double[]> matrix = ZeroMatrix(rows, columns);
    if (!matrix)
        throw CKRLogicException("CKRCrossRecurrencePlot::SetSize -- The size is too big. Cannot allocate memory.\n");
    m_thresholds = std::move(thresholds);
    m_matrix = std::move(matrix);
    m_rows = rows;
    m_columns = columns;
}

void CKRCrossRecurrencePlot::SetNumChannels(std::int32_t c)
{
    if (c <= 0)
        throw CKRLogicException(
            "CKRCrossRecurrencePlot::SetNumChannels -- The number of channels must be a positive number.\n");
    m_channels = c;
}

void CKRCrossRecurrencePlot::SetEpsilon(double epsilon)
{
    if (epsilon < 0)
        throw CKRLogicException("%s", kNegativeEpsilon);
    m_epsilon = epsilon;
}

void CKRCrossRecurrencePlot::SetMultipleEpsilon(const double* values)
{
    if (!values || m_rows == 0)
        throw CKRLogicException("CKRCrossRecurrencePlot::SetMultipleEpsilon -- No thresholds to set.\n");
    if (FirstNegative(values, m_rows) >= 0)
        throw CKRLogicException("%s", kNegativeMultipleEpsilon);
    std::copy_n(values, m_rows, m_thresholds.get());
}

const double* CKRCrossRecurrencePlot::operator()(const double* first, const double* second)
{
    if (!m_matrix)
        return nullptr;
    if (!first || !second)
        throw CKRLogicException("CKRCrossRecurrencePlot::operator() -- No samples given.\n");
    ToPoints(first, m_rows, m_channels, m_firstPoints);
    ToPoints(second, m_columns, m_channels, m_secondPoints);
    RecurrenceRows(m_firstPoints.data(), m_rows, m_secondPoints.data(), m_columns, m_channels, m_order, m_epsilon,
                   m_useMultiple ? m_thresholds.get() : nullptr, m_matrix.get());
    return m_matrix.get();
}

}  // namespace KRLibs
