#pragma once
// The picture of a class that a module finds while it runs (a component or a
// plug-in of the machine), drawn as the pictures of the classes it describes
// are (sdk/class_bitmaps.h): the short name of the class on the colour.
#include <array>
#include <cstdint>
#include <string_view>

#include "kernel/objects/module_bitmaps.h"

namespace Qev {

class ClassShortNames;

// The picture as a bitmap handle (32 x 32), ready for the class's SetBitmap.
HBITMAP__ DrawClassPicture(std::string_view name, const std::array<std::uint8_t, 3>& colour,
                           std::string_view classID);
// The same with the short name picked among those the catalog's other classes
// of the colour show (a second "Blur" plug-in does not read as the first).
HBITMAP__ DrawClassPicture(std::string_view name, const std::array<std::uint8_t, 3>& colour,
                           std::string_view classID, ClassShortNames& shortNames);

// Gives the class (a class object with SetBitmap(HBITMAP)) its picture.
template <class C>
void SetClassPicture(C& objectClass, std::string_view name, const std::array<std::uint8_t, 3>& colour,
                     ClassShortNames& shortNames)
{
    HBITMAP__ picture = DrawClassPicture(name, colour, objectClass.GetID(), shortNames);
    objectClass.SetBitmap(&picture);
}

}  // namespace Qev
