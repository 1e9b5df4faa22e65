#pragma once
// Arithmetic with a scalar: image, pitch, value, width, height; the colour
// channels change, alpha stays. Float: the value is a float; a negative
// factor f gives |f| x (1 - s); division by 0 leaves the sample; Max and Min
// take the value limited to 0..1.
//
// 8 bits: value 255 is 1.0, results saturate, products round to nearest
// (ties to even). Add, subtract, multiply and divide take a signed 32-bit
// value (trunc(x x 255) of a factor x, any sign): a negative one adds or
// subtracts the other way, and multiplies or divides 255 - s by its size.
// Multiplying by v < 255 gives s x v / 255; by v >= 255 a gain of
// 1 + k / 10 for k whole multiples of 255 above 255, in 32nds, at most 255/32.
// Dividing by 0 gives 255; by v < 255 a gain of 1 + (255 - v) x 223 / 2550 / 32,
// in 32nds; by v >= 255 the factor 255 x 255 / v (whole) over 255. The other
// operations take an 8-bit value.
#include <cstdint>
#include <type_traits>

#include "catalogs/cuda/kernels/elementwise.h"

namespace [[gnu::visibility("default")]] cuda {

namespace op {

// The value of the operations that take a signed one on 8 bits.
template <class T>
using SignedValue = std::conditional_t<std::is_same_v<T, u8>, std::int32_t, T>;

// A signed 8-bit operand limited to -255..255: beyond it every sample
// saturates the same way.
QEV_CUDA_HD int Limited8(std::int32_t v) { return v < -255 ? -255 : v > 255 ? 255 : v; }

struct ScalarAdd {
    static constexpr bool kAllChannels = false;
    template <class T, class V>
    QEV_CUDA_HD static T Apply(T s, V v)
    {
        if constexpr (std::is_same_v<T, u8>) {
            // Two lane-wide forms, one chosen per launch by the sign.
            const int l = Limited8(v);
            return l >= 0 ? AddSaturated(s, static_cast<u8>(l)) : SubtractSaturated(s, static_cast<u8>(-l));
        }
        else
            return s + v;
    }
};

struct ScalarSubtract {
    static constexpr bool kAllChannels = false;
    template <class T, class V>
    QEV_CUDA_HD static T Apply(T s, V v)
    {
        if constexpr (std::is_same_v<T, u8>) {
            const int l = Limited8(v);
            return l >= 0 ? SubtractSaturated(s, static_cast<u8>(l)) : AddSaturated(s, static_cast<u8>(-l));
        }
        else
            return s - v;
    }
};

struct ScalarSubtractInverse {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T s, T v)
    {
        if constexpr (std::is_same_v<T, u8>)
            return SubtractSaturated(v, s);
        else
            return v - s;
    }
};

// A float factor f < 0 scales 1 - s by |f|.
QEV_CUDA_HD float Scaled(float s, float f) { return f < 0.0f ? s * f + -f : s * f; }

// A negative 8-bit factor or divisor acts on 255 - s with its size.
struct Signed8 {
    int sample;
    long long size;
};
QEV_CUDA_HD Signed8 SplitSign8(u8 s, std::int32_t v)
{
    if (v < 0)
        return {255 - int{s}, -static_cast<long long>(v)};
    return {int{s}, v};
}

struct ScalarMultiply {
    static constexpr bool kAllChannels = false;
    template <class T, class V>
    QEV_CUDA_HD static T Apply(T s, V v)
    {
        if constexpr (std::is_same_v<T, u8>) {
            if (v == 255)
                return s;
            const Signed8 m = SplitSign8(s, v);
            if (m.size < 255)
                return static_cast<u8>(DivideRoundEven(m.sample * static_cast<int>(m.size), 255));
            const long long tenths = (m.size - 255) / 255;
            const long long gain = 32 * tenths / 10 + 32;
            return Saturate8(DivideRoundEven(m.sample * static_cast<int>(gain < 255 ? gain : 255), 32));
        } else {
            return Scaled(s, v);
        }
    }
};

struct ScalarDivide {
    static constexpr bool kAllChannels = false;
    template <class T, class V>
    QEV_CUDA_HD static T Apply(T s, V v)
    {
        if constexpr (std::is_same_v<T, u8>) {
            if (v == 0)
                return 255;
            if (v == 255)
                return s;
            const Signed8 d = SplitSign8(s, v);
            if (d.size >= 255)
                return static_cast<u8>(DivideRoundEven(d.sample * static_cast<int>(255 * 255 / d.size), 255));
            const int gain = (255 - static_cast<int>(d.size)) * (255 - 32) / (10 * 255) + 32;
            return Saturate8(DivideRoundEven(d.sample * gain, 32));
        } else {
            if (v == 0.0f)
                return s;
            return Scaled(s, static_cast<float>(1.0 / static_cast<double>(v)));
        }
    }
};

struct ScalarDivideInverse {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T s, T v)
    {
        if constexpr (std::is_same_v<T, u8>) {
            if (s == 0)
                return v == 0 ? 0 : 255;
            return Saturate8(DivideRoundEven(int{v}, int{s}));
        } else {
            return v / s;
        }
    }
};

