#pragma once
// The built-in filter banks of the filter bank block: gammatone filters of
// the equivalent rectangular bandwidth design (four biquad sections each,
// unit gain at the band's centre), made for 22050 Hz, 64 bands from about
// 10420.6 Hz down to 100 Hz (highest first), and 32 bands of every second of
// them. A row holds A0/G, A11/G, A12/G, A13/G, A14/G, A2, B0, B1, B2, G to
// seven significant digits; its four sections are (A0', A11', A2'),
// (G A0', G A12', G A2'), (G A0', G A13', G A2'), (G A0', G A14', G A2')
// over (B0, B1, B2).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Qev::auditory {

inline constexpr std::int32_t kCoefficients = 10;
using CoefficientRow = std::array<double, kCoefficients>;

// The design's figures.
inline constexpr double kDesignRate = 22050.0;
inline constexpr double kEarQ = 9.26449;
inline constexpr double kMinBandwidth = 24.7;
inline constexpr double kLowestCentre = 100.0;
inline constexpr std::int32_t kDesignBands = 64;

// The 64-band table.
extern const std::array<CoefficientRow, kDesignBands> kGammatone64;

struct BuiltInBank {
    const char* name;
    std::int32_t bands;
    std::int32_t stride;  // the rows of the 64-band table it takes: 0, stride, 2 stride, ...
};
// Item k of the "filter" combo is built-in bank k - 1 (item 0 is "Custom").
inline constexpr std::array<BuiltInBank, 2> kBuiltInBanks = {{{"Gammatone", 64, 1}, {"Gammatone", 32, 2}}};

// "Gammatone - bands: 64".
std::string BankItemText(const BuiltInBank& bank);
// The bank's rows.
std::vector<CoefficientRow> BankRows(const BuiltInBank& bank);
// The 24 taps of a row's four sections, b0 b1 b2 a0 a1 a2 each.
std::array<double, 24> SectionTaps(const CoefficientRow& row);

}  // namespace Qev::auditory
