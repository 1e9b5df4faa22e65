#pragma once
// Linear resize: dst, dst pitch, dst width, dst height, src, src pitch, src
// width, src height, x ratio, y ratio (source pixels per destination pixel).
// The destination pixel (x, y) samples the source at ((x + 0.5) x ratio -
// 0.5, (y + 0.5) x ratio - 0.5), limited to the source, between its four
// nearest pixels; every channel. Float interpolates along x, then y. 8 bits
// follow the host image's linear resize to the level (the rule at Pixel8).
// The grid covers the destination.
#include <cmath>
#include <cstdint>
#include <vector>

#include "catalogs/cuda/kernels/cpu_rows.h"
#include "catalogs/cuda/kernels/elementwise.h"

namespace [[gnu::visibility("default")]] cuda {

namespace kernel {

template <int N, class T>
struct resize_linear {
    using Params = std::tuple<T*, int, int, int, const T*, int, int, int, float, float>;

    QEV_CUDA_HD static Extent2 Extent(T*, int, int dstWidth, int dstHeight, const T*, int, int, int, float, float)
    {
        return {dstWidth, dstHeight};
    }

    // The sample position along one axis: the first pixel, the second, and
    // the weight of the second.
    struct Tap {
        int first, second;
        float weight;
    };
    QEV_CUDA_HD static Tap TapAt(int d, float ratio, int size)
    {
        float p = (static_cast<float>(d) + 0.5f) * ratio - 0.5f;
        const float last = static_cast<float>(size - 1);
        p = p < 0.0f ? 0.0f : p > last ? last : p;
        const int first = static_cast<int>(p);
        const int second = first + 1 < size ? first + 1 : first;
        return {first, second, p - static_cast<float>(first)};
    }

    QEV_CUDA_HD static void Pixel(int x, int y, T* dst, int dstPitch, int dstWidth, int dstHeight, const T* src,
                                  int srcPitch, int srcWidth, int srcHeight, float xRatio, float yRatio)
    {
        if (!Inside(x, y, dstWidth, dstHeight) || srcWidth <= 0 || srcHeight <= 0)
            return;
        if constexpr (std::is_same_v<T, u8>) {
            Pixel8(x, y, dst, dstPitch, dstWidth, dstHeight, src, srcPitch, srcWidth, srcHeight);
        } else {
            const Tap ty = TapAt(y, yRatio, srcHeight);
            Sample(x, RowAt(dst, dstPitch, y) + x * N, RowAt(src, srcPitch, ty.first),
                   RowAt(src, srcPitch, ty.second), ty.weight, xRatio, srcWidth);
        }
    }

    // 8 bits, the host image's rule: the scale is the source size over the
    // destination size as 1 / (destination / source) in doubles, the position
    // (d + 0.5) x scale - 0.5 rounded to a float, its two weights (1 - f, f)
    // each x 2048 rounded to nearest (halves to even). A column outside the
    // source takes the edge pixel alone; a row outside it takes the edge row
    // twice with the weights as found. Each source row is weighed along x
    // exactly (integers of at most 255 x 2049); the two rows are then joined
    // in 16-bit halves: ((h0 >> 4) x w0 >> 16) + ((h1 >> 4) x w1 >> 16),
    // rounded by (v + 2) >> 2 and limited to 0..255.
    struct Taps8 {
        int first, second;
        int w0, w1;
    };
    QEV_CUDA_HD static float Fraction8(int d, int dstSize, int srcSize, int& whole)
    {
        const double scale = 1.0 / (static_cast<double>(dstSize) / static_cast<double>(srcSize));
        const float p = static_cast<float>((static_cast<double>(d) + 0.5) * scale - 0.5);
        whole = static_cast<int>(floorf(p));
        return p - static_cast<float>(whole);
    }
    QEV_CUDA_HD static Taps8 Weights8(int first, int second, float f)
    {
        return {first, second, static_cast<int>(rintf((1.0f - f) * 2048.0f)), static_cast<int>(rintf(f * 2048.0f))};
    }
    QEV_CUDA_HD static Taps8 ColumnTaps8(int d, int dstSize, int srcSize)
    {
        int s = 0;
        float f = Fraction8(d, dstSize, srcSize, s);
        if (s < 0)
            s = 0, f = 0.0f;
        if (s >= srcSize - 1)
            s = srcSize - 1, f = 0.0f;
        return Weights8(s, s + 1 < srcSize ? s + 1 : s, f);
    }
    QEV_CUDA_HD static int Clamped(int v, int size) { return v < 0 ? 0 : v >= size ? size - 1 : v; }
    QEV_CUDA_HD static Taps8 RowTaps8(int d, int dstSize, int srcSize)
    {
        int s = 0;
        const float f = Fraction8(d, dstSize, srcSize, s);
        return Weights8(Clamped(s, srcSize), Clamped(s + 1, srcSize), f);
    }
    QEV_CUDA_HD static int Along8(const u8* row, const Taps8& tx, int c)
    {
        return row[tx.first * N + c] * tx.w0 + row[tx.second * N + c] * tx.w1;
    }
    QEV_CUDA_HD static u8 Joined8(int upper, int lower, int w0, int w1)
    {
        const int v = (((upper >> 4) * w0) >> 16) + (((lower >> 4) * w1) >> 16);
        const int r = (v + 2) >> 2;
        return static_cast<u8>(r < 0 ? 0 : r > 255 ? 255 : r);
    }
    QEV_CUDA_HD static void Pixel8(int x, int y, u8* dst, int dstPitch, int dstWidth, int dstHeight, const u8* src,
                                   int srcPitch, int srcWidth, int srcHeight)
    {
        const Taps8 ty = RowTaps8(y, dstHeight, srcHeight);
        const Taps8 tx = ColumnTaps8(x, dstWidth, srcWidth);
        const u8* top = RowAt(src, srcPitch, ty.first);
        const u8* bottom = RowAt(src, srcPitch, ty.second);
        u8* d = RowAt(dst, dstPitch, y) + x * N;
        for (int c = 0; c < N; ++c)
            d[c] = Joined8(Along8(top, tx, c), Along8(bottom, tx, c), ty.w0, ty.w1);
    }

