// The hand-vectorised row paths (cpu_rows.h).
#include "catalogs/cuda/kernels/cpu_rows.h"

#include <immintrin.h>

#include <atomic>

#include "catalogs/cuda/kernels/cpu_dispatch.h"
#include "catalogs/cuda/kernels/launch.h"
#include "common/primitives/grey_rule.h"

namespace cuda {
namespace {
std::atomic<bool> baselineOnly{false};
std::atomic<bool> perPixelOnly{false};
}  // namespace

bool BaselineVectorsOnly() { return baselineOnly.load(std::memory_order_relaxed); }
void UseBaselineVectorsOnly(bool only) { baselineOnly.store(only, std::memory_order_relaxed); }
bool PerPixelCodeOnly() { return perPixelOnly.load(std::memory_order_relaxed); }
void UsePerPixelCodeOnly(bool only) { perPixelOnly.store(only, std::memory_order_relaxed); }

}  // namespace cuda

namespace cuda::cpu {
namespace {

// The pshufb selectors that gather channel c of 16 pixels of three bytes
// from the k-th of their three 16-byte loads (the other lanes zero).
struct Selectors {
    alignas(16) signed char lanes[3][3][16];
};
const Selectors& GreySelectors()
{
    static const Selectors selectors = [] {
        Selectors s{};
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j < 16; ++j) {
                    const int byte = 3 * j + c;
                    s.lanes[c][k][j] = static_cast<signed char>(byte / 16 == k ? byte % 16 : -128);
                }
        return s;
    }();
    return selectors;
}

// Round8 of eight floats as 32-bit integers: limited to 0..255 (NaN gives 0)
// and rounded to nearest, ties to even (the current rounding).
[[gnu::target("avx2")]] __m256i Round8Lanes(__m256 v)
{
    const __m256 limited = _mm256_max_ps(_mm256_min_ps(_mm256_set1_ps(255.0f), v), _mm256_setzero_ps());
    return _mm256_cvtps_epi32(limited);
}

// Sixteen 32-bit lanes of 0..255 as bytes, in order.
[[gnu::target("avx2")]] __m128i Bytes(__m256i low, __m256i high)
{
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(low, high), 0xD8);
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

[[gnu::target("avx2")]] int RoundRow8Avx2(u8* dst, const float* src, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         Bytes(Round8Lanes(_mm256_loadu_ps(src + i)), Round8Lanes(_mm256_loadu_ps(src + i + 8))));
    return i;
}

[[gnu::target("avx2")]] int GreyRows8Avx2(u8* dst, const u8* src, int pixels, int w0, int w1, int w2)
{
    const Selectors& sel = GreySelectors();
    __m128i pick[3][3];
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k)
            pick[c][k] = _mm_load_si128(reinterpret_cast<const __m128i*>(sel.lanes[c][k]));
    const __m256i weights[3] = {_mm256_set1_epi32(w0), _mm256_set1_epi32(w1), _mm256_set1_epi32(w2)};
    const __m256i half = _mm256_set1_epi32(prim::grey::kHalf);
    int x = 0;
    for (; x + 16 <= pixels; x += 16) {
        const u8* s = src + 3 * x;
        const __m128i loads[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32))};
        __m128i channel[3];
        for (int c = 0; c < 3; ++c)
            channel[c] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(loads[0], pick[c][0]),
                                                   _mm_shuffle_epi8(loads[1], pick[c][1])),
                                      _mm_shuffle_epi8(loads[2], pick[c][2]));
        __m256i grey[2];
        for (int h = 0; h < 2; ++h) {
            __m256i part[3];
            for (int c = 0; c < 3; ++c)
                part[c] = _mm256_cvtepu8_epi32(h == 0 ? channel[c] : _mm_srli_si128(channel[c], 8));
            __m256i v = _mm256_add_epi32(_mm256_mullo_epi32(part[0], weights[0]), _mm256_mullo_epi32(part[1], weights[1]));
            v = _mm256_add_epi32(_mm256_add_epi32(v, _mm256_mullo_epi32(part[2], weights[2])), half);
            grey[h] = _mm256_srli_epi32(v, prim::grey::kShift);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), Bytes(grey[0], grey[1]));
    }
    return x;
}

[[gnu::target("avx2")]] int AlongRow8Avx2(std::int16_t* out, const u8* row, const int* offset, const int* w0,
                                          const int* w1, int count, int channels)
{
    // Bytes a0 b0 a1 b1 a2 b2 a3 b3 of the pixel and its right neighbour as
    // 16-bit pairs, for one multiply-add against (w0, w1) per channel.
    const __m128i pairs = channels == 4 ? _mm_setr_epi8(0, -128, 4, -128, 1, -128, 5, -128, 2, -128, 6, -128, 3, -128,
                                                        7, -128)
                                        : _mm_setr_epi8(0, -128, 3, -128, 1, -128, 4, -128, 2, -128, 5, -128, 6, -128,
                                                        7, -128);
    for (int x = 0; x < count; ++x) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offset[x]));
        const __m128i weights = _mm_set1_epi32(static_cast<int>((static_cast<unsigned>(w1[x]) << 16) |
                                                                static_cast<unsigned>(w0[x])));
        const __m128i sums = _mm_srai_epi32(_mm_madd_epi16(_mm_shuffle_epi8(bytes, pairs), weights), 4);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x * channels), _mm_packs_epi32(sums, sums));
    }
    return count;
}

