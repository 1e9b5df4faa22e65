#pragma once
// Thresholds: image, pitch, threshold and value (T) or the four values low,
// value below, high, value above, then width and height; each colour channel
// compared by itself, alpha left. GT: a sample above the threshold becomes
// the value. LT: a sample up to the threshold (8 bits: at most it, except
// 255; float: below it plus the smallest normal float) becomes the value.
// LTGT: the low rule, then (8 bits: on its result) the high one.
#include <cfloat>

#include "catalogs/cuda/kernels/elementwise.h"

namespace [[gnu::visibility("default")]] cuda {

namespace op {

template <class T>
QEV_CUDA_HD T Above(T s, T threshold, T value)
{
    return s > threshold ? value : s;
}

template <class T>
QEV_CUDA_HD T Below(T s, T threshold, T value)
{
    if constexpr (std::is_same_v<T, u8>)
        return int{s} < (threshold == 255 ? 255 : int{threshold} + 1) ? value : s;
    else
        return s < threshold + FLT_MIN ? value : s;
}

struct ThresholdGT {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T s, T threshold, T value)
    {
        return Above(s, threshold, value);
    }
};

struct ThresholdLT {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T s, T threshold, T value)
    {
        return Below(s, threshold, value);
    }
};

struct ThresholdLTGT {
    static constexpr bool kAllChannels = false;
    template <class T>
    QEV_CUDA_HD static T Apply(T s, T low, T lowValue, T high, T highValue)
    {
        if constexpr (std::is_same_v<T, u8>) {
            return Above(Below(s, low, lowValue), high, highValue);
        } else {
            return s < low + FLT_MIN ? lowValue : s > high ? highValue : s;
        }
    }
};

}  // namespace op

namespace kernel {
template <int N, class T>
using threshold_op_GT = InPlace<N, T, op::ThresholdGT, T, T>;
template <int N, class T>
using threshold_op_LT = InPlace<N, T, op::ThresholdLT, T, T>;
template <int N, class T>
using threshold_op_LTGT = InPlace<N, T, op::ThresholdLTGT, T, T, T, T>;
}  // namespace kernel

QEV_CUDA_LAUNCHER(threshold_op_GT);
QEV_CUDA_LAUNCHER(threshold_op_LT);
QEV_CUDA_LAUNCHER(threshold_op_LTGT);

// The family's kernels, for the registration and the device code.
#define QEV_CUDA_THRESHOLD_OP_KERNELS(X) X(threshold_op_GT) X(threshold_op_LT) X(threshold_op_LTGT)

}  // namespace cuda
