#pragma once
// The 256 colours of the grey-to-rainbow block, by grey level: 0 black;
// 1 to 252 the rainbow rule; 253, 254 and 255 three greys (85, 170, 255).
//
// Rainbow rule for level L, i = L - 1: the hue is (g + 20 [when i mod 12 is
// 6 or more] + (i mod 6) x 20) / 120 in single precision, with the group
// offset g = (i div 12) x 1.4285714285714286, at full saturation and value;
// the colour is the hexcone conversion in single precision, in which hues of
// 5/6 and above (those above 1 included) fall in the last sector, and each
// component x 255 is truncated. Levels 1 to 6 are red, yellow, green, cyan,
// blue and magenta; 7 to 12 the same shifted by one; 13 is (255, 18, 0).
#include <array>
#include <cstdint>

namespace Qev::rainbow {

struct Colour {
    std::uint8_t red, green, blue;
    constexpr bool operator==(const Colour&) const = default;
};

constexpr Colour HexconeColour(float hue)
{
    float s6 = hue * 6.0f;
    if (s6 == 6.0f)
        s6 = 0.0f;
    const int sector = static_cast<int>(s6);
    const float f = s6 - static_cast<float>(sector);
    const float p = 0.0f, q = 1.0f - f, t = f;
    float r = 1.0f, g = p, b = q;
    switch (sector) {
    case 0: r = 1.0f, g = t, b = p; break;
    case 1: r = q, g = 1.0f, b = p; break;
    case 2: r = p, g = 1.0f, b = t; break;
    case 3: r = p, g = q, b = 1.0f; break;
    case 4: r = t, g = p, b = 1.0f; break;
    default: break;
    }
    const auto byte = [](float c) { return static_cast<std::uint8_t>(c * 255.0f); };
    return {byte(r), byte(g), byte(b)};
}

constexpr Colour RainbowColour(int level)
{
    const int i = level - 1;
    const double g = (i / 12) * 1.4285714285714286;
    const double x = g + (i % 12 >= 6 ? 20.0 : 0.0) + (i % 6) * 20.0;
    return HexconeColour(static_cast<float>(x / 120.0));
}

constexpr std::array<Colour, 256> MakeTable()
{
    std::array<Colour, 256> table{};
    table[0] = {0, 0, 0};
    for (int level = 1; level <= 252; ++level)
        table[static_cast<std::size_t>(level)] = RainbowColour(level);
    table[253] = {85, 85, 85};
    table[254] = {170, 170, 170};
    table[255] = {255, 255, 255};
    return table;
}

inline constexpr std::array<Colour, 256> kTable = MakeTable();

static_assert(kTable[1] == Colour{255, 0, 0} && kTable[2] == Colour{255, 255, 0} && kTable[6] == Colour{255, 0, 255});
static_assert(kTable[12] == Colour{255, 0, 0} && kTable[13] == Colour{255, 18, 0} && kTable[24] == Colour{255, 0, 236});
static_assert(kTable[250] == Colour{255, 0, 145} && kTable[252] == Colour{255, 0, 145});

}  // namespace Qev::rainbow
