#pragma once
// Coordinate arithmetic of the int and double instances (library-internal).
//
// The int instance computes in 32-bit two's complement: sums, differences and
// products wrap on overflow, division truncates toward zero and the one quotient
// that does not fit (the lowest value divided by -1) wraps as well. Results of
// real-valued computations are truncated toward zero into the int range.
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "common/graphics/truncation.h"

namespace KRLibs::detail {

template <typename T>
constexpr bool kIsInt = std::is_same_v<T, int>;

// A real result stored into a coordinate.
template <typename T>
T FromReal(double v) {
  if constexpr (kIsInt<T>)
    return Qev::detail::TruncateToInt32(v);
  else
    return v;
}

// A scalar argument of either kind as the instance uses it.
template <typename T, typename S>
T ScalarArgument(S s) {
  if constexpr (kIsInt<T> && std::is_same_v<S, double>)
    return Qev::detail::TruncateToInt32(s);
  else
    return static_cast<T>(s);
}

template <typename T>
T Plus(T a, T b) {
  if constexpr (kIsInt<T>)
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
  else
    return a + b;
}

template <typename T>
T Minus(T a, T b) {
  if constexpr (kIsInt<T>)
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
  else
    return a - b;
}

template <typename T>
T Times(T a, T b) {
  if constexpr (kIsInt<T>)
    return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
  else
    return a * b;
}

// x^2 + y^2 (+ z^2), the int instance's squares summed exactly in integers.
template <typename T, typename... More>
double SquareSum(T a, More... more) {
  if constexpr (kIsInt<T>) {
    const auto square = [](int v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(v) * v); };
    return static_cast<double>((square(a) + ... + square(more)));
  } else {
    return ((a * a) + ... + (more * more));
  }
}

// a / b; for the int instance b must not be 0.
template <typename T>
T Over(T a, T b) {
  if constexpr (kIsInt<T>)
    return b == -1 ? Minus(0, a) : a / b;
  else
    return a / b;
}

template <typename T>
T Absolute(T a) {
  if constexpr (kIsInt<T>)
    return a < 0 ? Minus(0, a) : a;
  else
    return std::fabs(a);
}

// The vertex-wise operations of IScalarArithOp: coordinate v with scalar s.
enum class ScalarOp { Add, Subtract, InverseSubtract, Multiply, Divide, InverseDivide, LimitToMaximum, LimitToMinimum, Set };

template <typename T>
T ApplyScalar(ScalarOp op, T v, T s) {
  switch (op) {
    case ScalarOp::Add:
      return Plus(v, s);
    case ScalarOp::Subtract:
      return Minus(v, s);
    case ScalarOp::InverseSubtract:
      return Minus(s, v);
    case ScalarOp::Multiply:
      return Times(v, s);
    case ScalarOp::Divide:
      return Over(v, s);
    case ScalarOp::InverseDivide:
      return Over(s, v);
    case ScalarOp::LimitToMaximum:
      return s < v ? s : v;
    case ScalarOp::LimitToMinimum:
      return v < s ? s : v;
    case ScalarOp::Set:
      break;
  }
  return s;
}

// The vertex-wise operations with another object: coordinate v with the other's o.
enum class PairOp { Add, Subtract, AbsoluteDifference, Multiply, Divide };

template <typename T>
T ApplyPair(PairOp op, T v, T o) {
  switch (op) {
    case PairOp::Add:
      return Plus(v, o);
    case PairOp::Subtract:
      return Minus(v, o);
    case PairOp::AbsoluteDifference:
      return Absolute(Minus(v, o));
    case PairOp::Multiply:
      return Times(v, o);
    case PairOp::Divide:
      break;
  }
  return Over(v, o);
}

}  // namespace KRLibs::detail
