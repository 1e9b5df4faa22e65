#pragma once
// The kernels whose every element is a function of itself (and of the same
// element of a second region, or of the kernel's values): Op::Apply, on the
// colour channels of a pixel, or on all of them where Op::kAllChannels.
#include <tuple>

#include "catalogs/cuda/kernels/cpu_dispatch.h"
#include "catalogs/cuda/kernels/launch.h"

namespace [[gnu::visibility("default")]] cuda {

template <class Op, int N>
inline constexpr int kChannelsOf = Op::kAllChannels ? N : kColour<N>;

// image, pitch, values..., width, height: the region changed in place.
template <int N, class T, class Op, class... V>
struct InPlace {
    using Params = std::tuple<T*, int, V..., int, int>;

    QEV_CUDA_HD static Extent2 Extent(T*, int, V..., int width, int height) { return {width, height}; }

    QEV_CUDA_HD static void Pixel(int x, int y, T* image, int pitch, V... values, int width, int height)
    {
        if (!Inside(x, y, width, height))
            return;
        T* p = RowAt(image, pitch, y) + x * N;
        for (int c = 0; c < kChannelsOf<Op, N>; ++c)
            p[c] = Op::Apply(p[c], values...);
    }

    // The threads of one row of the grid, as one loop over its elements.
    static void Rows(int y, int columns, T* image, int pitch, V... values, int, int)
    {
        T* p = RowAt(image, pitch, y);
        const int elements = columns * N;
        // The row and the values go in as arguments, so that they stay in
        // registers (an 8-bit store may alias anything the lambda captured).
        RunOnWidestVectors(
            [](T* p, int elements, V... values) {
            if constexpr (kChannelsOf<Op, N> == N) {
                for (int i = 0; i < elements; ++i)
                    p[i] = Op::Apply(p[i], values...);
            } else {
                for (int i = 0; i < elements; ++i) {
                    const T s = p[i];
                    const T r = Op::Apply(s, values...);
                    p[i] = (i & 3) == 3 ? s : r;
                }
            }
            },
            p, elements, values...);
    }
};

// dst, dst pitch, src, src pitch, width, height: dst is the first operand and
// the result.
// The parameters of the kernels that write dst from src over one region:
// dst, dst pitch, src, src pitch, width, height.
template <class TOut, class TIn = TOut>
struct FromSource {
    using Params = std::tuple<TOut*, int, const TIn*, int, int, int>;

    QEV_CUDA_HD static Extent2 Extent(TOut*, int, const TIn*, int, int width, int height) { return {width, height}; }
};

template <int N, class T, class Op>
struct WithSource : FromSource<T> {
    QEV_CUDA_HD static void Pixel(int x, int y, T* dst, int dstPitch, const T* src, int srcPitch, int width,
                                  int height)
    {
        if (!Inside(x, y, width, height))
            return;
        T* d = RowAt(dst, dstPitch, y) + x * N;
        const T* s = RowAt(src, srcPitch, y) + x * N;
        for (int c = 0; c < kChannelsOf<Op, N>; ++c)
            d[c] = Op::Apply(d[c], s[c]);
    }

    static void Rows(int y, int columns, T* dst, int dstPitch, const T* src, int srcPitch, int, int)
    {
        T* d = RowAt(dst, dstPitch, y);
        const T* s = RowAt(src, srcPitch, y);
        const int elements = columns * N;
        if constexpr (kChannelsOf<Op, N> == N) {
            for (int i = 0; i < elements; ++i)
                d[i] = Op::Apply(d[i], s[i]);
        } else {
            for (int i = 0; i < elements; ++i) {
                const T a = d[i];
                const T r = Op::Apply(a, s[i]);
                d[i] = (i & 3) == 3 ? a : r;
            }
        }
    }
};

}  // namespace cuda

// The launcher of kernel::NAME<N, T> as cuda::NAME<N, T>.
#define QEV_CUDA_LAUNCHER(NAME) \
    template <int N, class T>   \
    inline constexpr auto NAME = &::cuda::LauncherOf<::cuda::kernel::NAME<N, T>>::Run
