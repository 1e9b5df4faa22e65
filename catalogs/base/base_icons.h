#pragma once
// The bitmaps of the base blocks module: the icons of its block classes and
// the pictures that blocks show for their current mode, made when the module
// starts and registered as the module's bitmap resources.
#include <span>

#include "sdk/module_resources.h"

namespace Qev::base {

// Every bitmap of the module, by id, with its size and depth.
std::span<const ModuleIcon> Icons();

}  // namespace Qev::base
