#include "catalogs/synchronisation/KRLibs/recurrence_plot.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace KRLibs {

namespace recurrence_detail {

std::unique_ptr<double[]> ResizedThresholds(const double* old, std::int32_t oldCount, std::int32_t n)
{
    if (n >= kMaximumRecurrenceEntries)
        return nullptr;
    std::unique_ptr<double[]> values(new (std::nothrow) double[static_cast<std::size_t>(n)]());
    if (values && old)
        std::copy_n(old, std::min(n, oldCount), values.get());
    return values;
}

std::unique_ptr<double[]> ZeroMatrix(std::int32_t rows, std::int32_t columns)
{
    const std::int64_t entries = std::int64_t{rows} * columns;
    if (entries >= kMaximumRecurrenceEntries)
        return nullptr;
    return std::unique_ptr<double[]>(new (std::nothrow) double[static_cast<std::size_t>(entries)]());
}

std::int32_t FirstNegative(const double* values, std::int32_t count)
{
    for (std::int32_t k = 0; k < count; ++k)
        if (values[k] < 0)
            return k;
    return -1;
}

void ToPoints(const double* samples, std::int32_t count, std::int32_t channels, std::vector<double>& points)
{
    points.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(channels));
    for (std::int32_t c = 0; c < channels; ++c) {
        const double* channel = samples + static_cast<std::size_t>(c) * static_cast<std::size_t>(count);
        for (std::int32_t k = 0; k < count; ++k)
            points[static_cast<std::size_t>(k) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                channel[k];
    }
}

void RecurrenceRows(const double* first, std::int32_t rows, const double* second, std::int32_t columns,
                    std::int32_t channels, double p, double epsilon, const double* thresholds, double* matrix)
{
    const std::size_t width = static_cast<std::size_t>(channels);
    for (std::int32_t i = 0; i < rows; ++i) {
        const double* x = first + static_cast<std::size_t>(i) * width;
        const double limit = thresholds ? thresholds[i] : epsilon;
        double* row = matrix + static_cast<std::size_t>(i) * static_cast<std::size_t>(columns);
        for (std::int32_t j = 0; j < columns; ++j) {
            const double* y = second + static_cast<std::size_t>(j) * width;
            const double d = PNormOf(channels, p, [&](std::int32_t c) { return std::fabs(x[c] - y[c]); });
            // The unit step of (threshold - distance).
            row[j] = limit - d > 0 ? 1.0 : 0.0;
        }
    }
}

}  // namespace recurrence_detail

using namespace recurrence_detail;

void CKRRecurrencePlot::SetSize(std::int32_t n)
{
    if (n <= 0)
        throw CKRLogicException("CKRRecurrencePlot::SetSize -- The size must be a positive number.\n");
    std::unique_ptr<double[]> thresholds = ResizedThresholds(m_thresholds.get(), m_size, n);
    std::unique_ptr<double[]> matrix = thresholds ? ZeroMatrix(n, n) : nullptr;
    if (!matrix)
        throw CKRLogicException("CKRRecurrencePlot::SetSize -- The size is too big. Cannot allocate memory.\n");
    m_thresholds = std::move(thresholds);
    m_matrix = std::move(matrix);
    m_size = n;
}

void CKRRecurrencePlot::SetNumChannels(std::int32_t c)
{
    if (c <= 0)
        throw CKRLogicException("CKRRecurrencePlot::SetNumChannels -- The number of channels must be a positive "
                                "number.\n");
    m_channels = c;
}

void CKRRecurrencePlot::SetEpsilon(double epsilon)
{
    if (epsilon < 0)
        throw CKRLogicException("%s", kNegativeEpsilon);
    m_epsilon = epsilon;
}

void CKRRecurrencePlot::SetMultipleEpsilon(const double* values)
{
    if (!values || m_size == 0)
        throw CKRLogicException("CKRRecurrencePlot::SetMultipleEpsilon -- No thresholds to set.\n");
    if (FirstNegative(values, m_size) >= 0)
        throw CKRLogicException("%s", kNegativeMultipleEpsilon);
    std::copy_n(values, m_size, m_thresholds.get());
}

const double* CKRRecurrencePlot::operator()(const double* samples)
{
    if (!m_matrix)
        return nullptr;
    if (!samples)
        throw CKRLogicException("CKRRecurrencePlot::operator() -- No samples given.\n");
    ToPoints(samples, m_size, m_channels, m_points);
    RecurrenceRows(m_points.data(), m_size, m_points.data(), m_size, m_channels, m_order, m_epsilon,
                   m_useMultiple ? m_thresholds.get() : nullptr, m_matrix.get());
    return m_matrix.get();
}

}  // namespace KRLibs