int JoinRows8Sse2(u8* dst, const std::int16_t* upper, const std::int16_t* lower, int w0, int w1, int count)
{
    const __m128i k0 = _mm_set1_epi16(static_cast<short>(w0)), k1 = _mm_set1_epi16(static_cast<short>(w1));
    const __m128i two = _mm_set1_epi16(2);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + i));
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + i));
        // The halves are not negative: the high words are the C shifts.
        const __m128i v = _mm_add_epi16(_mm_mulhi_epi16(u, k0), _mm_mulhi_epi16(l, k1));
        const __m128i r = _mm_srai_epi16(_mm_add_epi16(v, two), 2);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(r, r));
    }
    return i;
}

[[gnu::target("avx2")]] int JoinRows8Avx2(u8* dst, const std::int16_t* upper, const std::int16_t* lower, int w0,
                                          int w1, int count)
{
    const __m256i k0 = _mm256_set1_epi16(static_cast<short>(w0)), k1 = _mm256_set1_epi16(static_cast<short>(w1));
    const __m256i two = _mm256_set1_epi16(2);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + i));
        const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + i));
        const __m256i v = _mm256_add_epi16(_mm256_mulhi_epi16(u, k0), _mm256_mulhi_epi16(l, k1));
        const __m256i r = _mm256_srai_epi16(_mm256_add_epi16(v, two), 2);
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(r, r), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm256_castsi256_si128(bytes));
    }
    return i;
}

// The sums of each source pair's first and second pixel, for the two lanes
// loaded from s and s + step.
[[gnu::target("avx2")]] __m256i PairSums(const u8* s, int step, __m256i first, __m256i second)
{
    const __m256i v = _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + step)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
    return _mm256_add_epi16(_mm256_shuffle_epi8(v, first), _mm256_shuffle_epi8(v, second));
}

// Halving: in each 128-bit lane, the first and the second pixel of each
// source pair as 16-bit words (three channels: 4 source pixels a lane, 2
// results; four channels: 4 and 2 as well).
[[gnu::target("avx2")]] int HalfRow8Avx2(u8* dst, const u8* top, const u8* bottom, int pixels, int channels)
{
    constexpr signed char z = -128;
    const __m256i first = channels == 4
                              ? _mm256_setr_epi8(0, z, 1, z, 2, z, 3, z, 8, z, 9, z, 10, z, 11, z, 0, z, 1, z, 2, z,
                                                 3, z, 8, z, 9, z, 10, z, 11, z)
                              : _mm256_setr_epi8(0, z, 1, z, 2, z, 6, z, 7, z, 8, z, z, z, z, z, 0, z, 1, z, 2, z, 6,
                                                 z, 7, z, 8, z, z, z, z, z);
    const __m256i second = channels == 4
                               ? _mm256_setr_epi8(4, z, 5, z, 6, z, 7, z, 12, z, 13, z, 14, z, 15, z, 4, z, 5, z, 6,
                                                  z, 7, z, 12, z, 13, z, 14, z, 15, z)
                               : _mm256_setr_epi8(3, z, 4, z, 5, z, 9, z, 10, z, 11, z, z, z, z, z, 3, z, 4, z, 5, z,
                                                  9, z, 10, z, 11, z, z, z, z, z);
    const __m256i two = _mm256_set1_epi16(2);
    // Source bytes of a lane: 16 with four channels, 12 (of a 16-byte load)
    // with three.
    const int step = channels == 4 ? 16 : 12;
    int x = 0;
    if (channels == 4) {
        for (; x + 4 <= pixels; x += 4) {
            const __m256i both = _mm256_add_epi16(PairSums(top + 8 * x, step, first, second),
                                                  PairSums(bottom + 8 * x, step, first, second));
            const __m256i r = _mm256_srli_epi16(_mm256_add_epi16(both, two), 2);
            const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(r, r), 0x08);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * x), _mm256_castsi256_si128(bytes));
        }
    } else {
        // The 16-byte loads of the second lane end 4 bytes past its 12, and
        // each lane's 8-byte store 2 bytes past its 6: both stay within the
        // rows while a pixel follows the four (which its own writing mends).
        for (; x + 5 <= pixels; x += 4) {
            const __m256i both = _mm256_add_epi16(PairSums(top + 6 * x, step, first, second),
                                                  PairSums(bottom + 6 * x, step, first, second));
            const __m256i r = _mm256_srli_epi16(_mm256_add_epi16(both, two), 2);
            const __m256i bytes = _mm256_packus_epi16(r, r);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 3 * x), _mm256_castsi256_si128(bytes));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 3 * x + 6), _mm256_extracti128_si256(bytes, 1));
        }
    }
    return x;
}

