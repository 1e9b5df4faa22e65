#include "catalogs/filtering/interpolation_parameter.h"

namespace Qev {

pin_info CreateInterpolationAlgorithmInfo(const std::string& id)
{
    return pin_info(id)
        .name("Interpolation Algorithm")
        .description("Specifies the algorithm used to interpolate the image when resize is needed.\nA rough "
                     "interpolation (e.g., nearest neighbour) may cause visible artifacts, however, the CPU usage to "
                     "perform such interpolation is quite limited. A good quality interpolation (e.g., cubic) "
                     "provides better results but may cause an high CPU load.")
        .combo({"Nearest neighbour", "Linear", "Cubic", "Super Sample"}, true, true);
}

EInterpolation GetInterpolationMode(std::int32_t value)
{
    switch (value) {
    case INTERPOLATION_NEAREST:
    case INTERPOLATION_CUBIC:
    case INTERPOLATION_SUPER_SAMPLING:
        return static_cast<EInterpolation>(value);
    default:
        return INTERPOLATION_LINEAR;
    }
}

}  // namespace Qev
