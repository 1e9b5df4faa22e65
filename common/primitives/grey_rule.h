#pragma once
// The one 8-bit grey of a colour, whatever the order its channels come in:
// the weights 0.299 (red), 0.587 (green) and 0.114 (blue) in 15-bit fixed
// point (9798, 19235 and 3735, which add up to 2^15), the sum rounded half
// up. Every grey made of 8-bit colour uses it: the host image from RGB, BGR,
// RGBA and BGRA, and the CUDA kernels' device and CPU code (this header has
// no dependencies, so that device code can take it as it is). It lies within
// 0.52 of the exact weighting.
#include <cstdint>

#if defined(__CUDACC__)
#define QEV_GREY_HD __host__ __device__
#else
#define QEV_GREY_HD
#endif

namespace prim::grey {

inline constexpr int kShift = 15;
inline constexpr int kRed = 9798;
inline constexpr int kGreen = 19235;
inline constexpr int kBlue = 3735;
inline constexpr int kHalf = 1 << (kShift - 1);

QEV_GREY_HD constexpr std::uint8_t Of(int red, int green, int blue)
{
    return static_cast<std::uint8_t>((kRed * red + kGreen * green + kBlue * blue + kHalf) >> kShift);
}

}  // namespace prim::grey
