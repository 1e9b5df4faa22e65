#include "catalogs/gesture/expressivity_space/periodicity_transforms.h"

#include <algorithm>
#include <cmath>

#include "common/primitives/stats.h"

namespace Qev::gesture {

double RootMeanSquare(const double* v, int samples)
{
    double squares = 0.0;
    prim::vdot<double>(v, v, samples, &squares);
    return std::sqrt(squares) / std::sqrt(static_cast<double>(samples));
}

void PeriodicProjection(const double* v, int samples, int period, double* y)
{
    for (int j = 0; j < period && j < samples; ++j) {
        double sum = 0.0;
        int count = 0;
        for (int k = j; k < samples; k += period) {
            sum += v[k];
            ++count;
        }
        const double mean = sum / count;
        for (int k = j; k < samples; k += period)
            y[k] = mean;
    }
}

PeriodicityTransforms::PeriodicityTransforms(int samples)
    : m_samples(samples),
      m_projection(static_cast<std::size_t>(samples), 0.0),
      m_remainder(static_cast<std::size_t>(samples), 0.0)
{
}

void PeriodicityTransforms::SmallToLarge(double* x, double threshold, PeriodValue* out)
{
    const int n = m_samples;
    const double start = RootMeanSquare(x, n);
    const int count = SmallToLargeCount(n);
    int found = 0;
    for (int p = 1; p <= n / 2; ++p) {
        PeriodicProjection(x, n, p, m_projection.data());
        for (int k = 0; k < n; ++k)
            m_remainder[static_cast<std::size_t>(k)] = x[k] - m_projection[static_cast<std::size_t>(k)];
        const double share = (RootMeanSquare(x, n) - RootMeanSquare(m_remainder.data(), n)) / start;
        if (share > threshold) {
            std::copy(m_remainder.begin(), m_remainder.end(), x);
            out[found++] = {static_cast<double>(p), share};
        }
    }
    for (int k = found; k < count; ++k)
        out[k] = {-1.0, -1.0};
}

void PeriodicityTransforms::MBest(double* x, int m, PeriodValue* out)
{
    const int n = m_samples;
    const std::size_t size = static_cast<std::size_t>(n);
    const double start = RootMeanSquare(x, n);
    m_entries.resize(static_cast<std::size_t>(std::max(m, 0)));
    // The strongest period left in x, one entry after the other.
    for (Entry& entry : m_entries) {
        entry.period = 0;
        entry.norm = 0.0;
        entry.component.assign(size, 0.0);
        for (int p = 1; p <= n / 3; ++p) {
            PeriodicProjection(x, n, p, m_projection.data());
            const double norm = RootMeanSquare(m_projection.data(), n);
            if (norm > entry.norm) {
                entry.period = p;
                entry.norm = norm;
                entry.component = m_projection;
            }
        }
        for (std::size_t k = 0; k < size; ++k)
            x[k] -= entry.component[k];
    }
    // Each period split into its strongest factor and the remainder when the
    // two carry more than the period and the weakest entry together.
    for (int i = 0; i < m - 1;) {
        Entry& entry = m_entries[static_cast<std::size_t>(i)];
        const int period = entry.period;
        int factor = 0;
        double strongest = 0.0;
        for (int d = 1; d <= period / 2; ++d) {
            if (period % d != 0)
                continue;
            PeriodicProjection(entry.component.data(), n, d, m_projection.data());
            const double norm = RootMeanSquare(m_projection.data(), n);
            if (factor == 0 || norm >= strongest) {
                factor = d;
                strongest = norm;
            }
        }
        if (factor == 0) {
            ++i;
            continue;
        }
        std::vector<double> part(size);
        PeriodicProjection(entry.component.data(), n, factor, part.data());
        std::vector<double> rest(size);
        for (std::size_t k = 0; k < size; ++k)
            rest[k] = entry.component[k] - part[k];
        const double partNorm = RootMeanSquare(part.data(), n);
        const double restNorm = RootMeanSquare(rest.data(), n);
        double weakest = m_entries.front().norm;
        bool known = false;
        for (const Entry& other : m_entries) {
            weakest = std::min(weakest, other.norm);
            known = known || other.period == factor;
        }
        const Entry& last = m_entries.back();
        if (partNorm + restNorm > last.norm + entry.norm && restNorm > weakest && partNorm > weakest && !known) {
            m_entries.pop_back();
            m_entries.insert(m_entries.begin() + i + 1, Entry{period, restNorm, std::move(rest)});
            Entry& split = m_entries[static_cast<std::size_t>(i)];
            split.period = factor;
            split.norm = partNorm;
            split.component = std::move(part);
        } else {
            ++i;
        }
    }
    for (int k = 0; k < m; ++k) {
        const Entry& entry = m_entries[static_cast<std::size_t>(k)];
        out[k] = {static_cast<double>(entry.period), entry.norm / start};
    }
}

}  // namespace Qev::gesture