struct ScalarMax {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T s, T v)
    {
        if constexpr (std::is_same_v<T, u8>) {
            return s < v ? v : s;
        } else {
            const float limit = v == v ? (v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v) : 0.0f;
            return s < limit ? limit : s;
        }
    }
};

struct ScalarMin {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T s, T v)
    {
        if constexpr (std::is_same_v<T, u8>) {
            return s > v ? v : s;
        } else {
            const float limit = v == v ? (v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v) : 1.0f;
            return s > limit ? limit : s;
        }
    }
};

struct ScalarSet {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T, T v)
    {
        return v;
    }
};

}  // namespace op

namespace kernel {
template <int N, class T>
using scalar_arithmetic_op_add = InPlace<N, T, op::ScalarAdd, op::SignedValue<T>>;
template <int N, class T>
using scalar_arithmetic_op_subtract = InPlace<N, T, op::ScalarSubtract, op::SignedValue<T>>;
template <int N, class T>
using scalar_arithmetic_op_subtract_inverse = InPlace<N, T, op::ScalarSubtractInverse, T>;
template <int N, class T>
using scalar_arithmetic_op_multiply = InPlace<N, T, op::ScalarMultiply, op::SignedValue<T>>;
template <int N, class T>
using scalar_arithmetic_op_divide = InPlace<N, T, op::ScalarDivide, op::SignedValue<T>>;
template <int N, class T>
using scalar_arithmetic_op_divide_inverse = InPlace<N, T, op::ScalarDivideInverse, T>;
template <int N, class T>
using scalar_arithmetic_op_max = InPlace<N, T, op::ScalarMax, T>;
template <int N, class T>
using scalar_arithmetic_op_min = InPlace<N, T, op::ScalarMin, T>;
template <int N, class T>
using scalar_arithmetic_op_set = InPlace<N, T, op::ScalarSet, T>;
}  // namespace kernel

// The launchers: (launch settings, image, pitch, value, width, height); the
// value of add, subtract, multiply and divide on 8 bits is a std::int32_t.
template <int N, class T>
inline constexpr auto scalar_arithmetic_op_add = &LauncherOf<kernel::scalar_arithmetic_op_add<N, T>>::Run;
template <int N, class T>
inline constexpr auto scalar_arithmetic_op_subtract = &LauncherOf<kernel::scalar_arithmetic_op_subtract<N, T>>::Run;
template <int N, class T>
inline constexpr auto scalar_arithmetic_op_subtract_inverse =
    &LauncherOf<kernel::scalar_arithmetic_op_subtract_inverse<N, T>>::Run;
template <int N, class T>
inline constexpr auto scalar_arithmetic_op_multiply = &LauncherOf<kernel::scalar_arithmetic_op_multiply<N, T>>::Run;
template <int N, class T>
inline constexpr auto scalar_arithmetic_op_divide = &LauncherOf<kernel::scalar_arithmetic_op_divide<N, T>>::Run;
template <int N, class T>
inline constexpr auto scalar_arithmetic_op_divide_inverse =
    &LauncherOf<kernel::scalar_arithmetic_op_divide_inverse<N, T>>::Run;
template <int N, class T>
inline constexpr auto scalar_arithmetic_op_max = &LauncherOf<kernel::scalar_arithmetic_op_max<N, T>>::Run;
template <int N, class T>
inline constexpr auto scalar_arithmetic_op_min = &LauncherOf<kernel::scalar_arithmetic_op_min<N, T>>::Run;
template <int N, class T>
inline constexpr auto scalar_arithmetic_op_set = &LauncherOf<kernel::scalar_arithmetic_op_set<N, T>>::Run;

// The family's kernels, for the registration and the device code.
#define QEV_CUDA_SCALAR_ARITHMETIC_OP_KERNELS(X) X(scalar_arithmetic_op_add) X(scalar_arithmetic_op_subtract) X(scalar_arithmetic_op_subtract_inverse) X(scalar_arithmetic_op_multiply) X(scalar_arithmetic_op_divide) X(scalar_arithmetic_op_divide_inverse) X(scalar_arithmetic_op_max) X(scalar_arithmetic_op_min) X(scalar_arithmetic_op_set)

}  // namespace cuda
