#pragma once
// The module's 67 bitmaps: the icons of its block classes and the pictures
// that blocks show for their current mode (105 to 109 for the colour-to-RGB
// block beside its icon 103, 120 for the videogram beside 119, 124 and 220),
// made when the module starts and registered as its bitmap resources. They
// are found by id alone, whatever language they were drawn for.
#include <span>

#include "sdk/module_resources.h"

namespace Qev::imaging {

inline constexpr int kIconCount = 67;

// Every bitmap of the module, by id, with its size and depth.
std::span<const ModuleIcon> Icons();

}  // namespace Qev::imaging
