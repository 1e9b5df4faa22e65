#pragma once
// The interpolation-algorithm parameter that the image blocks of the module
// share (camera correction, remap): an int combo of the four interpolation
// codes of the image datatype, and the code a parameter value stands for.
#include <cstdint>
#include <string>

#include "kernel/objects/pin_info.h"
#include "qev/BaseValueTypes.h"

namespace Qev {

inline constexpr const char* kInterpolationAlgorithmID = "interpolation_algorithm";

// The description of the parameter: kernel int, combo "Nearest neighbour",
// "Linear", "Cubic", "Super Sample" (the index is the code), domain [0, 4).
// The block sets the default value.
pin_info CreateInterpolationAlgorithmInfo(const std::string& id);

// The image datatype's interpolation code of a parameter value: nearest
// neighbour (0), cubic (2) and super sample (3) as they are, linear (1) for
// every other value.
EInterpolation GetInterpolationMode(std::int32_t value);

}  // namespace Qev
