// The hand-vectorised row paths (cpu_rows.h).
#include "catalogs/cuda/kernels/cpu_rows.h"

#include <immintrin.h>

#include <atomic>
#include <cstring>

#include "catalogs/cuda/kernels/cpu_dispatch.h"
#include "catalogs/cuda/kernels/launch.h"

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

[[gnu::target("avx2")]] __m256 Weighted(__m128i bytes, __m256 weight)
{
    return _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes)), weight);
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

[[gnu::target("avx2")]] int GreyRows8Avx2(u8* dst, const u8* src, int pixels, float w0, float w1, float w2)
{
    const Selectors& sel = GreySelectors();
    __m128i pick[3][3];
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k)
            pick[c][k] = _mm_load_si128(reinterpret_cast<const __m128i*>(sel.lanes[c][k]));
    const __m256 weights[3] = {_mm256_set1_ps(w0), _mm256_set1_ps(w1), _mm256_set1_ps(w2)};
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
        __m256i rounded[2];
        for (int h = 0; h < 2; ++h) {
            const auto part = [&](int c) { return h == 0 ? channel[c] : _mm_srli_si128(channel[c], 8); };
            __m256 v = _mm256_add_ps(Weighted(part(0), weights[0]), Weighted(part(1), weights[1]));
            rounded[h] = Round8Lanes(_mm256_add_ps(v, Weighted(part(2), weights[2])));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), Bytes(rounded[0], rounded[1]));
    }
    return x;
}

[[gnu::target("avx2")]] int WeighRows8Avx2(int* to, const u8* upper, const u8* lower, int count, int weight)
{
    // Each 32-bit lane holds the pair (upper, lower) as 16-bit integers,
    // multiplied by (2048 - weight, weight) and added in one step.
    const __m256i weights = _mm256_set1_epi32((weight << 16) | (2048 - weight));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i u = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + i)));
        const __m256i l = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + i)));
        // Elements 0-3 and 8-11, then 4-7 and 12-15.
        const __m256i first = _mm256_madd_epi16(_mm256_unpacklo_epi16(u, l), weights);
        const __m256i second = _mm256_madd_epi16(_mm256_unpackhi_epi16(u, l), weights);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i + 8), _mm256_permute2x128_si256(first, second, 0x31));
    }
    return i;
}

// Four integers from each address, in the low and the high lane.
[[gnu::target("avx2")]] __m256i Lanes(const int* low, const int* high)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

[[gnu::target("avx2")]] int ResizeRow8Avx2(u8* dst, const int* v, const int* first, const int* second,
                                           const int* weight, int columns, int channels)
{
    // Three channels store four bytes a pixel (the fourth is the next
    // pixel's first, written again by it): all but the last pixel.
    const int pixels = channels == 4 ? columns : columns - 1;
    const __m128i one = _mm_set1_epi32(2048), half = _mm_set1_epi32(1 << 21);
    const __m256i ones = _mm256_set1_epi32(2048), halves = _mm256_set1_epi32(1 << 21);
    int x = 0;
    // Two pixels at a time, one in each 128-bit lane.
    for (; x + 2 <= pixels; x += 2) {
        const __m256i a = Lanes(v + first[x], v + first[x + 1]), b = Lanes(v + second[x], v + second[x + 1]);
        const __m256i w = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi32(weight[x])),
                                                  _mm_set1_epi32(weight[x + 1]), 1);
        const __m256i sum =
            _mm256_add_epi32(_mm256_mullo_epi32(a, _mm256_sub_epi32(ones, w)), _mm256_mullo_epi32(b, w));
        const __m256i rounded = _mm256_srli_epi32(_mm256_add_epi32(sum, halves), 22);
        const __m256i words = _mm256_packus_epi32(rounded, rounded);
        const __m256i bytes = _mm256_packus_epi16(words, words);
        const int low = _mm_cvtsi128_si32(_mm256_castsi256_si128(bytes));
        const int high = _mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1));
        std::memcpy(dst + x * channels, &low, 4);
        std::memcpy(dst + (x + 1) * channels, &high, 4);
    }
    for (; x < pixels; ++x) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + first[x]));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + second[x]));
        const __m128i w = _mm_set1_epi32(weight[x]);
        const __m128i sum = _mm_add_epi32(_mm_mullo_epi32(a, _mm_sub_epi32(one, w)), _mm_mullo_epi32(b, w));
        const __m128i rounded = _mm_srli_epi32(_mm_add_epi32(sum, half), 22);
        const __m128i words = _mm_packus_epi32(rounded, rounded);
        const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        std::memcpy(dst + x * channels, &bytes, 4);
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

int GreyRows8(u8* dst, const u8* src, int pixels, float w0, float w1, float w2)
{
    return CpuHasAvx2() ? GreyRows8Avx2(dst, src, pixels, w0, w1, w2) : 0;
}

int RoundRow8(u8* dst, const float* src, int count) { return CpuHasAvx2() ? RoundRow8Avx2(dst, src, count) : 0; }

int WeighRows8(int* to, const u8* upper, const u8* lower, int count, int weight)
{
    return CpuHasAvx2() ? WeighRows8Avx2(to, upper, lower, count, weight) : 0;
}

int ResizeRow8(u8* dst, const int* v, const int* first, const int* second, const int* weight, int columns,
               int channels)
{
    return CpuHasAvx2() && columns > 0 ? ResizeRow8Avx2(dst, v, first, second, weight, columns, channels) : 0;
}

int GreyRows32f(float* dst, const float* src, int pixels, float w0, float w1, float w2)
{
    return CpuHasAvx2() ? GreyRows32fAvx2(dst, src, pixels, w0, w1, w2) : GreyRows32fSse2(dst, src, pixels, w0, w1, w2);
}

}  // namespace cuda::cpu
