#pragma once
// Integer result scaling helpers shared by the arithmetic sources.

#include "common/primitives/core.h"

namespace prim::detail {

// Wide integer type for exact intermediate results of T op T.
// Sums and differences of 8-bit samples fit 16 bits; products of 16-bit samples need 64.
template <class T, bool Product = false>
using Wide = std::conditional_t<(sizeof(T) >= 4 || (Product && sizeof(T) >= 2)), std::int64_t,
                                std::conditional_t<(sizeof(T) == 1 && !Product), std::int16_t, std::int32_t>>;

struct ScaleNone {
  template <class W>
  W operator()(W v) const noexcept { return v; }
};
// sf > 0: shift with ties to even
struct ScaleDown {
  int sf;
  template <class W>
  W operator()(W v) const noexcept {
    const W q = W(v >> sf);
    const W r = W(v - W(q << sf));
    const W half = W(W(1) << (sf - 1));
    return W(q + W((r > half) | ((r == half) & (q & 1))));
  }
};
// sf == 1, the halving of sums and differences, with the shift known to the
// compiler so that the loops vectorise; the same results as ScaleDown{1}.
struct ScaleHalf {
  template <class W>
  W operator()(W v) const noexcept {
    const W q = W(v >> 1);
    return W(q + W((v & 1) & (q & 1)));
  }
};
// sf < 0 (or very large): exact 64-bit scaling
struct ScaleAny {
  int sf;
  template <class W>
  std::int64_t operator()(W v) const noexcept { return scale_even(std::int64_t(v), sf); }
};

// Calls f(scaler) with the cheapest scaler for sf.
template <class F>
decltype(auto) with_scale(int sf, F&& f) {
  if (sf == 0) return f(ScaleNone{});
  if (sf == 1) return f(ScaleHalf{});
  if (sf > 0 && sf < 15) return f(ScaleDown{sf});
  return f(ScaleAny{sf});
}

}  // namespace prim::detail
