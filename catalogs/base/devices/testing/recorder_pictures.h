#pragma once
// Which status picture a tape recorder block shows: the pictures differ by
// their colour.
#include <cstdint>
#include <map>

#include "kernel/objects/module_bitmaps.h"
#include "qev/IBlockLayoutOperations.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

// The bitmap id of the picture; 0 without a picture, 1 for a picture of
// another size, 2 for one of another colour.
inline std::uint32_t ShownBitmap(DrivenBlock& block)
{
    static const std::map<std::uint32_t, std::uint32_t> kByColour = {
        {0x909090, 8148}, {0x40C040, 8149}, {0xC04040, 8150}, {0x4080C0, 8151},
        {0x8040C0, 8152}, {0xC0C040, 8153}, {0xC04080, 8154}, {0xF02020, 8155},
    };
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(block.Operations().GetLayout());
    if (!layout || !layout->GetBitmap())
        return 0;
    const tqc::draw::CTQBitmap& picture = layout->GetBitmap()->picture;
    if (picture.width() != 148 || picture.height() != 13)
        return 1;
    const tqc::draw::Rgba8 own = picture.pixel(1, 1);
    const auto found = kByColour.find((std::uint32_t{own.r} << 16) | (std::uint32_t{own.g} << 8) | own.b);
    return found == kByColour.end() ? 2 : found->second;
}

}  // namespace Qev::testing
