#pragma once
// Selection networks for the median of N values, built at compile time: an
// odd-even merge sorting network on the next power of two, with every
// comparator that cannot reach the middle output removed, and comparators of
// which only one output matters reduced to a single min or max.

#include <array>
#include <cstddef>
#include <utility>

namespace prim::detail {

enum class Op : unsigned char { Both, MinOnly, MaxOnly };

template <int N>
struct MedianNet {
  static constexpr int kMax = 1024;
  std::array<int, kMax> a{}, b{};
  std::array<Op, kMax> op{};
  int count = 0;

  constexpr MedianNet() {
    int p2 = 1;
    while (p2 < N) p2 *= 2;
    std::array<int, kMax> ca{}, cb{};
    int n = 0;
    for (int p = 1; p < p2; p *= 2)
      for (int k = p; k >= 1; k /= 2)
        for (int j = k % p; j + k < p2; j += 2 * k)
          for (int i = 0; i < k && i + j + k < p2; ++i)
            if ((i + j) / (2 * p) == (i + j + k) / (2 * p)) {
              const int lo = i + j, hi = i + j + k;
              if (hi < N) {  // positions >= N hold +infinity: those comparators do nothing
                ca[n] = lo;
                cb[n] = hi;
                ++n;
              }
            }
    // Backwards: keep what feeds the middle position.
    std::array<bool, 64> need{};
    need[N / 2] = true;
    std::array<int, kMax> ka{}, kb{};
    std::array<Op, kMax> kop{};
    int m = 0;
    for (int c = n - 1; c >= 0; --c) {
      const bool na = need[ca[c]], nb = need[cb[c]];
      if (!na && !nb) continue;
      ka[m] = ca[c];
      kb[m] = cb[c];
      kop[m] = na && nb ? Op::Both : (na ? Op::MinOnly : Op::MaxOnly);
      ++m;
      need[ca[c]] = need[cb[c]] = true;
    }
    for (int c = 0; c < m; ++c) {
      a[c] = ka[m - 1 - c];
      b[c] = kb[m - 1 - c];
      op[c] = kop[m - 1 - c];
    }
    count = m;
  }
};

template <int N>
inline constexpr MedianNet<N> kMedianNet{};

template <int A, int B, Op O, class T>
inline __attribute__((always_inline)) void cmp_step(T* v) {
  const T x = v[A], y = v[B];
  if constexpr (O != Op::MaxOnly) v[A] = x < y ? x : y;
  if constexpr (O != Op::MinOnly) v[B] = x < y ? y : x;
}

template <int N, class T, std::size_t... I>
inline __attribute__((always_inline)) void run_median_net(T* v, std::index_sequence<I...>) {
  (cmp_step<kMedianNet<N>.a[I], kMedianNet<N>.b[I], kMedianNet<N>.op[I]>(v), ...);
}

// Leaves the median of v[0..N) in v[N / 2].
template <int N, class T>
inline __attribute__((always_inline)) void median_net(T* v) {
  run_median_net<N>(v, std::make_index_sequence<std::size_t(kMedianNet<N>.count)>{});
}

}  // namespace prim::detail
