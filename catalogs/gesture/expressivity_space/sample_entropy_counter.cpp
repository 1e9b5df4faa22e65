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
      m_noMatch(static_cast<std::size_t>(m) + 1, 0)
{
}

int SampleEntropyCounter::Compute(const double* x, double r)
{
    const int n = m_samples;
    const int mm = m_m + 1;
    std::fill(m_matches.begin(), m_matches.end(), 0.0);
    std::fill(m_extendable.begin(), m_extendable.end(), 0.0);
    std::fill(m_previousRun.begin(), m_previousRun.end(), 0);
    std::fill(m_run.begin(), m_run.end(), 0);
    for (int i = 0; i < n - 1; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (x[j] - x[i] < r && x[i] - x[j] < r) {
                const int run = m_previousRun[static_cast<std::size_t>(j - 1)] + 1;
                m_run[static_cast<std::size_t>(j)] = run;
                const int lengths = std::min(mm, run);
                for (int l = 0; l < lengths; ++l) {
                    m_matches[static_cast<std::size_t>(l)] += 1.0;
                    if (j < n - 1)
                        m_extendable[static_cast<std::size_t>(l)] += 1.0;
                }
            } else {
                m_run[static_cast<std::size_t>(j)] = 0;
            }
        }
        // The run of (i + 1, j) extends the run of (i, j - 1).
        m_previousRun.swap(m_run);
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
