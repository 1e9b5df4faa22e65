#pragma once
// Colour-model conversions among bw, rgb, bgr, rgba and bgra: dst, dst pitch,
// src, src pitch, width, height. Grey from colour: 8-bit the one grey rule
// (common/primitives/grey_rule.h) whatever the channel order, float
// 0.299 R + 0.587 G + 0.114 B; grey to colour repeats the grey; a
// four-channel target keeps its own alpha from a four-channel source and gets
// full scale (255, 1.0) from the others; a three-channel one drops alpha.
#include "catalogs/cuda/kernels/cpu_rows.h"
#include "catalogs/cuda/kernels/elementwise.h"
#include "common/primitives/grey_rule.h"

namespace [[gnu::visibility("default")]] cuda {

namespace model {
// The channels of each model and where red, green, blue and alpha lie (-1:
// none; bw has its grey at 0).
struct bw {
    static constexpr int kChannels = 1, kR = 0, kG = 0, kB = 0, kA = -1;
};
struct rgb {
    static constexpr int kChannels = 3, kR = 0, kG = 1, kB = 2, kA = -1;
};
struct bgr {
    static constexpr int kChannels = 3, kR = 2, kG = 1, kB = 0, kA = -1;
};
struct rgba {
    static constexpr int kChannels = 4, kR = 0, kG = 1, kB = 2, kA = 3;
};
struct bgra {
    static constexpr int kChannels = 4, kR = 2, kG = 1, kB = 0, kA = 3;
};
}  // namespace model

namespace kernel {

template <class T, class From, class To>
struct Convert : FromSource<T> {
    QEV_CUDA_HD static T Grey(const T* s)
    {
        if constexpr (std::is_same_v<T, u8>) {
            return prim::grey::Of(s[From::kR], s[From::kG], s[From::kB]);
        } else {
            if constexpr (From::kR == 0)
                return 0.299f * s[From::kR] + 0.587f * s[From::kG] + 0.114f * s[From::kB];
            else
                return 0.114f * s[From::kB] + 0.587f * s[From::kG] + 0.299f * s[From::kR];
        }
    }

    // A row of the grid. 8-bit grey from three channels sixteen pixels at a
    // time in the same fixed point (cpu_rows.h), the rest (and four
    // channels) pixel by pixel.
    static void Rows(int y, int columns, T* dst, int dstPitch, const T* src, int srcPitch, int width, int height)
    {
        if constexpr (std::is_same_v<T, u8> && To::kChannels == 1) {
            T* d = RowAt(dst, dstPitch, y);
            const T* s = RowAt(src, srcPitch, y);
            int x = 0;
            if constexpr (From::kChannels == 3) {
                constexpr int kWeight[3] = {From::kR == 0 ? prim::grey::kRed : prim::grey::kBlue, prim::grey::kGreen,
                                            From::kR == 0 ? prim::grey::kBlue : prim::grey::kRed};
                x = cpu::GreyRows8(d, s, columns, kWeight[0], kWeight[1], kWeight[2]);
            }
            for (; x < columns; ++x) {
                const T* p = s + x * From::kChannels;
                d[x] = prim::grey::Of(p[From::kR], p[From::kG], p[From::kB]);
            }
        } else {
            T* d = RowAt(dst, dstPitch, y);
            const T* s = RowAt(src, srcPitch, y);
            int x = 0;
            // Float grey from three channels: the same weights in the same
            // order, four or eight pixels at a time.
            if constexpr (std::is_same_v<T, float> && To::kChannels == 1 && From::kChannels == 3) {
                constexpr float kWeight[3] = {From::kR == 0 ? 0.299f : 0.114f, 0.587f, From::kR == 0 ? 0.114f : 0.299f};
                x = cpu::GreyRows32f(d, s, columns, kWeight[0], kWeight[1], kWeight[2]);
            }
            for (; x < columns; ++x)
                Apply(d + x * To::kChannels, s + x * From::kChannels);
        }
    }

    QEV_CUDA_HD static void Pixel(int x, int y, T* dst, int dstPitch, const T* src, int srcPitch, int width,
                                  int height)
    {
        if (!Inside(x, y, width, height))
            return;
        Apply(RowAt(dst, dstPitch, y) + x * To::kChannels, RowAt(src, srcPitch, y) + x * From::kChannels);
    }

