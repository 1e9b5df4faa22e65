#include "catalogs/system_directx/sound/render_volume.h"

#include <algorithm>
#include <cmath>

namespace Qev::directx {

std::int32_t VolumeToAttenuation(double volume)
{
    const double v = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    return static_cast<std::int32_t>(std::trunc(-100.0 * (std::pow(10.0, (1.0 - v) * std::log10(101.0)) - 1.0)));
}

double AttenuationToVolume(std::int32_t attenuation)
{
    const double a = std::abs(static_cast<double>(std::min(attenuation, 0)));
    return 1.0 - std::log10(1.0 + a / 100.0) / std::log10(101.0);
}

double AttenuationGain(std::int32_t attenuation)
{
    if (attenuation <= kSilentAttenuation)
        return 0.0;
    if (attenuation >= 0)
        return 1.0;
    return std::pow(10.0, attenuation / 2000.0);
}

}  // namespace Qev::directx
