#pragma once
// The weighted mean of two elements that the compositions and the filled
// rectangle share: top x a + bottom x (1 - a), a in 0..full scale (8 bits:
// a / 255, rounded to nearest, ties to even).
#include "catalogs/cuda/kernels/pixel.h"

namespace [[gnu::visibility("default")]] cuda {

template <class T>
QEV_CUDA_HD T Blend(T top, T bottom, T alpha)
{
    if constexpr (std::is_same_v<T, u8>)
        return static_cast<u8>(DivideRoundEven(int{top} * int{alpha} + int{bottom} * (255 - int{alpha}), 255));
    else
        return top * alpha + bottom * (1.0f - alpha);
}

// alpha x mask / full scale (8 bits rounded as above).
template <class T>
QEV_CUDA_HD T Masked(T alpha, T mask)
{
    if constexpr (std::is_same_v<T, u8>)
        return static_cast<u8>(DivideRoundEven(int{alpha} * int{mask}, 255));
    else
        return alpha * mask;
}

}  // namespace cuda