    // The destination pixel x between two source rows (float).
    QEV_CUDA_HD static void Sample(int x, T* d, const T* top, const T* bottom, float yWeight, float xRatio,
                                   int srcWidth)
    {
        const Tap tx = TapAt(x, xRatio, srcWidth);
        for (int c = 0; c < N; ++c) {
            const float a = top[tx.first * N + c], b = top[tx.second * N + c];
            const float e = bottom[tx.first * N + c], f = bottom[tx.second * N + c];
            const float upper = a + (b - a) * tx.weight;
            const float lower = e + (f - e) * tx.weight;
            d[c] = upper + (lower - upper) * yWeight;
        }
    }

    // 8 bits: both source rows weighed along x with the columns' taps (found
    // again only when the sizes change), kept as the 16-bit halves that the
    // join uses (h >> 4, at most 32655), then joined. The leading columns
    // whose eight bytes lie in the row go by the vector path (cpu_rows.h).
    struct ColumnTable8 {
        std::vector<Taps8> taps;
        std::vector<int> offsets, w0, w1;
        int vectorColumns = 0;
        int columns = -1, dstWidth = -1, srcWidth = -1;
    };
    static const ColumnTable8& Columns8(int columns, int dstWidth, int srcWidth)
    {
        thread_local ColumnTable8 table;
        if (columns != table.columns || dstWidth != table.dstWidth || srcWidth != table.srcWidth) {
            const std::size_t size = static_cast<std::size_t>(columns);
            table.taps.resize(size), table.offsets.resize(size), table.w0.resize(size), table.w1.resize(size);
            table.vectorColumns = 0;
            for (int x = 0; x < columns; ++x) {
                const Taps8 tx = ColumnTaps8(x, dstWidth, srcWidth);
                table.taps[static_cast<std::size_t>(x)] = tx;
                table.offsets[static_cast<std::size_t>(x)] = tx.first * N;
                table.w0[static_cast<std::size_t>(x)] = tx.w0;
                table.w1[static_cast<std::size_t>(x)] = tx.w1;
                // The taps only move right: the columns that fit are leading.
                if (N >= 3 && tx.first * N + 8 <= srcWidth * N && table.vectorColumns == x)
                    table.vectorColumns = x + 1;
            }
            table.columns = columns, table.dstWidth = dstWidth, table.srcWidth = srcWidth;
        }
        return table;
    }

    static void Along8Row(std::int16_t* out, const u8* row, const ColumnTable8& table, int columns)
    {
        int x = 0;
        if constexpr (N >= 3)
            x = cpu::AlongRow8(out, row, table.offsets.data(), table.w0.data(), table.w1.data(),
                               table.vectorColumns, N);
        const Taps8* t = table.taps.data();
        for (; x < columns; ++x) {
            const Taps8 tx = t[x];
            const u8* a = row + tx.first * N;
            const u8* b = row + tx.second * N;
            for (int c = 0; c < N; ++c)
                out[x * N + c] = static_cast<std::int16_t>((a[c] * tx.w0 + b[c] * tx.w1) >> 4);
        }
    }

    // The halves of the last two source rows weighed, kept for the next row
    // of the destination, which mostly reads one of them again (the rows of
    // a launch come in order on one thread, from row 0).
    struct RowHalves8 {
        const u8* rows[2] = {nullptr, nullptr};
        std::vector<std::int16_t> halves[2];
    };

