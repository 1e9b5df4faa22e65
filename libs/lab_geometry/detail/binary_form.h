#pragma once
// The binary forms of the lab library's objects (library-internal): little-endian
// 32-bit signed integers and IEEE 754 binary64 doubles, without padding.
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace KRLibs::detail {

class CBinaryWriter {
 public:
  explicit CBinaryWriter(void* buffer) : m_position(static_cast<std::uint8_t*>(buffer)) {}
  template <typename T>
  void Put(T value) {
    if constexpr (std::is_same_v<T, int>)
      PutBytes(static_cast<std::uint32_t>(value), 4);
    else
      PutBytes(std::bit_cast<std::uint64_t>(static_cast<double>(value)), 8);
  }
  void Zeros(std::size_t count) {
    std::memset(m_position, 0, count);
    m_position += count;
  }

 private:
  void PutBytes(std::uint64_t bits, int count) {
    for (int i = 0; i < count; ++i) *m_position++ = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  std::uint8_t* m_position;
};

class CBinaryReader {
 public:
  explicit CBinaryReader(const void* buffer) : m_position(static_cast<const std::uint8_t*>(buffer)) {}
  template <typename T>
  T Get() {
    if constexpr (std::is_same_v<T, int>)
      return static_cast<int>(static_cast<std::uint32_t>(GetBytes(4)));
    else
      return std::bit_cast<double>(GetBytes(8));
  }

 private:
  std::uint64_t GetBytes(int count) {
    std::uint64_t bits = 0;
    for (int i = 0; i < count; ++i) bits |= std::uint64_t{*m_position++} << (8 * i);
    return bits;
  }
  const std::uint8_t* m_position;
};

// Bytes of one coordinate in a binary form.
template <typename T>
constexpr int kCoordinateBytes = std::is_same_v<T, int> ? 4 : 8;

}  // namespace KRLibs::detail
