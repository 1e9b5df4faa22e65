#pragma once
// The bin of a float sample among levels: bin k is [lv[k], lv[k + 1]); a
// sample below lv[0], at or above lv[n - 1] (or NaN) is in none.
//
// A first guess of the bin, corrected by two loops that step down and up
// until the sample lies in the bin, gives the exact answer from any guess;
// a good guess makes the loops rarely run. Levels in order that lie close to
// even ones are guessed from the sample's place in their range; other levels
// in order are split into cells of equal width, narrower than their
// narrowest bin (up to a bound), each of which knows the bin of its lower
// end. Levels out of order are searched.

#include "common/primitives/core.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace prim::detail {

// The look-up itself, a small value that a loop copies into registers; it
// points into the levels and the cells of the BinFinder that made it.
template <class T>
struct Bins {
  enum class Guess { Search, Even, Cells };

  int bin(T v) const {
    switch (guess) {
      case Guess::Even: return bin_as<Guess::Even>(v);
      case Guess::Cells: return bin_as<Guess::Cells>(v);
      case Guess::Search: break;
    }
    return bin_as<Guess::Search>(v);
  }
  // The same for look-ups known to guess so (loops that test it once).
  template <Guess G>
  int bin_as(T v) const {
    if (!(v >= low) || !(v < high)) return -1;
    if constexpr (G == Guess::Search) {
      return int(std::upper_bound(lv, lv + n, v) - lv) - 1;
    } else {
      const int i = std::min(int((v - low) * scale), last);
      int k = G == Guess::Even ? i : cells[i];
      // Both loops stop inside the levels: lv[0] <= v < lv[n - 1].
      while (v < lv[k]) --k;
      while (v >= lv[k + 1]) ++k;
      return k;
    }
  }

  const T* lv = nullptr;
  const int* cells = nullptr;
  T low = 0, high = 0, scale = 0;
  int n = 0, last = 0;
  Guess guess = Guess::Search;
};

template <class T>
class BinFinder {
 public:
  using Guess = typename Bins<T>::Guess;

  BinFinder() = default;
  BinFinder(const T* lv, int n) {
    Bins<T>& b = m_bins;
    b.lv = lv;
    b.n = n;
    b.low = lv[0];
    b.high = lv[n - 1];
    if (!std::is_sorted(lv, lv + n) || !(b.high > b.low) || !std::isfinite(double(b.high) - double(b.low))) return;
    const double range = double(b.high) - double(b.low);
    const double width = range / (n - 1);
    bool even = true;
    double narrowest = range;
    for (int k = 0; k + 1 < n; ++k) {
      even = even && std::abs(double(lv[k]) - (double(b.low) + k * width)) <= width / 4;
      if (lv[k + 1] > lv[k]) narrowest = std::min(narrowest, double(lv[k + 1]) - double(lv[k]));
    }
    if (even) {
      b.guess = Guess::Even;
      b.scale = T((n - 1) / range);
      b.last = n - 2;
      return;
    }
    const double wanted = std::max(4.0 * (n - 1), 2.0 * range / narrowest);
    const int count = int(std::clamp(wanted, double(kFewestCells), double(kMostCells)));
    m_cells.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
      const double start = double(b.low) + i * range / count;
      m_cells[std::size_t(i)] = std::clamp(int(std::upper_bound(lv, lv + n, start) - lv) - 1, 0, n - 2);
    }
    b.guess = Guess::Cells;
    b.scale = T(count / range);
    b.last = count - 1;
    b.cells = m_cells.data();
  }
  BinFinder(const BinFinder&) = delete;
  BinFinder& operator=(const BinFinder&) = delete;
  BinFinder(BinFinder&&) = default;
  BinFinder& operator=(BinFinder&&) = default;

  // Valid while this finder lives (moving it keeps the cells in place).
  Bins<T> bins() const { return m_bins; }

 private:
  static constexpr int kFewestCells = 64;
  static constexpr int kMostCells = 4096;

  Bins<T> m_bins;
  std::vector<int> m_cells;
};

}  // namespace prim::detail
