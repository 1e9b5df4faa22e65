#pragma once
// Convolution: dst (the region's first pixel), dst pitch, src (the source
// image's first pixel), src pitch, coefficients (float, filter height rows of
// filter width, in device memory), filter width, filter height, the region's
// width and height, its place (left, top) in the source, the source's width
// and height, and the divisor. Pixel (x, y) of the region is
//   sum over i < fh, j < fw of k[i][j] x src(left + x + ax - j, top + y + ay - i) / divisor
// with the anchor (ax, ay) = (fw / 2, fh / 2), every channel, as the host
// image filters: the neighbours are the source's own pixels around the
// region, and only past the source's edges is its edge repeated; 8 bits
// round the quotient to nearest (ties to even) and saturate. dst and src do
// not overlap.
#include <vector>

#include "catalogs/cuda/kernels/cpu_rows.h"
#include "catalogs/cuda/kernels/elementwise.h"

namespace [[gnu::visibility("default")]] cuda {

namespace kernel {

template <int N, class T>
struct filtering_convolution {
    using Params = std::tuple<T*, int, const T*, int, const float*, int, int, int, int, int, int, int, int, float>;

    QEV_CUDA_HD static Extent2 Extent(T*, int, const T*, int, const float*, int, int, int width, int height, int,
                                      int, int, int, float)
    {
        return {width, height};
    }

    QEV_CUDA_HD static int Clamp(int v, int size) { return v < 0 ? 0 : v >= size ? size - 1 : v; }

    QEV_CUDA_HD static void Pixel(int x, int y, T* dst, int dstPitch, const T* src, int srcPitch,
                                  const float* coefficients, int filterWidth, int filterHeight, int width,
                                  int height, int left, int top, int sourceWidth, int sourceHeight, float divisor)
    {
        if (!Inside(x, y, width, height))
            return;
        const int ax = filterWidth / 2, ay = filterHeight / 2;
        float sums[N] = {};
        for (int i = 0; i < filterHeight; ++i) {
            const T* row = RowAt(src, srcPitch, Clamp(top + y + ay - i, sourceHeight));
            for (int j = 0; j < filterWidth; ++j) {
                const float k = coefficients[i * filterWidth + j];
                const T* s = row + Clamp(left + x + ax - j, sourceWidth) * N;
                for (int c = 0; c < N; ++c)
                    sums[c] += k * static_cast<float>(s[c]);
            }
        }
        T* d = RowAt(dst, dstPitch, y) + x * N;
        for (int c = 0; c < N; ++c)
            d[c] = FromFloat<T>(sums[c] / divisor);
    }

    // The 3 x 3's source rows top + y + 1, top + y, top + y - 1 of an 8-bit
    // launch, pixels left + first - 1 to left + end made float (exactly). A
    // launch runs its rows in order from 0 on this thread, and each source row
    // serves three of them: the three last converted are kept, and forgotten
    // when a launch begins.
    static void ConvertedRows(const float* (&rows)[3], int y, const T* src, int srcPitch, int first, int end,
                              int left, int top, int sourceHeight)
    {
        struct Kept {
            const T* from[3] = {};
            int span = -1;
            std::vector<float> values;
        };
        thread_local Kept kept;
        const int span = (end - first + 2) * N;
        if (y == 0 || kept.span != span) {
            kept = Kept{};
            kept.span = span;
            kept.values.resize(static_cast<std::size_t>(3 * span));
        }
        const T* from[3];
        for (int i = 0; i < 3; ++i)
            from[i] = RowAt(src, srcPitch, Clamp(top + y + 1 - i, sourceHeight)) + (left + first - 1) * N;
        const auto needed = [&](const T* row) { return row == from[0] || row == from[1] || row == from[2]; };
        for (int i = 0; i < 3; ++i) {
            int slot = 0;
            while (slot < 3 && kept.from[slot] != from[i])
                ++slot;
            if (slot == 3) {
                // A slot that no row of this one holds.
                slot = 0;
                while (kept.from[slot] != nullptr && needed(kept.from[slot]))
                    ++slot;
                kept.from[slot] = from[i];
                float* to = kept.values.data() + slot * span;
                for (int e = 0; e < span; ++e)
                    to[e] = static_cast<float>(from[i][e]);
            }
            rows[i] = kept.values.data() + slot * span;
        }
    }

    // A row of the grid: the same sums, in the same order, one coefficient at
    // a time over the whole row (the columns whose neighbourhood lies in the
    // region as one loop, the edges as Pixel does them).
    static void Rows(int y, int columns, T* dst, int dstPitch, const T* src, int srcPitch,
                     const float* coefficients, int filterWidth, int filterHeight, int width, int height, int left,
                     int top, int sourceWidth, int sourceHeight, float divisor)
    {
        RunOnWidestVectors([&] {
            RowsOnThisUnit(y, columns, dst, dstPitch, src, srcPitch, coefficients, filterWidth, filterHeight, width,
                           height, left, top, sourceWidth, sourceHeight, divisor);
        });
    }

