#pragma once
// Test helpers: images with guard bytes around every row, filled with
// repeatable pseudo-random samples, and plain accessors for reference loops.

#include "common/primitives/core.h"

#include <cstring>
#include <random>
#include <vector>

namespace prim::test {

// An image of w x h pixels of C samples, with a left margin and padding at the
// end of every row, all set to a guard value. region(x, y) gives a view whose
// pointer is at pixel (x, y), so regions not at the origin are easy to make.
template <class T>
class Buf {
 public:
  Buf(int w, int h, int channels, int pad = 7)
      : w_(w), h_(h), c_(channels), lead_(3 * channels), step_elems_(lead_ + w * channels + pad * channels),
        data_(std::size_t(step_elems_) * std::size_t(h + 2)) {
    fill_guard();
  }
  void fill_guard() { std::fill(data_.begin(), data_.end(), guard()); }
  static T guard() {
    if constexpr (std::is_floating_point_v<T>) return T(-12345.5);
    else return T(0x5A);
  }
  int width() const { return w_; }
  int height() const { return h_; }
  int channels() const { return c_; }
  int step() const { return step_elems_ * int(sizeof(T)); }
  T& at(int x, int y, int c = 0) { return data_[idx(x, y, c)]; }
  const T& at(int x, int y, int c = 0) const { return data_[idx(x, y, c)]; }
  View<T> view(int x = 0, int y = 0) { return {&at(x, y), step()}; }
  CView<T> cview(int x = 0, int y = 0) const { return {&at(x, y), step()}; }

  void random(unsigned seed, double lo, double hi) {
    std::mt19937 g(seed);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_ * c_; ++x) {
        if constexpr (std::is_floating_point_v<T>) {
          data_[idx(0, y, 0) + x] = T(std::uniform_real_distribution<double>(lo, hi)(g));
        } else {
          data_[idx(0, y, 0) + x] = T(std::uniform_int_distribution<long long>((long long)lo, (long long)hi)(g));
        }
      }
  }
  // True when nothing outside the pixel area was written.
  bool guards_intact() const {
    for (int y = -1; y <= h_; ++y) {
      const std::size_t row = std::size_t(y + 1) * step_elems_;
      for (int i = 0; i < step_elems_; ++i) {
        const bool inside = y >= 0 && y < h_ && i >= lead_ && i < lead_ + w_ * c_;
        if (!inside && std::memcmp(&data_[row + i], &kGuard, sizeof(T)) != 0) return false;
      }
    }
    return true;
  }

 private:
  std::size_t idx(int x, int y, int c) const {
    return std::size_t(y + 1) * step_elems_ + std::size_t(lead_ + x * c_ + c);
  }
  inline static const T kGuard = guard();
  int w_, h_, c_, lead_, step_elems_;
  std::vector<T> data_;
};

}  // namespace prim::test
