#pragma once
// Coarse graining of one channel: the means of consecutive, non-overlapping
// groups of `factor` samples; the samples after the last whole group are
// left out.
namespace Qev::gesture {

// floor(samples / factor), the quotient taken in floating point and
// truncated toward zero; not positive when factor is not (0 for factor 0).
int CoarseGrainedLength(int samples, int factor);

// out[k] = mean of in[k * factor .. k * factor + factor - 1] for
// k = 0 .. CoarseGrainedLength(samples, factor) - 1; factor >= 1.
void CoarseGrain(const double* in, int samples, int factor, double* out);

}  // namespace Qev::gesture
