#pragma once
// The icons of the catalog's 18 block classes: device-independent bitmaps made
// when the module starts, registered as the module's bitmap resources.
#include <span>

#include "sdk/module_resources.h"

namespace Qev::strings {

// Every icon, coloured by its library.
std::span<const ModuleIcon> Icons();

}  // namespace Qev::strings
