#pragma once
// AVX2 building blocks for rows of three-channel pixels: splitting packed
// pixels into planes and packing planes back into pixels with byte shuffles,
// and the float-to-byte step of the colour rows. The functions are compiled
// for AVX2 only; callers pick them when avx2() says the processor has it and
// keep their plain loop otherwise (and for the clang and sanitizer builds,
// which have no QEV_SIMD3).

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__clang__)
#define QEV_SIMD3 1
#include <immintrin.h>
#endif

namespace prim::detail {

// Calls whose output is larger than this for each of its bands store it
// around the caches: a frame this large has left them before the next block
// reads it, and the stores then skip reading the destination's lines first.
// A frame split over several threads lies in the caches of all of them (each
// thread taking the same band at every call), which hold a band this large.
inline constexpr std::size_t kStreamBytes = std::size_t(8) << 20;
inline bool streams(std::size_t output_bytes, int bands) noexcept {
  return output_bytes >= kStreamBytes * std::size_t(bands < 1 ? 1 : bands);
}

#ifdef QEV_SIMD3
#define QEV_AVX2 __attribute__((target("avx2"), always_inline)) inline

// Asked once as each module loads, so that a call is a plain load with no
// guard to test (a kernel's entry then has nothing to save before it passes
// its arguments on). Asked before that, during another file's static
// initialisation, it says no: the plain loops give the same results.
inline const bool kAvx2Supported = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

inline bool avx2() noexcept { return kAvx2Supported; }

// Shuffle masks for one 128-bit lane holding 48 bytes of packed pixels in
// three chunks, of elements of E bytes (16 / E pixels a lane).
struct Masks3 {
  alignas(16) std::int8_t split[3][3][16];  // [plane][chunk]: the plane's bytes from the chunk
  alignas(16) std::int8_t pack[3][3][16];   // [chunk][plane]: the chunk's bytes from the plane
};
constexpr Masks3 masks3(int e) {
  Masks3 m{};
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      for (int j = 0; j < 16; ++j) m.split[a][b][j] = m.pack[a][b][j] = -1;
  for (int k = 0; k < 48; ++k) {
    const int element = k / e, byte = k % e;
    const int pixel = element / 3, plane = element % 3;
    const int chunk = k / 16, at = k % 16, in_plane = pixel * e + byte;
    m.split[plane][chunk][in_plane] = std::int8_t(at);
    m.pack[chunk][plane][at] = std::int8_t(in_plane);
  }
  return m;
}
inline constexpr Masks3 kMasks3x1 = masks3(1), kMasks3x2 = masks3(2);

QEV_AVX2 __m256i mask_of(const std::int8_t* m) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(m)));
}

// The 16 bytes at s and those 48 further on, in the two lanes.
QEV_AVX2 __m256i chunk_pair(const std::uint8_t* s) {
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 48));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// 96 bytes of packed pixels (32 of bytes, 16 of 16-bit samples) into three
// planes of 32 bytes, each in pixel order.
template <int E>
QEV_AVX2 void split3(const void* src, __m256i out[3]) {
  const Masks3& m = E == 1 ? kMasks3x1 : kMasks3x2;
  const auto* s = static_cast<const std::uint8_t*>(src);
  const __m256i c0 = chunk_pair(s), c1 = chunk_pair(s + 16), c2 = chunk_pair(s + 32);
  for (int p = 0; p < 3; ++p)
    out[p] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(c0, mask_of(m.split[p][0])),
                                             _mm256_shuffle_epi8(c1, mask_of(m.split[p][1]))),
                             _mm256_shuffle_epi8(c2, mask_of(m.split[p][2])));
}

// Three planes of 32 bytes into 96 bytes of packed pixels.
template <int E>
QEV_AVX2 void pack3(__m256i p0, __m256i p1, __m256i p2, void* dst) {
  const Masks3& m = E == 1 ? kMasks3x1 : kMasks3x2;
  auto* d = static_cast<std::uint8_t*>(dst);
  for (int c = 0; c < 3; ++c) {
    const __m256i v = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(p0, mask_of(m.pack[c][0])),
                                                      _mm256_shuffle_epi8(p1, mask_of(m.pack[c][1]))),
                                      _mm256_shuffle_epi8(p2, mask_of(m.pack[c][2])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * c), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 48 + 16 * c), _mm256_extracti128_si256(v, 1));
  }
}

// Group g (0..3) of the 32 bytes of v as eight floats: the bytes 4g..4g+3
// of each 128-bit lane. s32_to_u8 puts the four groups back in order.
QEV_AVX2 __m256 bytes_to_f32(__m256i v, int g) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i w = g < 2 ? _mm256_unpacklo_epi8(v, zero) : _mm256_unpackhi_epi8(v, zero);
  return _mm256_cvtepi32_ps(g % 2 ? _mm256_unpackhi_epi16(w, zero) : _mm256_unpacklo_epi16(w, zero));
}
// Group g (0..1) of the 16 16-bit samples of v as eight floats: the samples
// 4g..4g+3 of each 128-bit lane. words_to_u16 puts the groups back in order.
QEV_AVX2 __m256 words_to_f32(__m256i v, int g) {
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_cvtepi32_ps(g ? _mm256_unpackhi_epi16(v, zero) : _mm256_unpacklo_epi16(v, zero));
}
QEV_AVX2 __m256i words_to_u16(__m256i k0, __m256i k1) { return _mm256_packus_epi32(k0, k1); }
// Four groups of rounded integers within the int16 range (as bytes_to_f32
// gave them), saturated to bytes, in the order of the bytes.
QEV_AVX2 __m256i s32_to_u8(__m256i k0, __m256i k1, __m256i k2, __m256i k3) {
  return _mm256_packus_epi16(_mm256_packs_epi32(k0, k1), _mm256_packs_epi32(k2, k3));
}
// Two vectors of rounded integers in order (the first eight, the next
// eight) saturated to 16 bits.
QEV_AVX2 __m256i s32_to_u16(__m256i k0, __m256i k1) {
  return _mm256_permute4x64_epi64(_mm256_packus_epi32(k0, k1), 0xD8);
}
// Nearest integer, ties to even (the processor's rounding mode, as rint).
QEV_AVX2 __m256i rint_s32(__m256 v) { return _mm256_cvtps_epi32(v); }

#define QEV_AVX2_KERNEL __attribute__((target("avx2"), noinline))
#endif

}  // namespace prim::detail
