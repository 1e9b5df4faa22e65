#include "catalogs/3d/render/color_swap.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>

#include "common/primitives/alloc.h"

namespace Qev::gl3d {

const char* CAdaptiveAlgorithm::Name(std::int32_t index) const
{
    return index >= 0 && index < m_count ? m_items[index].name : nullptr;
}

std::int32_t CAdaptiveAlgorithm::Speed(std::int32_t index) const
{
    return index >= 0 && index < m_count ? m_items[index].speed : 0;
}

std::int32_t CAdaptiveAlgorithm::Time(std::int32_t index) const
{
    return index >= 0 && index < m_count ? m_items[index].time : -1;
}

void CAdaptiveAlgorithm::Benchmark()
{
    if (!m_items || m_count <= 0)
        return;
    for (std::int32_t i = 0; i < m_count; ++i) {
        m_selected = i;
        const std::clock_t start = std::clock();
        std::uint64_t bytes = 0;
        if (Measure(bytes)) {
            std::clock_t elapsed = std::clock() - start;
            if (elapsed <= 0)
                elapsed = 1;
            // Milliseconds of processor time.
            const std::uint64_t ms = std::max<std::uint64_t>(
                1, static_cast<std::uint64_t>(elapsed) * 1000 / static_cast<std::uint64_t>(CLOCKS_PER_SEC));
            const std::uint64_t speed = bytes / 1024 * 1000 / ms;
            m_items[i].time = static_cast<std::int32_t>(std::min<std::uint64_t>(ms, std::numeric_limits<std::int32_t>::max()));
            m_items[i].speed =
                static_cast<std::int32_t>(std::min<std::uint64_t>(speed, std::numeric_limits<std::int32_t>::max()));
        } else {
            m_items[i].time = -1;
            m_items[i].speed = 0;
        }
    }
    // The shortest time among those that succeeded; -1 compares as the
    // largest unsigned value, so a failure is never chosen.
    std::int32_t best = 0;
    std::uint32_t bestTime = std::numeric_limits<std::uint32_t>::max();
    for (std::int32_t i = 0; i < m_count; ++i) {
        if (m_items[i].time < 0)
            continue;
        const auto time = static_cast<std::uint32_t>(m_items[i].time);
        if (time < bestTime) {
            bestTime = time;
            best = i;
        }
    }
    m_selected = best;
}

const ProcessorFeatures& ThisProcessor()
{
    static const ProcessorFeatures features = [] {
        ProcessorFeatures result;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();
        result.mmx = __builtin_cpu_supports("mmx");
        result.sse = __builtin_cpu_supports("sse");
        result.sse2 = __builtin_cpu_supports("sse2");
#endif
        return result;
    }();
    return features;
}

namespace {

void SwapBytes(std::uint8_t* p, std::size_t pixels)
{
    for (std::size_t i = 0; i < pixels; ++i, p += 4) {
        const std::uint8_t t = p[0];
        p[0] = p[2];
        p[2] = t;
    }
}

void SwapWords(std::uint8_t* p, std::size_t pixels)
{
    for (std::size_t i = 0; i < pixels; ++i, p += 4) {
        std::uint32_t w;
        std::memcpy(&w, p, 4);
        // Little-endian: byte 0 is the low byte.
        w = (w & 0xFF00FF00u) | ((w & 0x000000FFu) << 16) | ((w >> 16) & 0x000000FFu);
        std::memcpy(p, &w, 4);
    }
}

void SwapDoubleWords(std::uint8_t* p, std::size_t pixels)
{
    constexpr std::uint64_t keep = 0xFF00FF00FF00FF00ull;
    constexpr std::uint64_t low = 0x000000FF000000FFull;
    std::size_t i = 0;
    for (; i + 2 <= pixels; i += 2, p += 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        w = (w & keep) | ((w & low) << 16) | ((w >> 16) & low);
        std::memcpy(p, &w, 8);
    }
    SwapBytes(p, pixels - i);
}

void SwapSse2(std::uint8_t* p, std::size_t pixels)
{
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i low = _mm_set1_epi32(0x000000FF);
    std::size_t i = 0;
    for (; i + 4 <= pixels; i += 4, p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i r = _mm_or_si128(_mm_and_si128(v, keep),
                                       _mm_or_si128(_mm_slli_epi32(_mm_and_si128(v, low), 16),
                                                    _mm_and_si128(_mm_srli_epi32(v, 16), low)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), r);
    }
    SwapBytes(p, pixels - i);
}

}  // namespace

CColorSpaceConversion::CColorSpaceConversion(const ProcessorFeatures& features, std::int32_t measurementRuns)
    : CAdaptiveAlgorithm(m_table.data(), static_cast<std::int32_t>(m_table.size())),
      m_table{{{"C++", 0, 0}, {"Assembly", 0, 0}, {"MMX", 0, 0}, {"SSE2", 0, 0}, {"Ippi", 0, 0}}},
      m_features(features),
      m_runs(measurementRuns > 0 ? measurementRuns : 1)
{
}

bool CColorSpaceConversion::ConvertWith(std::int32_t index, std::uint8_t* buffer, std::size_t length) const
{
    const std::size_t pixels = buffer ? length / 4 : 0;
    switch (index) {
    case kWord:
        SwapWords(buffer, pixels);
        return true;
    case kMmx:
        if (!m_features.mmx)
            return false;
        SwapDoubleWords(buffer, pixels);
        return true;
    case kSse2:
        if (!m_features.sse2)
            return false;
        SwapSse2(buffer, pixels);
        return true;
    case kIppi:
        return false;
    default:
        SwapBytes(buffer, pixels);
        return true;
    }
}

bool CColorSpaceConversion::Measure(std::uint64_t& bytes)
{
    bytes = 0;
    const std::unique_ptr<std::uint8_t, void (*)(void*)> buffer(
        static_cast<std::uint8_t*>(prim::malloc_bytes(kMeasurementBytes)), prim::free_vector);
    if (!buffer)
        return false;
    std::memset(buffer.get(), 0, 4);
    bool ok = true;
    for (std::int32_t run = 0; run < m_runs && ok; ++run) {
        ok = ConvertWith(m_selected, buffer.get(), kMeasurementBytes);
        bytes += kMeasurementBytes;
    }
    return ok;
}

CColorSpaceConversion& CColorSpaceConversion::Instance()
{
    static CColorSpaceConversion instance;
    return instance;
}

}  // namespace Qev::gl3d
