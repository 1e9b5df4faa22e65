#pragma once
// Monadic arithmetic: image, pitch, width, height, in place. 8 bits: the
// root x 16 and the square / 256, rounded and saturated; Abs leaves the
// samples; Exp is e^s rounded and saturated. Float: the plain functions.
// The colour channels change, except that Abs takes alpha along.
#include <cmath>

#include "catalogs/cuda/kernels/elementwise.h"

namespace [[gnu::visibility("default")]] cuda {

namespace op {

struct Sqrt {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T s)
    {
        if constexpr (std::is_same_v<T, u8>)
            return Round8(sqrtf(float(s)) * 16.0f);
        else
            return sqrtf(s);
    }
};

struct Sqr {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T s)
    {
        if constexpr (std::is_same_v<T, u8>)
            return static_cast<u8>(DivideRoundEven(int{s} * int{s}, 256));
        else
            return s * s;
    }
};

struct Abs {
    static constexpr bool kAllChannels = true;
    template <class T>
    QEV_CUDA_HD static T Apply(T s)
    {
        if constexpr (std::is_same_v<T, u8>)
            return s;
        else
            return fabsf(s);
    }
};

struct Exp {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T s)
    {
        if constexpr (std::is_same_v<T, u8>)
            return Round8(expf(float(s)));
        else
            return expf(s);
    }
};

}  // namespace op

namespace kernel {
template <int N, class T>
using monadic_arithmetic_op_sqrt = InPlace<N, T, op::Sqrt>;
template <int N, class T>
using monadic_arithmetic_op_sqr = InPlace<N, T, op::Sqr>;
template <int N, class T>
using monadic_arithmetic_op_abs = InPlace<N, T, op::Abs>;
template <int N, class T>
using monadic_arithmetic_op_exp = InPlace<N, T, op::Exp>;
}  // namespace kernel

QEV_CUDA_LAUNCHER(monadic_arithmetic_op_sqrt);
QEV_CUDA_LAUNCHER(monadic_arithmetic_op_sqr);
QEV_CUDA_LAUNCHER(monadic_arithmetic_op_abs);
QEV_CUDA_LAUNCHER(monadic_arithmetic_op_exp);

// The family's kernels, for the registration and the device code.
#define QEV_CUDA_MONADIC_ARITHMETIC_OP_KERNELS(X) X(monadic_arithmetic_op_sqrt) X(monadic_arithmetic_op_sqr) X(monadic_arithmetic_op_abs) X(monadic_arithmetic_op_exp)

}  // namespace cuda
