#pragma once
// The measures of the synchronisation blocks that work on whole curves
// rather than on recurrence matrices.
#include <cmath>
#include <cstdint>

namespace Qev::synchronisation {

// RR(epsilon, tau) of a series of `count` samples in `channels` channels
// (channel c at channel[c]): the fraction of the count - tau pairs of samples
// tau apart whose Euclidean distance is at most epsilon (a distance equal to
// epsilon counts). 0 when tau leaves no pair.
inline double RecurrenceRate(const double* const* channel, std::int32_t channels, std::int32_t count,
                             std::int32_t tau, double epsilon)
{
    const std::int32_t pairs = count - tau;
    if (pairs <= 0)
        return 0.0;
    std::int32_t near = 0;
    for (std::int32_t k = 0; k < pairs; ++k) {
        double sum = 0.0;
        for (std::int32_t c = 0; c < channels; ++c) {
            const double d = channel[c][k] - channel[c][k + tau];
            sum += d * d;
        }
        near += std::sqrt(sum) <= epsilon ? 1 : 0;
    }
    return static_cast<double>(near) / pairs;
}

// The CPR index of two curves of m values: their Pearson correlation, 0 when
// either curve is constant (or m is 0).
inline double CprIndex(const double* a, const double* b, std::int32_t m)
{
    if (m <= 0)
        return 0.0;
    double meanA = 0.0, meanB = 0.0;
    for (std::int32_t r = 0; r < m; ++r) {
        meanA += a[r];
        meanB += b[r];
    }
    meanA /= m;
    meanB /= m;
    double covariance = 0.0, varianceA = 0.0, varianceB = 0.0;
    for (std::int32_t r = 0; r < m; ++r) {
        const double da = a[r] - meanA;
        const double db = b[r] - meanB;
        covariance += da * db;
        varianceA += da * da;
        varianceB += db * db;
    }
    const double scale = std::sqrt(varianceA * varianceB);
    return scale == 0.0 ? 0.0 : covariance / scale;
}

}  // namespace Qev::synchronisation
