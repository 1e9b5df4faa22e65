#pragma once
// Alpha composition of src over dst, every channel: d = s x a + d x (1 - a).
// compose: dst, dst pitch, src, src pitch, alpha (T), width, height.
// compose_with_mask: the same with a one-channel mask (mask, mask pitch after
// src pitch) that weighs alpha at each pixel, a x m / full scale;
// compose_with_image_mask: a mask of N channels, each channel weighed by its
// own.
#include "catalogs/cuda/kernels/blend.h"
#include "catalogs/cuda/kernels/elementwise.h"

namespace [[gnu::visibility("default")]] cuda {

namespace kernel {

template <int N, class T>
struct alpha_composition_compose {
    using Params = std::tuple<T*, int, const T*, int, T, int, int>;

    QEV_CUDA_HD static Extent2 Extent(T*, int, const T*, int, T, int width, int height) { return {width, height}; }

    QEV_CUDA_HD static void Pixel(int x, int y, T* dst, int dstPitch, const T* src, int srcPitch, T alpha, int width,
                                  int height)
    {
        if (!Inside(x, y, width, height))
            return;
        T* d = RowAt(dst, dstPitch, y) + x * N;
        const T* s = RowAt(src, srcPitch, y) + x * N;
        for (int c = 0; c < N; ++c)
            d[c] = Blend(s[c], d[c], alpha);
    }

    static void Rows(int y, int columns, T* dst, int dstPitch, const T* src, int srcPitch, T alpha, int, int)
    {
        T* d = RowAt(dst, dstPitch, y);
        const T* s = RowAt(src, srcPitch, y);
        for (int i = 0; i < columns * N; ++i)
            d[i] = Blend(s[i], d[i], alpha);
    }
};

// A mask of one channel (one weight per pixel) or, an image mask, of N (one
// per channel; with N = 1 a kernel of its own all the same).
template <int N, class T, bool ImageMask>
struct ComposeWithMask : RowsOf<ComposeWithMask<N, T, ImageMask>> {
    static constexpr int MaskChannels = ImageMask ? N : 1;

    using Params = std::tuple<T*, int, const T*, int, const T*, int, T, int, int>;

    QEV_CUDA_HD static Extent2 Extent(T*, int, const T*, int, const T*, int, T, int width, int height)
    {
        return {width, height};
    }

    QEV_CUDA_HD static void Pixel(int x, int y, T* dst, int dstPitch, const T* src, int srcPitch, const T* mask,
                                  int maskPitch, T alpha, int width, int height)
    {
        if (!Inside(x, y, width, height))
            return;
        T* d = RowAt(dst, dstPitch, y) + x * N;
        const T* s = RowAt(src, srcPitch, y) + x * N;
        const T* m = RowAt(mask, maskPitch, y) + x * MaskChannels;
        for (int c = 0; c < N; ++c)
            d[c] = Blend(s[c], d[c], Masked(alpha, m[MaskChannels == 1 ? 0 : c]));
    }
};

template <int N, class T>
using alpha_composition_compose_with_mask = ComposeWithMask<N, T, false>;
template <int N, class T>
using alpha_composition_compose_with_image_mask = ComposeWithMask<N, T, true>;

}  // namespace kernel

QEV_CUDA_LAUNCHER(alpha_composition_compose);
QEV_CUDA_LAUNCHER(alpha_composition_compose_with_mask);
QEV_CUDA_LAUNCHER(alpha_composition_compose_with_image_mask);

// The family's kernels, for the registration and the device code.
#define QEV_CUDA_ALPHA_COMPOSITION_KERNELS(X) X(alpha_composition_compose) X(alpha_composition_compose_with_mask) X(alpha_composition_compose_with_image_mask)

}  // namespace cuda