    // One pixel, from s into d.
    QEV_CUDA_HD static void Apply(T* d, const T* s)
    {
        if constexpr (To::kChannels == 1) {
            d[0] = Grey(s);
        } else {
            d[To::kR] = s[From::kR];
            d[To::kG] = s[From::kG];
            d[To::kB] = s[From::kB];
            if constexpr (To::kA >= 0 && From::kA < 0)
                d[To::kA] = kFull<T>;
        }
    }
};

// clang-format off
template <class T> using convert_bgr_to_bw = Convert<T, model::bgr, model::bw>;
template <class T> using convert_bgra_to_bw = Convert<T, model::bgra, model::bw>;
template <class T> using convert_rgba_to_bw = Convert<T, model::rgba, model::bw>;
template <class T> using convert_rgb_to_bw = Convert<T, model::rgb, model::bw>;
template <class T> using convert_bw_to_bgra = Convert<T, model::bw, model::bgra>;
template <class T> using convert_bgr_to_bgra = Convert<T, model::bgr, model::bgra>;
template <class T> using convert_rgba_to_bgra = Convert<T, model::rgba, model::bgra>;
template <class T> using convert_rgb_to_bgra = Convert<T, model::rgb, model::bgra>;
template <class T> using convert_rgb_to_rgba = Convert<T, model::rgb, model::rgba>;
template <class T> using convert_bw_to_rgba = Convert<T, model::bw, model::rgba>;
template <class T> using convert_bgra_to_rgba = Convert<T, model::bgra, model::rgba>;
template <class T> using convert_bgr_to_rgba = Convert<T, model::bgr, model::rgba>;
template <class T> using convert_bw_to_bgr = Convert<T, model::bw, model::bgr>;
template <class T> using convert_bgra_to_bgr = Convert<T, model::bgra, model::bgr>;
template <class T> using convert_rgba_to_bgr = Convert<T, model::rgba, model::bgr>;
template <class T> using convert_rgb_to_bgr = Convert<T, model::rgb, model::bgr>;
template <class T> using convert_rgba_to_rgb = Convert<T, model::rgba, model::rgb>;
template <class T> using convert_bw_to_rgb = Convert<T, model::bw, model::rgb>;
template <class T> using convert_bgra_to_rgb = Convert<T, model::bgra, model::rgb>;
template <class T> using convert_bgr_to_rgb = Convert<T, model::bgr, model::rgb>;
// clang-format on

}  // namespace kernel

// The launchers: (launch settings, dst, dst pitch, src, src pitch, width, height).
#define QEV_CUDA_CONVERT_LAUNCHER(NAME) \
    template <class T>                  \
    inline constexpr auto NAME = &::cuda::LauncherOf<::cuda::kernel::NAME<T>>::Run
QEV_CUDA_CONVERT_LAUNCHER(convert_bgr_to_bw);
QEV_CUDA_CONVERT_LAUNCHER(convert_bgra_to_bw);
QEV_CUDA_CONVERT_LAUNCHER(convert_rgba_to_bw);
QEV_CUDA_CONVERT_LAUNCHER(convert_rgb_to_bw);
QEV_CUDA_CONVERT_LAUNCHER(convert_bw_to_bgra);
QEV_CUDA_CONVERT_LAUNCHER(convert_bgr_to_bgra);
QEV_CUDA_CONVERT_LAUNCHER(convert_rgba_to_bgra);
QEV_CUDA_CONVERT_LAUNCHER(convert_rgb_to_bgra);
QEV_CUDA_CONVERT_LAUNCHER(convert_rgb_to_rgba);
QEV_CUDA_CONVERT_LAUNCHER(convert_bw_to_rgba);
QEV_CUDA_CONVERT_LAUNCHER(convert_bgra_to_rgba);
QEV_CUDA_CONVERT_LAUNCHER(convert_bgr_to_rgba);
QEV_CUDA_CONVERT_LAUNCHER(convert_bw_to_bgr);
QEV_CUDA_CONVERT_LAUNCHER(convert_bgra_to_bgr);
QEV_CUDA_CONVERT_LAUNCHER(convert_rgba_to_bgr);
QEV_CUDA_CONVERT_LAUNCHER(convert_rgb_to_bgr);
QEV_CUDA_CONVERT_LAUNCHER(convert_rgba_to_rgb);
QEV_CUDA_CONVERT_LAUNCHER(convert_bw_to_rgb);
QEV_CUDA_CONVERT_LAUNCHER(convert_bgra_to_rgb);
QEV_CUDA_CONVERT_LAUNCHER(convert_bgr_to_rgb);
#undef QEV_CUDA_CONVERT_LAUNCHER

// The conversions, for the registration and the device code.
#define QEV_CUDA_CONVERT_KERNELS(X) X(convert_bgr_to_bw) X(convert_bgra_to_bw) X(convert_rgba_to_bw) X(convert_rgb_to_bw) X(convert_bw_to_bgra) X(convert_bgr_to_bgra) X(convert_rgba_to_bgra) X(convert_rgb_to_bgra) X(convert_rgb_to_rgba) X(convert_bw_to_rgba) X(convert_bgra_to_rgba) X(convert_bgr_to_rgba) X(convert_bw_to_bgr) X(convert_bgra_to_bgr) X(convert_rgba_to_bgr) X(convert_rgb_to_bgr) X(convert_rgba_to_rgb) X(convert_bw_to_rgb) X(convert_bgra_to_rgb) X(convert_bgr_to_rgb)

}  // namespace cuda
