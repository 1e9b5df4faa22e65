#include "catalogs/gesture/registration/gesture_icons.h"

namespace Qev::gesture {

namespace {

constexpr auto kViolet = icon_colours::kViolet;

// A picture that a block shows for one of its settings, in its own colour.
constexpr ModuleIcon StateIcon(std::uint32_t id) { return {id, 96, 48, 24, IconColour(id)}; }

constexpr ModuleIcon kIcons[] = {
    {kCatalogBitmap, 48, 48, 24, kViolet},
    // 16 colours: the body, movement, expressivity and space blocks.
    {377, 96, 48, 4, kViolet}, {376, 96, 48, 4, kViolet}, {373, 96, 48, 4, kViolet}, {381, 96, 48, 4, kViolet},
    {372, 96, 48, 4, kViolet}, {371, 96, 48, 4, kViolet}, {375, 96, 48, 4, kViolet}, {363, 96, 48, 4, kViolet},
    {364, 96, 48, 4, kViolet}, {365, 96, 48, 4, kViolet}, {382, 96, 48, 4, kViolet}, {366, 96, 48, 4, kViolet},
    {367, 96, 48, 4, kViolet}, {368, 96, 48, 4, kViolet}, {369, 96, 48, 4, kViolet}, {370, 96, 48, 4, kViolet},
    {139, 96, 48, 4, kViolet}, {169, 96, 48, 4, kViolet}, {128, 96, 48, 4, kViolet}, {138, 96, 48, 4, kViolet},
    {271, 96, 48, 4, kViolet}, {321, 96, 48, 4, kViolet}, {335, 96, 48, 4, kViolet}, {359, 96, 48, 4, kViolet},
    {274, 96, 48, 4, kViolet}, {270, 96, 48, 4, kViolet}, {332, 96, 48, 4, kViolet}, {331, 96, 48, 4, kViolet},
    {334, 96, 48, 4, kViolet},
    // 24 bits: the trajectory blocks.
    {206, 96, 48, 24, kViolet}, {197, 96, 48, 24, kViolet}, {380, 96, 48, 24, kViolet}, {358, 96, 48, 24, kViolet},
    {207, 96, 48, 24, kViolet}, {196, 96, 48, 24, kViolet}, {210, 96, 48, 24, kViolet}, {212, 96, 48, 24, kViolet},
    {378, 96, 48, 24, kViolet}, {379, 96, 48, 24, kViolet}, {374, 96, 48, 24, kViolet}, {205, 96, 48, 24, kViolet},
    // The measure blocks' pictures of their settings (203 and 209 are also
    // the icons of their classes).
    StateIcon(kVelocityBitmap), StateIcon(kAccelerationBitmap), StateIcon(kDirectionBitmap),
    StateIcon(kDirectnessBitmap), StateIcon(kLengthBitmap),
};
static_assert(std::size(kIcons) == kIconCount);

}  // namespace

std::span<const ModuleIcon> Icons() { return kIcons; }

}  // namespace Qev::gesture
