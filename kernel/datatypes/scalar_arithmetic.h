#pragma once
// Arithmetic on the value types of the scalar datatypes (unsigned char, int,
// 64-bit int, double): integers wrap as two's complement, division truncates
// toward zero, and the cases that have no defined result raise a logic exception
// instead (a double that does not fit the integer type, the most negative value
// divided by -1).
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "kernel/objects/exception_impl.h"

namespace Qev::datatypes {

inline constexpr const char* kNotRepresentableText = "The value does not fit in the integer datatype.\n";
inline constexpr const char* kDivisionOverflowText = "Integer division overflow.\n";

template <class T>
inline constexpr bool kIsFloating = std::is_floating_point_v<T>;

// A double truncated toward zero into the integer type I; a NaN, an infinity or a
// value outside I's range raises the logic exception.
template <class I>
I TruncateChecked(double x)
{
    // 2^(digits) is exactly representable; the range is [-2^d, 2^d).
    constexpr double bound = static_cast<double>(std::numeric_limits<I>::max()) + 1.0;
    const double t = std::trunc(x);
    if (!(t >= -bound && t < bound))
        throw CLogicExceptionImpl("%s", kNotRepresentableText);
    return static_cast<I>(t);
}

// T(a): a 32-bit integer argument as the value type.
template <class T>
T FromInt(std::int32_t a)
{
    if constexpr (std::is_same_v<T, std::uint8_t>)
        return static_cast<std::uint8_t>(static_cast<std::uint32_t>(a) & 0xFFu);
    else
        return static_cast<T>(a);
}

// T(x): a double argument as the value type.
template <class T>
T FromDouble(double x)
{
    if constexpr (kIsFloating<T>)
        return static_cast<T>(x);
    else if constexpr (std::is_same_v<T, std::uint8_t>)
        return FromInt<T>(TruncateChecked<std::int32_t>(x));
    else
        return TruncateChecked<T>(x);
}

template <class T>
T WrapAdd(T a, T b)
{
    if constexpr (kIsFloating<T>)
        return a + b;
    else
        return static_cast<T>(static_cast<std::make_unsigned_t<T>>(a) + static_cast<std::make_unsigned_t<T>>(b));
}

template <class T>
T WrapSubtract(T a, T b)
{
    if constexpr (kIsFloating<T>)
        return a - b;
    else
        return static_cast<T>(static_cast<std::make_unsigned_t<T>>(a) - static_cast<std::make_unsigned_t<T>>(b));
}

template <class T>
T WrapMultiply(T a, T b)
{
    if constexpr (kIsFloating<T>) {
        return a * b;
    } else {
        // Unsigned types narrower than int promote to int; multiply in a wide enough unsigned type.
        using U = std::conditional_t<(sizeof(T) < sizeof(unsigned)), unsigned, std::make_unsigned_t<T>>;
        return static_cast<T>(static_cast<U>(static_cast<std::make_unsigned_t<T>>(a)) *
                              static_cast<U>(static_cast<std::make_unsigned_t<T>>(b)));
    }
}

// a / b for a non-zero b; the one integer quotient that does not fit raises.
template <class T>
T CheckedDivide(T a, T b)
{
    if constexpr (std::is_signed_v<T> && !kIsFloating<T>) {
        if (b == -1 && a == std::numeric_limits<T>::min())
            throw CLogicExceptionImpl("%s", kDivisionOverflowText);
    }
    return static_cast<T>(a / b);
}

// |v| with the sign bit cleared for doubles; the most negative integer stays as it is.
template <class T>
T AbsoluteValue(T v)
{
    if constexpr (kIsFloating<T>)
        return std::fabs(v);
    else if constexpr (std::is_unsigned_v<T>)
        return v;
    else
        return v < 0 ? WrapSubtract(T(0), v) : v;
}

// The larger minus the smaller.
template <class T>
T Distance(T a, T b)
{
    return a < b ? WrapSubtract(b, a) : WrapSubtract(a, b);
}

}  // namespace Qev::datatypes
