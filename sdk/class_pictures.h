#pragma once
// The picture of a class that a module finds while it runs (a component or a
// plug-in of the machine), drawn as the pictures of the classes it describes
// are (sdk/class_bitmaps.h): the short name of the class on the colour.
#include <array>
#include <cstdint>
#include <string_view>

#include "kernel/objects/module_bitmaps.h"

namespace Qev {

// The picture as a bitmap handle (32 x 32), ready for the class's SetBitmap.
HBITMAP__ DrawClassPicture(std::string_view name, const std::array<std::uint8_t, 3>& colour,
                           std::string_view classID);

}  // namespace Qev
