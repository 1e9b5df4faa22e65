#pragma once
// Sample entropy by run-length counting: for every pair of samples (i, j),
// i < j, the length of the run of matching samples ending at (i, j) gives at
// once the matches of every template length. Two samples match when they are
// less than r apart (strictly). With mm = m + 1 lengths counted:
//
//   A[l]  pairs of windows of length l + 1 matching sample by sample,
//   B[l]  the same pairs whose later window does not end at the last sample,
//   p[0] = A[0] / (N (N - 1) / 2),  p[k] = A[k] / B[k - 1]  (k = 1 .. m),
//   e[k] = -ln p[k]; a p[k] of exactly 0 (k >= 1) leaves e[k] at 0 and is
//   reported as a length without matches.
//
// The work arrays are allocated once, by the constructor; Compute allocates
// nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Qev::gesture {

class SampleEntropyCounter {
public:
    // samples >= 1, m >= 1.
    SampleEntropyCounter(int samples, int m);

    // Counts the matches of x[0 .. samples - 1] within r and fills the
    // entropies e[0 .. m]; returns the number of lengths k >= 1 without
    // matches, listed by NoMatchLength.
    int Compute(const double* x, double r);

    int Samples() const { return m_samples; }
    int M() const { return m_m; }
    double Entropy(int k) const { return m_entropies[static_cast<std::size_t>(k)]; }
    int NoMatchLength(int index) const { return m_noMatch[static_cast<std::size_t>(index)]; }
    // The value the block writes: e[m - 1].
    double Value() const { return Entropy(m_m - 1); }

private:
    int m_samples;
    int m_m;
    std::vector<int> m_run;
    std::vector<int> m_previousRun;
    std::vector<double> m_matches;
    std::vector<double> m_extendable;
    std::vector<double> m_entropies;
    std::vector<int> m_noMatch;
    std::vector<std::int64_t> m_runs;
    std::vector<std::int64_t> m_lastRuns;
    int m_noMatchCount = 0;
};

// Mean-free with unit population standard deviation, in place: a constant
// series becomes not-a-number samples (0 / 0).
void NormaliseSeries(double* x, int samples);

}  // namespace Qev::gesture
