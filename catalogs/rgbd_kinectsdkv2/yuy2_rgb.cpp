#include "catalogs/rgbd_kinectsdkv2/yuy2_rgb.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Qev::kinect2 {

namespace {

// The coefficients in 13-bit fixed point (2.032 must fit 16 bits).
constexpr std::int16_t kRV = 9339;   // 1.140
constexpr std::int16_t kGU = -3228;  // -0.394
constexpr std::int16_t kGV = -4760;  // -0.581
constexpr std::int16_t kBU = 16646;  // 2.032
constexpr std::int32_t kShift = 13;
constexpr std::int32_t kHalf = 1 << (kShift - 1);

inline std::uint8_t Clamped(std::int32_t value)
{
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// The pair's chroma term of one channel, rounded: Y + term is the channel.
inline std::int32_t Term(std::int32_t u, std::int32_t v, std::int32_t cu, std::int32_t cv)
{
    return (u * cu + v * cv + kHalf) >> kShift;
}

void Pairs(const std::uint8_t* in, std::uint8_t* out, std::int32_t first, std::int32_t last)
{
    for (std::int32_t p = first; p < last; ++p) {
        const std::int32_t y0 = in[4 * p], y1 = in[4 * p + 2];
        const std::int32_t u = in[4 * p + 1] - 128, v = in[4 * p + 3] - 128;
        const std::int32_t r = Term(u, v, 0, kRV), g = Term(u, v, kGU, kGV), b = Term(u, v, kBU, 0);
        out[6 * p] = Clamped(y0 + r);
        out[6 * p + 1] = Clamped(y0 + g);
        out[6 * p + 2] = Clamped(y0 + b);
        out[6 * p + 3] = Clamped(y1 + r);
        out[6 * p + 4] = Clamped(y1 + g);
        out[6 * p + 5] = Clamped(y1 + b);
    }
}

#if defined(__SSE2__)
// One channel of 8 pixels (4 pairs): the pairs' terms (U cu + V cv, rounded
// and shifted) each added to both lumas, saturated to bytes.
inline __m128i Channel(__m128i luma, __m128i chroma, __m128i coefficients)
{
    const __m128i term = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(chroma, coefficients), _mm_set1_epi32(kHalf)),
                                        kShift);
    const __m128i packed = _mm_packs_epi32(term, term);
    return _mm_add_epi16(luma, _mm_unpacklo_epi16(packed, packed));
}

// 16 pixels (32 bytes of pairs) at a time; the pairs left go one by one.
std::int32_t VectorPairs(const std::uint8_t* in, std::uint8_t* out, std::int32_t pairs)
{
    const __m128i lowByte = _mm_set1_epi16(0x00ff);
    const __m128i centre = _mm_set1_epi16(128);
    const __m128i red = _mm_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint32_t>(kRV) << 16));
    const __m128i green = _mm_set1_epi32(static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(kGV)) << 16) | static_cast<std::uint16_t>(kGU)));
    const __m128i blue = _mm_set1_epi32(static_cast<std::uint16_t>(kBU));
    std::int32_t p = 0;
    const __m128i zero = _mm_setzero_si128();
    alignas(16) std::uint32_t pixels[16];
    for (; p + 8 <= pairs; p += 8) {
        __m128i channels[3][2];
        for (int half = 0; half < 2; ++half) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * p + 16 * half));
            const __m128i luma = _mm_and_si128(x, lowByte);
            const __m128i chroma = _mm_sub_epi16(_mm_srli_epi16(x, 8), centre);  // U0 V0 U1 V1 ...
            channels[0][half] = Channel(luma, chroma, red);
            channels[1][half] = Channel(luma, chroma, green);
            channels[2][half] = Channel(luma, chroma, blue);
        }
        const __m128i r = _mm_packus_epi16(channels[0][0], channels[0][1]);
        const __m128i g = _mm_packus_epi16(channels[1][0], channels[1][1]);
        const __m128i b = _mm_packus_epi16(channels[2][0], channels[2][1]);
        // R G B 0 words, four pixels a vector.
        const __m128i rgLow = _mm_unpacklo_epi8(r, g), rgHigh = _mm_unpackhi_epi8(r, g);
        const __m128i b0Low = _mm_unpacklo_epi8(b, zero), b0High = _mm_unpackhi_epi8(b, zero);
        _mm_store_si128(reinterpret_cast<__m128i*>(pixels), _mm_unpacklo_epi16(rgLow, b0Low));
        _mm_store_si128(reinterpret_cast<__m128i*>(pixels + 4), _mm_unpackhi_epi16(rgLow, b0Low));
        _mm_store_si128(reinterpret_cast<__m128i*>(pixels + 8), _mm_unpacklo_epi16(rgHigh, b0High));
        _mm_store_si128(reinterpret_cast<__m128i*>(pixels + 12), _mm_unpackhi_epi16(rgHigh, b0High));
        // Each word's three bytes; the fourth is written over by the next
        // pixel, and the last pixel writes three.
        std::uint8_t* rgb = out + 6 * p;
        for (int k = 0; k < 15; ++k)
            std::memcpy(rgb + 3 * k, pixels + k, 4);
        std::memcpy(rgb + 45, pixels + 15, 3);
    }
    return p;
}
#endif

}  // namespace

void Yuy2ToRgb(const std::uint8_t* source, std::int32_t sourceStep, std::uint8_t* rgb, std::int32_t rgbStep,
               std::int32_t width, std::int32_t height)
{
    const std::int32_t pairs = width / 2;
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = source + static_cast<std::ptrdiff_t>(sourceStep) * y;
        std::uint8_t* out = rgb + static_cast<std::ptrdiff_t>(rgbStep) * y;
        std::int32_t done = 0;
#if defined(__SSE2__)
        done = VectorPairs(in, out, pairs);
#endif
        Pairs(in, out, done, pairs);
    }
}

}  // namespace Qev::kinect2
