#pragma once
// Arithmetic between two images: dst, dst pitch, src, src pitch, width,
// height; dst is the first operand and the result. 8 bits: sums and
// differences saturate, the product is d x s / 255 and the quotient d / s,
// both rounded to nearest (ties to even); d / 0 is 255 (0 / 0 is 0). Float:
// IEEE. The colour channels change; Max, Min and (8 bits) the absolute
// difference take alpha along.
#include <cmath>

#include "catalogs/cuda/kernels/elementwise.h"

namespace [[gnu::visibility("default")]] cuda {

namespace op {

struct Add {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T d, T s)
    {
        if constexpr (std::is_same_v<T, u8>)
            return AddSaturated(d, s);
        else
            return d + s;
    }
};

struct Subtract {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T d, T s)
    {
        if constexpr (std::is_same_v<T, u8>)
            return SubtractSaturated(d, s);
        else
            return d - s;
    }
};

struct SubtractAbsolute8 {
    static constexpr bool kAllChannels = true;
    QEV_CUDA_HD static u8 Apply(u8 d, u8 s) { return static_cast<u8>(d > s ? d - s : s - d); }
};
struct SubtractAbsoluteFloat {
    static constexpr bool kAllChannels = false;
    QEV_CUDA_HD static float Apply(float d, float s) { return fabsf(d - s); }
};

struct Multiply {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T d, T s)
    {
        if constexpr (std::is_same_v<T, u8>)
            return static_cast<u8>(DivideRoundEven(int{d} * int{s}, 255));
        else
            return d * s;
    }
};

struct Divide {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T d, T s)
    {
        if constexpr (std::is_same_v<T, u8>) {
            if (s == 0)
                return d == 0 ? 0 : 255;
            return static_cast<u8>(DivideRoundEven(int{d}, int{s}));
        } else {
            return d / s;
        }
    }
};

struct Max {
    static constexpr bool kAllChannels = true;
    template <class T>
    QEV_CUDA_HD static T Apply(T d, T s)
    {
        return d < s ? s : d;
    }
};

struct Min {
    static constexpr bool kAllChannels = true;
    template <class T>
    QEV_CUDA_HD static T Apply(T d, T s)
    {
        return s < d ? s : d;
    }
};

template <class T>
using SubtractAbsolute = std::conditional_t<std::is_same_v<T, u8>, SubtractAbsolute8, SubtractAbsoluteFloat>;

}  // namespace op

namespace kernel {
template <int N, class T>
using arithmetic_operation_add = WithSource<N, T, op::Add>;
template <int N, class T>
using arithmetic_operation_subtract = WithSource<N, T, op::Subtract>;
template <int N, class T>
using arithmetic_operation_subtract_absolute = WithSource<N, T, op::SubtractAbsolute<T>>;
template <int N, class T>
using arithmetic_operation_multiply = WithSource<N, T, op::Multiply>;
template <int N, class T>
using arithmetic_operation_divide = WithSource<N, T, op::Divide>;
template <int N, class T>
using arithmetic_operation_max = WithSource<N, T, op::Max>;
template <int N, class T>
using arithmetic_operation_min = WithSource<N, T, op::Min>;
}  // namespace kernel

QEV_CUDA_LAUNCHER(arithmetic_operation_add);
QEV_CUDA_LAUNCHER(arithmetic_operation_subtract);
QEV_CUDA_LAUNCHER(arithmetic_operation_subtract_absolute);
QEV_CUDA_LAUNCHER(arithmetic_operation_multiply);
QEV_CUDA_LAUNCHER(arithmetic_operation_divide);
QEV_CUDA_LAUNCHER(arithmetic_operation_max);
QEV_CUDA_LAUNCHER(arithmetic_operation_min);

// The family's kernels, for the registration and the device code.
#define QEV_CUDA_ARITHMETIC_OPERATION_KERNELS(X) X(arithmetic_operation_add) X(arithmetic_operation_subtract) X(arithmetic_operation_subtract_absolute) X(arithmetic_operation_multiply) X(arithmetic_operation_divide) X(arithmetic_operation_max) X(arithmetic_operation_min)

}  // namespace cuda
