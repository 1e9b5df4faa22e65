#pragma once
// The module's bitmaps: the catalog's (100), those of its eleven classes and
// the ones it carries unused (110, 8203, 8204), drawn when the module starts.
#include <span>

#include "sdk/module_resources.h"

namespace Qev::varlo {

inline constexpr std::uint32_t kCatalogBitmap = 100;
// The audio timecode decoder's pictures of its lock state.
inline constexpr std::uint32_t kUnlockedBitmap = 103;
inline constexpr std::uint32_t kLockedBitmap = 104;

std::span<const ModuleIcon> Icons();

}  // namespace Qev::varlo