// Four pixels of three floats (x0, x1, x2) as their channels.
#define QEV_DEINTERLEAVE3(PS, x0, x1, x2, c0, c1, c2)                          \
    const auto t = _mm##PS##_shuffle_ps(x1, x2, _MM_SHUFFLE(2, 1, 3, 2));     \
    const auto u = _mm##PS##_shuffle_ps(x0, x1, _MM_SHUFFLE(1, 0, 2, 1));     \
    const auto c0 = _mm##PS##_shuffle_ps(x0, t, _MM_SHUFFLE(2, 0, 3, 0));     \
    const auto c1 = _mm##PS##_shuffle_ps(u, t, _MM_SHUFFLE(3, 1, 2, 0));      \
    const auto c2 = _mm##PS##_shuffle_ps(u, x2, _MM_SHUFFLE(3, 0, 3, 1))

int GreyRows32fSse2(float* dst, const float* src, int pixels, float w0, float w1, float w2)
{
    const __m128 k0 = _mm_set1_ps(w0), k1 = _mm_set1_ps(w1), k2 = _mm_set1_ps(w2);
    int x = 0;
    for (; x + 4 <= pixels; x += 4) {
        const float* s = src + 3 * x;
        const __m128 x0 = _mm_loadu_ps(s), x1 = _mm_loadu_ps(s + 4), x2 = _mm_loadu_ps(s + 8);
        QEV_DEINTERLEAVE3(, x0, x1, x2, c0, c1, c2);
        _mm_storeu_ps(dst + x, _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, k0), _mm_mul_ps(c1, k1)), _mm_mul_ps(c2, k2)));
    }
    return x;
}

[[gnu::target("avx2")]] int GreyRows32fAvx2(float* dst, const float* src, int pixels, float w0, float w1, float w2)
{
    const __m256 k0 = _mm256_set1_ps(w0), k1 = _mm256_set1_ps(w1), k2 = _mm256_set1_ps(w2);
    int x = 0;
    for (; x + 8 <= pixels; x += 8) {
        const float* s = src + 3 * x;
        // Pixels 0-3 in the low lanes, 4-7 in the high ones.
        const __m256 x0 = _mm256_set_m128(_mm_loadu_ps(s + 12), _mm_loadu_ps(s));
        const __m256 x1 = _mm256_set_m128(_mm_loadu_ps(s + 16), _mm_loadu_ps(s + 4));
        const __m256 x2 = _mm256_set_m128(_mm_loadu_ps(s + 20), _mm_loadu_ps(s + 8));
        QEV_DEINTERLEAVE3(256, x0, x1, x2, c0, c1, c2);
        _mm256_storeu_ps(dst + x, _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(c0, k0), _mm256_mul_ps(c1, k1)),
                                                _mm256_mul_ps(c2, k2)));
    }
    return x;
}

#undef QEV_DEINTERLEAVE3

}  // namespace

int GreyRows8(u8* dst, const u8* src, int pixels, int w0, int w1, int w2)
{
    return CpuHasAvx2() ? GreyRows8Avx2(dst, src, pixels, w0, w1, w2) : 0;
}

int RoundRow8(u8* dst, const float* src, int count) { return CpuHasAvx2() ? RoundRow8Avx2(dst, src, count) : 0; }

int AlongRow8(std::int16_t* out, const u8* row, const int* offset, const int* w0, const int* w1, int count,
              int channels)
{
    return CpuHasAvx2() && count > 0 ? AlongRow8Avx2(out, row, offset, w0, w1, count, channels) : 0;
}

int JoinRows8(u8* dst, const std::int16_t* upper, const std::int16_t* lower, int w0, int w1, int count)
{
    return CpuHasAvx2() ? JoinRows8Avx2(dst, upper, lower, w0, w1, count)
                        : JoinRows8Sse2(dst, upper, lower, w0, w1, count);
}

int HalfRow8(u8* dst, const u8* top, const u8* bottom, int pixels, int channels)
{
    return CpuHasAvx2() && (channels == 3 || channels == 4) ? HalfRow8Avx2(dst, top, bottom, pixels, channels) : 0;
}

int GreyRows32f(float* dst, const float* src, int pixels, float w0, float w1, float w2)
{
    return CpuHasAvx2() ? GreyRows32fAvx2(dst, src, pixels, w0, w1, w2) : GreyRows32fSse2(dst, src, pixels, w0, w1, w2);
}

}  // namespace cuda::cpu
