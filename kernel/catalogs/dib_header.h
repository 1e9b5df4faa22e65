#pragma once
// The fields of a device-independent bitmap's 40-byte information header that
// the description caches rely on: the sizes of its colour table and pixels.
#include <cstddef>
#include <cstdint>

namespace Qev::dib {

inline constexpr std::size_t kHeaderSize = 40;

inline std::uint32_t ReadField(const std::uint8_t* header, std::size_t offset)
{
    const std::uint8_t* b = header + offset;
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

inline std::int32_t Width(const std::uint8_t* header) { return static_cast<std::int32_t>(ReadField(header, 4)); }
inline std::int32_t Height(const std::uint8_t* header) { return static_cast<std::int32_t>(ReadField(header, 8)); }
inline std::uint32_t BitCount(const std::uint8_t* header) { return ReadField(header, 12) >> 16; }

// Header, biClrUsed colour entries of 4 bytes and biSizeImage pixel bytes, in
// 64 bits so that no header can make the sum wrap.
inline std::uint64_t AnnouncedSize(const std::uint8_t* header)
{
    return kHeaderSize + 4 * std::uint64_t{ReadField(header, 32)} + std::uint64_t{ReadField(header, 20)};
}

inline std::uint64_t ImageSize(const std::uint8_t* header) { return ReadField(header, 20); }

}  // namespace Qev::dib