    static void RowsOnThisUnit(int y, int columns, T* dst, int dstPitch, const T* src, int srcPitch,
                               const float* coefficients, int filterWidth, int filterHeight, int width, int height,
                               int left, int top, int sourceWidth, int sourceHeight, float divisor)
    {
        const int ax = filterWidth / 2, ay = filterHeight / 2;
        const int reachRight = ax, reachLeft = filterWidth - 1 - ax;
        // The columns whose neighbourhood lies in the source.
        int first = reachLeft - left;
        first = first < 0 ? 0 : first > columns ? columns : first;
        const int end = sourceWidth - reachRight - left < columns ? sourceWidth - reachRight - left : columns;
        const auto pixel = [&](int x) {
            Pixel(x, y, dst, dstPitch, src, srcPitch, coefficients, filterWidth, filterHeight, width, height, left,
                  top, sourceWidth, sourceHeight, divisor);
        };
        for (int x = 0; x < first; ++x)
            pixel(x);
        if (end > first && filterWidth == 3 && filterHeight == 3) {
            // The common 3 x 3: the nine products added in the same order, one
            // pass over the row, from float rows, each sum stored at once.
            const int elements = (end - first) * N;
            const float* rows[3];
            if constexpr (std::is_same_v<T, u8>) {
                ConvertedRows(rows, y, src, srcPitch, first, end, left, top, sourceHeight);
                for (const float*& row : rows)
                    row += 2 * N;
            } else {
                for (int i = 0; i < 3; ++i)
                    rows[i] = RowAt(src, srcPitch, Clamp(top + y + ay - i, sourceHeight)) + (left + first + ax) * N;
            }
            const float k0 = coefficients[0], k1 = coefficients[1], k2 = coefficients[2];
            const float k3 = coefficients[3], k4 = coefficients[4], k5 = coefficients[5];
            const float k6 = coefficients[6], k7 = coefficients[7], k8 = coefficients[8];
            const float* r0 = rows[0];
            const float* r1 = rows[1];
            const float* r2 = rows[2];
            const auto sumAt = [&](int e) {
                float sum = 0.0f;
                sum += k0 * r0[e];
                sum += k1 * r0[e - N];
                sum += k2 * r0[e - 2 * N];
                sum += k3 * r1[e];
                sum += k4 * r1[e - N];
                sum += k5 * r1[e - 2 * N];
                sum += k6 * r2[e];
                sum += k7 * r2[e - N];
                sum += k8 * r2[e - 2 * N];
                return sum;
            };
            T* d = RowAt(dst, dstPitch, y) + first * N;
            if constexpr (std::is_same_v<T, u8>) {
                // In runs of sums kept apart from the 8-bit stores (which may
                // alias the float rows, and would keep the loop scalar).
                constexpr int kRun = 256;
                float sums[kRun];
                for (int at = 0; at < elements; at += kRun) {
                    const int count = elements - at < kRun ? elements - at : kRun;
                    for (int e = 0; e < count; ++e)
                        sums[e] = sumAt(at + e) / divisor;
                    for (int e = cpu::RoundRow8(d + at, sums, count); e < count; ++e)
                        d[at + e] = Round8(sums[e]);
                }
            } else {
                for (int e = 0; e < elements; ++e)
                    d[e] = sumAt(e) / divisor;
            }
        } else if (end > first) {
            thread_local std::vector<float> sums;
            const int elements = (end - first) * N;
            sums.assign(static_cast<std::size_t>(elements), 0.0f);
            float* out = sums.data();
            for (int i = 0; i < filterHeight; ++i) {
                const T* row = RowAt(src, srcPitch, Clamp(top + y + ay - i, sourceHeight));
                for (int j = 0; j < filterWidth; ++j) {
                    const float k = coefficients[i * filterWidth + j];
                    const T* s = row + (left + first + ax - j) * N;
                    for (int e = 0; e < elements; ++e)
                        out[e] += k * static_cast<float>(s[e]);
                }
            }
            T* d = RowAt(dst, dstPitch, y) + first * N;
            for (int e = 0; e < elements; ++e)
                d[e] = FromFloat<T>(out[e] / divisor);
        }
        for (int x = end > first ? end : first; x < columns; ++x)
            pixel(x);
    }
};

}  // namespace kernel

QEV_CUDA_LAUNCHER(filtering_convolution);

// The family's kernels, for the registration and the device code.
#define QEV_CUDA_FILTERING_KERNELS(X) X(filtering_convolution)

}  // namespace cuda
