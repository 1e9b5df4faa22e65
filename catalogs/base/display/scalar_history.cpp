#include "catalogs/base/display/scalar_history.h"

#include <algorithm>
#include <cmath>

namespace Qev::base {

void CScalarHistory::SetRange(double a, double b)
{
    m_high = std::max(a, b);
    m_low = std::min(a, b);
}

void CScalarHistory::SetSize(std::int32_t width, std::int32_t height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_count = m_width * kFactor;
}

void CScalarHistory::SetDuration(std::int64_t duration)
{
    m_duration = duration;
    m_span = duration * kFactor;
    m_windowStart = -duration;
    m_windowEnd = duration * kFactor - duration;
}

void CScalarHistory::Allocate()
{
    m_image.assign(std::size_t(m_width) * std::size_t(m_height) * 4, 0);
    m_columns.assign(std::size_t(m_count), Column{});
    m_current = m_width;
    m_lastTime = 0;
    m_windowStart = -m_duration;
}

std::int64_t CScalarHistory::ColumnOf(std::int64_t time) const
{
    return m_span > 0 ? (time - m_windowStart) * m_count / m_span : 0;
}

void CScalarHistory::Clear(double value)
{
    std::fill(m_columns.begin(), m_columns.end(), Column{});
    m_current = 0;
    m_columns[0] = {value, value, value};
}

void CScalarHistory::AddSample(double value, std::int64_t time, bool onlyNewer)
{
    // Without records (before Allocate, or no width) there is nothing to keep.
    if (m_columns.empty() || m_current < 0 || m_current >= m_count || m_span <= 0)
        return;
    if (time < m_windowStart || (onlyNewer && time < m_lastTime))
        return;
    std::int64_t target;
    if (time < m_windowEnd) {
        target = ColumnOf(time);
    } else {
        // The window scrolls.
        const double held = m_columns[std::size_t(m_current)].last;
        const std::int64_t shift = ColumnOf(time) - m_width + 1;
        if (time - m_lastTime > m_width || shift > m_current) {
            // A long gap, or a scroll past every record: the history starts again.
            Clear(held);
        } else {
            std::copy(m_columns.begin() + shift, m_columns.begin() + m_current + 1, m_columns.begin());
            m_current -= std::int32_t(shift);
        }
        target = m_width - 1;
        m_windowStart = time - m_duration;
        m_windowEnd = m_windowStart + m_span;
    }
    m_lastTime = time;
    target = std::clamp<std::int64_t>(target, 0, m_count - 1);
    if (target != m_current) {
        const double held = m_columns[std::size_t(m_current)].last;
        for (std::int64_t i = m_current + 1; i <= target; ++i)
            m_columns[std::size_t(i)] = {held, held, held};
        m_current = std::int32_t(target);
    }
    Column& column = m_columns[std::size_t(m_current)];
    column.last = value;
    if (value > column.highest)
        column.highest = value;
    if (value < column.lowest)
        column.lowest = value;
}

double CScalarHistory::GetLastValue() const
{
    return m_columns.empty() ? 0.0 : m_columns[std::size_t(std::clamp(m_current, 0, m_count - 1))].last;
}

const std::uint8_t* CScalarHistory::Render(std::int64_t time)
{
    if (m_image.empty())
        return m_image.data();
    const std::int32_t step = Step();
    for (std::int32_t y = 0; y < m_height; ++y) {
        std::uint8_t* p = m_image.data() + std::size_t(y) * step;
        for (std::int32_t x = 0; x < m_width; ++x, p += 4)
            p[0] = p[1] = p[2] = 0;
    }
    const double range = m_high - m_low;
    if (!(range > 0) || m_height < 2 || m_columns.empty())
        return m_image.data();
    const std::int64_t end = std::clamp<std::int64_t>(ColumnOf(time), 0, m_count);
    const std::int64_t first = std::max<std::int64_t>(end - m_width, 0);
    for (std::int64_t i = first; i < end; ++i) {
        const Column& column = m_columns[std::size_t(i)];
        const double a = std::min(std::max(column.highest, column.lowest), m_high);
        const double b = std::max(std::min(column.highest, column.lowest), m_low);
        if (std::isnan(a) || std::isnan(b))
            continue;
        const int top = int((a - m_low) / range * (m_height - 2));
        const int bottom = int((b - m_low) / range * (m_height - 2));
        if (top < bottom)
            continue;
        const std::int64_t x = i - first;
        for (int y = m_height - top - 1; y <= m_height - bottom - 1; ++y) {
            std::uint8_t* p = m_image.data() + std::size_t(y) * step + std::size_t(x) * 4;
            p[0] = 0x00;
            p[1] = 0xFF;
            p[2] = 0x00;
            p[3] = 0xFF;
        }
    }
    return m_image.data();
}

}  // namespace Qev::base
