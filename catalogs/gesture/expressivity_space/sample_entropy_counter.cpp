#include "catalogs/gesture/expressivity_space/sample_entropy_counter.h"

#include <algorithm>
#include <cmath>

#include "common/primitives/stats.h"

namespace Qev::gesture {

SampleEntropyCounter::SampleEntropyCounter(int samples, int m)
    : m_samples(samples),
      m_m(m),
      m_run(static_cast<std::size_t>(samples), 0),
      m_previousRun(static_cast<std::size_t>(samples), 0),
      m_matches(static_cast<std::size_t>(m) + 1, 0.0),
      m_extendable(static_cast<std::size_t>(m) + 1, 0.0),
      m_entropies(static_cast<std::size_t>(m) + 1, 0.0),
      m_noMatch(static_cast<std::size_t>(m) + 1, 0),
      m_runs(static_cast<std::size_t>(m) + 2, 0),
      m_lastRuns(static_cast<std::size_t>(m) + 2, 0)
{
}

int SampleEntropyCounter::Compute(const double* x, double r)
{
    const int n = m_samples;
    const int mm = m_m + 1;
    // The pairs by the length of their run of matches (capped at mm, 0 for
    // no match), apart for the pairs whose later sample is the last one.
    std::fill(m_runs.begin(), m_runs.end(), 0);
    std::fill(m_lastRuns.begin(), m_lastRuns.end(), 0);
    std::fill(m_previousRun.begin(), m_previousRun.end(), 0);
    std::fill(m_run.begin(), m_run.end(), 0);
    std::int64_t* runs = m_runs.data();
    for (int i = 0; i < n - 1; ++i) {
        const double xi = x[i];
        int* run = m_run.data();
        const int* previous = m_previousRun.data();
        const auto length = [&](int j) {
            const bool match = x[j] - xi < r && xi - x[j] < r;
            // The run of (i, j) extends the run of (i - 1, j - 1).
            const int value = match ? previous[j - 1] + 1 : 0;
            run[j] = value;
            return std::min(value, mm);
        };
        // Most pairs do not match: only the matches touch the counts.
        for (int j = i + 1; j < n - 1; ++j)
            if (const int l = length(j); l > 0)
                ++runs[l];
        ++m_lastRuns[static_cast<std::size_t>(length(n - 1))];
        m_previousRun.swap(m_run);
    }
    // A pair whose run is L matches in every length below L + 1.
    std::int64_t extendable = 0;
    std::int64_t last = 0;
    for (int l = mm - 1; l >= 0; --l) {
        extendable += m_runs[static_cast<std::size_t>(l) + 1];
        last += m_lastRuns[static_cast<std::size_t>(l) + 1];
        m_matches[static_cast<std::size_t>(l)] = static_cast<double>(extendable + last);
        m_extendable[static_cast<std::size_t>(l)] = static_cast<double>(extendable);
    }
    const double pairs = static_cast<double>(n) * static_cast<double>(n - 1) / 2.0;
    m_entropies[0] = -std::log(m_matches[0] / pairs);
    m_noMatchCount = 0;
    for (int k = 1; k <= m_m; ++k) {
        const double p = m_matches[static_cast<std::size_t>(k)] / m_extendable[static_cast<std::size_t>(k - 1)];
        if (p != 0.0) {
            m_entropies[static_cast<std::size_t>(k)] = -std::log(p);
        } else {
            m_entropies[static_cast<std::size_t>(k)] = 0.0;
            m_noMatch[static_cast<std::size_t>(m_noMatchCount++)] = k;
        }
    }
    return m_noMatchCount;
}

void NormaliseSeries(double* x, int samples)
{
    double mean = 0.0;
    prim::vmean<double>(x, samples, &mean);
    for (int i = 0; i < samples; ++i)
        x[i] -= mean;
    double squares = 0.0;
    prim::vdot<double>(x, x, samples, &squares);
    const double deviation = std::sqrt(squares / samples);
    for (int i = 0; i < samples; ++i)
        x[i] /= deviation;
}

}  // namespace Qev::gesture
