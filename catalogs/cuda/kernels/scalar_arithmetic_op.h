#pragma once
// Arithmetic with a scalar: image, pitch, value (T), width, height; the colour
// channels change, alpha stays. 8 bits: value 255 is 1.0, results saturate,
// products round to nearest (ties to even); division by 0 gives 255, and by
// v < 255 a gain of 1 + (255 - v) x 223 / 2550 / 32, in 32nds. Float: a
// negative factor f gives |f| x (1 - s); division by 0 leaves the sample;
// Max and Min take the value limited to 0..1.
#include "catalogs/cuda/kernels/elementwise.h"

namespace [[gnu::visibility("default")]] cuda {

namespace op {

struct ScalarAdd {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T s, T v)
    {
        if constexpr (std::is_same_v<T, u8>)
            return AddSaturated(s, v);
        else
            return s + v;
    }
};

struct ScalarSubtract {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T s, T v)
    {
        if constexpr (std::is_same_v<T, u8>)
            return SubtractSaturated(s, v);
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

struct ScalarMultiply {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T s, T v)
    {
        if constexpr (std::is_same_v<T, u8>)
            return static_cast<u8>(DivideRoundEven(int{s} * int{v}, 255));
        else
            return Scaled(s, v);
    }
};

struct ScalarDivide {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T s, T v)
    {
        if constexpr (std::is_same_v<T, u8>) {
            if (v == 0)
                return 255;
            if (v == 255)
                return s;
            const int gain = (255 - int{v}) * (255 - 32) / (10 * 255) + 32;
            return Saturate8(DivideRoundEven(int{s} * gain, 32));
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
using scalar_arithmetic_op_add = InPlace<N, T, op::ScalarAdd, T>;
template <int N, class T>
using scalar_arithmetic_op_subtract = InPlace<N, T, op::ScalarSubtract, T>;
template <int N, class T>
using scalar_arithmetic_op_subtract_inverse = InPlace<N, T, op::ScalarSubtractInverse, T>;
template <int N, class T>
using scalar_arithmetic_op_multiply = InPlace<N, T, op::ScalarMultiply, T>;
template <int N, class T>
using scalar_arithmetic_op_divide = InPlace<N, T, op::ScalarDivide, T>;
template <int N, class T>
using scalar_arithmetic_op_divide_inverse = InPlace<N, T, op::ScalarDivideInverse, T>;
template <int N, class T>
using scalar_arithmetic_op_max = InPlace<N, T, op::ScalarMax, T>;
template <int N, class T>
using scalar_arithmetic_op_min = InPlace<N, T, op::ScalarMin, T>;
template <int N, class T>
using scalar_arithmetic_op_set = InPlace<N, T, op::ScalarSet, T>;
}  // namespace kernel

// The launchers: (launch settings, image, pitch, value, width, height).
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
