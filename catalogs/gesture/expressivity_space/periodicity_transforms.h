#pragma once
// Periodicity transforms of one mean-free channel x of N samples. With
// R(v) = sqrt(sum v[k]^2 / N) and P_p(v) the sequence of period p whose
// value at k is the mean of v[k mod p], v[k mod p + p], ...:
//
// - small to large: for p = 1 .. N/2, the share t = (R(x) - R(x - P_p(x))) / E0
//   of the starting energy E0 that P_p removes; a t above the threshold keeps
//   (p, t) and x goes on as x - P_p(x). Fillers (-1, -1) complete the N/2 + 1
//   entries.
// - m best: the m strongest periods up to N/3 taken one after the other out
//   of x (period 0 when nothing is left), then each period replaced by its
//   strongest factor and the remainder when that carries more of the signal;
//   the entries give (period, R(component) / E0).
#include <vector>

namespace Qev::gesture {

struct PeriodValue {
    double period;
    double value;
};

double RootMeanSquare(const double* v, int samples);

// y[k] = the mean of v[j], v[j + p], ... (j = k mod p), for k = 0 .. samples - 1.
void PeriodicProjection(const double* v, int samples, int period, double* y);

class PeriodicityTransforms {
public:
    explicit PeriodicityTransforms(int samples);

    static int SmallToLargeCount(int samples) { return samples / 2 + 1; }

    // x is mean-free and is consumed; out has SmallToLargeCount(N) entries.
    void SmallToLarge(double* x, double threshold, PeriodValue* out);
    // x is mean-free and is consumed; out has m entries (m >= 0).
    void MBest(double* x, int m, PeriodValue* out);

private:
    struct Entry {
        int period = 0;
        double norm = 0.0;
        std::vector<double> component;
    };

    int m_samples;
    std::vector<double> m_projection;
    std::vector<double> m_remainder;
    std::vector<Entry> m_entries;
};

}  // namespace Qev::gesture
