#pragma once
// A 15-bit pseudo-random generator with the range of the classic C run-time
// rand(): values 0 to 32767, the linear congruential sequence
// x = x * 214013 + 2531011 (mod 2^32), value (x >> 16) & 0x7FFF. An unseeded
// generator starts from state 1, as rand() does before any srand(). Each
// generator keeps its own state: two users draw from two sequences.
#include <cstdint>

namespace tqc {

class random15 {
public:
    static constexpr std::int32_t max_value = 32767;

    random15() noexcept = default;
    explicit random15(std::uint32_t seed) noexcept : m_state(seed) {}

    // The next value, 0 to 32767.
    std::int32_t next() noexcept
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<std::int32_t>((m_state >> 16) & 0x7FFFu);
    }

    void seed(std::uint32_t seed) noexcept { m_state = seed; }

private:
    std::uint32_t m_state = 1;
};

}  // namespace tqc
