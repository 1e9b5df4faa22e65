#pragma once
// Statistics over image regions and vectors: extremes and their positions,
// sums, means and deviations, counts, histograms and moments.
//
// Per-channel outputs are arrays of work_of(L) values (AC4: the three colour
// channels). Positions are the first hit in row order.

#include "common/primitives/core.h"

#include <array>

namespace prim {

template <class T, Ch L> Status min(CView<T> src, Size roi, T out[]);
template <class T, Ch L> Status max(CView<T> src, Size roi, T out[]);
template <class T, Ch L> Status min_max(CView<T> src, Size roi, T mn[], T mx[]);
template <class T, Ch L> Status min_indx(CView<T> src, Size roi, T out[], Point pos[]);
template <class T, Ch L> Status max_indx(CView<T> src, Size roi, T out[], Point pos[]);
// Both extremes and their positions in one pass: what min_indx and max_indx give.
template <class T, Ch L>
Status min_max_indx_all(CView<T> src, Size roi, T mn[], T mx[], Point min_pos[], Point max_pos[]);
// Extremes of one channel: coi 0 for a C1 image, 1..3 for a channel of C3 pixels.
template <class T>
Status min_max_indx(CView<T> src, int channels, int coi, Size roi, f64* mn, f64* mx, Point* min_pos, Point* max_pos);

template <class T, Ch L> Status sum(CView<T> src, Size roi, f64 out[], Hint hint = Hint::None);
template <class T, Ch L> Status mean(CView<T> src, Size roi, f64 out[], Hint hint = Hint::None);
// Population mean and standard deviation of one channel (coi as above).
template <class T>
Status mean_stddev(CView<T> src, int channels, int coi, Size roi, f64* mean, f64* stddev);
// Number of samples with lo <= v <= hi (single channel).
template <class T> Status count_in_range(CView<T> src, Size roi, T lo, T hi, int* count);

// The smallest rectangle holding every pixel of the region one of whose first
// `tested` samples (of `channels` interleaved ones) is not zero, in region
// coordinates; (0, 0, 0, 0) when no pixel is.
template <class T> Status nonzero_bounds(CView<T> src, int channels, int tested, Size roi, Rect* bounds);
// The first non-zero sample of a single-channel region met by a scan in that
// order: Top goes row by row from the top, each row from the left; Right
// column by column from the right, each column from the top; Bottom row by
// row from the bottom, each row from the right; Left column by column from
// the left, each column from the top. *found false (and *at untouched) when
// every sample is zero.
enum class Scan { Top = 0, Right = 1, Bottom = 2, Left = 3 };
template <class T> Status first_nonzero(CView<T> src, Size roi, Scan order, Point* at, bool* found);

// Histograms, one per processed channel. Even: n_levels[c] levels spaced evenly
// over [lower[c], upper[c]] (integer levels), n_levels - 1 bins. Range: bins
// [levels[c][k], levels[c][k+1]). Samples outside are not counted.
template <Ch L>
Status histogram_even(CView<u8> src, Size roi, s32* const hist[], const int n_levels[], const int lower[],
                      const int upper[]);
// Histogram levels: int for 8-bit samples (so that 256 can close the range), else T.
template <class T>
using HistLevel = std::conditional_t<std::is_same_v<T, u8>, int, T>;
template <class T, Ch L>
Status histogram_range(CView<T> src, Size roi, s32* const hist[], const HistLevel<T>* const levels[],
                       const int n_levels[]);
// The levels that histogram_even uses.
Status even_levels(int* levels, int n_levels, int lower, int upper);

// Moments up to order 3 of up to four channels, pixel values as weights.
class Moments {
 public:
  // Raw spatial moments of the region with its first pixel at (0, 0), up to
  // the order asked for (0 .. 3; moments above it are then refused with
  // MomentOrderErr). Centroids need order 1, which 8-bit single-channel
  // regions sum in integers.
  template <class T, Ch L> Status compute(CView<T> src, Size roi, int order = 3);
  // Spatial moment M(m, n) = sum x^m y^n v with x, y measured from -offset
  // (offset = the region's place in its image gives image coordinates).
  Status spatial(int m, int n, int channel, Point offset, f64* value) const;
  // M(m, n) / M(0, 0)^(1 + (m + n) / 2)
  Status normalized_spatial(int m, int n, int channel, Point offset, f64* value) const;
  Status central(int m, int n, int channel, f64* value) const;
  // mu(m, n) / mu(0, 0)^(1 + (m + n) / 2)
  Status normalized_central(int m, int n, int channel, f64* value) const;
  // The seven invariants of Hu, in their usual order.
  Status hu(int channel, f64 out[7]) const;

 private:
  std::array<std::array<std::array<f64, 4>, 4>, 4> raw_{};  // [channel][m][n]
  int channels_ = 0;
  int order_ = 3;
};

// Vectors.
template <class T> Status vsum(const T* x, int len, f64* out);
template <class T> Status vmean(const T* x, int len, f64* out);
// Sample standard deviation (divisor n - 1); a single sample gives 0.
template <class T> Status vstddev(const T* x, int len, f64* out);
template <class T> Status vmax(const T* x, int len, T* out);
template <class T> Status vmin(const T* x, int len, T* out);
template <class T> Status vmax_indx(const T* x, int len, T* out, int* index);
template <class T> Status vmin_indx(const T* x, int len, T* out, int* index);
// Both in one pass: the same values and first indexes as vmin_indx and
// vmax_indx.
template <class T> Status vmin_max_indx(const T* x, int len, T* min, int* min_index, T* max, int* max_index);
template <class T> Status vdot(const T* a, const T* b, int len, f64* out);
template <class T> Status vnorm_l2(const T* x, int len, f64* out);
// Sorts x ascending in place and writes the original index of each element.
// Equal values keep their original order.
template <class T> Status vsort_index_ascend(T* x, int* index, int len);

}  // namespace prim
