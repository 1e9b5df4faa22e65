#pragma once
// The render device's volume law: a volume v of 0 to 1 is an attenuation in
// hundredths of a decibel, trunc(-100 (101^(1 - v) - 1)), 0 for v = 1 and
// -10000 (silence) for v = 0; the samples handed to the endpoint are scaled
// by 10^(a / 2000).
#include <cstdint>

namespace Qev::directx {

inline constexpr std::int32_t kSilentAttenuation = -10000;

// The attenuation of a volume: v limited to [0, 1], a NaN counting as 0.
std::int32_t VolumeToAttenuation(double volume);
// The volume of an attenuation (0 or below): 1 - log10(1 + |a| / 100) / log10 101.
double AttenuationToVolume(std::int32_t attenuation);
// The gain the samples are scaled by: 10^(a / 2000), 0 at -10000 and below,
// 1 at 0 and above.
double AttenuationGain(std::int32_t attenuation);

}  // namespace Qev::directx
