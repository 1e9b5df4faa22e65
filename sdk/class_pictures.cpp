#include "sdk/class_pictures.h"

#include <optional>
#include <vector>

#include "sdk/class_bitmaps.h"

namespace Qev {

namespace {

HBITMAP__ Picture(const std::array<std::uint8_t, 3>& colour, const std::string& shortName, std::string_view classID)
{
    const ModuleIcon icon{0, kClassBitmapSize, kClassBitmapSize, 24, colour};
    const std::vector<std::uint8_t> dib = DrawClassBitmap(icon, shortName, classID);
    std::optional<tqc::draw::CTQBitmap> picture = tqc::draw::CTQBitmap::decode(dib);
    return HBITMAP__{picture ? std::move(*picture) : tqc::draw::CTQBitmap()};
}

}  // namespace

HBITMAP__ DrawClassPicture(std::string_view name, const std::array<std::uint8_t, 3>& colour,
                           std::string_view classID)
{
    return Picture(colour, ClassShortName(name), classID);
}

HBITMAP__ DrawClassPicture(std::string_view name, const std::array<std::uint8_t, 3>& colour,
                           std::string_view classID, ClassShortNames& shortNames)
{
    return Picture(colour, shortNames.Pick(name, colour), classID);
}

}  // namespace Qev
