#pragma once
// What the per-pixel code of the kernels shares: rows of pitched memory, the
// full scale of each element type, saturation and rounding. Plain C++ that
// also compiles as device code.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(__CUDACC__)
#define QEV_CUDA_HD __host__ __device__ __forceinline__
#else
#define QEV_CUDA_HD inline __attribute__((always_inline))
#endif

namespace [[gnu::visibility("default")]] cuda {

using u8 = unsigned char;

// The region processed by a launch, in pixels.
struct Extent2 {
    int width;
    int height;
};

template <class T>
QEV_CUDA_HD T* RowAt(T* first, int pitch, int y)
{
    using Byte = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(first) + static_cast<std::ptrdiff_t>(y) * pitch);
}

// Whether the thread at (x, y) lies in the region.
QEV_CUDA_HD bool Inside(int x, int y, int width, int height) { return x < width && y < height; }

// 1.0 in an element: 255 for 8 bits, 1 for float.
template <class T>
inline constexpr T kFull = std::is_same_v<T, u8> ? T(255) : T(1);

// The colour channels of a pixel of N: on four channels the fourth is alpha.
template <int N>
inline constexpr int kColour = N == 4 ? 3 : N;

QEV_CUDA_HD u8 Saturate8(int v) { return static_cast<u8>(v < 0 ? 0 : v > 255 ? 255 : v); }

// a + b and a - b limited to 0..255, in 8-bit lanes.
QEV_CUDA_HD u8 AddSaturated(u8 a, u8 b)
{
    const u8 sum = static_cast<u8>(a + b);
    return sum < a ? u8(255) : sum;
}
QEV_CUDA_HD u8 SubtractSaturated(u8 a, u8 b) { return a > b ? static_cast<u8>(a - b) : u8(0); }

// Nearest integer, ties to even, limited to 0..255 (NaN gives 0).
QEV_CUDA_HD u8 Round8(float v)
{
    const float high = v >= 255.0f ? 255.0f : v;
    const float clamped = high > 0.0f ? high : 0.0f;
    // Adding and taking away 1.5 x 2^23 leaves a value of 0..255 rounded to
    // the nearest integer, ties to even (the current rounding), in plain
    // float arithmetic that vectorises.
    constexpr float kRounder = 12582912.0f;
    return static_cast<u8>(static_cast<int>((clamped + kRounder) - kRounder));
}

// numerator / denominator for numerator >= 0 and denominator > 0, rounded to
// nearest, ties to even.
QEV_CUDA_HD int DivideRoundEven(int numerator, int denominator)
{
    int q = numerator / denominator;
    const int twice = 2 * (numerator - q * denominator);
    if (twice > denominator || (twice == denominator && (q & 1)))
        ++q;
    return q;
}

// An element of either type as a float, and a float result back as T
// (8 bits: rounded and saturated).
template <class T>
QEV_CUDA_HD T FromFloat(float v)
{
    if constexpr (std::is_same_v<T, u8>)
        return Round8(v);
    else
        return v;
}

}  // namespace cuda
