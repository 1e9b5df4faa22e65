#pragma once
// Pixel-model conversion: dst (TOut), dst pitch, src (TIn), src pitch, width,
// height; every channel. 8 bits to float: s x (1 / 255); float to 8 bits: s x 255
// rounded to nearest (ties to even) and limited to 0..255 (NaN gives 0).
#include "catalogs/cuda/kernels/elementwise.h"

namespace [[gnu::visibility("default")]] cuda {

namespace kernel {

template <int N, class TIn, class TOut>
struct pixel_model_converter_convert : FromSource<TOut, TIn> {
    QEV_CUDA_HD static TOut Convert(TIn s)
    {
        if constexpr (std::is_same_v<TOut, float>)
            return static_cast<float>(s) * (1.0f / 255.0f);
        else
            return Round8(s * 255.0f);
    }

    QEV_CUDA_HD static void Pixel(int x, int y, TOut* dst, int dstPitch, const TIn* src, int srcPitch, int width,
                                  int height)
    {
        if (!Inside(x, y, width, height))
            return;
        TOut* d = RowAt(dst, dstPitch, y) + x * N;
        const TIn* s = RowAt(src, srcPitch, y) + x * N;
        for (int c = 0; c < N; ++c)
            d[c] = Convert(s[c]);
    }

    static void Rows(int y, int columns, TOut* dst, int dstPitch, const TIn* src, int srcPitch, int, int)
    {
        TOut* d = RowAt(dst, dstPitch, y);
        const TIn* s = RowAt(src, srcPitch, y);
        for (int i = 0; i < columns * N; ++i)
            d[i] = Convert(s[i]);
    }
};

}  // namespace kernel

// The launcher: (launch settings, dst, dst pitch, src, src pitch, width, height).
template <int N, class TIn, class TOut>
inline constexpr auto pixel_model_converter_convert =
    &LauncherOf<kernel::pixel_model_converter_convert<N, TIn, TOut>>::Run;

}  // namespace cuda