    static void EightBitRow(int y, u8* d, const u8* top, const u8* bottom, const Taps8& ty, int columns, int dstWidth,
                            int srcWidth)
    {
        const ColumnTable8& table = Columns8(columns, dstWidth, srcWidth);
        thread_local RowHalves8 kept;
        // One spare element, written by the vector path past its last pixel.
        const std::size_t elements = static_cast<std::size_t>(columns) * N;
        if (y == 0 || kept.halves[0].size() < elements + 1) {
            kept.rows[0] = kept.rows[1] = nullptr;
            for (auto& h : kept.halves)
                if (h.size() < elements + 1)
                    h.resize(elements + 1);
        }
        // The slot of a row, weighed into the slot the other row does not
        // hold when it is not kept.
        const auto halves = [&](const u8* row, const u8* other) -> const std::int16_t* {
            for (int k = 0; k < 2; ++k)
                if (kept.rows[k] == row)
                    return kept.halves[k].data();
            const int k = kept.rows[0] == other ? 1 : 0;
            Along8Row(kept.halves[k].data(), row, table, columns);
            kept.rows[k] = row;
            return kept.halves[k].data();
        };
        const std::int16_t* __restrict u = halves(top, bottom);
        const std::int16_t* __restrict l = halves(bottom, top);
        const int w0 = ty.w0, w1 = ty.w1;
        const int count = static_cast<int>(elements);
        for (int i = cpu::JoinRows8(d, u, l, w0, w1, count); i < count; ++i) {
            const int v = ((u[i] * w0) >> 16) + ((l[i] * w1) >> 16);
            const int r = (v + 2) >> 2;
            d[i] = static_cast<u8>(r > 255 ? 255 : r);
        }
    }

    // 8 bits at half the size: every weight is 1024 and every column and row
    // pair lies inside the source, so the rule above gives the 2 x 2 block's
    // mean, halves up: (a + b + c + d + 2) >> 2.
    static void HalfRow8(u8* __restrict d, const u8* __restrict top, const u8* __restrict bottom, int columns)
    {
        int x = 0;
        if constexpr (N >= 3)
            x = cpu::HalfRow8(d, top, bottom, columns, N);
        for (; x < columns; ++x)
            for (int c = 0; c < N; ++c) {
                const int i = 2 * x * N + c;
                d[x * N + c] = static_cast<u8>((top[i] + top[i + N] + bottom[i] + bottom[i + N] + 2) >> 2);
            }
    }

    // A row of the grid: its two source rows found once.
    static void Rows(int y, int columns, T* dst, int dstPitch, int dstWidth, int dstHeight, const T* src, int srcPitch,
                     int srcWidth, int srcHeight, float xRatio, float yRatio)
    {
        if (srcWidth <= 0 || srcHeight <= 0)
            return;
        T* d = RowAt(dst, dstPitch, y);
        if constexpr (std::is_same_v<T, u8>) {
            if (srcWidth == 2 * dstWidth && srcHeight == 2 * dstHeight) {
                HalfRow8(d, RowAt(src, srcPitch, 2 * y), RowAt(src, srcPitch, 2 * y + 1), columns);
                return;
            }
            const Taps8 ty = RowTaps8(y, dstHeight, srcHeight);
            EightBitRow(y, d, RowAt(src, srcPitch, ty.first), RowAt(src, srcPitch, ty.second), ty, columns, dstWidth,
                        srcWidth);
        } else {
            const Tap ty = TapAt(y, yRatio, srcHeight);
            FloatRow(d, RowAt(src, srcPitch, ty.first), RowAt(src, srcPitch, ty.second), ty.weight, columns, srcWidth,
                     xRatio);
        }
    }

    static void FloatRow(float* d, const float* upperRow, const float* lowerRow, float yWeight, int columns,
                         int srcWidth, float xRatio)
    {
        // The columns' taps, the same for every row: found once per row here
        // into a buffer of the thread's.
        thread_local std::vector<Tap> taps;
        if (taps.size() < static_cast<std::size_t>(columns))
            taps.resize(static_cast<std::size_t>(columns));
        for (int x = 0; x < columns; ++x)
            taps[static_cast<std::size_t>(x)] = TapAt(x, xRatio, srcWidth);
        for (int x = 0; x < columns; ++x) {
            const Tap tx = taps[static_cast<std::size_t>(x)];
            const float* a = upperRow + tx.first * N;
            const float* b = upperRow + tx.second * N;
            const float* e = lowerRow + tx.first * N;
            const float* f = lowerRow + tx.second * N;
            float out[N];
            for (int c = 0; c < N; ++c) {
                const float upper = a[c] + (b[c] - a[c]) * tx.weight;
                const float lower = e[c] + (f[c] - e[c]) * tx.weight;
                out[c] = upper + (lower - upper) * yWeight;
            }
            for (int c = 0; c < N; ++c)
                d[x * N + c] = out[c];
        }
    }
};

}  // namespace kernel

// The launcher: (launch settings, dst, dst pitch, dst width, dst height, src,
// src pitch, src width, src height); the ratios are src / dst along each axis,
// as single-precision quotients.
template <int N, class T>
QEV_EXPORT cudaError_t resize_linear(const int* launchSettings, T* dst, int dstPitch, int dstWidth, int dstHeight,
                                     const T* src, int srcPitch, int srcWidth, int srcHeight);

// The family's kernels, for the registration and the device code.
#define QEV_CUDA_RESIZE_KERNELS(X) X(resize_linear)

}  // namespace cuda
