#pragma once
// The kernel catalogue as a whole.
#include <string>
#include <vector>

#include "common/base/export.h"

namespace [[gnu::visibility("default")]] cuda {

// The names of every kernel instance the library registered with the CUDA
// runtime layer when it was loaded, in the order of registration.
QEV_EXPORT std::vector<std::string> RegisteredKernelNames();

}  // namespace cuda
