#pragma once
// The camera's 12-bit samples, two bytes each, most significant first, as
// 16-bit samples in the machine's order.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Qev::silicon_imaging {

inline void BigEndianToSamples(const std::uint8_t* source, std::uint16_t* samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::uint16_t pair;
        std::memcpy(&pair, source + 2 * i, sizeof pair);
        if constexpr (std::endian::native == std::endian::little)
            pair = static_cast<std::uint16_t>(__builtin_bswap16(pair));
        samples[i] = pair;
    }
}

}  // namespace Qev::silicon_imaging
