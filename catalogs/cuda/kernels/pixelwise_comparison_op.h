#pragma once
// Pixel-wise comparison: dst, dst pitch, src, src pitch, width, height; each
// colour channel of dst becomes full scale (255, or 1.0 for float) where
// "dst OP src" holds and 0 elsewhere; alpha stays.
#include "catalogs/cuda/kernels/elementwise.h"

namespace [[gnu::visibility("default")]] cuda {

namespace op {

template <class Holds>
struct Comparison {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T d, T s)
    {
        return Holds::Test(d, s) ? kFull<T> : T(0);
    }
};

// clang-format off
struct Greater { template <class T> QEV_CUDA_HD static bool Test(T a, T b) { return a > b; } };
struct GreaterEqual { template <class T> QEV_CUDA_HD static bool Test(T a, T b) { return a >= b; } };
struct Equal { template <class T> QEV_CUDA_HD static bool Test(T a, T b) { return a == b; } };
struct Different { template <class T> QEV_CUDA_HD static bool Test(T a, T b) { return !(a == b); } };
struct Less { template <class T> QEV_CUDA_HD static bool Test(T a, T b) { return a < b; } };
struct LessEqual { template <class T> QEV_CUDA_HD static bool Test(T a, T b) { return a <= b; } };
// clang-format on

}  // namespace op

namespace kernel {
template <int N, class T>
using pixelwise_comparison_op_greater_than = WithSource<N, T, op::Comparison<op::Greater>>;
template <int N, class T>
using pixelwise_comparison_op_greater_than_or_equal_to = WithSource<N, T, op::Comparison<op::GreaterEqual>>;
template <int N, class T>
using pixelwise_comparison_op_equal_to = WithSource<N, T, op::Comparison<op::Equal>>;
template <int N, class T>
using pixelwise_comparison_op_different_from = WithSource<N, T, op::Comparison<op::Different>>;
template <int N, class T>
using pixelwise_comparison_op_less_than = WithSource<N, T, op::Comparison<op::Less>>;
template <int N, class T>
using pixelwise_comparison_op_less_than_or_equal_to = WithSource<N, T, op::Comparison<op::LessEqual>>;
}  // namespace kernel

QEV_CUDA_LAUNCHER(pixelwise_comparison_op_greater_than);
QEV_CUDA_LAUNCHER(pixelwise_comparison_op_greater_than_or_equal_to);
QEV_CUDA_LAUNCHER(pixelwise_comparison_op_equal_to);
QEV_CUDA_LAUNCHER(pixelwise_comparison_op_different_from);
QEV_CUDA_LAUNCHER(pixelwise_comparison_op_less_than);
QEV_CUDA_LAUNCHER(pixelwise_comparison_op_less_than_or_equal_to);

// The family's kernels, for the registration and the device code.
#define QEV_CUDA_PIXELWISE_COMPARISON_OP_KERNELS(X) X(pixelwise_comparison_op_greater_than) X(pixelwise_comparison_op_greater_than_or_equal_to) X(pixelwise_comparison_op_equal_to) X(pixelwise_comparison_op_different_from) X(pixelwise_comparison_op_less_than) X(pixelwise_comparison_op_less_than_or_equal_to)

}  // namespace cuda
